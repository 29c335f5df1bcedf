#include "plugin/gateway/mail_form.h"

#include <cstring>

#include "plugin/gateway/collector.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using strings::EqualsNoCase;
using strings::JoinCrLf;
using strings::StartsWithNoCase;
using strings::Trim;

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The reply line and the message go out in one write: the host, waiting
// for the reply, then wakes once for both.
bool SendOctets(MailFormEnv& env, const std::string& text) {
  std::string reply = "+OK " + std::to_string(text.size()) + " octets\r\n";
  reply += text;
  return env.send(reply);
}

bool SendLine(MailFormEnv& env, const std::string& line) {
  return env.send(line + std::string(kCrLf));
}

// Position just after the header's end in `text` (CR LF CR LF, else LF LF);
// npos when the header has not ended.
size_t HeaderEnd(std::string_view text) {
  size_t at = text.find("\r\n\r\n");
  if (at != std::string_view::npos) return at + 4;
  at = text.find("\n\n");
  if (at != std::string_view::npos) return at + 2;
  return std::string_view::npos;
}

constexpr std::string_view kCrLfTerminator = "\r\n.\r\n";
constexpr std::string_view kLfTerminator = "\n.\n";

bool HasTerminator(std::string_view text) {
  return text.find(kCrLfTerminator) != std::string_view::npos ||
         text.find(kLfTerminator) != std::string_view::npos;
}

// The offset in `chunk` just past the first terminator (CR LF "." CR LF or
// LF "." LF) of the text `before` + `chunk` that ends inside `chunk`; npos
// when there is none. `before` holds the last bytes seen before `chunk`.
size_t TerminatorEnd(std::string_view before, std::string_view chunk) {
  constexpr size_t kSeam = 4;  // a terminator has at most 5 bytes
  const std::string_view head = before.substr(before.size() > kSeam ? before.size() - kSeam : 0);
  std::string seam(head);
  seam += chunk.substr(0, kSeam);
  // Each candidate by the position of its "." (in before + chunk terms,
  // shifted by head.size()) and its end in `chunk`.
  size_t dot = std::string_view::npos, end = std::string_view::npos;
  auto consider = [&](std::string_view text, size_t shift, std::string_view pattern) {
    size_t at = text.find(pattern);
    while (at != std::string_view::npos && at + pattern.size() <= shift) {
      at = text.find(pattern, at + 1);  // ends before `chunk`: seen already
    }
    if (at == std::string_view::npos) return;
    const size_t dot_at = at + pattern.find('.');
    if (dot == std::string_view::npos || dot_at + head.size() - shift < dot) {
      dot = dot_at + head.size() - shift;
      end = at + pattern.size() - shift;
    }
  };
  consider(seam, head.size(), kCrLfTerminator);
  consider(seam, head.size(), kLfTerminator);
  consider(chunk, 0, kCrLfTerminator);
  consider(chunk, 0, kLfTerminator);
  return end;
}

// The last characters of everything seen so far, enough to find a
// terminator that a chunk boundary splits.
void KeepTail(std::string& tail) {
  if (tail.size() > 10) tail.erase(0, tail.size() - 8);
}

// The lines of `buffer` before its first empty line; lines end at CR LF, CR
// or LF.
std::vector<std::string> HeaderLines(std::string_view buffer) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < buffer.size()) {
    size_t end = buffer.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = buffer.size();
    std::string_view line = buffer.substr(pos, end - pos);
    if (line.empty()) break;
    lines.emplace_back(line);
    pos = end;
    if (pos < buffer.size() && buffer[pos] == '\r') ++pos;
    if (pos < buffer.size() && buffer[pos] == '\n') ++pos;
  }
  return lines;
}

