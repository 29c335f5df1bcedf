// The message file of a body download: the header-only message that the
// requester wrote, and its rewrite once the whole article has arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace orvane::gateway {

// One request for the body download worker: reply window (hexadecimal), the
// account's server, then a kind character and its payload.
struct TBodyRequest {
  plat::WindowHandle replyWindow = 0;  // 0: the request is void
  std::string host;
  int port = 119;
  char kind = 0;        // '1' group check, '2' body download
  std::string payload;  // group name, or the message file path without "!"
  bool keep = false;    // the path was marked "!" (must not be discarded)
};

// Parses a request text. The third part is everything after the second
// blank, so a path may contain blanks. A reply window that is not a whole
// hexadecimal number gives 0; missing parts stay empty.
TBodyRequest ParseBodyRequest(std::string_view text);

// The values a body download reads from the requester's file: from every
// line, by case-insensitive name at the start, trimmed; a later line wins.
struct TStoredMessage {
  std::string messageId;
  std::int64_t bytes = 0;  // 0 when absent or not a number
  std::string server;      // "X-Orvane-Server:"
  std::string to;          // "X-Orvane-To:"
};
TStoredMessage ReadStoredMessage(const std::vector<std::string>& lines);

// The end of an article's data: true when tail + chunk holds CR LF "." CR LF
// or LF "." LF. `tail` (start it as CR LF: the data begins at a line start)
// becomes the last 8 characters of tail + chunk, so that a terminator split
// across chunks is found.
bool ArticleDataEnds(std::string& tail, std::string_view chunk);

// The lines of received article data: up to its "." line (excluded), with
// the dot-stuffing of the wire undone ("..x" gives ".x").
std::vector<std::string> ArticleLines(std::string_view data);

// The rewritten message: the requester's first line, then the article's
// lines with, just before the header end (the first empty line; the last
// line when there is none), "To: " + Newsgroups and "Received: ;" +
// NNTP-Posting-Date (each only when the article has it) and the two routing
// headers of the stored message. No "X-Orvane-Status:" is carried over.
std::vector<std::string> BuildDownloadedMessage(const std::string& firstLine,
                                                std::vector<std::string> article,
                                                const TStoredMessage& stored);

}  // namespace orvane::gateway
