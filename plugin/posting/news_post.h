// Posting a news message at send time: the work behind VMC_OnSend.
#pragma once

#include <string_view>

#include "plugin/posting/posting_context.h"

namespace orvane::posting {

// VMC_OnSend's results.
inline constexpr int kSendAsMail = 0;
inline constexpr int kSendPostFailed = -1;
inline constexpr int kSendPosted = -2;

// Converts the message into an article (BuildNewsArticle) and posts it with a
// TPostArticleThread, waiting for it while the calling (user-interface)
// thread's messages are handled. Refuses, in this order, a header without
// terminating empty line ("!!! Header is incomplete"), a missing server
// ("!!! X-Orvane-Server header is not found") and missing newsgroups
// ("!!! Newsgroups(To) header is not found"): each is written to the protocol
// log and shown with message 65234; nothing is posted. A failed post shows
// 65234 with the thread's error text. Progress appears in the status panel,
// which is hidden again on every exit path. True when everything was posted.
bool PostNewsMessage(const TPostingContext& context, std::string_view mailText);

// kSendAsMail when the text is not a news message (IsNewsMessage); otherwise
// kSendPosted or kSendPostFailed (also when posting raised an error).
int OnSendNews(const TPostingContext& context, std::string_view mailText);

}  // namespace orvane::posting
