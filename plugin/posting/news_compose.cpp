/*
 * Prepares compose windows for posting news from a folder whose news.ini names a server.
 * SetUpNewsCompose calls PrepareNewsCompose, which sends a new message or a reply to PrepareNew or
 * PrepareReply. These clear inherited headers, set "To" to the newsgroups, and mark the message
 * with the X-Orvane headers through StampNews. A window-procedure guard is installed only when a
 * server header is present after that preparation. At send time, CheckOutgoingNews either strips
 * the news headers from a message addressed with "@" or hides the window and clears Cc and Bcc.
 */
#include "plugin/posting/news_compose.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/posting/header_value.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/news_settings.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane::posting {

using strings::ContainsNoCase;
using strings::ReplaceAll;
using strings::SplitLines;
using strings::Trim;

namespace {

struct NewsFolder {
  std::string server;
  int port = kDefaultGatewayPort;
  std::string newsgroup;
};

// The current folder's news.ini; false when it has none or names no server.
bool ReadCurrentNewsFolder(TNewsHost& host, NewsFolder& folder) {
  std::string path = FolderNewsIniPath(host.DataFolder(), host.CurrentFolder());
  std::error_code error;
  // The error_code form reports a missing or unreadable path as false instead of throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
  TMyMemIniFile ini(path);
  folder.server = ini.ReadString("General", "Server");
  folder.port = ini.ReadInteger("General", "Port", kDefaultGatewayPort);
  folder.newsgroup = ini.ReadString("General", "Newsgroup");
  return !folder.server.empty();
}

std::string Header(const TPostingContext& context, plat::WindowHandle compose, const char* field,
                   int bufferSize) {
  return std::string(Trim(context.host->ComposeHeader(compose, field, bufferSize)));
}

void Inform(const TPostingContext& context, const std::string& text) {
  // Only information boxes are suppressed; the Reply-To question and the guard's error box still
  // appear.
  if (context.noDialog) return;
  plat::MessageBox(context.owner, text, LoadStr(kCaptionInformation),
                   plat::kMbOk | plat::kMbIconInformation);
}

void ResetHeaders(const TPostingContext& context, plat::WindowHandle compose) {
  // Each field is set to empty text so that headers copied from a parent or an earlier draft do
  // not reach the article.
  static constexpr const char* kFields[] = {
      "In-Reply-To",       "X-Orvane-Server", "X-Orvane-To", "Lines",           "NNTP-Posting-Date",
      "NNTP-Posting-Host", "X-Trace",         "Xref",        "X-Complaints-To", "Path",
      "Newsgroups"};
  for (const char* field : kFields) context.host->SetComposeHeader(compose, field, "");
}

void StampNews(const TPostingContext& context, plat::WindowHandle compose,
               const NewsFolder& folder) {
  std::string mailer = Header(context, compose, "X-Mailer", 1024);
  // The check in any case keeps repeated preparation from appending the version text twice.
  if (!ContainsNoCase(mailer, "orvane")) {
    context.host->SetComposeHeader(compose, "X-Mailer",
                                   mailer + " with Orvane Plug-In ver. " + context.versionText);
  }
  context.host->SetComposeHeader(compose, "X-Orvane-To", folder.newsgroup);
  // Written as "server:port" for ParseServerSpec to read back when the article is built.
  context.host->SetComposeHeader(compose, "X-Orvane-Server",
                                 folder.server + ":" + std::to_string(folder.port));
}

void PrepareNew(const TPostingContext& context, plat::WindowHandle compose,
                const NewsFolder& folder) {
  std::string groups = Header(context, compose, "To", 1024);
  // An address with "@" is left as mail: nothing is reset or stamped.
  if (groups.find('@') != std::string::npos) return;  // an e-mail
  if (groups.empty()) groups = Header(context, compose, "Newsgroups", 4096);
  if (groups.empty()) groups = folder.newsgroup;
  Inform(context, FormatMsg(LoadStr(kMsgPostedAsNew), {groups}));
  ResetHeaders(context, compose);
  context.host->SetComposeHeader(compose, "To", groups);
  StampNews(context, compose, folder);
}

void PrepareReply(const TPostingContext& context, plat::WindowHandle compose,
                  const NewsFolder& folder) {
  std::string reference = Header(context, compose, "X-Velmo-Ref", 4096);
  std::vector<std::string> parent =
      SplitLines(context.host->MailHeader(MailIdFromReference(reference)));

  // Newsgroups left pending by the caller take the place of the parent's Newsgroups and
  // Followup-To.
  const std::string pending = context.replyNewsgroups ? *context.replyNewsgroups : std::string();
  std::string groups;
  std::string followup;
  if (pending.empty()) {
    groups = GetHeaderValue(parent, "Newsgroups:");
    followup = GetHeaderValue(parent, "Followup-To:");
    if (!followup.empty()) groups = followup;
  } else {
    groups = pending;
  }

  // A Followup-To containing "poster" turns the reply into mail to the "To" the host filled in;
  // the same word makes the last line skip StampNews.
  if (pending.empty() && ContainsNoCase(followup, "poster")) {
    groups = Header(context, compose, "To", 32768);
    Inform(context, FormatMsg(LoadStr(kMsgReplyByMail), {groups}));
  } else {
    std::string replyTo = GetHeaderValue(parent, "Reply-To:");
    bool byMail = false;
    if (!replyTo.empty()) {
      // No is the default button; Yes sends the reply by mail to the Reply-To address, and setting
      // followup to "poster" also keeps StampNews from running.
      byMail = plat::MessageBox(context.owner, LoadStr(kMsgReplyToSet), LoadStr(kCaptionConfirm),
                                plat::kMbYesNo | plat::kMbIconQuestion | plat::kMbDefButton2) ==
               plat::kIdYes;
      if (byMail) {
        groups = replyTo;
        followup = "poster";
      }
    }
    if (!byMail) Inform(context, FormatMsg(LoadStr(kMsgFollowUp), {groups}));
  }

  // Pending groups serve only one reply.
  if (context.replyNewsgroups) context.replyNewsgroups->clear();
  ResetHeaders(context, compose);
  context.host->SetComposeHeader(compose, "To", groups);
  // References are set from the parent even when the reply goes by mail.
  SetReferencesHeader(*context.host, compose, GetHeaderValue(parent, "Message-Id:"),
                      GetHeaderValue(parent, "References:"));
  if (!ContainsNoCase(followup, "poster")) StampNews(context, compose, folder);
}

}  // namespace

