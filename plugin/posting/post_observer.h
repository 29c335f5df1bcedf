// TPostObserver: what the post thread reports while it works. Both calls come
// from the post thread; an implementation that touches windows must hand the
// work to their thread (see TStatusPanelProgress).
#pragma once

#include <cstdint>
#include <string>

namespace orvane::posting {

class TPostObserver {
 public:
  virtual ~TPostObserver() = default;

  // One protocol line of the NNTP conversation (passwords masked).
  virtual void OnLog(const std::string& line) = 0;

  // `sent` of `total` bytes of the file being posted have been handed to the
  // connection; called after every piece.
  virtual void OnProgress(std::uint64_t sent, std::uint64_t total) = 0;
};

}  // namespace orvane::posting
