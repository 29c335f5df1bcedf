// The plug-in's private window messages: "OrvaneUniqueMessage" and its
// argument pairs, and the steps of the host-dialog command.
//
// "OrvaneUniqueMessage" is a registered window message. Worker threads, the
// plug-in's own windows and a second process (the news-link handler) send or
// post it to the main window (TOrvaneMain) and to the gateway form; the pair
// wParam / lParam names the action. A text travels as a global atom in
// wParam (at most 255 characters), and the receiver always deletes the atom.
//
// Header only, so that every sender may include it whatever library it is in;
// senders and receivers use these names, never the bare numbers.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace orvane::unique_message {

// The name under which the message is registered.
inline constexpr const char* kName = "OrvaneUniqueMessage";

// wParam as the signed value the senders use.
constexpr std::intptr_t SignedWParam(plat::WParam wParam) {
  return static_cast<std::intptr_t>(wParam);
}
constexpr plat::WParam AsWParam(std::intptr_t value) { return static_cast<plat::WParam>(value); }

// Control pairs to the main window, wParam / lParam.
//
// kProbe / kProbe: is a plug-in running here? The main window answers
// kProbeAnswer (any pair that names no action gives 0).
inline constexpr std::intptr_t kProbe = -1;
inline constexpr plat::LResult kProbeAnswer = -1;
// kUpgrade / kUpgrade: run the upgrade of older files (posted at start-up).
inline constexpr std::intptr_t kUpgrade = -3;
// kSockWorker / kSockWorkerStart or kSockWorkerStop: the gateway (sent, on
// power events) starts or stops the body download worker; both answer
// kSockWorkerAnswer.
inline constexpr std::intptr_t kSockWorker = -4;
inline constexpr plat::LParam kSockWorkerStart = 0;
inline constexpr plat::LParam kSockWorkerStop = -1;
inline constexpr plat::LResult kSockWorkerAnswer = -1;

// lParam of the pairs whose wParam carries a value: a global atom unless
// said otherwise.
//
// atom / kLink: a news link handed over by a second process.
inline constexpr plat::LParam kLink = 0;
// atom / kStatusText: a progress or log text (the main window shows it in
// the host's status bar; the gateway form adds it to the connection log).
inline constexpr plat::LParam kStatusText = 1;
// atom / kWorkerRequest: a request for the body download worker.
inline constexpr plat::LParam kWorkerRequest = 2;
// 0 / kGroupPopup: open the newsgroup pop-up menu (posted by the hook).
inline constexpr plat::LParam kGroupPopup = 3;
// atom / kFinishedRequest: a finished worker request, posted back to the
// window that asked.
inline constexpr plat::LParam kFinishedRequest = 100;
// port / kStartListener: to the gateway form: listen on that port.
inline constexpr plat::LParam kStartListener = -1;

}  // namespace orvane::unique_message

namespace orvane {

// The steps of the host-dialog sequence: the value of HostDialogState names
// what the next delivery of the host-dialog step command (a command the
// plug-in registers with the host and posts to the host's main window)
// performs.
inline constexpr int kHostDialogIdle = 0;
inline constexpr int kHostDialogCloseFilterManager = 1;  // the filter manager opened
inline constexpr int kHostDialogCompactNewsFolder = 2;   // a news folder is compacted
inline constexpr int kHostDialogFillNewMailbox = 3;      // the new-mailbox dialog opened
inline constexpr int kHostDialogFillMailboxSetup = 4;    // the setup dialog is next
inline constexpr int kHostDialogRemoveNewsMailbox = 5;   // a news mailbox is deleted
inline constexpr int kHostDialogConfirmSetup = 6;        // the setup dialog reopened

}  // namespace orvane
