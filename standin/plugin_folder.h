// The host's plug-in folder: where the mail client finds the plug-ins it loads
// at start-up, "PlugIns" below its data folder (the installer Kestrin puts
// them there).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin {

inline constexpr std::string_view kPlugInsFolder = "PlugIns";

// The file name ending of a plug-in library on this system: ".dll" on
// Windows, ".so" elsewhere.
std::string_view PlugInLibraryExtension();

// The full paths of the plug-in libraries in the data folder's plug-in
// folder: the regular files whose names end with `extension` (compared
// without regard to ASCII case), sorted by name. Empty when the folder does
// not exist or holds none.
std::vector<std::string> FindPlugInLibraries(const std::string& dataFolder,
                                             std::string_view extension);

}  // namespace standin
