// Native backend: name lookup limited by a time-out and a cancel signal.
//
// A numeric address is converted at once. A name is looked up by getaddrinfo
// on a detached thread; the caller waits for it with the remaining time and the
// cancel signal. The thread shares only a reference-counted state with the
// caller, so a lookup that outlives its caller (time-out, cancel) finishes
// into that state and frees it; it never touches the caller's memory.
#include <errno.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/native/net_internal.h"
#include "platform/native/net_resolve.h"
#include "platform/wake_signal.h"

namespace plat::net::native {

namespace {

int Lookup(const std::string& host, int port, int flags, std::vector<ResolvedAddress>& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = flags | AI_NUMERICSERV;
  std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  errno = 0;
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  int saved_errno = errno;
  if (rc != 0) return MapGaiError(rc, saved_errno);
  out.clear();
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
    ResolvedAddress a{};
    std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
    a.length = ai->ai_addrlen;
    a.family = ai->ai_family;
    out.push_back(a);
  }
  ::freeaddrinfo(list);
  return out.empty() ? kErrNoData : 0;
}

struct LookupState {
  std::mutex mutex;
  int error = 0;
  std::vector<ResolvedAddress> addresses;
  WakeSignal done;  // set by the lookup thread when it has finished
};

}  // namespace

int Resolve(const std::string& host, int port, const Deadline& deadline, const WakeSignal* cancel,
            std::vector<ResolvedAddress>& out) {
  out.clear();
  if (host.empty()) return kErrHostNotFound;
  // Numeric addresses need no lookup.
  if (Lookup(host, port, AI_NUMERICHOST, out) == 0) return 0;
  if (WakeIsSet(cancel)) return kErrInterrupted;

  std::shared_ptr<LookupState> state;
  try {
    state = std::make_shared<LookupState>();
  } catch (const std::system_error&) {
    return kErrTooManyFiles;  // no descriptor for the wake signal
  }
  try {
    std::thread([state, host, port] {
      std::vector<ResolvedAddress> found;
      int err = Lookup(host, port, 0, found);
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->error = err;
        state->addresses = std::move(found);
      }
      state->done.Set();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: look up here, without the time limit.
    return Lookup(host, port, 0, out);
  }

  WaitResult w = WaitFd(state->done.impl().read_fd, POLLIN, deadline.RemainingMs(), cancel);
  if (w == WaitResult::kWoken) return kErrInterrupted;
  if (w == WaitResult::kTimedOut) return kErrTimedOut;
  if (w == WaitResult::kError) return kErrInvalid;
  std::lock_guard<std::mutex> lock(state->mutex);
  out = std::move(state->addresses);
  return state->error;
}

}  // namespace plat::net::native
