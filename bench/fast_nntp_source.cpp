// FastNntpSource: generated news at memory speed.
#include "bench/fast_nntp_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <deque>

#include "platform/poller.h"
#include "platform/tcp_socket.h"

namespace orvane::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSendTimeoutMs = 60000;      // one stalled send
constexpr int kIdleLimitMs = 600000;       // a connection silent this long is closed
constexpr int kWaitSliceMs = 1000;         // one wait for a command or a connection
constexpr std::size_t kMaxCommand = 4096;  // longer command lines close the connection
// Each generated body line is 78 characters followed by CR LF.
constexpr std::int64_t kLineBytes = 80;    // generated body line with its CR LF
constexpr const char* kDate = "Mon, 01 Jan 2024 00:00:00 +0000";
constexpr const char* kFrom = "Bench Poster <poster@bench.orvane>";

// The 24-byte buffer holds any int64 in decimal: at most 19 digits plus a sign.
void AppendInt(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Returns the fallback when no digits parse or the value overflows. Characters after the number
// are ignored, so "12abc" gives 12 and "" gives the fallback.
std::int64_t ParseInt(std::string_view s, std::int64_t fallback) {
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr == s.data()) return fallback;
  return v;
}

// A block of whole 80-byte body lines, none beginning with ".".
const std::string& BodyPattern() {
  // This is built once, on first use. It holds kChunkBytes / 80 = 3276 lines, 262080 bytes. Line
  // i, character k is alphabet[(i + k) % 63], and the alphabet has 63 characters with no '.'.
  // Every line therefore starts with alphabet[i % 63] and never with a dot.
  static const std::string pattern = [] {
    std::string p;
    const std::size_t lines = FastNntpSource::kChunkBytes / kLineBytes;
    p.reserve(lines * kLineBytes);
    const char* alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    for (std::size_t i = 0; i < lines; ++i) {
      for (std::int64_t k = 0; k < kLineBytes - 2; ++k) p += alphabet[(i + k) % 63];
      p += "\r\n";
    }
    return p;
  }();
  return pattern;
}

// The header of an article (ends with the empty line).
std::string ArticleHeader(const std::string& group, std::int64_t n) {
  // The header length grows with the group name and the digits of n, so the body size that is
  // left, ArticleBytes minus this header, differs from article to article.
  std::string h;
  h += "Path: bench.orvane!not-for-mail\r\nFrom: ";
  h += kFrom;
  h += "\r\nNewsgroups: " + group + "\r\nSubject: Bench article ";
  AppendInt(h, n);
  h += "\r\nDate: ";
  h += kDate;
  h += "\r\nMessage-ID: " + FastNntpSource::MessageId(group, n);
  h += "\r\nNNTP-Posting-Date: ";
  h += kDate;
  h += "\r\nXref: bench.orvane " + group + ":";
  AppendInt(h, n);
  h += "\r\n\r\n";
  return h;
}

// Body line count of an article of `body` bytes (see SendBody).
std::int64_t BodyLines(std::int64_t body) {
  // For a body of 1000 bytes: 1000 / 80 = 12 whole lines, and the remainder 40 is at least 2, so
  // the count is 13. A remainder of 1 adds no line, because send_article folds that byte into a
  // longer first line.
  return body / kLineBytes + (body % kLineBytes >= 2 ? 1 : 0);
}

}  // namespace

// done is set by the connection's own thread after its socket is closed; AcceptLoop then joins
// that thread and erases the entry.
struct FastNntpSource::Connection {
  plat::net::TcpSocket socket;
  std::thread thread;
  std::atomic<bool> done{false};
};

FastNntpSource::FastNntpSource(std::vector<SourceGroup> groups, std::string user,
                               std::string password)
    : groups_(std::move(groups)), user_(std::move(user)), password_(std::move(password)) {}

FastNntpSource::~FastNntpSource() { Stop(); }

// locate takes this form apart again at the first '.' and the last '@', so group names may contain
// dots.
std::string FastNntpSource::MessageId(const std::string& group, std::int64_t number) {
  std::string id = "<";
  AppendInt(id, number);
  id += "." + group + "@bench.orvane>";
  return id;
}

// An entry in sizes overrides article_bytes. The result is raised to at least kMinArticleBytes, so
// a configured size of 100 is served as 400.
std::int64_t FastNntpSource::ArticleBytes(const SourceGroup& group, std::int64_t number) const {
  auto it = group.sizes.find(number);
  std::int64_t bytes = it == group.sizes.end() ? group.article_bytes : it->second;
  return std::max(bytes, kMinArticleBytes);
}

