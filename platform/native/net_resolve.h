// Native backend: name lookup with time-out and cancel (internal).
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/native/net_internal.h"

namespace plat::net::native {

struct ResolvedAddress {
  sockaddr_storage storage;
  socklen_t length;
  int family;
};

// Addresses of host (name or numeric address) with the port. 0 or a Winsock
// error: kErrTimedOut, kErrInterrupted, kErrHostNotFound, ...
int Resolve(const std::string& host, int port, const Deadline& deadline, const WakeSignal* cancel,
            std::vector<ResolvedAddress>& out);

}  // namespace plat::net::native
