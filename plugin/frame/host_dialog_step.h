// The host-dialog sequence: the plug-in acts inside one of the host's own
// dialogs. Whoever wants a step sets HostDialogState and posts the
// host-dialog step command to the host's main window; the host delivers it
// once it has handled everything posted before, so the step runs inside the
// dialog that has just opened (the window in the foreground).
#pragma once

#include <vector>

#include "platform/types.h"

namespace orvane {

// Runs the step that HostDialogState names (the host delivered the
// host-dialog step command):
//   idle                   nothing;
//   close filter manager   presses the first button of the foreground window;
//   compact news folder    says that a news folder cannot be compacted, then
//                          disables the second button of the foreground
//                          window when it has at least four;
//   remove news mailbox    offers to delete the news settings of the current
//                          mailbox: on Yes the per-server state files and
//                          group files of its servers go to the recycle bin;
//   the account steps      account creation's (HostDialogAccountStep).
// The state goes back to idle before a step acts (the account steps set it
// themselves), so a step that waits for the user does not run twice; an
// unknown state also becomes idle.
void HostDialogStep();

// The first `count` direct children of class "Button" of `window`, in
// z-order (fewer when it has fewer).
std::vector<plat::WindowHandle> DialogButtons(plat::WindowHandle window, int count);

}  // namespace orvane
