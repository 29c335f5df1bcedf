/*
 * Collapses a burst of progress texts into rate-limited posts. Notice posts at once when the
 * interval has passed, and otherwise keeps the newest text as pending. A change of series, or
 * Flush, posts the pending text, and Post adds the prefix.
 */
#include "plugin/gateway/progress_notifier.h"

namespace orvane::gateway {

std::string_view ProgressSeries(std::string_view text) {
  constexpr std::string_view kFound = " found";
  if (!text.ends_with(kFound)) return text;
  std::string_view head = text.substr(0, text.size() - kFound.size());
  std::size_t digits = 0;
  while (digits < head.size() && head[head.size() - 1 - digits] >= '0' &&
         head[head.size() - 1 - digits] <= '9') {
    ++digits;
  }
  // For example, "alt.x 12 found" gives "alt.x", while "12 found" (no name) and "alt.x12 found"
  // (no blank before the count) come back whole.
  if (digits == 0 || digits == head.size() || head[head.size() - 1 - digits] != ' ') return text;
  return head.substr(0, head.size() - 1 - digits);
}

TProgressNotifier::TProgressNotifier(Poster poster, Clock::duration interval)
    : poster_(std::move(poster)), interval_(interval) {}

void TProgressNotifier::Notice(std::string_view text, Clock::time_point now) {
  if (pending_ && ProgressSeries(*pending_) != ProgressSeries(text)) Flush();
  if (!last_post_ || now - *last_post_ >= interval_) {
    pending_.reset();
    Post(std::string(text), now);
  } else if (pending_) {
    pending_->assign(text);  // keeps its room: no allocation per notice
  } else {
    pending_.emplace(text);
  }
}

void TProgressNotifier::Flush() {
  if (!pending_) return;
  std::string text = std::move(*pending_);
  pending_.reset();
  Post(text, Clock::now());
}

void TProgressNotifier::Post(const std::string& text, Clock::time_point now) {
  // The time is recorded even without a poster, so the rate limit holds either way.
  last_post_ = now;
  if (poster_) poster_(prefix_.empty() ? text : prefix_ + " " + text);
}

}  // namespace orvane::gateway
