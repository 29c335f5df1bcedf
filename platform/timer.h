// Window timers: kWmTimer with the timer's id in wParam, posted to the window
// at each interval. A timer fires on the window's owner thread only.
#pragma once

#include "platform/types.h"

namespace plat {

// Starts (or restarts) timer `id` of `window` with the interval in ms. False
// when the window does not exist.
bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned intervalMs);

// Stops the timer; pending kWmTimer messages of it are dropped.
bool KillTimer(WindowHandle window, std::uintptr_t id);

// Timers running in the process.
int LiveTimerCount();

}  // namespace plat
