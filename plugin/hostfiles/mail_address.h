// The e-mail address the host's current mailbox sends with.
#pragma once

#include <string>

#include "plugin/hostfiles/host_access.h"

namespace orvane {

// [Account] MailAddress of the current profile ([General] CurrProfile of
// "Mailbox.ini") of the host's current mailbox, read from that profile's
// settings file. Empty when the host has no current mailbox, when a file is
// missing, or when the profile has no address. Never throws.
std::string CurrentMailAddress(const THostAccess& host);

}  // namespace orvane
