// The host's registry values that the plug-in reads: key
// "Software\Norvale\V2\Settings" under the current user, each value read on its own.
#pragma once

#include <cstdint>

// The host key, for callers and tests.
inline constexpr const char* kHostSettingsKey = "Software\\Norvale\\V2\\Settings";

// True when the host's "NoMsgId" is 1; a missing key or value counts as false.
bool HostNoMsgId();

// The split size in kilobytes: "PartialSize" when "Partial" is non-zero, else 0
// (also 0 when the key or a value is missing).
int32_t HostPartialSize();
