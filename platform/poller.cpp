// The portable half of Poller: adding, clearing and reading entries, and
// finding their sockets. The wait itself is the backend's (native/net_poller.cpp,
// win32/net_poller.cpp).
#include "platform/poller.h"

#include "platform/common/poller_entries.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"

namespace plat::net {

Poller::Poller() : impl_(std::make_unique<Impl>()) {}
Poller::~Poller() = default;

// Only the readable and writable bits of interest are kept, so kHangUp or kFailed passed in are
// dropped. The returned index is the entry's position in the list.
std::size_t Poller::Add(const TcpSocket& socket, unsigned interest) {
  impl_->entries.push_back(
      {PollerEntryKind::kSocket, &socket, interest & (kReadable | kWritable), 0});
  return impl_->entries.size() - 1;
}

std::size_t Poller::Add(const TcpListener& listener) {
  impl_->entries.push_back({PollerEntryKind::kListener, &listener, kReadable, 0});
  return impl_->entries.size() - 1;
}

std::size_t Poller::Add(const WakeSignal& signal) {
  impl_->entries.push_back({PollerEntryKind::kSignal, &signal, kReadable, 0});
  return impl_->entries.size() - 1;
}

// Earlier indexes name nothing after this; the next Add starts again at 0.
void Poller::Clear() { impl_->entries.clear(); }

std::size_t Poller::size() const { return impl_->entries.size(); }

// Signal entries, and socket or listener objects whose impl() is null, have no socket and give
// kNoSocket.
SocketHandle Poller::Impl::Entry::Socket() const {
  if (kind == PollerEntryKind::kSocket) {
    if (const auto* impl = static_cast<const TcpSocket*>(object)->impl()) return impl->socket;
  } else if (kind == PollerEntryKind::kListener) {
    if (const auto* impl = static_cast<const TcpListener*>(object)->impl()) return impl->socket;
  }
  return kNoSocket;
}

// Resets the events of every entry, then sets kFailed on each socket or listener entry that has no
// socket. Returns true when any entry was marked.
bool Poller::Impl::MarkClosedEntries() {
  bool any = false;
  for (Entry& e : entries) {
    e.events = 0;
    if (e.kind != PollerEntryKind::kSignal && e.Socket() == kNoSocket) {
      e.events = kFailed;
      any = true;
    }
  }
  return any;
}

// An index that was never added, or was dropped by Clear, reads as 0 rather than failing.
unsigned Poller::Events(std::size_t index) const {
  return index < impl_->entries.size() ? impl_->entries[index].events : 0;
}

}  // namespace plat::net
