// TKestrinSetup: what one run of the installer knows before it acts: the
// installation description, where it lies, the host's locations and the
// message texts of the user's language.
#pragma once

#include <string>

#include "installer/host_locations.h"
#include "installer/inf_data.h"
#include "installer/installer_system.h"
#include "installer/kestrin_messages.h"

namespace kestrin {

struct TKestrinSetup {
  std::string infPath;    // full path of the description file
  std::string infFolder;  // its folder, ending with a separator
  TInfData inf;
  THostLocations host;
  TKestrinMessages messages{""};
};

// Reads the description file `infFullPath` (a file that cannot be read counts
// as empty), the user's language and the host's locations.
TKestrinSetup LoadSetup(const TInstallerSystem& system, const std::string& infFullPath);

// Shows a message box with the installer's caption.
int ShowMessage(TInstallerSystem& system, std::string_view text, unsigned flags);

}  // namespace kestrin
