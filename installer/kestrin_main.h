// RunKestrin: one run of the installer, from its command line to its exit
// code.
//
// The inf-file argument (ParseCommandLine) is made a full path; when that is
// no existing file the run ends at once with exit code 1 and no message.
// Otherwise the file's folder becomes the current folder and the description,
// the user's language and the host's locations are read (LoadSetup). With
// "/u" the run uninstalls (Uninstall). Otherwise a description without Name,
// a plain UninstallKey or files, or with a name that leaves its folder, gets
// message 1 (exclamation icon); else the wizard runs through the runner. When
// the runner cannot show the wizard, "PropertySheet() failed", CR LF and the
// system's text for the last error are shown (error icon). The exit code is 0
// in all these cases.
#pragma once

#include <string_view>

#include "installer/installer_system.h"
#include "installer/kestrin_wizard.h"

namespace kestrin {

// Shows the wizard's three pages in order and drives the wizard with the
// user's events until the user finishes or cancels it.
class TWizardRunner {
 public:
  virtual ~TWizardRunner() = default;
  // False when the wizard could not be shown at all (the system's last error
  // tells why).
  virtual bool Run(TKestrinWizard& wizard) = 0;
  // Called while the wizard works inside an event, after its state changed
  // (buttons disabled, wait cursor): the view shows the state now.
  virtual void WizardStateChanged() {}
};

int RunKestrin(TInstallerSystem& system, std::string_view commandLine, TWizardRunner& runner);

}  // namespace kestrin
