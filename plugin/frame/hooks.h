// The two hooks on the host's user-interface thread: the message-queue hook
// reacts to host commands that compact or delete news folders and remove
// news mailboxes; the window-procedure hook offers to unsubscribe deleted
// news folders and replaces the recipient pop-up of news articles.
#pragma once

#include <cstdint>

#include "platform/hook.h"
#include "platform/types.h"

namespace orvane {

// Host commands the hooks watch.
inline constexpr std::uint32_t kHostCmdOpenMailboxSetup = 0x8007;
inline constexpr std::uint32_t kHostCmdCompactFolder = 0x801D;
inline constexpr std::uint32_t kHostCmdCompactFolderToo = 0x80AC;
inline constexpr std::uint32_t kHostCmdRemoveMailbox = 0x8022;
inline constexpr std::uint32_t kHostCmdDeleteFolder = 0x8044;
inline constexpr std::uint32_t kHostCmdDeleteFolderToo = 0x8023;

// Installs both hooks on `thread`; remembers their handles.
void InstallHooks(plat::ThreadId thread);
// Removes the window-procedure hook, then the message-queue hook.
void RemoveHooks();

// The hooks' bodies, for the platform's hook calls.
void OnGetMessage(int code, plat::Message& message);
void OnCallWndProc(int code, plat::Message& message);

}  // namespace orvane
