// The mail form of an article: what RETR and TOP hand to the host.
//
// Online, RETR delivers a header-only message built from the overview entry
// ("X-Orvane-Status: 0" and a placeholder body) without NNTP traffic.
// Offline, RETR fetches the article with ARTICLE and streams it to the host
// chunk by chunk: only the header is held in memory.
#pragma once

#include <cstdint>
#include <deque>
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
  // Pipelining: the POP3 number of `entry`, the entries of the listing by
  // number (none past its end) and the record of the articles requested
  // ahead, kept by the connection from one RETR to the next. While this
  // article streams, the ARTICLE commands of the entries listed after it (and
  // a GROUP before an entry of another group) have gone out already, at most
  // a window of them (kAheadArticles) bounded by kAheadBytes, so that
  // the server has the next article ready when the host asks for it. Null
  // `ahead`: one command at a time.
  std::int64_t message = 0;
  std::function<std::optional<TXoverStatus>(std::int64_t message)> listed;
  struct TArticlesAhead* ahead = nullptr;
};

// The articles requested ahead of the one being sent: at first
// kAheadArticlesFirst; twice as many each time the host then asks for the
// next one in listing order (so that a long poll soon has the server's
// latency hidden behind kAheadArticles of them), back to the first number
// when it does not. Never more than kAheadBytes by their overview sizes.
// Replies that the host does not ask for (it quits, or asks out of order)
// are read and dropped: the bounds keep that cheap.
inline constexpr std::size_t kAheadArticlesFirst = 4;
inline constexpr std::size_t kAheadArticles = 64;
inline constexpr std::int64_t kAheadBytes = std::int64_t{1} << 20;

// The articles requested ahead on a session, in listing order.
struct TArticlesAhead {
  // How an article's group is selected before its ARTICLE.
  enum class Select {
    kNone,    // it is the selected one (or the article is fetched by message-id)
    kLogged,  // GROUP, as a session sending one command at a time sends it
    // GROUP where a session sending one command at a time sends none: the
    // server's selection moved with GROUP commands whose replies were
    // dropped. Not logged, so that the log stays that session's.
    kSilent,
  };
  struct Article {
    std::int64_t message = 0;  // its POP3 number
    Select select = Select::kNone;
    std::int64_t bytes = 0;  // its overview size
  };
  std::deque<Article> articles;
  // The selected group once all of them are answered: as the connection
  // sees it (its current group), and as the server has it.
  std::string group_after;
  std::string server_group_after;
  std::size_t window = kAheadArticlesFirst;  // articles to keep requested ahead

  // The replies the session owes for them.
  std::size_t Commands() const {
    std::size_t n = 0;
    for (const Article& a : articles) n += a.select == Select::kNone ? 1 : 2;
    return n;
  }
};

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
