/*
 * Runs the installer from its command line: it finds the description file, loads the setup, then
 * either uninstalls or runs the install wizard.
 */
#include "installer/kestrin_main.h"

#include "installer/command_line.h"
#include "installer/install_paths.h"
#include "installer/kestrin_setup.h"
#include "installer/uninstall.h"

namespace kestrin {

int RunKestrin(TInstallerSystem& system, std::string_view commandLine, TWizardRunner& runner) {
  const TKestrinCommandLine parsed = ParseCommandLine(commandLine);
  const std::string infPath = system.FullPath(parsed.infFile);
  // A missing or nonexistent description file ends with 1 and no message; every other path ends
  // with 0, even after an error message.
  if (parsed.infFile.empty() || !system.FileExists(infPath)) return 1;
  // From here on, relative paths resolve against the description file's folder.
  system.SetCurrentFolder(FolderPart(infPath));

  const TKestrinSetup setup = LoadSetup(system, infPath);
  if (parsed.uninstall) {
    Uninstall(system, setup);
    return 0;
  }
  if (!setup.inf.IsUsableForInstall()) {
    ShowMessage(system, setup.messages.Text(TMessageId::kInvalidInf), kMbOk | kMbIconExclamation);
    return 0;
  }
  TKestrinWizard wizard(system, setup, [&runner] { runner.WizardStateChanged(); });
  if (!runner.Run(wizard)) {
    ShowMessage(system, "PropertySheet() failed\r\n" + system.LastErrorText(),
                kMbOk | kMbIconError);
  }
  return 0;
}

}  // namespace kestrin
