// Native backend: the blocking name lookup (getaddrinfo) behind Resolve.
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "platform/common/resolve.h"
#include "platform/native/net_internal.h"

namespace plat::net {

int LookupAddresses(const std::string& host, int port, bool numeric_only,
                    std::vector<ResolvedAddress>& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // The service is the decimal port, hence AI_NUMERICSERV; numeric_only adds AI_NUMERICHOST so the
  // host text is never looked up by name.
  hints.ai_flags = AI_NUMERICSERV | (numeric_only ? AI_NUMERICHOST : 0);
  const std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  // errno is cleared before and saved right after the call, so the value MapGaiError reads for
  // EAI_SYSTEM is this call's.
  errno = 0;
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  const int saved_errno = errno;
  if (rc != 0) return native::MapGaiError(rc, saved_errno);
  AppendAddresses(out, list, AF_INET, AF_INET6);
  ::freeaddrinfo(list);
  return 0;
}

}  // namespace plat::net
