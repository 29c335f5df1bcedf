// Name lookup for TcpSocket::Connect, bounded by a deadline and a cancel
// signal. The waiting is portable (platform/net_resolve.cpp); the lookup
// itself is the backend's (LookupAddresses, with its system's getaddrinfo).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/common/wait_limits.h"

namespace plat::net {

// One address to connect to, as the system's socket address (sockaddr_in or
// sockaddr_in6) in raw bytes: only the backend reads it.
struct ResolvedAddress {
  alignas(8) unsigned char bytes[128];  // the size of a sockaddr_storage
  std::size_t length = 0;
  int family = 0;  // the system's address family number (AF_INET, AF_INET6)
};

// Appends a system socket address of `length` bytes; false, and nothing
// appended, when it is larger than ResolvedAddress holds.
bool AppendAddress(std::vector<ResolvedAddress>& out, const void* address, std::size_t length,
                   int family);

// Appends the IPv4 and IPv6 entries of a getaddrinfo result list. AddrInfo is
// the system's struct addrinfo, which both systems lay out with the same
// member names; inet and inet6 are its AF_INET and AF_INET6.
template <class AddrInfo>
void AppendAddresses(std::vector<ResolvedAddress>& out, const AddrInfo* list, int inet, int inet6) {
  for (const AddrInfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family == inet || ai->ai_family == inet6) {
      AppendAddress(out, ai->ai_addr, ai->ai_addrlen, ai->ai_family);
    }
  }
}

// Backend: appends the IPv4 and IPv6 TCP addresses of host with the port to
// out, looked up at once (blocking). numeric_only: host must be a numeric
// address, nothing is asked of a name server. 0 or a Winsock error
// (kErrHostNotFound, kErrTryAgain, ...). May run on any thread.
int LookupAddresses(const std::string& host, int port, bool numeric_only,
                    std::vector<ResolvedAddress>& out);

// The addresses of host (a name or a numeric address) with the port. A name
// is looked up on a thread of its own so that the caller's wait ends with the
// deadline or the cancel signal; a lookup that outlives its caller finishes
// and frees its state on its own. 0 or a Winsock error: kErrHostNotFound (also
// for an empty host) and the other 1100x numbers, kErrTimedOut, kErrInterrupted.
int Resolve(const std::string& host, int port, const Deadline& deadline, const WakeSignal* cancel,
            std::vector<ResolvedAddress>& out);

}  // namespace plat::net