std::string MailIdFromReference(std::string_view reference) {
  // Text that already contains "?" is returned as it is. Otherwise the text before the first ">"
  // gets "?" and the decimal after ">" as eight hex digits: "abc>255" gives "abc?000000FF". A
  // non-number gives "00000000".
  if (reference.find('?') != std::string_view::npos) return std::string(reference);
  std::size_t gt = reference.find('>');
  if (gt == std::string_view::npos) return std::string(reference);
  std::string digits(Trim(reference.substr(gt + 1)));
  unsigned number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) number = 0;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", number);
  return std::string(reference.substr(0, gt)) + "?" + hex;
}

std::string ReplyReferences(std::string_view parentMessageId, std::string_view parentReferences) {
  std::string value(Trim(std::string(parentReferences) + " " + std::string(parentMessageId)));
  value = ReplaceAll(value, "\t", " ");
  value = ReplaceAll(value, "><", "> <");
  while (value.find("  ") != std::string::npos) value = ReplaceAll(value, "  ", " ");
  return value;
}

void SetReferencesHeader(TNewsHost& host, plat::WindowHandle compose,
                         std::string_view parentMessageId, std::string_view parentReferences) {
  host.SetComposeHeader(compose, "References", ReplyReferences(parentMessageId, parentReferences));
}

