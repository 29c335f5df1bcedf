// Binds the mailbox and folder look-ups' host access to the host's functions.
#pragma once

#include "plugin/hostfiles/host_access.h"

namespace orvane {

// A THostAccess over the bound host functions (HostApi) and the host's
// windows (HostWindows): status texts go to the main window, the mailbox
// refresh to the message list. Functions the host did not give stay empty.
THostAccess BindHostAccess();

}  // namespace orvane
