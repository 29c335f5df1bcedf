// The NNTP session of a POP3 connection over a TOrvaneSock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plugin/gateway/pop_server_client.h"

namespace orvane::gateway {

// A PopNntpSession backed by a new, unconnected TOrvaneSock whose TimeOut is
// `timeout_ms`, whose log lines go to `log` and whose close calls
// `disconnected` (on the session's thread).
std::unique_ptr<PopNntpSession> MakeOrvaneSockSession(int timeout_ms,
                                                      std::function<void(const std::string&)> log,
                                                      std::function<void()> disconnected);

}  // namespace orvane::gateway
