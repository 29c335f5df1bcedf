// The host's own dialogs that its commands open: the new-mailbox dialog, the
// mailbox set-up sheet, the folder compaction dialog and the mailbox deletion
// question. Each runs its own modal loop on the user-interface thread, so
// whatever was posted to the main window behind the command that opened it
// (a plug-in's next step, the next input line) runs inside that dialog.
//
// The dialogs are built with the platform's dialog description and have the
// child windows, in z-order, that a plug-in acting on them relies on:
//   new mailbox   "Edit" (the name), "Button" OK (first), "Button" Cancel;
//                 OK makes NAME.mb, selects it and posts the set-up command
//   set-up sheet  seven "Button"s, the fifth OK (saves into Mailbox.ini and
//                 closes), then the page container "#32770" whose first child
//                 is the page shown ("#32770" with six "Edit"s) and which
//                 holds the "SysTabControl32" of five pages
//   compaction    five "Button"s, the second starts the compaction
//   deletion      "Button" Yes and "Button" No; Yes deletes the mailbox
#pragma once

namespace standin {

// The host's command identifiers that open these dialogs.
inline constexpr int kCmdNewMailbox = 0xA723;
inline constexpr int kCmdMailboxSetup = 0x8007;
inline constexpr int kCmdCompactFolder = 0x801D;
inline constexpr int kCmdCompactAll = 0x80AC;
inline constexpr int kCmdDeleteMailbox = 0x8022;

// Runs the dialog of a host command that reached the main window; false when
// the command opens none.
bool OpenHostDialog(int command);

}  // namespace standin
