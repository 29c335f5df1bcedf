// Waiting on several objects of the socket layer at once: sockets (readable,
// writable), listeners (a connection waits) and wake signals (set).
//
//   plat::net::Poller poller;
//   size_t stop = poller.Add(stop_signal);
//   size_t lst = poller.Add(listener);
//   size_t cli = poller.Add(client, Poller::kReadable);
//   if (poller.Wait(500) == WaitResult::kReady && poller.Ready(lst)) ...
//
// The objects are referenced, not copied: they must stay alive (and their
// sockets open) until the Poller is cleared or destroyed. Wait reports every
// entry's events until the next Wait. A WakeSignal entry is "readable" while it
// is set (reset it after handling, or the next Wait returns at once).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/net.h"

namespace plat::net {

class TcpSocket;
class TcpListener;
class WakeSignal;

class Poller {
 public:
  // Interest and event bits.
  static constexpr unsigned kReadable =
      1;  // bytes or end of data, a waiting connection, a set signal
  static constexpr unsigned kWritable = 2;  // room to write
  static constexpr unsigned kHangUp = 4;    // event only: the peer closed or reset
  static constexpr unsigned kFailed = 8;    // event only: error state, or the object is closed

  Poller();
  ~Poller();
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;

  // Each Add returns the entry's index (0, 1, 2, ... in order of adding).
  std::size_t Add(const TcpSocket& socket, unsigned interest = kReadable);
  std::size_t Add(const TcpListener& listener);
  std::size_t Add(const WakeSignal& signal);
  void Clear();
  std::size_t size() const;

  // Waits up to timeout_ms (negative: no limit) until at least one entry has an
  // event. kReady when some entry has events, kTimedOut, or kError when the
  // wait failed. An entry whose object is closed reports kFailed at once.
  WaitResult Wait(int timeout_ms);

  // Events of an entry found by the last Wait (0 when none).
  unsigned Events(std::size_t index) const;
  bool Ready(std::size_t index) const { return Events(index) != 0; }

  struct Impl;  // backend-specific

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::net
