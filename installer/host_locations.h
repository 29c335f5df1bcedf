// THostLocations: where the host mail client lives.
//
// - Program folder: the "UninstallString" value of the host's uninstall key
//   under the local machine, else under the current user; its folder part up
//   to the last system separator, a leading double quote dropped. When the
//   value begins with a double quote, only the text up to the closing quote
//   is the program's path, so that arguments after it are not taken for
//   folders. It counts only when the host's program file kHostProgram exists
//   in that folder.
// - Data folder: the "DataDir" value of the host's settings key under the
//   current user.
// Both end with a separator (one is added to a DataDir without it) or are
// empty when unknown.
#pragma once

#include <string>
#include <string_view>

#include "installer/installer_system.h"

namespace kestrin {

inline constexpr std::string_view kHostUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\V2";
inline constexpr std::string_view kHostSettingsKey = "Software\\Norvale\\V2\\Settings";
inline constexpr std::string_view kHostProgram = "V2.exe";
inline constexpr std::string_view kPlugInsFolder = "PlugIns";

struct THostLocations {
  std::string programFolder;  // "" when unknown
  std::string dataFolder;     // "" when unknown

  // The "PlugIns" folder below a host folder, ending with `separator`; ""
  // when `folder` is "".
  static std::string PlugInsBelow(const std::string& folder, char separator);
};

THostLocations FindHostLocations(const TInstallerSystem& system);

}  // namespace kestrin