// Writes body bytes with every line ended by CR LF, as POP3 requires: a
// server that ends lines with LF alone would otherwise leave the host
// waiting for a terminator it never sees. CR LF input passes unchanged, as a
// view of the input itself (no copy).
class LineEndFixer {
 public:
  // The converted bytes: `in` itself when no line end needs a CR, else
  // `scratch` holding the converted copy. `terminator` tells whether `in`
  // holds a whole terminator (CR LF "." CR LF or LF "." LF), found in the
  // same pass over the line ends.
  std::string_view Convert(std::string_view in, std::string& scratch, bool& terminator) {
    terminator = false;
    if (in.empty()) return in;
    const char* const begin = in.data();
    const char* const end = begin + in.size();
    const char* copied = begin;  // bytes before this are in scratch
    bool converting = false;
    for (const char* p = begin; p < end;) {
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (lf == nullptr) break;
      const bool has_cr = lf == begin ? after_cr_ : lf[-1] == '\r';
      if (!terminator && end - lf >= 3 && lf[1] == '.') {
        terminator = lf[2] == '\n' ||
                     (has_cr && lf != begin && end - lf >= 4 && lf[2] == '\r' && lf[3] == '\n');
      }
      if (!has_cr) {
        if (!converting) {
          scratch.clear();
          scratch.reserve(in.size() + in.size() / 32);
          converting = true;
        }
        scratch.append(copied, lf);
        scratch += '\r';
        copied = lf;  // the LF itself goes with the next slice
      }
      p = lf + 1;
    }
    after_cr_ = end[-1] == '\r';
    if (!converting) return in;
    scratch.append(copied, end);
    return scratch;
  }

 private:
  bool after_cr_ = false;
};

// True for an ARTICLE refusal that will likely not last: a 4xx reply other
// than "no such article" (423, 430), such as 400 (service not available),
// 403 (internal fault) or 480 (log-in required). 5xx refusals are final.
bool IsPassingRefusal(std::string_view reply) {
  if (reply.empty() || reply[0] != '4') return false;
  return !reply.starts_with("423") && !reply.starts_with("430");
}

// Keeps in `tail` the last bytes of everything seen, after `chunk` has been
// seen: enough to find a terminator that a chunk boundary splits.
void AdvanceTail(std::string& tail, std::string_view chunk) {
  if (chunk.size() >= 8) {
    tail.assign(chunk.substr(chunk.size() - 8));
  } else {
    tail += chunk;
    KeepTail(tail);
  }
}

// True when a terminator spans the start of `chunk`: the few bytes of `tail`
// before it plus its own first bytes.
bool TerminatorAtSeam(std::string_view tail, std::string_view chunk) {
  constexpr size_t kSeam = 4;  // a terminator has at most 5 bytes
  std::string seam(tail.substr(tail.size() > kSeam ? tail.size() - kSeam : 0));
  seam += chunk.substr(0, kSeam);
  return HasTerminator(seam);
}

// The ARTICLE command of an entry: by message-id for an entry fetched by
// message-id, else by number in the entry's group.
std::string ArticleCommand(const TXoverStatus& entry) {
  if (entry.group == "/") return "ARTICLE " + entry.message_id;
  return "ARTICLE " + std::to_string(entry.number);
}

// Sends ahead the commands of entry `message`: a GROUP first when its group
// is not the one selected after what went ahead before it. False when
// nothing went out.
bool RequestAhead(MailFormEnv& env, const TXoverStatus& entry, std::int64_t message) {
  using Select = TArticlesAhead::Select;
  NntpLink& nntp = *env.nntp;
  TArticlesAhead& ahead = *env.ahead;
  Select select = Select::kNone;
  if (entry.group != "/") {
    if (!EqualsNoCase(entry.group, ahead.group_after)) {
      select = Select::kLogged;
    } else if (!EqualsNoCase(entry.group, ahead.server_group_after)) {
      select = Select::kSilent;
    }
  }
  if (select != Select::kNone && !nntp.SendAhead("GROUP " + entry.group, false)) return false;
  if (!nntp.SendAhead(ArticleCommand(entry), true)) {
    if (select != Select::kNone) {
      // A GROUP owed without its ARTICLE would put the record out of step.
      SkipOwedReplies(nntp);
      ahead.articles.clear();
    }
    return false;
  }
  ahead.articles.push_back({message, select, std::max<std::int64_t>(entry.bytes, 0)});
  if (select != Select::kNone) ahead.group_after = ahead.server_group_after = entry.group;
  return true;
}

// Requests ahead the entries listed after those requested already, up to
// the bounds.
void RequestFollowing(MailFormEnv& env) {
  TArticlesAhead& ahead = *env.ahead;
  std::int64_t bytes = 0;
  for (const auto& a : ahead.articles) bytes += a.bytes;
  bytes -= ahead.articles.front().bytes;  // the one being sent does not count
  for (std::int64_t next = ahead.articles.back().message + 1; ahead.articles.size() <= ahead.window;
       ++next) {
    const std::optional<TXoverStatus> entry = env.listed(next);
    if (!entry) return;
    bytes += std::max<std::int64_t>(entry->bytes, 0);
    if (bytes > kAheadBytes) return;
    if (!RequestAhead(env, *entry, next)) return;
  }
}

