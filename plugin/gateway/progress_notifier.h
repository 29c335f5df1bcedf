// Progress notices of a poll, rate-limited.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::gateway {

// Turns the stream of progress texts of one POP3 connection into a few
// notices per second. Each notice reaches the host as one global atom; the
// atom table holds 16 384 entries, so one notice per overview line of a large
// group would exhaust it. The notifier therefore posts a text at once only
// when the interval has passed since its last post, and otherwise keeps it
// as the pending text (a newer text replaces it). A pending text is posted
// before a text of another series (another group or request), and by
// Flush, so the final count of every group is always shown.
//
// Not thread-safe: one notifier belongs to one connection thread.
class TProgressNotifier {
 public:
  using Clock = std::chrono::steady_clock;
  // Delivers one notice text; the prefix is already applied.
  using Poster = std::function<void(const std::string& text)>;

  explicit TProgressNotifier(Poster poster,
                             Clock::duration interval = std::chrono::milliseconds(250));

  // The text put before every notice, followed by a blank (the last LIST
  // reply: "+OK Collecting Articles in " + server key).
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }

  // A progress text: a group name, a request key, or group + " " + count +
  // " found". `now` is for tests.
  void Notice(std::string_view text, Clock::time_point now = Clock::now());

  // Posts the pending text, if any.
  void Flush();

 private:
  void Post(const std::string& text, Clock::time_point now);

  Poster poster_;
  Clock::duration interval_;
  std::string prefix_;
  std::optional<std::string> pending_;
  std::optional<Clock::time_point> last_post_;
};

// The series of a progress text: the text without a trailing " <count> found".
std::string_view ProgressSeries(std::string_view text);

}  // namespace orvane::gateway