// This is a linear search in which the first group with the name wins. The returned pointer stays
// usable because groups_ is set only in the constructor.
const SourceGroup* FastNntpSource::FindGroup(const std::string& name) const {
  for (const auto& g : groups_)
    if (g.name == name) return &g;
  return nullptr;
}

// After Stop has joined the accept thread it is no longer joinable, so Start may run again;
// stop_.Reset clears the signal that Stop set.
SourceStatus FastNntpSource::Start(int port) {
  if (accept_thread_.joinable()) return SourceStatus::Fail("already started");
  int err = listener_.Listen("127.0.0.1", port);
  if (err != 0) return SourceStatus::Fail("listen: " + plat::net::ErrorMessage(err));
  port_ = listener_.Port();
  stop_.Reset();
  BodyPattern();  // built before the first connection times anything
  accept_thread_ = std::thread([this] { AcceptLoop(); });
  return SourceStatus::Ok();
}

// Setting stop_ first wakes the accept wait and every connection's waits and sends. The accept
// thread is joined before connections_mutex_ is taken, so no connection is added while the others
// are joined.
void FastNntpSource::Stop() {
  stop_.Set();
  if (accept_thread_.joinable()) accept_thread_.join();
  std::lock_guard<std::mutex> lock(connections_mutex_);
  for (auto& c : connections_)
    if (c->thread.joinable()) c->thread.join();
  connections_.clear();
  listener_.Close();
}

void FastNntpSource::AcceptLoop() {
  for (;;) {
    // The wait ends after at most kWaitSliceMs even with no new client, so connections that have
    // ended are reaped about once per slice.
    auto r = listener_.WaitAcceptable(kWaitSliceMs, &stop_);
    if (r == plat::net::WaitResult::kWoken || r == plat::net::WaitResult::kError) return;
    std::lock_guard<std::mutex> lock(connections_mutex_);
    // Reap the connections that have ended.
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->done.load()) {
        (*it)->thread.join();
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
    if (r != plat::net::WaitResult::kReady) continue;
    auto c = std::make_unique<Connection>();
    // A failed accept drops the new Connection before it is listed.
    if (listener_.Accept(c->socket) != 0) continue;
    c->socket.SetNoDelay(true);
    // The unique_ptr keeps the Connection at a fixed address, so the thread's reference stays
    // valid until the entry is erased, and erasing happens only after the join. The thread is
    // stored while the mutex is still held, so the reaper cannot see done before thread is set.
    Connection& ref = *c;
    connections_.push_back(std::move(c));
    ref.thread = std::thread([this, &ref] {
      Serve(ref);
      ref.socket.Close();
      ref.done.store(true);
    });
  }
}

