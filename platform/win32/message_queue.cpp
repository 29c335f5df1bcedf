// Messages on Win32: the system's queues, pumps and waits.
#include "platform/message_queue.h"

#include <windows.h>

#include <vector>

#include "platform/event.h"
#include "platform/win32/internal.h"

#undef RegisterWindowMessage
#undef PostMessage
#undef SendMessage
#undef PostThreadMessage
#undef GetMessage
#undef PeekMessage
#undef DispatchMessage

namespace plat {
namespace {

// Copies the window, message, parameters and time; the cursor point of the MSG is dropped, so
// DispatchMessage below rebuilds a MSG with a zero point.
void FromMsg(const MSG& m, Message& out) {
  out.window = reinterpret_cast<WindowHandle>(m.hwnd);
  out.msg = m.message;
  out.wParam = m.wParam;
  out.lParam = m.lParam;
  out.time = m.time;
}

}  // namespace

std::uint32_t RegisterWindowMessage(std::string_view name) {
  const std::string n(name);
  return ::RegisterWindowMessageA(n.c_str());
}

bool PostMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam) {
  // The system treats a null window as "this thread"; the contract does not.
  if (window == 0) return false;
  return ::PostMessageA(reinterpret_cast<HWND>(window), msg, wParam, lParam) != FALSE;
}

// A null or destroyed window gives 0 without sending, which the caller cannot tell apart from a
// procedure that returned 0.
LResult SendMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (window == 0 || !::IsWindow(hwnd)) return 0;
  return ::SendMessageA(hwnd, msg, wParam, lParam);
}

bool PostThreadMessage(ThreadId thread, std::uint32_t msg, WParam wParam, LParam lParam) {
  return ::PostThreadMessageA(thread, msg, wParam, lParam) != FALSE;
}

ThreadId CurrentThreadId() { return ::GetCurrentThreadId(); }

std::uint32_t TickCount() { return ::GetTickCount(); }

// GetMessageA returns -1 on failure and 0 for WM_QUIT; a failure is turned into a quit message
// with false, so a loop of the form while (GetMessage(m)) ends in both cases.
bool GetMessage(Message& out) {
  MSG m;
  const BOOL r = ::GetMessageA(&m, nullptr, 0, 0);
  if (r == -1) {
    out = Message{};
    out.msg = kWmQuit;
    return false;
  }
  FromMsg(m, out);
  return r != 0;
}

bool PeekMessage(Message& out, bool remove) {
  MSG m;
  if (!::PeekMessageA(&m, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE)) return false;
  FromMsg(m, out);
  return true;
}

LResult DispatchMessage(const Message& message) {
  if (message.window == 0) return 0;  // thread messages have no procedure
  MSG m = {};
  m.hwnd = reinterpret_cast<HWND>(message.window);
  m.message = message.msg;
  m.wParam = message.wParam;
  m.lParam = message.lParam;
  m.time = message.time;
  return ::DispatchMessageA(&m);
}

// Pumps only what is queued now and returns. A WM_QUIT is posted again before returning, so an
// outer GetMessage loop still sees it and ends; later messages stay queued.
void ProcessMessages() {
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    ::TranslateMessage(&m);
    ::DispatchMessageA(&m);
  }
}

void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

// Returns the index of a signalled event, the event count when input is waiting, or -1 on
// time-out, failure, or too many events (the wait takes at most MAXIMUM_WAIT_OBJECTS - 1 handles
// besides the queue).
int MsgWaitForEvents(std::span<Event* const> events, int timeoutMs) {
  std::vector<HANDLE> handles;
  handles.reserve(events.size());
  for (Event* e : events) handles.push_back(win32::NativeEventHandle(*e));
  if (handles.size() >= MAXIMUM_WAIT_OBJECTS) return -1;
  const DWORD count = static_cast<DWORD>(handles.size());
  const DWORD start = ::GetTickCount();
  for (;;) {
    DWORD timeout = INFINITE;
    if (timeoutMs >= 0) {
      const DWORD elapsed = ::GetTickCount() - start;
      // The remaining time is recomputed on each pass; for timeoutMs 100 with 30 ms elapsed the
      // next wait is 70 ms. The unsigned subtraction stays right across a tick-count wrap.
      timeout = elapsed >= static_cast<DWORD>(timeoutMs) ? 0 : timeoutMs - elapsed;
    }
    // MWMO_INPUTAVAILABLE: also wake for input that an earlier peek saw but
    // left in the queue.
    const DWORD r = ::MsgWaitForMultipleObjectsEx(count, handles.data(), timeout, QS_ALLINPUT,
                                                  MWMO_INPUTAVAILABLE);
    if (r < WAIT_OBJECT_0 + count) return static_cast<int>(r - WAIT_OBJECT_0);
    if (r != WAIT_OBJECT_0 + count) return -1;  // time-out or failure
    // Input: the peek handles the sent messages; a posted one ends the wait.
    MSG m;
    // With PM_NOREMOVE the peek delivers sent messages and leaves posted ones queued; when only
    // sent messages had arrived it finds nothing and the loop waits again.
    if (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) return static_cast<int>(count);
    if (timeout == 0) return -1;
  }
}

}  // namespace plat
