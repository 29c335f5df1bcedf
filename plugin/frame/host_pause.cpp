/*
 * A bounded wait that keeps handling the thread's messages, used between steps given to the host.
 */
#include "plugin/frame/host_pause.h"

#include <span>

#include "platform/event.h"
#include "platform/message_queue.h"

namespace orvane {

void PauseHandlingMessages(std::chrono::milliseconds pause) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + pause;
  for (;;) {
    // The count is truncated to whole milliseconds: with 0.4 ms left it is 0, and the loop ends.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (plat::MsgWaitForEvents(std::span<plat::Event* const>(), static_cast<int>(left)) < 0) break;
    plat::ProcessMessages();
  }
  plat::ProcessMessages();
}

}  // namespace orvane
