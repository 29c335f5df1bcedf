/*
 * Installs by building one list of (source, target) copies, checking every source, copying, then
 * registering the uninstall entry. CopyAll checks all sources before copying any. Install reports
 * the first failure and writes the registry only when every copy succeeded. UninstallCommand uses
 * the same target paths as CopyList, so the registered command names the copied program and
 * description file.
 */
#include "installer/install.h"

#include <utility>
#include <vector>

#include "installer/install_paths.h"

namespace kestrin {
namespace {

// Copies `from` to `to`, creating the folders `to` needs.
plat::TStatus CopyCreatingFolders(TInstallerSystem& system, const std::string& from,
                                  const std::string& to) {
  // A target with no separator has no folder to create and is copied as a relative name.
  const std::string folder = FolderPart(to);
  if (!folder.empty()) {
    plat::TStatus made = system.CreateFolders(folder);
    if (!made.ok()) return made;
  }
  return system.CopyOneFile(from, to);
}

// The files the install copies, each as (source, target): the listed files
// and the read-me, then, unless only extracting, the running program and the
// description file.
std::vector<std::pair<std::string, std::string>> CopyList(const TInstallerSystem& system,
                                                          const TKestrinSetup& setup,
                                                          const TInstallTarget& target) {
  const char sep = system.PathSeparator();
  std::vector<std::string> names = setup.inf.files;
  if (!setup.inf.readme.empty()) names.push_back(setup.inf.readme);
  std::vector<std::pair<std::string, std::string>> copies;
  for (const std::string& name : names) {
    // Each entry's separators become the system's, so on Windows "sub/file.dll" is copied from
    // infFolder + "sub\file.dll" to destination + "sub\file.dll".
    const std::string relative = WithSeparators(name, sep);
    copies.emplace_back(setup.infFolder + relative, target.destination + relative);
  }
  if (!target.extractOnly) {
    const std::string program = system.ProgramPath();
    // The program goes beside the host program rather than into the destination, which is where
    // UninstallCommand expects to find it.
    copies.emplace_back(program, setup.host.programFolder + FileNamePart(program));
    copies.emplace_back(setup.infPath, target.destination + FileNamePart(setup.infPath));
  }
  return copies;
}

plat::TStatus CopyAll(TInstallerSystem& system, const TKestrinSetup& setup,
                const TInstallTarget& target) {
  const auto copies = CopyList(system, setup, target);
  // Every source is there before the first copy: a package that lacks a
  // file it lists installs nothing, rather than half of itself.
  for (const auto& [from, to] : copies) {
    plat::TStatus readable = system.CheckSourceFile(from);
    if (!readable.ok()) return readable;
  }
  // A copy that fails here leaves the earlier copies in place.
  for (const auto& [from, to] : copies) {
    plat::TStatus copied = CopyCreatingFolders(system, from, to);
    if (!copied.ok()) return copied;
  }
  return plat::TStatus::Ok();
}

}  // namespace

std::string UninstallCommand(const TInstallerSystem& system, const TKestrinSetup& setup,
                             const std::string& destination) {
  return "\"" + setup.host.programFolder + FileNamePart(system.ProgramPath()) + "\" /u \"" +
         destination + FileNamePart(setup.infPath) + "\"";
}

bool Install(TInstallerSystem& system, const TKestrinSetup& setup, const TInstallTarget& target) {
  plat::TStatus copied = CopyAll(system, setup, target);
  if (!copied.ok()) {
    ShowMessage(system, setup.messages.Text(TMessageId::kCopyFailed) + "\r\n" + copied.message(),
                kMbOk | kMbIconError);
    return false;
  }
  if (target.openFolder) system.ShellOpen(target.destination);
  if (!target.extractOnly) {
    // For example, a data-folder install on an NT system of version 5 writes under the current
    // user. The same install on version 4 or a non-NT system, or any install elsewhere, writes
    // under the local machine.
    const TRegRoot root = target.toDataFolder && system.IsNtAboveVersion4()
                              ? TRegRoot::kCurrentUser
                              : TRegRoot::kLocalMachine;
    const std::string key = std::string(kUninstallKeyBase) + setup.inf.uninstallKey;
    // UninstallString is written only after DisplayName succeeded, and the results of both writes
    // are otherwise ignored.
    if (system.WriteRegString(root, key, "DisplayName", setup.inf.name)) {
      system.WriteRegString(root, key, "UninstallString",
                            UninstallCommand(system, setup, target.destination));
    }
  }
  return true;
}

}  // namespace kestrin