// Pipelined selection and request of `entry`: its commands went out ahead
// with an earlier article, or go out now, followed by those of the entries
// listed after it. `reply` receives the reply to ARTICLE. False when the
// GROUP before it was refused (`reply` then holds that refusal).
bool PipelinedArticle(MailFormEnv& env, const TXoverStatus& entry, std::string& reply) {
  NntpLink& nntp = *env.nntp;
  TArticlesAhead& ahead = *env.ahead;
  if (nntp.PendingReplies() != ahead.Commands()) {
    // The session was used otherwise since (LIST, a new login).
    SkipOwedReplies(nntp);
    ahead.articles.clear();
  }
  // Articles that the host passed over are dropped; all of them when it
  // asks for an earlier one, or when a dropped one selected a group (what
  // follows it was planned with that group selected as the host sees it).
  while (!ahead.articles.empty() && ahead.articles.front().message != env.message) {
    if (ahead.articles.front().message > env.message ||
        ahead.articles.front().select != TArticlesAhead::Select::kNone) {
      SkipOwedReplies(nntp);
      ahead.articles.clear();
      break;
    }
    const bool skipped = nntp.SkipReply();
    ahead.articles.pop_front();
    if (!skipped) {
      nntp.Quit();
      ahead.articles.clear();
    }
  }
  if (!ahead.articles.empty()) {
    ahead.window = std::min(ahead.window * 2, kAheadArticles);
  } else {
    ahead.window = kAheadArticlesFirst;
    ahead.group_after = *env.current_group;
    ahead.server_group_after = nntp.SelectedGroup();
    if (!RequestAhead(env, entry, env.message)) {
      reply.clear();
      return true;
    }
  }
  RequestFollowing(env);
  const TArticlesAhead::Article mine = ahead.articles.front();
  ahead.articles.pop_front();
  if (mine.select != TArticlesAhead::Select::kNone) {
    if (mine.select == TArticlesAhead::Select::kLogged) {
      nntp.ReadReply(reply);
    } else {
      nntp.TakeReply(reply);
    }
    if (reply.empty() || reply[0] != '2') {
      // What went out after it was meant for that group. A reply that did
      // not come at all leaves the replies out of step: the session ends.
      if (reply.empty()) {
        nntp.Quit();
      } else {
        SkipOwedReplies(nntp);
      }
      ahead.articles.clear();
      return false;
    }
    *env.current_group = entry.group;
  }
  nntp.ReadReply(reply);
  return true;
}

}  // namespace

void BuildOverviewHeaders(const TXoverStatus& e, std::vector<std::string>& lines,
                          const std::string& server_key) {
  auto add_if = [&](const char* name, const std::string& value) {
    if (!value.empty()) lines.push_back(name + value);
  };
  add_if("From: ", e.from);
  add_if("Date: ", e.date);
  add_if("Newsgroups: ", e.group);
  add_if("Subject: ", e.subject);
  add_if("Message-Id: ", e.message_id);
  add_if("References: ", e.references);
  lines.push_back("Lines: " + std::to_string(e.lines));
  lines.push_back("Bytes: " + std::to_string(e.bytes));
  if (!e.xref.empty()) {
    // Overview data usually carries the whole header line; a bare value
    // (with or without ":") gets the field name so that it stays a header.
    bool whole_line = StartsWithNoCase(e.xref, "xref:");
    lines.push_back(whole_line ? e.xref : "Xref: " + e.xref);
    if (whole_line) {
      std::string_view rest = Trim(std::string_view(e.xref).substr(5));
      size_t blank = rest.find_first_of(" \t");
      rest = blank == std::string_view::npos ? std::string_view() : Trim(rest.substr(blank));
      std::string groups;
      while (!rest.empty()) {
        size_t end = rest.find_first_of(" \t");
        std::string_view word = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : Trim(rest.substr(end));
        if (!groups.empty()) groups += ',';
        groups += word.substr(0, word.find(':'));
      }
      lines.push_back("To: " + groups);
    }
  }
  lines.push_back("X-Orvane-Server: " + server_key);
  lines.push_back("X-Orvane-To: " + e.group);
}

