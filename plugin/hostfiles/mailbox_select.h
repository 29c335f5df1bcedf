// Switching the host to a news mailbox.
#pragma once

#include <string>

#include "plugin/hostfiles/host_access.h"

namespace orvane {

// Makes the first mailbox in name order that is a news account of the
// gateway on `gatewayPort` the host's current mailbox, then has the host's
// message list show it. Returns that mailbox's identifier; with no news
// mailbox nothing is asked of the host and the result is empty.
std::string SelectFirstNewsMailbox(const THostAccess& host, int gatewayPort);

}  // namespace orvane
