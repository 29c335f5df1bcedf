// Installing: copying the plug-in's files to their destination and, unless
// only extracting, registering the uninstall entry.
//
// 1. Each [Files] entry is copied from the description's folder to
//    destination + entry (sub-folders created, existing files replaced), then
//    the read-me the same way. Extracting only, copying ends here.
// 2. Otherwise the running program is copied into the host's program folder
//    under its own file name, and the description file into the destination.
// 3. The first copy that fails stops the copying: message 9, CR LF and the
//    system's error text (error icon); the install has failed and nothing
//    below happens. Before the first copy every source of steps 1 and 2 is
//    checked (TInstallerSystem::CheckSourceFile): a source that is missing
//    or unreadable fails the install in the same way, its name in the error
//    text, and nothing is copied.
// 4. With openFolder the destination is opened with the shell.
// 5. Unless only extracting, the uninstall key "...\Uninstall\" + UninstallKey
//    is written with "DisplayName" = Name and "UninstallString" = the quoted
//    installed program, " /u ", the quoted installed description file; under
//    the current user when installing to the data folder on an NT system
//    above version 4, else under the local machine. A registry failure is
//    silent: the copied files stay and the install counts as done.
#pragma once

#include <string>

#include "installer/installer_system.h"
#include "installer/kestrin_setup.h"

namespace kestrin {

inline constexpr std::string_view kUninstallKeyBase =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

struct TInstallTarget {
  std::string destination;  // ends with a separator
  bool toDataFolder = false;
  bool extractOnly = false;
  bool openFolder = false;
};

// True when every file was copied. The setup's entries must be usable
// (TInfData::IsUsableForInstall) and, unless extracting only, the host's
// program folder known.
bool Install(TInstallerSystem& system, const TKestrinSetup& setup, const TInstallTarget& target);

// The "UninstallString" value for an install into `destination`.
std::string UninstallCommand(const TInstallerSystem& system, const TKestrinSetup& setup,
                             const std::string& destination);

}  // namespace kestrin