std::string TopMessageText(const TXoverStatus& entry, const std::string& server_key) {
  std::vector<std::string> lines;
  BuildOverviewHeaders(entry, lines, server_key);
  lines.emplace_back();
  lines.emplace_back(".");
  return JoinCrLf(lines);
}

std::vector<std::string> FoldNewsgroups(std::string_view newsgroups) {
  // Lines are built by appending: `"To: " + std::string(...)` makes GCC 12
  // warn (-Wrestrict) about its own inlined string insert in optimised builds.
  auto line = [](std::string_view head, std::string_view text) {
    std::string out;
    out.reserve(head.size() + text.size());
    out.append(head).append(text);
    return out;
  };
  std::string_view v = Trim(newsgroups);
  size_t comma = v.find(',');
  if (comma == std::string_view::npos) return {line("To: ", v)};
  std::vector<std::string> lines{line("To: ", v.substr(0, comma + 1))};
  std::string_view rest = v.substr(comma + 1);
  while ((comma = rest.find(',')) != std::string_view::npos) {
    lines.push_back(line(" ", rest.substr(0, comma + 1)));
    rest = rest.substr(comma + 1);
  }
  // A trailing "," leaves nothing: a line of blanks alone could end the
  // header for some readers, so none is written.
  if (!Trim(rest).empty()) lines.push_back(line(" ", rest));
  return lines;
}

