/*
 * Deletes an installed package from the names in its description. Uninstall gets a confirmation
 * and, when needed, ends the host. It then passes every entry to DeleteInstalledName under each
 * base. The description, read-me and registry key are removed only if every one of those deletions
 * succeeded. DeleteInstalledName refuses names outside its base, deletes what matches through
 * TInstallerSystem, and then removes empty folders upward until it reaches the base.
 */
#include "installer/uninstall.h"

#include "installer/host_terminate.h"
#include "installer/install.h"
#include "installer/install_paths.h"

namespace kestrin {
namespace {

// A path made of a single separator keeps it, so a root is never stripped to an empty string.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

}  // namespace

plat::TStatus DeleteInstalledName(TInstallerSystem& system, const std::string& base,
                                  std::string_view entry) {
  // Stripping trailing separators turns an entry such as "sub\" into the folder name "sub", so its
  // last part is not empty and it is not refused.
  const std::string name = WithoutTrailingSeparators(std::string(entry));
  const std::string last = FileNamePart(name);
  // A refused entry returns ok, so it does not count as a failed deletion in Uninstall.
  if (!IsContainedRelativeName(name) || last.empty() || last == ".") return plat::TStatus::Ok();

  const std::string path = base + WithSeparators(name, system.PathSeparator());
  // This status is what the caller gets; removing the emptied folders afterwards never turns it
  // into a failure.
  plat::TStatus deleted = system.DeleteMatching(path);

  const std::string root = WithoutTrailingSeparators(base);
  std::string folder = WithoutTrailingSeparators(FolderPart(path));
  // For example, base "D:\p\" (root "D:\p") and entry "a\b\c.dll": after the delete, "D:\p\a\b" is
  // removed if empty, then "D:\p\a"; "D:\p" is not longer than the root, so the loop stops. The
  // first folder that cannot be removed also stops it.
  while (folder.size() > root.size() && system.RemoveEmptyFolder(folder)) {
    folder = WithoutTrailingSeparators(FolderPart(folder));
  }
  return deleted;
}

TUninstallResult Uninstall(TInstallerSystem& system, const TKestrinSetup& setup) {
  const TKestrinMessages& messages = setup.messages;
  if (ShowMessage(system, messages.Text(TMessageId::kConfirmUninstall, setup.inf.name),
                  kMbYesNo | kMbIconQuestion) != kIdYes) {
    return TUninstallResult::kDeclined;
  }
  if (const TWindowId host = system.FindTopWindow(kHostWindowClass); host != 0) {
    if (ShowMessage(system, messages.Text(TMessageId::kHostRunning),
                    kMbOkCancel | kMbIconExclamation) != kIdOk ||
        !TerminateHost(system, messages, host)) {
      // Nothing has been deleted yet when the host could not be ended.
      return TUninstallResult::kHostStillRunning;
    }
  }

  const std::string dataPlugIns =
      THostLocations::PlugInsBelow(setup.host.dataFolder, system.PathSeparator());
  bool allDeleted = true;
  for (const std::vector<std::string>* list : {&setup.inf.files, &setup.inf.deletes}) {
    for (const std::string& entry : *list) {
      // The call comes before "&& allDeleted" so that every entry is still tried after an earlier
      // failure; written the other way round, short-circuiting would skip the remaining deletions.
      allDeleted = DeleteInstalledName(system, setup.infFolder, entry).ok() && allDeleted;
      // An empty result means the host's data folder is unknown, so only the description's folder
      // is cleaned.
      if (!dataPlugIns.empty()) {
        allDeleted = DeleteInstalledName(system, dataPlugIns, entry).ok() && allDeleted;
      }
    }
  }
  if (!allDeleted) {
    ShowMessage(system, messages.Text(TMessageId::kUninstallFailed), kMbOk | kMbIconExclamation);
    return TUninstallResult::kFailed;
  }

  // These results are not checked; the uninstall is reported as finished regardless.
  system.DeleteMatching(setup.infPath);
  if (!setup.inf.readme.empty()) {
    DeleteInstalledName(system, setup.infFolder, setup.inf.readme);
  }
  if (setup.inf.HasPlainUninstallKey()) {
    const std::string key = std::string(kUninstallKeyBase) + setup.inf.uninstallKey;
    system.DeleteRegKeyTree(TRegRoot::kLocalMachine, key);
    if (system.IsNtAboveVersion4()) system.DeleteRegKeyTree(TRegRoot::kCurrentUser, key);
  }
  ShowMessage(system, messages.Text(TMessageId::kUninstallFinished), kMbOk | kMbIconInformation);
  return TUninstallResult::kFinished;
}

}  // namespace kestrin
