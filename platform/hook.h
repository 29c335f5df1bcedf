// Window hooks on one thread: the get-message hook sees every posted message
// that the thread takes from its queue (it may change it); the
// call-window-procedure hook sees every message sent to a window of the
// thread before its procedure runs (changes it makes are not passed on).
#pragma once

#include <functional>

#include "platform/types.h"

namespace plat {

enum class HookType { kGetMessage = 3, kCallWndProc = 4 };

// `code` is the hook code (>= 0 means the hook must act); `message` is the
// message in flight.
using HookProc = std::function<void(int code, Message& message)>;

using HookHandle = std::uintptr_t;  // 0 = none

// Installs a hook on `thread`. Returns 0 on failure.
HookHandle InstallHook(HookType type, ThreadId thread, HookProc proc);

// Removes a hook; true when it was installed.
bool RemoveHook(HookHandle hook);

int LiveHookCount();

}  // namespace plat
