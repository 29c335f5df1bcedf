// Name lookup bounded by a deadline and a cancel signal. Portable: the lookup
// itself is the backend's LookupAddresses; this file runs it on a detached
// thread (which keeps this module loaded while it runs) and waits for it with
// the Poller.
//
// The thread shares only a reference-counted state with the caller, so a
// lookup that outlives its caller (time-out, cancel) finishes into that state
// and frees it; it never touches the caller's memory. The state holds the
// socket library started until the thread is done with it.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/common/resolve.h"
#include "platform/common/socket_state.h"
#include "platform/poller.h"
#include "platform/thread.h"
#include "platform/wake_signal.h"

namespace plat::net {

namespace {

struct LookupState {
  SocketLibraryUse library;
  std::mutex mutex;
  int error = 0;
  std::vector<ResolvedAddress> addresses;
  WakeSignal done;  // set by the lookup thread when it has finished
};

// LookupAddresses into a cleared out; kErrNoData for a name without a usable
// address.
int Lookup(const std::string& host, int port, bool numeric_only,
           std::vector<ResolvedAddress>& out) {
  out.clear();
  const int err = LookupAddresses(host, port, numeric_only, out);
  if (err != 0) return err;
  return out.empty() ? kErrNoData : 0;
}

}  // namespace

bool AppendAddress(std::vector<ResolvedAddress>& out, const void* address, std::size_t length,
                   int family) {
  ResolvedAddress a{};
  if (length > sizeof a.bytes) return false;
  std::memcpy(a.bytes, address, length);
  a.length = length;
  a.family = family;
  out.push_back(a);
  return true;
}

int Resolve(const std::string& host, int port, const Deadline& deadline, const WakeSignal* cancel,
            std::vector<ResolvedAddress>& out) {
  out.clear();
  if (host.empty()) return kErrHostNotFound;
  // Numeric addresses need no lookup.
  if (Lookup(host, port, true, out) == 0) return 0;
  if (WakeIsSet(cancel)) return kErrInterrupted;

  std::shared_ptr<LookupState> state;
  bool started = false;
  try {
    state = std::make_shared<LookupState>();
    // The lookup's code is in this module, which the thread keeps loaded
    // while it runs: the host may unload the module meanwhile.
    started = StartDetachedThread(reinterpret_cast<const void*>(&Lookup), [state, host, port] {
      std::vector<ResolvedAddress> found;
      const int err = Lookup(host, port, false, found);
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->error = err;
        state->addresses = std::move(found);
      }
      state->done.Set();
    });
  } catch (const std::system_error&) {
  }
  if (!started) {
    // No wake signal or no thread to be had: look up here, without the limit.
    return Lookup(host, port, false, out);
  }

  Poller poller;
  poller.Add(state->done);
  const std::size_t cancelled = cancel != nullptr ? poller.Add(*cancel) : poller.size();
  const WaitResult w = poller.Wait(deadline.RemainingMs());
  if (w == WaitResult::kTimedOut) return kErrTimedOut;
  if (w != WaitResult::kReady) return kErrInvalid;
  if (poller.Ready(cancelled)) return kErrInterrupted;  // cancel wins over a finished lookup
  std::lock_guard<std::mutex> lock(state->mutex);
  out = std::move(state->addresses);
  return state->error;
}

}  // namespace plat::net
