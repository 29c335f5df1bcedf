/*
 * Asks the host's main window to exit and waits on its process, repeating while the user chooses
 * Retry.
 */
#include "installer/host_terminate.h"

#include "installer/kestrin_setup.h"

namespace kestrin {

bool TerminateHost(TInstallerSystem& system, const TKestrinMessages& messages, TWindowId window) {
  std::unique_ptr<THostProcess> process = system.OpenWindowProcess(window);
  if (!process) return true;
  for (;;) {
    system.PostCommand(window, kAppExitCommand);
    if (process->WaitForExit(kHostExitTimeoutMs)) return true;
    const int answer = ShowMessage(system, messages.Text(TMessageId::kCannotTerminateHost),
                                   kMbRetryCancel | kMbIconExclamation);
    // Any answer other than Retry returns false and leaves the host running.
    if (answer != kIdRetry) return false;
  }
}

}  // namespace kestrin
