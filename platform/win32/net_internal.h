// Winsock backend of the socket layer: internals shared by its files. System
// handles cross this header as integers (a SOCKET is a UINT_PTR, an event a
// HANDLE), so it needs none of the system's headers.
#pragma once

#include <cstddef>

#include "platform/common/socket_calls.h"
#include "platform/common/socket_state.h"
#include "platform/common/wait_limits.h"
#include "platform/net.h"
#include "platform/wake_signal.h"

namespace plat::net {

struct WakeSignal::Impl {
  void* event = nullptr;  // manual-reset event: set = signalled
};

namespace win32 {

// Makes a socket non-blocking and not inherited by child processes.
void PrepareSocket(SocketHandle socket);

// The calling thread's last Winsock error.
int LastError();

// Readiness bits of SocketState: backend::kWaitRead, backend::kWaitWrite and
// kFailedState.
inline constexpr unsigned kFailedState = 4;  // a connect that failed, or an error

// The readiness of a socket now (never waits): kWaitRead / kWaitWrite /
// kFailedState bits among `want` (kFailedState is always reported).
unsigned SocketState(SocketHandle socket, unsigned want);

// Sleeps until one of the handles (HANDLEs of events) is signalled or the
// deadline has passed; the caller then tests what it waits for. False when
// the wait itself failed.
bool WaitForAnyHandle(void* const* handles, std::size_t count, const Deadline& deadline);

}  // namespace win32
}  // namespace plat::net
