// Waiting for the host: a pause that keeps the host's windows working.
#pragma once

#include <chrono>

namespace orvane {

// How long the host gets to act on one step (a saved file, a command sent to
// one of its windows) before the next.
inline constexpr std::chrono::milliseconds kHostPause{100};

// Waits `pause`, handling the thread's messages as they arrive and once
// more at the end, so that the host's windows go on working meanwhile.
void PauseHandlingMessages(std::chrono::milliseconds pause);

}  // namespace orvane
