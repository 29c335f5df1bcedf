#include "installer/install.h"

#include "installer/install_paths.h"

namespace kestrin {
namespace {

// Copies `from` to `to`, creating the folders `to` needs.
plat::TStatus CopyCreatingFolders(TInstallerSystem& system, const std::string& from,
                                  const std::string& to) {
  const std::string folder = FolderPart(to);
  if (!folder.empty()) {
    plat::TStatus made = system.CreateFolders(folder);
    if (!made.ok()) return made;
  }
  return system.CopyOneFile(from, to);
}

plat::TStatus CopyAll(TInstallerSystem& system, const TKestrinSetup& setup,
                      const TInstallTarget& target) {
  const char sep = system.PathSeparator();
  std::vector<std::string> names = setup.inf.files;
  if (!setup.inf.readme.empty()) names.push_back(setup.inf.readme);
  for (const std::string& name : names) {
    const std::string relative = WithSeparators(name, sep);
    plat::TStatus copied =
        CopyCreatingFolders(system, setup.infFolder + relative, target.destination + relative);
    if (!copied.ok()) return copied;
  }
  if (target.extractOnly) return plat::TStatus::Ok();
  const std::string program = system.ProgramPath();
  plat::TStatus copied =
      CopyCreatingFolders(system, program, setup.host.programFolder + FileNamePart(program));
  if (!copied.ok()) return copied;
  return CopyCreatingFolders(system, setup.infPath,
                             target.destination + FileNamePart(setup.infPath));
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
    const TRegRoot root = target.toDataFolder && system.IsNtAboveVersion4()
                              ? TRegRoot::kCurrentUser
                              : TRegRoot::kLocalMachine;
    const std::string key = std::string(kUninstallKeyBase) + setup.inf.uninstallKey;
    if (system.WriteRegString(root, key, "DisplayName", setup.inf.name)) {
      system.WriteRegString(root, key, "UninstallString",
                            UninstallCommand(system, setup, target.destination));
    }
  }
  return true;
}

}  // namespace kestrin
