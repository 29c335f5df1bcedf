// What ends a wait of the socket layer besides readiness: a deadline that
// several waits in a row share (Connect's lookup and connect), and a wake
// signal. Shared by the portable socket code and both backends.
#pragma once

#include <algorithm>
#include <chrono>
#include <climits>

#include "platform/wake_signal.h"

namespace plat::net {

// A point in time by which a wait must end (or none, for a negative time-out).
class Deadline {
 public:
  explicit Deadline(int timeout_ms)
      : unlimited_(timeout_ms < 0),
        end_(std::chrono::steady_clock::now() +
             std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms)) {}

  bool unlimited() const { return unlimited_; }

  // Milliseconds left, rounded up so that a wait never ends before the
  // deadline; -1 when unlimited; 0 when expired.
  int RemainingMs() const {
    if (unlimited_) return -1;
    const auto left = end_ - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
    const long long ms = (us + 999) / 1000;
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
  }

  bool Expired() const { return !unlimited_ && std::chrono::steady_clock::now() >= end_; }

 private:
  bool unlimited_;
  std::chrono::steady_clock::time_point end_;
};

// True while the wake signal is set; a missing signal (nullptr) never is.
inline bool WakeIsSet(const WakeSignal* wake) { return wake != nullptr && wake->IsSet(); }

}  // namespace plat::net
