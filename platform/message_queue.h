// Registered messages, posting and sending, and the per-thread message pump.
//
// Every thread has a queue once it first uses one of these calls. Waiting
// calls sleep until a message arrives or the time-out passes; none spins.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/types.h"

namespace plat {

class Event;

// Returns the process-wide (Win32: system-wide) number of a named message;
// the same name always gives the same number, in the range 0xC000..0xFFFF.
std::uint32_t RegisterWindowMessage(std::string_view name);

// Queues a message for the window's owner thread. False when there is no such
// window.
bool PostMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam);

// Calls the window procedure and returns its result. From the owner thread
// the call is direct; from another thread the caller blocks until the owner
// thread handles it in its pump (or in any of its waiting calls below). Sent
// messages run the call-window-procedure hooks of the owner thread first.
// A window that is gone answers 0.
LResult SendMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam);

bool PostThreadMessage(ThreadId thread, std::uint32_t msg, WParam wParam, LParam lParam);

ThreadId CurrentThreadId();

// Milliseconds since an arbitrary start; the "time" of messages.
std::uint32_t TickCount();

// Blocks for the next posted message of the calling thread, handling sent
// messages meanwhile. False when the message is kWmQuit. Runs the
// get-message hooks of the thread on the message before returning it.
bool GetMessage(Message& out);

// Takes (remove = true) or looks at the next posted message without
// blocking; handles pending sent messages first. False when none.
bool PeekMessage(Message& out, bool remove = true);

// Delivers a posted message to its window procedure; returns the result.
LResult DispatchMessage(const Message& message);

// Handles every pending sent and posted message of the calling thread, then
// returns. A kWmQuit is put back so the outer loop sees it.
void ProcessMessages();

// Posts kWmQuit with the exit code to the calling thread.
void PostQuitMessage(int exitCode);

// Waits until one of `events` is set, a message arrives for the calling
// thread, or the time-out (milliseconds, -1 forever) passes. Sent messages
// are handled while waiting. Returns the index of the set event, the size of
// `events` when a posted message is waiting, or -1 on time-out.
int MsgWaitForEvents(std::span<Event* const> events, int timeoutMs);

}  // namespace plat
