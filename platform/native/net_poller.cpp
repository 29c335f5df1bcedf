// Native backend: Poller on poll().
#include <errno.h>
#include <poll.h>

#include <vector>

#include "platform/common/poller_entries.h"
#include "platform/common/wait_limits.h"
#include "platform/native/net_internal.h"
#include "platform/poller.h"
#include "platform/wake_signal.h"

namespace plat::net {

using Kind = PollerEntryKind;

WaitResult Poller::Wait(int timeout_ms) {
  // When MarkClosedEntries reports true, the wait ends with kReady before any poll.
  if (impl_->MarkClosedEntries()) return WaitResult::kReady;
  auto& entries = impl_->entries;
  // fds[i] belongs to entries[i]; the loop after the poll relies on that order.
  std::vector<pollfd> fds(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    // A signal entry is polled through the read end of its WakeSignal, any other through its
    // socket's descriptor.
    const int fd = e.kind == Kind::kSignal
                       ? static_cast<const WakeSignal*>(e.object)->impl().read_fd
                       : native::Fd(e.Socket());
    short want = 0;
    if (e.interest & kReadable) want |= POLLIN;
    if (e.interest & kWritable) want |= POLLOUT;
    fds[i] = {fd, want, 0};
  }

  Deadline deadline(timeout_ms);
  for (;;) {
    int rc = ::poll(fds.data(), fds.size(), deadline.RemainingMs());
    if (rc < 0) {
      if (errno == EINTR) continue;
      return WaitResult::kError;
    }
    // An empty poll before the deadline runs again; with timeout_ms 0 the first one ends the wait.
    if (rc == 0) {
      if (deadline.Expired() || timeout_ms == 0) return WaitResult::kTimedOut;
      continue;
    }
    break;
  }
  bool any = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    short r = fds[i].revents;
    if (r == 0) continue;
    unsigned ev = 0;
    if (r & POLLIN) ev |= kReadable;
    if (r & POLLOUT) ev |= kWritable;
    // On a hang-up a reader also gets kReadable, so its next read sees the end of the stream.
    if (r & POLLHUP) {
      ev |= kHangUp;
      if (entries[i].interest & kReadable) ev |= kReadable;  // reading tells the end
    }
    if (r & (POLLERR | POLLNVAL)) ev |= kFailed;
    // events is set only for entries with revents; the others keep what they held.
    entries[i].events = ev;
    any = any || ev != 0;
  }
  return any ? WaitResult::kReady : WaitResult::kTimedOut;
}

}  // namespace plat::net
