// Window timers on Win32: SetTimer/KillTimer on the window; kWmTimer reaches
// the window procedure through the owner thread's pump.
#include "platform/timer.h"

#include <windows.h>

#include <mutex>
#include <set>
#include <utility>

#include "platform/win32/internal.h"

namespace plat {
namespace {

struct TimerTable {
  std::mutex mu;
  std::set<std::pair<WindowHandle, std::uintptr_t>> running;
};

TimerTable& Timers() {
  static TimerTable table;
  return table;
}

}  // namespace

namespace win32 {
void ForgetTimersOf(WindowHandle window) {
  TimerTable& t = Timers();
  std::lock_guard<std::mutex> lock(t.mu);
  auto it = t.running.lower_bound({window, 0});
  while (it != t.running.end() && it->first == window) it = t.running.erase(it);
}
}  // namespace win32

bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned intervalMs) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  if (window == 0 || !::IsWindow(hwnd)) return false;
  if (::SetTimer(hwnd, id, intervalMs, nullptr) == 0) return false;
  TimerTable& t = Timers();
  std::lock_guard<std::mutex> lock(t.mu);
  t.running.insert({window, id});
  return true;
}

bool KillTimer(WindowHandle window, std::uintptr_t id) {
  const bool killed = ::KillTimer(reinterpret_cast<HWND>(window), id) != FALSE;
  // Timer messages are made when the thread reads its queue, so none of this
  // timer follows once it is killed.
  TimerTable& t = Timers();
  std::lock_guard<std::mutex> lock(t.mu);
  t.running.erase({window, id});
  return killed;
}

int LiveTimerCount() {
  TimerTable& t = Timers();
  std::lock_guard<std::mutex> lock(t.mu);
  return static_cast<int>(t.running.size());
}

}  // namespace plat
