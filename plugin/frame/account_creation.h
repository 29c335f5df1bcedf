// Creating a news account: the plug-in's account dialog, then the host's own
// new-mailbox and mailbox set-up dialogs filled in and confirmed by the
// host-dialog sequence (host_dialog_step.h), since the host offers no call
// that makes a mailbox.
#pragma once

#include <string>

#include "platform/types.h"

namespace orvane {

// The "/"-separated newsgroups and article references that a news link asked
// for and that open once the account it started exists. Cleared when a link
// is handled and when an account creation starts. User-interface thread only.
std::string& PendingNewsTargets();

// The host command that opens the host's new-mailbox dialog, and the host's
// mailbox set-up command.
inline constexpr int kHostNewMailboxCommand = 0xA723;
inline constexpr int kHostMailboxSetupCommand = 0x8007;

// Runs the account dialog and, on OK, starts the host-dialog sequence.
// `target` is empty (the menu command) or what a news link names:
// host[:port][/targets]; it pre-fills the server and the port, and the
// targets open once the account exists. When the account's per-server state
// file exists already the user is asked whether to replace it; No changes
// nothing.
void CreateNewsAccount(const std::string& target);

// The account steps of the host-dialog sequence (states 3, 4 and 6), run in
// the dialog `foreground` that the host has just opened.
void HostDialogAccountStep(int state, plat::WindowHandle foreground);

}  // namespace orvane