void PrepareNewsCompose(const TPostingContext& context, plat::WindowHandle compose, int mode) {
  if (context.host == nullptr) return;
  NewsFolder folder;
  if (!ReadCurrentNewsFolder(*context.host, folder)) return;
  switch (mode) {
    case kComposeNew:
      PrepareNew(context, compose, folder);
      break;
    case kComposeReply:
      PrepareReply(context, compose, folder);
      break;
    // These modes only get the information box.
    case 1:
    case 2:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
      Inform(context, LoadStr(kMsgComposedAsMail));
      break;
    default:
      break;
  }
}

bool InstallComposeGuard(const TPostingContext& context, plat::WindowHandle compose) {
  plat::WindowHandle dialog = plat::FindChild(compose, 0, "#32770");
  if (dialog == 0) return false;
  plat::WindowHandle first = plat::FindChild(dialog, 0, "Button");
  plat::WindowHandle second = first ? plat::FindChild(dialog, first, "Button") : 0;
  plat::WindowHandle third = second ? plat::FindChild(dialog, second, "Button") : 0;
  const plat::WindowHandle owner = context.owner;
  const int command = context.setNewsgroupsCommand;

  // The shared pointer is captured by the lambda before SetWindowProc returns the old procedure,
  // so the stored value is visible to the lambda once assigned.
  auto previous = std::make_shared<plat::WindowProc>();
  *previous = plat::SetWindowProc(compose, [=](plat::WindowHandle window, std::uint32_t msg,
                                               plat::WParam wParam, plat::LParam lParam) {
    auto passOn = [&](std::uint32_t m, plat::WParam w, plat::LParam l) -> plat::LResult {
      return *previous ? (*previous)(window, m, w, l) : 0;
    };
    // For a control's command, lParam is the control's handle; since it is nonzero here, a missing
    // second or third button (0) never matches.
    if (msg == plat::kWmCommand && lParam != 0) {
      auto source = static_cast<plat::WindowHandle>(lParam);
      if (source == first) {
        if (command != 0) {
          plat::PostMessage(window, plat::kWmCommand, static_cast<plat::WParam>(command), 0);
        }
        // The previous procedure gets a null message instead, so the button's own action never
        // runs; the posted command is handled after this message returns.
        return passOn(plat::kWmNull, 0, 0);
      }
      if (source == second || source == third) {
        plat::MessageBox(owner, LoadStr(kMsgNoCcBcc), LoadStr(kCaptionError),
                         plat::kMbOk | plat::kMbIconExclamation);
        return passOn(plat::kWmNull, 0, 0);
      }
    }
    return passOn(msg, wParam, lParam);
  });
  return true;
}

void SetUpNewsCompose(const TPostingContext& context, plat::WindowHandle compose, int mode) {
  if (context.host == nullptr) return;
  PrepareNewsCompose(context, compose, mode);
  // The guard is installed only for windows that PrepareNewsCompose, or an earlier draft, marked
  // as news.
  if (!Header(context, compose, "X-Orvane-Server", 256).empty()) {
    InstallComposeGuard(context, compose);
  }
}

void CheckOutgoingNews(const TPostingContext& context, plat::WindowHandle compose, int) {
  if (context.host == nullptr) return;
  if (Header(context, compose, "X-Orvane-Server", 8192).empty()) return;
  std::string to = Header(context, compose, "To", 8192);
  // A "To" with "@" clears both news headers.
  if (to.find('@') != std::string::npos) {
    context.host->SetComposeHeader(compose, "X-Orvane-Server", "");
    context.host->SetComposeHeader(compose, "X-Orvane-To", "");
  } else {
    plat::ShowWindow(compose, plat::kSwHide);
    context.host->SetComposeHeader(compose, "Cc", "");
    context.host->SetComposeHeader(compose, "Bcc", "");
  }
}

}  // namespace orvane::posting
