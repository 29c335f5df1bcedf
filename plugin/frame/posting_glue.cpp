/*
 * Turns each host callback into a call of the posting code with a freshly built posting context.
 * Every entry first checks that the main object exists and the host API is bound, then builds a
 * TVelmoNewsHost on its own stack and a TPostingContext that points at it. The context therefore
 * lives only for that one call and must not be kept. The compose and outbox entries use the
 * context as built. The send and command entries also add the host's own message-identifier and
 * partial-size settings.
 */
#include "plugin/frame/posting_glue.h"

#include <string>

#include "platform/files.h"
#include "plugin/frame/menu_commands.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/frame/velmo_news_host.h"
#include "plugin/gateway/protocol.h"
#include "plugin/posting/news_compose.h"
#include "plugin/posting/news_post.h"
#include "plugin/settings/host_registry.h"
#include "plugin/settings/password_cipher.h"

namespace orvane::posting {
namespace {

// Copies the per-call values out of the main object's settings. `host` and `replyNewsgroups` are
// stored as pointers, so the context is valid only while `host` and the main object live.
TPostingContext ContextOf(TOrvaneMain& main, TNewsHost& host) {
  TPostingContext context;
  context.host = &host;
  context.owner = HostWindows().main;
  context.noDialog = main.Settings().NoDialog;
  context.noMsgId = main.Settings().NoMsgId;
  context.versionText = main.VersionText();
  context.replyNewsgroups = &main.ReplyNewsgroups();
  context.setNewsgroupsCommand = RegisteredCommandId(TMenuCommand::kSetNewsgroups);
  context.status = main.StatusHandles();
  // Settings().Timeout is multiplied by 1000 for the millisecond field, so a setting of 30 becomes
  // 30000.
  context.timeoutMs = main.Settings().Timeout * 1000;
  context.tempPath = plat::TempPath();
  // The protocol form is looked up at each log line rather than once, so lines written while no
  // form exists are dropped.
  context.log = [](const std::string& line) {
    if (gateway::TOrvaneProtocolForm* form = gateway::ProtocolForm()) form->AddLog(line);
  };
  // The user name and password are filled in by reference for the server key the posting code asks
  // about.
  context.credentials = [](const std::string& serverKey, std::string& user, std::string& password) {
    // An undecodable stored password leaves it empty; the server then says
    // what it thinks of the login, which is what the user gets to see.
    LoadServerCredentials(serverKey, user, password);
  };
  return context;
}

}  // namespace

void OnOpenComposeNews(plat::WindowHandle compose, int composeMode) {
  TOrvaneMain* main = MainObject();
  // Without a main object or a bound host API, nothing is set up and the compose window stays as
  // the host made it.
  if (main == nullptr || !HostApiBound()) return;
  TVelmoNewsHost host(HostApi(), HostWindows().main);
  SetUpNewsCompose(ContextOf(*main, host), compose, composeMode);
}

void OnOutgoingNews(plat::WindowHandle compose, int mode) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr || !HostApiBound()) return;
  TVelmoNewsHost host(HostApi(), HostWindows().main);
  CheckOutgoingNews(ContextOf(*main, host), compose, mode);
}

int OnSendNews(const char* mailText) {
  TOrvaneMain* main = MainObject();
  // A null text is treated like a missing main object: kSendAsMail hands the message back to the
  // host.
  if (main == nullptr || mailText == nullptr || !HostApiBound()) return kSendAsMail;
  TVelmoNewsHost host(HostApi(), HostWindows().main);
  TPostingContext context = ContextOf(*main, host);
  // Only the send and command roads carry the host's NoMsgId and partial-size values; the compose
  // and outbox checks leave these fields at their defaults.
  context.hostNoMsgId = HostNoMsgId();
  context.partialSizeKb = HostPartialSize();
  return OnSendNews(context, mailText);
}

bool PostCommandMessage(std::string_view mailText) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr || !HostApiBound()) return false;
  TVelmoNewsHost host(HostApi(), HostWindows().main);
  TPostingContext context = ContextOf(*main, host);
  context.hostNoMsgId = HostNoMsgId();
  context.partialSizeKb = HostPartialSize();
  return PostNewsMessage(context, mailText);
}

}  // namespace orvane::posting
