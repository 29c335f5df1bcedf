// Recognition of a news message at send time and its conversion into a news
// article. Pure text work; posting_news.h posts the result.
#pragma once

#include <string>
#include <string_view>

#include "plugin/nntp/server_address.h"

namespace orvane::posting {

// True when the header of the message text (lines ending in CR LF, up to the
// first line that is empty after trimming) has an "X-Orvane-Server:" line and
// a "To:" line without "@". An "X-Orvane-To:" line alone does not make news.
bool IsNewsMessage(std::string_view mailText);

struct TNewsArticle {
  bool headerComplete = false;  // an empty line ended the header
  nntp::TServerAddress server;  // from "X-Orvane-Server"; host empty when none
  std::string newsgroups;       // from "To"; empty when none
  std::string article;          // header lines, CR LF, empty line, body
};

// Converts a mail text (header, empty line, body; CR LF line ends) into a news
// article. Header rules, in this order for each line (field names compared
// without regard to case; a continuation line begins with a blank):
//  - "X-Orvane-Server:" gives the server (ParseServerSpec);
//  - "To:" with its continuation lines becomes one "Newsgroups: " line, its
//    value with every blank removed;
//  - "Message-Id:" is dropped with its continuation lines when `dropMessageId`
//    and `partialSizeKb` is 0 (a partial series needs the identifier);
//  - "References:" is written with one message identifier per line, the
//    first on the field's own line;
//  - "Cc:", "Bcc:", "In-Reply-To:", "X-Orvane-*", "X-Velmo-*", "Lines:",
//    "NNTP-Posting*", "X-Trace:", "Xref:", "X-Complaints-To*", "Path:" are
//    dropped with their continuation lines;
//  - everything else stays as it is.
// After a line is dropped, the rules start again at the line that took its
// place. The body is kept byte for byte.
TNewsArticle BuildNewsArticle(std::string_view mailText, bool dropMessageId, int partialSizeKb);

}  // namespace orvane::posting
