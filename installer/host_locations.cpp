/*
 * Finds the host's program folder from its uninstall command and its data folder from its user
 * settings, reaching the registry and files only through the system interface. FindHostLocations
 * cuts the uninstall value down to a folder and keeps it only when the host program file is in it.
 * PlugInsBelow then turns either folder into its plug-in folder.
 */
#include "installer/host_locations.h"

#include "installer/install_paths.h"

namespace kestrin {

std::string THostLocations::PlugInsBelow(const std::string& folder, char separator) {
  // Without this check an unknown folder would yield the relative name "PlugIns" plus a separator.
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
    // The program's path: the quoted part of a quoted value (arguments after
    // it may hold separators too), else the whole value.
    std::string_view program = *uninstall;
    if (!program.empty() && program.front() == '"') {
      program.remove_prefix(1);
      program = program.substr(0, program.find('"'));
    }
    const size_t last = program.rfind(system.PathSeparator());
    // Only the system's separator is searched for here. For example, "\"C:\\V2\\V2.exe\" /x" gives
    // the program C:\V2\V2.exe and the folder "C:\V2\" with its separator kept. A value with no
    // separator gives "", and the folder stays unknown.
    const std::string folder =
        last == std::string_view::npos ? std::string() : std::string(program.substr(0, last + 1));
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
