/*
 * Holds the body worker's request texts under one mutex, with producers appending and the worker
 * taking. A request is three or more blank-separated parts. The third part is a kind character
 * followed by its payload, which RequestPayload cuts out. Taking always serves the newest request.
 * Of the older ones, only "2!" body requests survive; the files named by plain "2" requests are
 * handed back for deletion.
 */
#include "plugin/frame/request_queue.h"

#include "plugin/strings/text_util.h"

namespace orvane {

using strings::Trim;

// Everything after the second blank, further blanks included. For example "a b 2x y" gives "2x y",
// and "a b" gives "".
std::string_view RequestPayload(std::string_view request) {
  const size_t first = request.find(' ');
  if (first == std::string_view::npos) return {};
  const size_t second = request.find(' ', first + 1);
  if (second == std::string_view::npos) return {};
  return request.substr(second + 1);
}

bool TRequestQueue::Append(std::string_view request) {
  // The length check needs no lock, since it reads only the argument.
  if (request.size() > kMaxRequestChars) return false;
  std::lock_guard lock(mutex_);
  requests_.emplace_back(request);
  return true;
}

bool TRequestQueue::AppendAll(const std::vector<std::string>& requests) {
  // All lengths are checked before the lock is taken, so a refusal leaves the queue exactly as it
  // was.
  for (const std::string& request : requests) {
    if (request.size() > kMaxRequestChars) return false;
  }
  std::lock_guard lock(mutex_);
  requests_.insert(requests_.end(), requests.begin(), requests.end());
  return true;
}

bool TRequestQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return requests_.empty();
}

size_t TRequestQueue::Size() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::optional<TRequestQueue::TTaken> TRequestQueue::TakeNewest() {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  TTaken taken;
  taken.request = Trim(requests_.back());
  requests_.pop_back();
  // The worker serves only the newest request: the user has moved on from
  // the older messages, so their (unmarked) message files are discarded.
  std::vector<std::string> kept;
  // Walking oldest first keeps the surviving "2!" requests in their original order.
  for (std::string& request : requests_) {
    const std::string_view payload = RequestPayload(request);
    if (payload.starts_with("2!")) {
      kept.push_back(std::move(request));
    } else if (payload.starts_with("2") && payload.size() > 1) {
      taken.droppedBodyFiles.emplace_back(Trim(payload.substr(1)));
    }
  }
  requests_ = std::move(kept);
  return taken;
}

void TRequestQueue::Clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace orvane
