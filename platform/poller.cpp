// The portable half of Poller: adding, clearing and reading entries. The
// wait itself is the backend's (native/net_poller.cpp, win32/net_poller.cpp).
#include "platform/poller.h"

#include "platform/common/poller_entries.h"

namespace plat::net {

Poller::Poller() : impl_(std::make_unique<Impl>()) {}
Poller::~Poller() = default;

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

void Poller::Clear() { impl_->entries.clear(); }

std::size_t Poller::size() const { return impl_->entries.size(); }

unsigned Poller::Events(std::size_t index) const {
  return index < impl_->entries.size() ? impl_->entries[index].events : 0;
}

}  // namespace plat::net
