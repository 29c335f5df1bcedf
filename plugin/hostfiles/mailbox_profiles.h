// The settings files of a mailbox's profiles.
//
// Profile 0 of a mailbox lives in its "Mailbox.ini", which also holds the
// index of the current profile ([General] CurrProfile, default 0); profile
// n >= 1 lives in "PRF" + n as five digits + ".ini" in the same folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The file name of profile 0's settings, which also holds the current
// profile's index.
inline constexpr std::string_view kMailboxIniName = "Mailbox.ini";

// The settings file name of a profile: "Mailbox.ini" for 0, "PRF00012.ini"
// for 12. Empty for an index that names no profile file (negative, or more
// than five digits), so that such an index never reads another profile.
std::string ProfileFileName(int profile);

// [section] key of the current profile of a mailbox (dataFolder + mailbox,
// the mailbox an identifier ending with the separator), read from that
// profile's settings file alone; empty text when the key is missing.
// Nothing when "Mailbox.ini" or the profile's file is missing, or when
// CurrProfile names no profile file.
std::optional<std::string> ReadCurrentProfileValue(std::string_view dataFolder,
                                                   std::string_view mailbox,
                                                   std::string_view section, std::string_view key);

}  // namespace orvane
