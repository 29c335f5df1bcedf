// Converting what plug-in versions before 2.0.0 stored: sorted group files
// and per-server state files instead of server sections in the settings
// file. Runs once after start-up when the settings file is older.
#pragma once

#include <string>

namespace orvane {

// In the folder of `settingsPath`: sorts every "*.group" file in the group
// file's order and writes it back in the group file's form (see
// plugin/settings/group_file.h; a file that cannot be read or written stays as
// it was), then moves every section of
// the settings file whose name contains ":" into the per-server state file
// "Orvane_" + section name without ":" + ".ini" (same section name, every
// key with its value) and erases it from the settings file. The per-server
// files are written whether or not another object has them open.
void RunUpgradeStep(const std::string& settingsPath);

}  // namespace orvane
