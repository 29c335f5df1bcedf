// Compose set-up for news: what happens when a compose window opens on a
// newsgroup folder (VMC_OnOpenCompose) and when the message leaves it for the
// outbox (VMC_OnOutgoing). Everything runs on the host's user-interface thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"
#include "plugin/posting/posting_context.h"

namespace orvane::posting {

// Compose modes with a meaning here (the host's numbers).
inline constexpr int kComposeNew = 0;
inline constexpr int kComposeReply = 5;

// Rewrites the compose headers of a window opened in a news folder (the
// current folder's news.ini names a Server):
//  - mode 0 (new message): unless "To" holds an address with "@", the
//    message goes to "To", else the compose's "Newsgroups", else the folder's
//    newsgroup; information box 65286 (unless NoDialog); header reset, "To"
//    := groups, news stamp;
//  - mode 5 (reply): the parent (by "X-Velmo-Ref") gives the groups from the
//    pending reply groups, its Followup-To or its Newsgroups; Followup-To
//    "poster" keeps the compose's "To" as a mail reply (box 65287); a parent
//    with Reply-To asks 65238 whether to answer by mail; otherwise box 65288;
//    the pending reply groups are cleared; header reset, "To" := groups,
//    References from the parent; the news stamp unless the reply goes by mail;
//  - modes 1, 2, 6, 7, 10, 11, 12: information box 65285 (unless NoDialog);
//  - any other mode: nothing.
// The header reset empties In-Reply-To, X-Orvane-Server, X-Orvane-To, Lines,
// NNTP-Posting-Date, NNTP-Posting-Host, X-Trace, Xref, X-Complaints-To, Path
// and Newsgroups. The news stamp appends " with Orvane Plug-In ver. " and the
// version to an X-Mailer that does not name Orvane and sets X-Orvane-To (the
// folder's newsgroup) and X-Orvane-Server (the folder's Server ":" Port).
void PrepareNewsCompose(const TPostingContext& context, plat::WindowHandle compose, int mode);

// The References value of a reply: parent References, a space, the parent
// Message-Id; trimmed, tabs as spaces, "><" separated, single spaces.
std::string ReplyReferences(std::string_view parentMessageId, std::string_view parentReferences);

// Sets the compose's "References" to ReplyReferences(...).
void SetReferencesHeader(TNewsHost& host, plat::WindowHandle compose,
                         std::string_view parentMessageId, std::string_view parentReferences);

// The host's mail identifier named by an "X-Velmo-Ref" value: a value with
// "?" is one already; "text>n" becomes "text?" and n (decimal; 0 when it is
// no number) as 8 upper-case hexadecimal digits.
std::string MailIdFromReference(std::string_view reference);

// Guards a news compose window against Cc and Bcc: its first header button
// posts the "Set Newsgroups" command (context.setNewsgroupsCommand) to the
// window; the second and third (Cc, Bcc) show 65294; both clicks then reach
// the window as kWmNull. Every other message passes unchanged. The guard
// lives as long as the window. False when the window has no header dialog.
bool InstallComposeGuard(const TPostingContext& context, plat::WindowHandle compose);

// VMC_OnOpenCompose: PrepareNewsCompose, then the guard when the window now
// carries an "X-Orvane-Server".
void SetUpNewsCompose(const TPostingContext& context, plat::WindowHandle compose, int mode);

// VMC_OnOutgoing: a window with "X-Orvane-Server" whose "To" holds "@" has
// become mail and loses both routing headers; otherwise it is hidden and
// loses Cc and Bcc. Nothing for a window without "X-Orvane-Server".
void CheckOutgoingNews(const TPostingContext& context, plat::WindowHandle compose, int mode);

}  // namespace orvane::posting
