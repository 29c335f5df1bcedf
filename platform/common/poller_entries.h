// The Poller's list of watched objects, shared by both socket backends: what
// was added, with what interest, and the events the last wait found. Each
// backend's Wait turns the entries into its own wait and fills `events`.
#pragma once

#include <vector>

#include "platform/common/socket_state.h"
#include "platform/poller.h"

namespace plat::net {

enum class PollerEntryKind { kSocket, kListener, kSignal };

struct Poller::Impl {
  struct Entry {
    PollerEntryKind kind;
    const void* object;  // TcpSocket, TcpListener or WakeSignal, by kind
    unsigned interest;
    unsigned events;

    // The system socket of a socket or listener entry; kNoSocket when its
    // object is closed, and for a signal entry.
    SocketHandle Socket() const;
  };

  // Starts a wait: clears every entry's events and marks each socket or
  // listener entry whose object is closed kFailed. True when any was, in
  // which case the wait reports at once.
  bool MarkClosedEntries();

  std::vector<Entry> entries;
};

}  // namespace plat::net
