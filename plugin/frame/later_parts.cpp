// The callbacks' work that belongs to other subsystems: compose set-up, the
// outbox check and sending are the posting road's; the preferences dialog is
// the dialogs library's.
#include "plugin/frame/later_parts.h"

#include "platform/message_box.h"
#include "platform/shell.h"
#include "plugin/dialogs/setting.h"
#include "plugin/frame/gateway_hooks.h"
#include "plugin/frame/news_client.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/posting_glue.h"
#include "plugin/frame/subscriptions.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

void SetUpCompose(VmaWindow compose, int mode) { posting::OnOpenComposeNews(compose, mode); }
void CheckOutgoing(VmaWindow compose, int mode) { posting::OnOutgoingNews(compose, mode); }
int PostIfNews(const std::string& mailText) { return posting::OnSendNews(mailText.c_str()); }
void OpenPreferences(VmaWindow owner) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  TNewsSettings settings = main->Settings();
  dialogs::TSetFormContext context;
  context.log = CopyConnectionLog();
  context.versionText = main->VersionText();
  context.registerCaption = NewsClientButtonCaption();
  context.registerNewsClient = [](plat::WindowHandle dialog) {
    return ToggleNewsClientRegistration(dialog);
  };
  context.help = [owner, helpFile = main->HelpFile()] {
    plat::ShowHelp(owner, helpFile, dialogs::kSetFormHelpTopic);
  };
  if (!dialogs::RunSetForm(owner != 0 ? owner : HostWindows().main, settings, context)) return;
  main->ApplySettings(settings);
  // The gateway answers a port it cannot take with its own message; the
  // host goes on either way.
  RestartGatewayListener(main->UniqueMessage(), settings.Pop3);
  // "MainMenu" may have moved the plug-in menu.
  BuildPluginMenu();
}

}  // namespace orvane
