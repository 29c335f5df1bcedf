// Winsock backend: the blocking name lookup (getaddrinfo) behind Resolve.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>
#include <vector>

#include "platform/common/resolve.h"
#include "platform/common/socket_state.h"

namespace plat::net {

int LookupAddresses(const std::string& host, int port, bool numeric_only,
                    std::vector<ResolvedAddress>& out) {
  const SocketLibraryUse winsock;  // the caller may hold none (a lookup thread)
  addrinfo hints = {};             // ai_family AF_UNSPEC (0): IPv4 and IPv6
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = numeric_only ? AI_NUMERICHOST : 0;
  const std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  // getaddrinfo reports Winsock numbers (WSAHOST_NOT_FOUND ...) already.
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) return rc == EAI_NONAME ? kErrHostNotFound : rc;
  AppendAddresses(out, list, AF_INET, AF_INET6);
  ::freeaddrinfo(list);
  return 0;
}

}  // namespace plat::net