SendResult SendMessage(MailFormEnv& env, const TXoverStatus& entry) {
  NntpLink& nntp = *env.nntp;
  if (!nntp.Connected()) return SendResult::kNotConnected;
  const std::string server_key = ServerKeyOf(nntp);
  auto log = [&](const std::string& line) {
    if (env.log) env.log(line);
  };

  if (env.online) {
    env.pump();
    std::vector<std::string> lines;
    BuildOverviewHeaders(entry, lines, server_key);
    lines.emplace_back("X-Orvane-Status: 0");
    lines.emplace_back();
    lines.push_back(LoadStr(kMsgArticleNotFetched));
    lines.push_back(LoadStr(kMsgPleaseGoOnline));
    lines.push_back("news:///" + LoadStr(kStrSwitchToOnline));
    lines.emplace_back(".");
    return SendOctets(env, JoinCrLf(lines)) ? SendResult::kComplete : SendResult::kBroken;
  }

  // Article selection.
  std::string reply;
  if (env.ahead != nullptr) {
    if (!PipelinedArticle(env, entry, reply)) {
      log("!!! Cannot set group - " + entry.group);
      return SendLine(env, "-ERR Cannot set group - " + entry.group) ? SendResult::kError
                                                                     : SendResult::kBroken;
    }
  } else {
    if (entry.group != "/" && !EqualsNoCase(entry.group, *env.current_group)) {
      nntp.SendCommand("GROUP " + entry.group, reply);
      if (reply.empty() || reply[0] != '2') {
        log("!!! Cannot set group - " + entry.group);
        return SendLine(env, "-ERR Cannot set group - " + entry.group) ? SendResult::kError
                                                                       : SendResult::kBroken;
      }
      *env.current_group = entry.group;
    }
    nntp.SendCommand(ArticleCommand(entry), reply);
  }
  if (reply.empty()) {
    log("!!! Nothing Response ARTICLE");
    // A reply that comes late would be taken for the reply to the next
    // command (another article delivered under this one's number): the
    // session ends, and the POP3 connection with it once this reply is out.
    nntp.Quit();
    return SendLine(env, "-ERR Nothing Response ARTICLE") ? SendResult::kError
                                                          : SendResult::kBroken;
  }
  if (reply[0] != '2' && IsPassingRefusal(reply)) {
    // The server cannot serve the article just now: the host gets an error
    // for this message and asks again at its next poll. A notice in place of
    // the article would be kept and marked read, and the article lost.
    const std::string refusal(Trim(reply));
    log("!!! Cannot get article - " + refusal);
    return SendLine(env, "-ERR " + refusal) ? SendResult::kError : SendResult::kBroken;
  }
  if (reply[0] != '2') {
    // The article is gone (cancelled or expired) or refused for good: the
    // host still gets its overview headers, with a body that says so.
    std::vector<std::string> lines;
    BuildOverviewHeaders(entry, lines, server_key);
    lines.emplace_back();
    lines.push_back(LoadStr(kMsgArticleCancelled));
    lines.push_back("NNTP Result: " + std::string(Trim(reply)));
    lines.emplace_back(".");
    return SendOctets(env, JoinCrLf(lines)) ? SendResult::kComplete : SendResult::kBroken;
  }

  // Reading the header: buffer chunks until the empty line.
  std::string tail(kCrLf);
  std::string header;
  std::string body;  // the first body bytes, from the chunk that ended the header
  for (;;) {
    std::string chunk;
    bool got = nntp.ReadData(chunk);
    env.pump();
    if (!got || !env.pop_connected() || header.size() + chunk.size() > kMaxHeaderBytes) {
      log("!!! Readln Aborted");
      nntp.Quit();  // the rest of the article would be read as later replies
      return SendLine(env, "-ERR Readln Aborted") ? SendResult::kError : SendResult::kBroken;
    }
    std::string seen = tail + chunk;
    size_t end = HeaderEnd(seen);
    if (nntp.PendingReplies() > 0) {
      // Replies to later commands follow this one: an article that ends
      // before its header does must not run on into them.
      const size_t stop = TerminatorEnd(tail, chunk);
      if (stop != std::string::npos && (end == std::string::npos || stop + tail.size() < end)) {
        log("!!! Readln Aborted");
        nntp.Quit();
        return SendLine(env, "-ERR Readln Aborted") ? SendResult::kError : SendResult::kBroken;
      }
    }
    header += chunk;
    if (end != std::string::npos) {
      body = seen.substr(end);
      if (nntp.PendingReplies() > 0) {
        // What follows the article's final line is the next reply's.
        const size_t stop = TerminatorEnd(kCrLf, body);
        if (stop != std::string::npos && stop < body.size()) {
          nntp.Unread(std::string_view(body).substr(stop));
          body.resize(stop);
        }
      }
      break;
    }
    tail = std::move(seen);
    KeepTail(tail);
  }

  // Header rewriting.
  std::vector<std::string> lines = HeaderLines(header);
  std::int64_t size = TArticleCollector::EstimatedSize(entry, server_key);
  const size_t read_count = lines.size();
  for (size_t i = 0; i < read_count; ++i) {
    const std::string line = lines[i];
    auto value = [&] {
      return std::string(Trim(std::string_view(line).substr(line.find(':') + 1)));
    };
    if (StartsWithNoCase(line, "nntp-posting-date:")) {
      lines.push_back("Received: ;" + value());
      size += static_cast<std::int64_t>(lines.back().size()) + 2;
    } else if (StartsWithNoCase(line, "in-reply-to:") && env.ignore_in_reply_to) {
      lines[i] = "X-" + line;
      size += 2;
    } else if (StartsWithNoCase(line, "newsgroups:")) {
      for (std::string& to : FoldNewsgroups(value())) {
        size += static_cast<std::int64_t>(to.size()) + 2;
        lines.push_back(std::move(to));
      }
    }
  }
  lines.push_back("X-Orvane-Server: " + server_key);
  lines.push_back("X-Orvane-To: " + entry.group);
  lines.emplace_back();

  // The reply line, the header and the first body bytes go out together.
  LineEndFixer fixer;
  std::string converted;
  bool terminator = false;
  std::string first = "+OK " + std::to_string(size) + " octets\r\n";
  first += JoinCrLf(lines);
  first += fixer.Convert(body, converted, terminator);
  if (!env.send(first)) return SendResult::kBroken;

  // Streaming the body, chunk by chunk, until the terminator has passed.
  tail = std::string(kCrLf) + body;
  bool done = HasTerminator(tail);
  AdvanceTail(tail, std::string_view());
  std::string chunk;
  while (!done) {
    bool got = nntp.ReadData(chunk);
    env.pump();
    if (!got || !env.pop_connected()) {
      log("!!! Read Aborted");
      nntp.Quit();
      return SendResult::kBroken;
    }
    if (nntp.PendingReplies() > 0) {
      // What follows the article's final line is the next reply's.
      const size_t stop = TerminatorEnd(tail, chunk);
      if (stop != std::string::npos && stop < chunk.size()) {
        nntp.Unread(std::string_view(chunk).substr(stop));
        chunk.resize(stop);
      }
    }
    if (!env.send(fixer.Convert(chunk, converted, terminator))) {
      nntp.Quit();
      return SendResult::kBroken;
    }
    done = terminator || TerminatorAtSeam(tail, chunk);
    AdvanceTail(tail, chunk);
  }
  return SendResult::kComplete;
}

}  // namespace orvane::gateway
