// Uninstalling, run on the description file in the installed folder.
//
// 1. Message 5 (Yes/No) asks; anything but Yes stops.
// 2. When the host's main window exists, message 7 (OK/Cancel) asks; anything
//    but OK stops; then the host is ended (TerminateHost); giving up stops.
// 3. Each [Files] entry and then each [Delete] entry is deleted below the
//    description's folder and, when the host's data folder is known, below
//    its "PlugIns" folder (DeleteInstalledName).
// 4. The description file and the read-me in its folder are deleted.
// 5. The uninstall key is deleted under the local machine and, on NT systems
//    above version 4, under the current user.
// 6. Message 6 tells that it is done.
// When something in step 3 could not be deleted, steps 4 and 5 are skipped, so
// that the uninstall entry stays for another try, and message 8 tells of the
// failure instead of message 6.
#pragma once

#include <string>

#include "installer/installer_system.h"
#include "installer/kestrin_setup.h"

namespace kestrin {

enum class TUninstallResult { kDeclined, kHostStillRunning, kFinished, kFailed };

TUninstallResult Uninstall(TInstallerSystem& system, const TKestrinSetup& setup);

// Deletes `base` + `entry`: every matching file and folder (TInstallerSystem::
// DeleteMatching); then removes the enclosing folders of the name that are
// left empty, innermost first, up to but not including `base`. An entry that
// is absolute, climbs out of `base` with "..", or whose last part is empty or
// "." is refused and nothing is deleted (ok). `base` ends with a separator.
// Fails when a match could not be deleted.
plat::TStatus DeleteInstalledName(TInstallerSystem& system, const std::string& base,
                                  std::string_view entry);

}  // namespace kestrin
