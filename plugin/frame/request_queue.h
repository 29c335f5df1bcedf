// RequestQueue: the locked list of request texts for the body download
// worker. Producers append on the user-interface thread; the worker takes.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class TRequestQueue {
 public:
  // A request is held in a 260-byte buffer: at most this many characters.
  static constexpr size_t kMaxRequestChars = 259;

  TRequestQueue() = default;
  TRequestQueue(const TRequestQueue&) = delete;
  TRequestQueue& operator=(const TRequestQueue&) = delete;

  // Appends a request. A text longer than kMaxRequestChars is refused
  // (false): cut short it would name another file or server.
  bool Append(std::string_view request);
  // Appends the requests in order, all under one hold of the lock, so that
  // the worker sees them together. Refuses all (false) when one is too long.
  bool AppendAll(const std::vector<std::string>& requests);

  bool Empty() const;
  size_t Size() const;

  // What the worker takes in one turn.
  struct TTaken {
    std::string request;  // the newest request, trimmed
    // Message files of the body requests that were dropped with it; the
    // caller deletes them.
    std::vector<std::string> droppedBodyFiles;
  };

  // Takes the newest request; of the older ones only body requests marked
  // "must not be discarded" (third part "2!" + path) stay queued, every other
  // one is dropped. Empty when the queue is empty.
  std::optional<TTaken> TakeNewest();

  // Drops every request.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;  // oldest first
};

// The third part of a request text (after the second blank): the kind
// character and its payload; empty when the text has fewer parts.
std::string_view RequestPayload(std::string_view request);

}  // namespace orvane