void FastNntpSource::Serve(Connection& connection) {
  plat::net::TcpSocket& sock = connection.socket;
  auto send = [&](std::string_view bytes) {
    return sock.SendAll(bytes, kSendTimeoutMs, &stop_) == 0;
  };
  // The delay is read once when the connection starts, so SetReplyDelay affects only connections
  // that start afterwards.
  const auto delay = std::chrono::milliseconds(reply_delay_ms_);
  std::string in;
  // The arrival time of every command line in `in`, oldest first.
  std::deque<Clock::time_point> arrivals;
  bool closed = false;
  // Reads what has arrived (never waits) and notes when each line came.
  auto take_input = [&] {
    // Reading pauses once 16 * kMaxCommand = 65536 bytes are buffered; the rest waits in the
    // socket.
    while (!closed && in.size() <= kMaxCommand * 16) {
      const std::size_t before = in.size();
      const auto st = sock.Receive(in, 65536);
      if (st == plat::net::TcpSocket::RecvStatus::kWouldBlock) return;
      if (st != plat::net::TcpSocket::RecvStatus::kData) {
        closed = true;
        return;
      }
      const auto now = Clock::now();
      // Searching from `before` stamps only the newlines from this read, so each line gets exactly
      // one arrival time, in the same order as the lines in `in`.
      for (std::size_t at = in.find('\n', before); at != std::string::npos;
           at = in.find('\n', at + 1)) {
        arrivals.push_back(now);
      }
    }
  };
  // Holds a reply back until `due`, noting the commands that come meanwhile.
  auto hold_until = [&](Clock::time_point due) {
    for (;;) {
      take_input();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
      if (left.count() <= 0 || closed) return true;
      const auto r = sock.WaitReadable(static_cast<int>(left.count()) + 1, &stop_);
      if (r == plat::net::WaitResult::kWoken || r == plat::net::WaitResult::kError) return false;
    }
  };
  if (delay.count() > 0 && !hold_until(Clock::now() + delay)) return;
  if (!send("200 bench.orvane fast news source ready\r\n")) return;

  // Null until a GROUP succeeds; a failed GROUP keeps the previous group.
  const SourceGroup* group = nullptr;
  std::string pending_user;
  std::string out;
  out.reserve(kChunkBytes + 1024);
  auto last_activity = Clock::now();

  // Sends the overview lines lo..hi of the current group.
  auto send_overview = [&](std::int64_t lo, std::int64_t hi) {
    out.clear();
    for (std::int64_t n = lo; n <= hi; ++n) {
      std::int64_t bytes = ArticleBytes(*group, n);
      std::int64_t header = static_cast<std::int64_t>(ArticleHeader(group->name, n).size());
      AppendInt(out, n);
      out += "\tBench article ";
      AppendInt(out, n);
      out += '\t';
      out += kFrom;
      out += '\t';
      out += kDate;
      out += '\t';
      out += MessageId(group->name, n);
      out += "\t\t";
      AppendInt(out, bytes);
      out += '\t';
      AppendInt(out, BodyLines(bytes - header));
      out += "\tXref: bench.orvane " + group->name + ":";
      AppendInt(out, n);
      out += "\r\n";
      if (out.size() >= kChunkBytes) {
        if (!send(out)) return false;
        out.clear();
      }
    }
    out += ".\r\n";
    return send(out);
  };

  // Sends article n (header and, unless head_only, the body) and the final ".".
  auto send_article = [&](const SourceGroup& g, std::int64_t n, bool head_only) {
    std::string header = ArticleHeader(g.name, n);
    std::int64_t body = ArticleBytes(g, n) - static_cast<std::int64_t>(header.size());
    if (head_only) {
      header.resize(header.size() - 2);  // no empty line after a HEAD
      return send(header + ".\r\n");
    }
    if (!send(header)) return false;
    const std::string& pattern = BodyPattern();
    std::int64_t rem = body % kLineBytes;
    std::int64_t whole = body - rem;
    if (rem == 1) {  // one longer first line keeps the size exact
      std::string first(kLineBytes - 1, 'w');
      first += "\r\n";
      if (!send(first)) return false;
      whole -= kLineBytes;
    }
    while (whole > 0) {
      // Both `whole` and the pattern size are multiples of 80, so every piece ends on a line
      // boundary.
      std::int64_t n_bytes = std::min<std::int64_t>(whole, pattern.size());
      if (!send(std::string_view(pattern.data(), static_cast<std::size_t>(n_bytes)))) return false;
      whole -= n_bytes;
    }
    std::string tail;
    if (rem >= 2) tail.assign(static_cast<std::size_t>(rem - 2), 'z'), tail += "\r\n";
    tail += ".\r\n";
    return send(tail);
  };

  // Article by "<n.group@bench.orvane>" or by number in the current group.
  auto locate = [&](const std::string& arg, const SourceGroup*& g, std::int64_t& n) {
    if (!arg.empty() && arg[0] == '<') {
      std::size_t dot = arg.find('.');
      std::size_t at = arg.rfind('@');
      if (dot == std::string::npos || at == std::string::npos || at < dot) return 430;
      n = ParseInt(std::string_view(arg).substr(1, dot - 1), 0);
      g = FindGroup(arg.substr(dot + 1, at - dot - 1));
      if (g == nullptr || n < 1 || n > g->count) return 430;
      return 0;
    }
    if (group == nullptr) return 412;
    g = group;
    n = ParseInt(arg, 0);
    if (n < 1 || n > g->count) return 423;
    return 0;
  };

  // Each pass answers one complete line. When no complete line is buffered, it waits at most one
  // slice for more input.
  for (;;) {
    std::size_t eol = in.find('\n');
    if (eol == std::string::npos) {
      // A partial line longer than kMaxCommand, or a peer that has closed, ends the connection;
      // complete lines that were already buffered are answered first.
      if (in.size() > kMaxCommand || closed) return;
      auto idle =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_activity);
      // Idle time counts from the last read, not from the last reply.
      if (idle.count() > kIdleLimitMs) return;
      auto r = sock.WaitReadable(kWaitSliceMs, &stop_);
      if (r == plat::net::WaitResult::kWoken || r == plat::net::WaitResult::kError) return;
      if (r == plat::net::WaitResult::kTimedOut) continue;
      take_input();
      last_activity = Clock::now();
      continue;
    }
    std::string line = in.substr(0, eol);
    in.erase(0, eol + 1);
    // If the arrivals queue is empty, the current time serves as the arrival time.
    const Clock::time_point arrived = arrivals.empty() ? Clock::now() : arrivals.front();
    if (!arrivals.empty()) arrivals.pop_front();
    // Commands that arrived together share one due time, so after the first hold the later replies
    // pass at once.
    if (delay.count() > 0 && !hold_until(arrived + delay)) return;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Every line is counted, including QUIT and unknown verbs.
    commands_.fetch_add(1);
    std::size_t sp = line.find(' ');
    // Only the verb is made upper-case; the argument keeps its case.
    std::string verb = Upper(line.substr(0, sp));
    std::string arg = sp == std::string::npos ? std::string() : line.substr(sp + 1);
    while (!arg.empty() && arg.front() == ' ') arg.erase(0, 1);

    bool ok = true;
    if (verb == "QUIT") {
      send("205 bye\r\n");
      return;
    } else if (verb == "MODE") {
      ok = send("200 reader mode, posting not allowed\r\n");
    } else if (verb == "AUTHINFO") {
      std::string sub = Upper(arg.substr(0, arg.find(' ')));
      std::string value = arg.find(' ') == std::string::npos ? "" : arg.substr(arg.find(' ') + 1);
      if (sub == "USER") {
        pending_user = value;
        ok = send("381 password required\r\n");
      } else if (sub == "PASS") {
        // With user_ empty, any PASS is accepted, even without a USER. pending_user persists, so
        // another PASS after the same USER is checked against it again.
        bool good = user_.empty() || (pending_user == user_ && value == password_);
        ok = send(good ? "281 authentication accepted\r\n" : "481 authentication failed\r\n");
      } else {
        ok = send("501 syntax error\r\n");
      }
    } else if (verb == "DATE") {
      ok = send("111 20240101000000\r\n");
    } else if (verb == "GROUP") {
      const SourceGroup* g = FindGroup(arg);
      if (g == nullptr) {
        ok = send("411 no such group\r\n");
      } else {
        // A count of 1000 gives "211 1000 1 1000 bench.big"; an empty group gives "211 0 0 0
        // name".
        group = g;
        std::string r = "211 ";
        AppendInt(r, g->count);
        r += g->count > 0 ? " 1 " : " 0 ";
        AppendInt(r, g->count);
        r += " " + g->name + "\r\n";
        ok = send(r);
      }
    } else if (verb == "XOVER" || verb == "OVER") {
      if (group == nullptr) {
        ok = send("412 no group selected\r\n");
      } else {
        // "5" means 5-5, "5-" means 5 up to count, "-10" means 1-10. With count 100, "90-200" is
        // clamped to 90-100. An empty argument, or lo above hi after clamping, gives 420.
        std::size_t dash = arg.find('-');
        std::int64_t lo = ParseInt(arg.substr(0, dash), 0);
        std::int64_t hi = dash == std::string::npos ? lo
                          : dash + 1 == arg.size()  ? group->count
                                                    : ParseInt(arg.substr(dash + 1), 0);
        lo = std::max<std::int64_t>(lo, 1);
        hi = std::min(hi, group->count);
        if (arg.empty() || lo > hi) {
          ok = send("420 no article in that range\r\n");
        } else {
          ok = send("224 overview information follows\r\n") && send_overview(lo, hi);
        }
      }
    } else if (verb == "ARTICLE" || verb == "HEAD") {
      const SourceGroup* g = nullptr;
      std::int64_t n = 0;
      int err = locate(arg, g, n);
      if (err == 412) {
        ok = send("412 no group selected\r\n");
      } else if (err == 423) {
        ok = send("423 no such article number\r\n");
      } else if (err != 0) {
        ok = send("430 no such article\r\n");
      } else {
        // For a lookup by message-id, the number in the status line comes from the id.
        std::string r = verb == "HEAD" ? "221 " : "220 ";
        AppendInt(r, n);
        r += ' ';
        r += MessageId(g->name, n);
        r += verb == "HEAD" ? " head\r\n" : " article\r\n";
        ok = send(r) && send_article(*g, n, verb == "HEAD");
      }
    } else {
      ok = send("500 command not recognized\r\n");
    }
    // Any failed send ends the connection; the thread wrapper then closes the socket.
    if (!ok) return;
  }
}

}  // namespace orvane::bench
