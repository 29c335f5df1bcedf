// Number of open sockets of the socket layer. Portable: both backends count
// through platform/common/socket_count.h. The count is process-wide by
// contract, so it lives in one atomic that only these functions reach.
#include <atomic>

#include "platform/common/socket_count.h"
#include "platform/net.h"

namespace plat::net {

namespace {

std::atomic<int>& LiveSockets() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace

void CountSocketOpened() { LiveSockets().fetch_add(1); }

void CountSocketClosed() { LiveSockets().fetch_sub(1); }

int LiveSocketCount() { return LiveSockets().load(); }

}  // namespace plat::net
