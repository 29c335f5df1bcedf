// The mail form of an article: what RETR and TOP hand to the host.
//
// Online, RETR delivers a header-only message built from the overview entry
// ("X-Orvane-Status: 0" and a placeholder body) without NNTP traffic.
// Offline, RETR fetches the article with ARTICLE and streams it to the host
// chunk by chunk: only the header is held in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/gateway/nntp_link.h"
#include "plugin/gateway/xover_status.h"

namespace orvane::gateway {

// Appends the header lines that an overview entry gives (From, Date,
// Newsgroups, Subject, Message-Id, References when set; Lines and Bytes;
// Xref and the To list when xref is set; X-Orvane-Server and X-Orvane-To).
void BuildOverviewHeaders(const TXoverStatus& entry, std::vector<std::string>& lines,
                          const std::string& server_key);

// The TOP n 0 text of an entry: its overview headers, an empty line and the
// final "." line, every line ended by CR LF. The "+OK" line is the caller's.
std::string TopMessageText(const TXoverStatus& entry, const std::string& server_key);

// The "To: " line and its continuation lines for a Newsgroups value, one
// group per line ("To: a,", " b,", " c").
std::vector<std::string> FoldNewsgroups(std::string_view newsgroups);

// What the conversion works on; filled by the POP3 connection.
struct MailFormEnv {
  NntpLink* nntp = nullptr;
  std::string* current_group = nullptr;  // the group last selected on the session
  bool online = false;                   // the plug-in's online mode
  bool ignore_in_reply_to = false;       // setting "IgnoreInReplyTo"
  std::function<void()> pump;            // lets the POP3 connection handle its events
  std::function<bool()> pop_connected;   // true while the POP3 client is connected
  // Sends bytes to the POP3 client as they are; false when the client is gone.
  std::function<bool(std::string_view)> send;
  std::function<void(const std::string&)> log;  // connection-log line
  // Pipelining: the entries listed after this one, by distance (1: the
  // next one), none past the end of the listing. When set, the ARTICLE
  // commands of the following entries go out while this article streams
  // (at most kAheadArticles of them and kAheadBytes by their overview
  // sizes), so that the server has the next article ready when the host
  // asks for it. Null: one command at a time.
  std::function<std::optional<TXoverStatus>(std::size_t distance)> following;
};

// The most articles, and the most bytes by their overview sizes, requested
// ahead of the one being sent. Replies that the host then does not ask for
// (it quits, or asks out of order) are read and dropped: the bounds keep
// that cheap.
inline constexpr std::size_t kAheadArticles = 8;
inline constexpr std::int64_t kAheadBytes = std::int64_t{1} << 20;

enum class SendResult {
  kNotConnected,  // the NNTP session is not connected: nothing was sent
  kComplete,      // a complete message (ended by its "." line) was sent
  kError,         // an "-ERR" reply was sent; the connection can go on
  // The article could not be passed on whole: the server stopped sending,
  // or the POP3 client went away. What was sent is an unfinished message
  // without its final "." line, and the NNTP session has been quit because
  // its stream is no longer in step. The caller must close the POP3
  // connection without sending anything more: the host then drops the
  // partial message, does not mark it read, and gets the article again on
  // the next poll, instead of storing a truncated article as complete.
  kBroken,
};

// Converts entry `entry` and sends it as the answer to RETR (the "+OK size
// octets" line and the message, or an "-ERR" line).
SendResult SendMessage(MailFormEnv& env, const TXoverStatus& entry);

// Largest article header accepted before the header counts as broken.
inline constexpr size_t kMaxHeaderBytes = 1 << 20;

}  // namespace orvane::gateway
