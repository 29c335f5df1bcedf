/*
 * Implements the bounded connection log. Each added line is trimmed and password-masked before the
 * lock is taken, then appended under the one mutex that also guards copying and counting.
 */
#include "plugin/gateway/connection_log.h"

#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using strings::Lower;
using strings::Trim;

std::string MaskPassword(std::string_view line) {
  constexpr std::string_view kPass = "AUTHINFO PASS";
  const std::string lower = Lower(line);
  // The search runs on a lowercased copy, so the command matches in any case. Everything from the
  // match on is replaced, including any text after the password.
  const auto at = lower.find("authinfo pass");
  if (at == std::string::npos) return std::string(line);
  return std::string(line.substr(0, at)) + std::string(kPass) + " ********";
}

void TConnectionLog::Add(std::string_view text) {
  std::string line = MaskPassword(Trim(text));
  std::lock_guard<std::mutex> lock(mutex_);
  if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin());
  if (line.starts_with("--- Disconnect") && lines_.size() >= 2) {
    const std::string& last = lines_.back();
    if (last.starts_with(">>>") || last.starts_with("---")) return;
  }
  lines_.push_back(std::move(line));
}

void TConnectionLog::CopyTo(std::vector<std::string>& target) const {
  std::lock_guard<std::mutex> lock(mutex_);
  target = lines_;
}

std::size_t TConnectionLog::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_.size();
}

}  // namespace orvane::gateway
