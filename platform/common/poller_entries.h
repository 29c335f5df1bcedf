// The Poller's list of watched objects, shared by both socket backends: what
// was added, with what interest, and the events the last wait found. Each
// backend's Wait turns the entries into its own wait and fills `events`.
#pragma once

#include <vector>

#include "platform/poller.h"

namespace plat::net {

enum class PollerEntryKind { kSocket, kListener, kSignal };

struct Poller::Impl {
  struct Entry {
    PollerEntryKind kind;
    const void* object;  // TcpSocket, TcpListener or WakeSignal, by kind
    unsigned interest;
    unsigned events;
  };
  std::vector<Entry> entries;
};

}  // namespace plat::net
