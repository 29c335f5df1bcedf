/*
 * Turns an outgoing message into a news article and posts it on a worker thread while the
 * user-interface thread keeps handling messages. OnSendNews lets non-news text pass as mail;
 * PostNewsMessage builds the article, checks it, sets up the status-panel progress and the
 * account, has the thread prepare the article, then starts it and waits. Checks that fail before
 * the thread runs are logged and shown; a failed thread is only shown, with its own error text.
 */
#include "plugin/posting/news_post.h"

#include <array>
#include <exception>
#include <string>

#include "platform/event.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "plugin/posting/news_article.h"
#include "plugin/posting/post_article_thread.h"
#include "plugin/posting/status_panel_progress.h"
#include "plugin/posting/temp_file_set.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"

namespace orvane::posting {
namespace {

void ShowCannotPost(const TPostingContext& context, const std::string& reason) {
  plat::MessageBox(context.owner, FormatMsg(LoadStr(kMsgCannotPost), {reason}),
                   LoadStr(kCaptionError), plat::kMbOk | plat::kMbIconExclamation);
}

// The log callback is optional; the message box is shown either way.
void Refuse(const TPostingContext& context, const std::string& reason) {
  if (context.log) context.log(reason);
  ShowCannotPost(context, reason);
}

// Waits until the post thread is done, handling the calling thread's
// messages meanwhile (the thread's progress calls arrive as sent messages).
void WaitPumping(TPostArticleThread& thread) {
  // The wait wakes on the thread's Finished event or on an incoming message, so sent progress
  // calls are handled while posting runs; the loop re-checks IsFinished after each wake.
  std::array<plat::Event*, 1> events{&thread.Finished()};
  while (!thread.IsFinished()) {
    plat::MsgWaitForEvents(events, -1);
    plat::ProcessMessages();
  }
}

}  // namespace

bool PostNewsMessage(const TPostingContext& context, std::string_view mailText) {
  // Message-Id generation is suppressed when either the plug-in's or the host's setting asks for
  // it.
  TNewsArticle news =
      BuildNewsArticle(mailText, context.noMsgId || context.hostNoMsgId, context.partialSizeKb);
  if (!news.headerComplete) {
    Refuse(context, "!!! Header is incomplete");
    return false;
  }
  if (news.server.host.empty()) {
    Refuse(context, "!!! X-Orvane-Server header is not found");
    return false;
  }
  if (news.newsgroups.empty()) {
    Refuse(context, "!!! Newsgroups(To) header is not found");
    return false;
  }

  // The same server key names the server in the status text, labels the progress panel and selects
  // the stored credentials.
  const std::string serverKey = nntp::ServerKeyOf(news.server);
  if (context.host) context.host->SetStatusText("Connecting to NNTP Server " + serverKey);
  TStatusPanelProgress progress(context.status, serverKey, news.article.size(), context.log);

  TNntpAccount account;
  account.host = news.server.host;
  account.port = news.server.port;
  account.timeoutMs = context.timeoutMs;
  // Without a credentials callback the user name stays empty, so the link sends no AUTHINFO.
  if (context.credentials) context.credentials(serverKey, account.userName, account.password);

  TPostArticleThread thread(&progress);
  plat::TStatus prepared = thread.PrepareArticle(account, news.article, context.partialSizeKb,
                                                 PostTempFolder(context.tempPath));
  // news.article is not used after this point, so its memory is released before the post runs.
  news.article.clear();
  news.article.shrink_to_fit();
  if (!prepared.ok()) {
    Refuse(context, "!!! " + prepared.message());
    return false;
  }
  thread.Start();
  WaitPumping(thread);
  if (thread.Succeeded()) return true;
  ShowCannotPost(context, thread.TakeErrorText());
  return false;
}

int OnSendNews(const TPostingContext& context, std::string_view mailText) {
  // Non-news text goes back to the host to be sent as ordinary mail.
  if (!IsNewsMessage(mailText)) return kSendAsMail;
  try {
    return PostNewsMessage(context, mailText) ? kSendPosted : kSendPostFailed;
  } catch (const std::exception&) {
    return kSendPostFailed;
  }
}

}  // namespace orvane::posting
