// The plug-in-wide connection log: the last 300 protocol lines.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::gateway {

// A bounded, thread-safe list of log lines. Lines arrive from every POP3
// connection thread, from the plug-in's main thread and (as atoms) from other
// processes; one lock guards the list.
class TConnectionLog {
 public:
  static constexpr std::size_t kMaxLines = 300;

  // Trims `text` and appends it, dropping the oldest line once 300 are held.
  // A line beginning with "--- Disconnect" is dropped when the list holds at
  // least two lines and the last begins with ">>>" or "---" (a connection
  // that ended before anything happened leaves no noise). A password given
  // with AUTHINFO PASS never reaches the list: it is masked with asterisks.
  void Add(std::string_view text);

  // Replaces the contents of `target` with every line, oldest first.
  void CopyTo(std::vector<std::string>& target) const;

  std::size_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;  // oldest first; at most kMaxLines
};

// The log form of a protocol line: "AUTHINFO PASS secret" becomes
// "AUTHINFO PASS ********"; other lines are returned unchanged.
std::string MaskPassword(std::string_view line);

}  // namespace orvane::gateway
