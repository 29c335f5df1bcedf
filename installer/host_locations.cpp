#include "installer/host_locations.h"

#include "installer/install_paths.h"

namespace kestrin {

std::string THostLocations::PlugInsBelow(const std::string& folder, char separator) {
  if (folder.empty()) return {};
  return WithTrailingSeparator(folder, separator) + std::string(kPlugInsFolder) + separator;
}

THostLocations FindHostLocations(const TInstallerSystem& system) {
  THostLocations host;
  std::optional<std::string> uninstall =
      system.ReadRegString(TRegRoot::kLocalMachine, kHostUninstallKey, "UninstallString");
  if (!uninstall || uninstall->empty()) {
    uninstall = system.ReadRegString(TRegRoot::kCurrentUser, kHostUninstallKey, "UninstallString");
  }
  if (uninstall) {
    std::string folder = FolderPart(*uninstall);
    if (!folder.empty() && folder.front() == '"') folder.erase(0, 1);
    if (!folder.empty() && system.FileExists(folder + std::string(kHostProgram))) {
      host.programFolder = folder;
    }
  }
  std::optional<std::string> data =
      system.ReadRegString(TRegRoot::kCurrentUser, kHostSettingsKey, "DataDir");
  if (data && !data->empty()) {
    host.dataFolder = WithTrailingSeparator(*data, system.PathSeparator());
  }
  return host;
}

}  // namespace kestrin
