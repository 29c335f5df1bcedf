// TInfData: what the installation description file says.
//
// [General] "Name" (display name) and "UninstallKey" (name of the uninstall
// registry key) are required. The read-me is "Readme" + the user's language
// abbreviation ("ReadmeJPN") when that is present, else "Readme". [Files]
// "0", "1", ... lists the files to install and [Delete] "0", "1", ... further
// names to delete when uninstalling; each list is read up to its first
// missing number. Names are relative to the file's folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "installer/inf_profile.h"

namespace kestrin {

struct TInfData {
  std::string name;          // "" when missing
  std::string uninstallKey;  // "" when missing
  std::string readme;        // "" when there is none
  std::vector<std::string> files;
  std::vector<std::string> deletes;

  // True when Name, UninstallKey and at least one file are present, and every
  // file and the read-me name stay inside the folder they are relative to
  // (IsContainedRelativeName): an entry that could write outside the
  // destination makes the description invalid. UninstallKey must name one key
  // (HasPlainUninstallKey).
  bool IsUsableForInstall() const;
  // True when UninstallKey is not empty and holds no "\" or "/": it names one
  // key directly below the system's uninstall key, never that key itself or
  // one of its other sub-keys.
  bool HasPlainUninstallKey() const;
};

TInfData ReadInfData(const TInfProfile& profile, std::string_view language);

// Every file that an install of the description may copy from its folder:
// the [Files] entries, then the read-me of each language the description
// names (the [General] keys that begin with "Readme": what ReadInfData takes
// for a user of that language), each name once, in that order. A release
// package must hold them all.
std::vector<std::string> PackageFileNames(const TInfProfile& profile);

}  // namespace kestrin
