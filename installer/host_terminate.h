// Ending the running host before its plug-in folder is changed.
//
// The process of the host's main window is opened; a process that cannot be
// opened counts as ended. Otherwise the host is asked to exit (WM_COMMAND
// kAppExitCommand to its main window) and the installer waits up to
// kHostExitTimeoutMs for the process to end. When it has not ended, message 4
// asks Retry/Cancel: Retry asks and waits again, Cancel gives up.
#pragma once

#include <cstdint>
#include <string_view>

#include "installer/installer_system.h"
#include "installer/kestrin_messages.h"

namespace kestrin {

inline constexpr std::string_view kHostWindowClass = "Velmo2MainFrame";
inline constexpr uint32_t kAppExitCommand = 0xE141;
inline constexpr uint32_t kHostExitTimeoutMs = 15000;

// True when the host has ended (or could not be opened); false when the user
// gave up.
bool TerminateHost(TInstallerSystem& system, const TKestrinMessages& messages, TWindowId window);

}  // namespace kestrin
