/*
 * Parses the worker's request text and the requester's stored message, detects the end of streamed
 * article data and rebuilds the message file. A body download reads the stored file with
 * ReadStoredMessage. It feeds each received chunk to ArticleDataEnds, with a tail carried between
 * calls. It then splits the data with ArticleLines and splices the lines under the first line with
 * BuildDownloadedMessage.
 */
#include "plugin/gateway/body_message.h"

#include <charconv>

#include "plugin/nntp/server_address.h"
#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using nntp::ParsePopUserArgument;
using nntp::PopUserArgument;

using strings::SplitLines;
using strings::StartsWithNoCase;
using strings::ToInt;
using strings::Trim;

namespace {

// The value of a header line named `name` (given with its ":"), trimmed; false
// when the line is not that header.
bool HeaderValue(std::string_view line, std::string_view name, std::string& value) {
  if (!StartsWithNoCase(line, name)) return false;
  value.assign(Trim(line.substr(name.size())));
  return true;
}

}  // namespace

TBodyRequest ParseBodyRequest(std::string_view text) {
  TBodyRequest request;
  text = Trim(text);
  const size_t first = text.find(' ');
  const std::string_view window = text.substr(0, first);
  plat::WindowHandle handle = 0;
  // from_chars must consume the whole first word. So "1A2B" gives 0x1A2B, while "1A2Bz" or an
  // empty word leaves 0, which makes the request void.
  const auto [end, error] =
      std::from_chars(window.data(), window.data() + window.size(), handle, 16);
  if (error == std::errc() && end == window.data() + window.size()) request.replyWindow = handle;
  if (first == std::string_view::npos) return request;
  const std::string_view rest = text.substr(first + 1);
  const size_t second = rest.find(' ');
  // When the server word is the last one, kind and payload stay empty and the host and port are
  // all that is set.
  const PopUserArgument server = ParsePopUserArgument(rest.substr(0, second));
  request.host = server.host;
  request.port = server.port;
  if (second == std::string_view::npos) return request;
  std::string_view payload = rest.substr(second + 1);
  if (payload.empty()) return request;
  request.kind = payload.front();
  payload.remove_prefix(1);
  // For example, "2!msg 1.txt" sets keep and gives the payload "msg 1.txt"; for kind '1' a "!"
  // stays part of the group name.
  if (request.kind == '2' && payload.starts_with('!')) {
    request.keep = true;
    payload.remove_prefix(1);
  }
  request.payload.assign(payload);
  return request;
}

TStoredMessage ReadStoredMessage(const std::vector<std::string>& lines) {
  TStoredMessage stored;
  std::string value;
  for (const std::string& line : lines) {
    if (HeaderValue(line, "message-id:", value)) {
      stored.messageId = value;
    } else if (HeaderValue(line, "bytes:", value)) {
      stored.bytes = ToInt(value, 0);
    } else if (HeaderValue(line, "x-orvane-server:", value)) {
      stored.server = value;
    } else if (HeaderValue(line, "x-orvane-to:", value)) {
      stored.to = value;
    }
  }
  return stored;
}

bool ArticleDataEnds(std::string& tail, std::string_view chunk) {
  // A terminator split across the boundary needs at most 4 bytes of the chunk.
  std::string boundary = tail;
  // A terminator split across chunks has at least one of its 5 bytes in the tail, so at most 4 of
  // them lie in the chunk.
  boundary.append(chunk.substr(0, 4));
  const auto holdsEnd = [](std::string_view text) {
    return text.find("\r\n.\r\n") != std::string_view::npos ||
           text.find("\n.\n") != std::string_view::npos;
  };
  const bool ends = holdsEnd(boundary) || holdsEnd(chunk);
  // Only the last 8 chunk bytes can matter at the next boundary. Appending them and cutting to 8
  // keeps the tail bounded whatever the chunk size, while a short chunk mixes with the older tail.
  tail.append(chunk.substr(chunk.size() > 8 ? chunk.size() - 8 : 0));
  if (tail.size() > 8) tail.erase(0, tail.size() - 8);
  return ends;
}

std::vector<std::string> ArticleLines(std::string_view data) {
  std::vector<std::string> lines = SplitLines(data);
  for (size_t i = 0; i < lines.size(); ++i) {
    // A line that is exactly "." ends the data, and any later lines are dropped. Only one leading
    // dot is removed, so "...x" gives "..x".
    if (lines[i] == ".") {
      lines.resize(i);
      break;
    }
    if (lines[i].starts_with("..")) lines[i].erase(0, 1);
  }
  return lines;
}

std::vector<std::string> BuildDownloadedMessage(const std::string& firstLine,
                                                std::vector<std::string> article,
                                                const TStoredMessage& stored) {
  std::string newsgroups;
  std::string postingDate;
  bool hasNewsgroups = false;
  bool hasPostingDate = false;
  std::string value;
  for (const std::string& line : article) {
    // Only the header block, up to the first empty line, is scanned, so a Newsgroups: line in the
    // body is ignored.
    if (line.empty()) break;
    if (HeaderValue(line, "newsgroups:", value)) {
      newsgroups = value;
      hasNewsgroups = true;
    } else if (HeaderValue(line, "nntp-posting-date:", value)) {
      postingDate = value;
      hasPostingDate = true;
    }
  }
  article.insert(article.begin(), firstLine);
  // The search starts at index 1 so that firstLine is never taken as the header end. For example,
  // F with [H1, "", B] gives [F, H1, "", B] and headerEnd 2. An empty article gives headerEnd 0,
  // which puts the added lines before firstLine.
  size_t headerEnd = article.size() - 1;
  for (size_t i = 1; i < article.size(); ++i) {
    if (article[i].empty()) {
      headerEnd = i;
      break;
    }
  }
  std::vector<std::string> added;
  if (hasNewsgroups) added.push_back("To: " + newsgroups);
  if (hasPostingDate) added.push_back("Received: ;" + postingDate);
  // Both routing headers are always added, even when the stored values are empty.
  added.push_back("X-Orvane-Server: " + stored.server);
  added.push_back("X-Orvane-To: " + stored.to);
  article.insert(article.begin() + static_cast<std::ptrdiff_t>(headerEnd), added.begin(),
                 added.end());
  return article;
}

}  // namespace orvane::gateway
