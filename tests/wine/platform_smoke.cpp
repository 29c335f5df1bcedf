// Smoke test of the Win32 platform backend, run under Wine (or on Windows).
// No test framework: each group of checks is a function; the program prints
// every failed check and a closing "N passed, M failed" line, and exits
// non-zero when a check failed. Every wait has a time-out, so a broken
// backend fails the run instead of hanging it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/atom.h"
#include "platform/callconv.h"
#include "platform/event.h"
#include "platform/files.h"
#include "platform/hook.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/module.h"
#include "platform/net.h"
#include "platform/poller.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "platform/thread.h"
#include "platform/timer.h"
#include "platform/wake_signal.h"
#include "platform/window.h"

// The cursor of the calling thread and a system cursor, to see the wait
// cursor (windows.h is not included: its macros would rename plat's calls).
extern "C" __declspec(dllimport) void* PLAT_STDCALL GetCursor();
// Declared by hand with the system calling convention because windows.h is kept out. LoadCursorA
// takes a resource id cast to a pointer where a name would go.
extern "C" __declspec(dllimport) void* PLAT_STDCALL LoadCursorA(void* instance, const char* name);

// Found by its plain name in the main program, as a host's VMA_ functions are.
extern "C" PLAT_EXPORT int PLAT_STDCALL SmokeExport(int x) { return x * 2; }

namespace {

// Tallies that every group adds to; main prints both and derives the exit status from g_failed.
int g_passed = 0;
int g_failed = 0;

// Counts a pass, or counts a failure and prints the stringized condition with its source line, so
// every failed check of the run is listed.
void Check(bool ok, const char* what, int line) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("FAILED line %d: %s\n", line, what);
  }
}
// #cond prints the failing expression itself; cond is evaluated exactly once.
#define CHECK(cond) Check((cond), #cond, __LINE__)

// The progress bar's get-position message (PBM_GETPOS), used to read back what kPbmSetPos stored.
constexpr std::uint32_t kPbmGetPos = plat::kWmUser + 8;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Pumps the calling thread until `done` holds or `timeoutMs` passes.
template <typename Pred>
bool PumpUntil(Pred done, int timeoutMs) {
  // Unsigned tick arithmetic keeps elapsed correct across a counter wrap: start 0xFFFFFF00 and now
  // 0x00000064 give 0x164, that is 356 ms.
  const std::uint32_t start = plat::TickCount();
  while (!done()) {
    const std::uint32_t elapsed = plat::TickCount() - start;
    if (elapsed >= static_cast<std::uint32_t>(timeoutMs)) return false;
    // Sleeps until a message arrives or the remaining time runs out (no events are given), then
    // dispatches what arrived. The predicate is retested after each batch without busy-looping.
    plat::MsgWaitForEvents({}, static_cast<int>(timeoutMs - elapsed));
    plat::ProcessMessages();
  }
  return true;
}

void Windows() {
  std::vector<std::uint32_t> seen;
  // Baseline, so the counts later compared hold whatever windows already exist.
  const int before = plat::LiveWindowCount();
  const plat::WindowHandle top = plat::CreateWindow(
      "OrvaneSmokeTop", 0, [&](plat::WindowHandle, std::uint32_t m, plat::WParam, plat::LParam) {
        seen.push_back(m);
        return plat::LResult{0};
      });
  CHECK(top != 0);
  // kWmCreate reaches the procedure during creation, before any other message.
  CHECK(!seen.empty() && seen.front() == plat::kWmCreate);
  CHECK(plat::GetClassName(top) == "OrvaneSmokeTop");
  CHECK(plat::GetParent(top) == 0);
  CHECK(plat::GetWindowThread(top) == plat::CurrentThreadId());

  // Children: creation order, lookup by class without regard to case, text.
  auto quiet = [](plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) {
    return plat::LResult{0};
  };
  const plat::WindowHandle a = plat::CreateWindow("OrvaneSmokeChild", top, quiet, "first");
  const plat::WindowHandle b = plat::CreateWindow("OrvaneSmokeChild", top, quiet, "second");
  // System-class children get an empty procedure ({}), so their class's own procedure handles
  // everything.
  const plat::WindowHandle bar = plat::CreateWindow("msctls_progress32", top, {});
  const plat::WindowHandle status = plat::CreateWindow("msctls_statusbar32", top, {});
  CHECK(a != 0 && b != 0 && bar != 0 && status != 0);
  CHECK(plat::GetParent(a) == top);
  // Sibling order follows creation order: a, b, bar, status.
  CHECK(plat::FirstChild(top) == a);
  CHECK(plat::NextSibling(a) == b);
  CHECK(plat::NextSibling(b) == bar);
  // A lower-case class name still finds the child.
  CHECK(plat::FindChild(top, 0, "orvanesmokechild") == a);
  // The second argument is the child after which the search starts; b is the last child of that
  // class, so the next search gives 0.
  CHECK(plat::FindChild(top, a, "OrvaneSmokeChild") == b);
  CHECK(plat::FindChild(top, b, "OrvaneSmokeChild") == 0);
  CHECK(plat::FindChild(top, 0, "msctls_progress32") == bar);
  // An empty class name matches any child, so the first child is returned.
  CHECK(plat::FindChild(top, 0, "") == a);
  CHECK(plat::GetWindowText(a) == "first");
  // Text with non-ASCII bytes must survive a set and get round trip unchanged.
  CHECK(plat::SetWindowText(a, "changed \xe9t\xe9") &&
        plat::GetWindowText(a) == "changed \xe9t\xe9");

  // A system-class window keeps its class's behaviour.
  plat::SendMessage(bar, plat::kPbmSetRange32, 0, 200);
  plat::SendMessage(bar, plat::kPbmSetPos, 150, 0);
  CHECK(plat::SendMessage(bar, kPbmGetPos, 0, 0) == 150);

  // Replacing a procedure: the old one is handed back and can pass messages on.
  const std::uint32_t kProbe = plat::kWmUser + 77;
  // old is captured by reference and filled from SetWindowProc's return value; the lambda runs
  // only on later messages, by which time old is set.
  plat::WindowProc old = plat::SetWindowProc(
      top, [&old](plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
        // The probe is answered here with -1 without reaching the old procedure; every other
        // message passes down to it, which records it in seen.
        if (m == plat::kWmUser + 77) return plat::LResult{-1};
        return old(w, m, wp, lp);
      });
  CHECK(static_cast<bool>(old));
  seen.clear();
  CHECK(plat::SendMessage(top, kProbe, 0, 0) == -1);
  plat::SendMessage(top, plat::kWmCommand, 5, 0);
  // Only the passed-on kWmCommand reached the recording procedure, exactly once; the probe did
  // not.
  CHECK(seen.size() == 1 && seen[0] == plat::kWmCommand);

  // Subclassing a system window: its class procedure stays beneath.
  plat::WindowProc barOld;
  // barOld is declared before the assignment so the lambda can capture it by reference and call it
  // later.
  barOld = plat::SetWindowProc(
      bar, [&barOld](plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
        // Every set-position request is rewritten to 42 before the class procedure sees it, so the
        // bar stores 42, not 7.
        if (m == plat::kPbmSetPos) wp = 42;
        return barOld(w, m, wp, lp);
      });
  plat::SendMessage(bar, plat::kPbmSetPos, 7, 0);
  CHECK(plat::SendMessage(bar, kPbmGetPos, 0, 0) == 42);

  // A system button: disabled and enabled again; pressed, it tells its
  // parent (BM_CLICK, as the plug-in presses the host's dialog buttons).
  constexpr std::uint32_t kBmClick = 0x00F5;
  // (A button takes a click only within its own area: it needs a size.)
  const plat::WindowHandle button =
      plat::CreateWindow("Button", top, {}, "OK", plat::Rect{0, 0, 80, 24});
  CHECK(button != 0 && plat::IsWindowEnabled(button));
  CHECK(plat::EnableWindow(button, false) && !plat::IsWindowEnabled(button));
  CHECK(plat::EnableWindow(button, true) && plat::IsWindowEnabled(button));
  seen.clear();
  // The click makes the enabled, sized button send exactly one kWmCommand to top.
  plat::SendMessage(button, kBmClick, 0, 0);
  CHECK(std::count(seen.begin(), seen.end(), plat::kWmCommand) == 1);
  // The window is shown only for the foreground check and hidden again right after.
  plat::ShowWindow(top, plat::kSwShow);
  CHECK(plat::SetForegroundWindow(top) && plat::GetForegroundWindow() == top);
  plat::ShowWindow(top, plat::kSwHide);

  // Six windows were made: top, a, b, bar, status and button.
  CHECK(plat::LiveWindowCount() == before + 6);
  // Destroying the parent also destroys every child, bringing the count back to the baseline.
  CHECK(plat::DestroyWindow(top));
  CHECK(!plat::IsWindow(top) && !plat::IsWindow(a) && !plat::IsWindow(bar));
  CHECK(plat::LiveWindowCount() == before);
  // A destroyed handle stays harmless: destroying it again fails, a send to it returns 0, and a
  // post to it fails.
  CHECK(!plat::DestroyWindow(top));
  CHECK(plat::SendMessage(top, kProbe, 0, 0) == 0);
  CHECK(!plat::PostMessage(top, kProbe, 0, 0));
}

void Messages() {
  const std::uint32_t unique = plat::RegisterWindowMessage("OrvaneSmokeMessage");
  // Registered messages fall in the range 0xC000 to 0xFFFF; the same name gives the same number,
  // and another name a different one.
  CHECK(unique >= 0xC000 && unique <= 0xFFFF);
  CHECK(plat::RegisterWindowMessage("OrvaneSmokeMessage") == unique);
  CHECK(plat::RegisterWindowMessage("OrvaneSmokeOther") != unique);

  std::vector<plat::LParam> got;
  const plat::WindowHandle w = plat::CreateWindow(
      "OrvaneSmokeQueue", 0,
      [&](plat::WindowHandle, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
        if (m == unique) {
          got.push_back(lp);
          // Returns wParam + 1 so a sender can tell the answer came from this procedure: 41 gives
          // 42.
          return static_cast<plat::LResult>(wp) + 1;
        }
        return plat::LResult{0};
      });
  // A post to window 0 is refused.
  CHECK(!plat::PostMessage(0, unique, 0, 0));

  // Posted: queued in order, dispatched to the procedure.
  CHECK(plat::PostMessage(w, unique, 0, 1));
  CHECK(plat::PostMessage(w, unique, 0, 2));
  plat::Message m;
  // Peeking without removing leaves the first message in place, so the following GetMessage takes
  // that same message (lParam 1).
  CHECK(plat::PeekMessage(m, false) && m.msg == unique && m.lParam == 1);
  CHECK(plat::GetMessage(m) && m.window == w && m.lParam == 1);
  plat::DispatchMessage(m);
  // DispatchMessage delivered lParam 1; ProcessMessages delivers the queued 2, giving {1, 2} in
  // order.
  plat::ProcessMessages();
  CHECK((got == std::vector<plat::LParam>{1, 2}));

  // A quit seen by ProcessMessages is left for the outer loop.
  plat::PostQuitMessage(3);
  plat::ProcessMessages();
  // ProcessMessages left the quit queued: GetMessage returns false and carries the exit code 3 in
  // wParam.
  CHECK(!plat::GetMessage(m) && m.msg == plat::kWmQuit && m.wParam == 3);

  // Sent from another thread: runs on the owner thread while it waits, and
  // the sender gets the result.
  plat::LResult fromWorker = 0;
  std::atomic<bool> workerDone{false};
  {
    plat::Thread worker([&] {
      // Sent from the worker, this runs on the window's own thread only while that thread pumps,
      // here inside PumpUntil: 41 gives 42, and lParam 7 is recorded.
      fromWorker = plat::SendMessage(w, unique, 41, 7);
      workerDone = true;
    });
    // Without pumping here the send could not be delivered and the worker would never finish; the
    // time-out bounds that case.
    CHECK(PumpUntil([&] { return workerDone.load(); }, 5000));
  }
  CHECK(fromWorker == 42);
  CHECK(!got.empty() && got.back() == 7);

  // The other way round: a window of a worker thread answers a send from
  // here while the worker sits in MsgWaitForEvents.
  auto stop = plat::Event::Create(true, false);
  // Atomic because the worker writes it and this thread reads it once ready is set.
  std::atomic<plat::WindowHandle> workerWindow{0};
  auto ready = plat::Event::Create(true, false);
  int waitResult = -2;
  {
    plat::Thread worker([&] {
      workerWindow = plat::CreateWindow(
          "OrvaneSmokeWorker", 0,
          [](plat::WindowHandle, std::uint32_t msg, plat::WParam wp, plat::LParam) {
            // Answers kWmUser + 1 with wParam times 10: 3 gives 30.
            return msg == plat::kWmUser + 1 ? static_cast<plat::LResult>(wp) * 10 : 0;
          });
      ready->Set();
      plat::Event* events[] = {stop.get()};
      // While blocked here, the worker must still answer the send from the main thread. The wait
      // ends when stop is set and returns its index, 0.
      waitResult = plat::MsgWaitForEvents(events, 5000);
      plat::DestroyWindow(workerWindow);
    });
    // The send waits until the worker's window exists.
    CHECK(ready->Wait(5000));
    CHECK(plat::SendMessage(workerWindow, plat::kWmUser + 1, 3, 0) == 30);
    stop->Set();
  }
  // 0 is the index of stop; a time-out or a message would give another value.
  CHECK(waitResult == 0);

  // A thread message posted as soon as the thread is started is not lost.
  std::atomic<int> threadGot{0};
  {
    plat::Thread worker;
    // Default-constructed and then started, so Id() can be read at once below.
    worker.Start([&] {
      plat::Message tm;
      while (plat::GetMessage(tm)) {
        if (tm.msg == plat::kWmUser + 5) threadGot = static_cast<int>(tm.lParam);
        // A quit is posted after the first message, so the loop ends after one message.
        plat::PostQuitMessage(0);
      }
    });
    CHECK(worker.Id() != 0 && worker.Id() != plat::CurrentThreadId());
    // Posted right after Start: the worker's queue must take it even if the worker has not yet
    // reached GetMessage.
    CHECK(plat::PostThreadMessage(worker.Id(), plat::kWmUser + 5, 0, 99));
  }
  CHECK(threadGot == 99);

  // MsgWaitForEvents: a posted message ends the wait with size(events).
  auto never = plat::Event::Create(false, false);
  plat::Event* events[] = {never.get()};
  // With timeout 0 and nothing pending, the result is -1.
  CHECK(plat::MsgWaitForEvents(events, 0) == -1);
  plat::PostMessage(w, unique, 0, 3);
  // A posted message ends the wait with the number of events, here 1.
  CHECK(plat::MsgWaitForEvents(events, 1000) == 1);
  // Drains the posted message before the window is destroyed.
  plat::ProcessMessages();
  plat::DestroyWindow(w);
}

void Hooks() {
  const std::uint32_t kPosted = plat::kWmUser + 20;
  std::vector<std::pair<int, std::uint32_t>> calls;
  std::vector<plat::WParam> delivered;
  const plat::WindowHandle w =
      plat::CreateWindow("OrvaneSmokeHooked", 0,
                         [&](plat::WindowHandle, std::uint32_t m, plat::WParam wp, plat::LParam) {
                           if (m == plat::kWmUser + 20) delivered.push_back(wp);
                           return plat::LResult{0};
                         });
  const plat::ThreadId self = plat::CurrentThreadId();
  // Two get-message hooks and one call-window-procedure hook, all on this thread.
  const plat::HookHandle h1 =
      plat::InstallHook(plat::HookType::kGetMessage, self, [&](int code, plat::Message& m) {
        if (m.msg == kPosted) {
          calls.push_back({1, m.msg});
          // The hook gets the message by reference, so its change reaches both GetMessage's caller
          // and the window: wParam 1 becomes 101.
          if (code >= 0) m.wParam += 100;  // the hook may change the message
        }
      });
  const plat::HookHandle h2 =
      plat::InstallHook(plat::HookType::kGetMessage, self, [&](int, plat::Message& m) {
        if (m.msg == kPosted) calls.push_back({2, m.msg});
      });
  const plat::HookHandle h3 =
      plat::InstallHook(plat::HookType::kCallWndProc, self, [&](int, plat::Message& m) {
        if (m.msg == plat::kWmUser + 21) calls.push_back({3, m.msg});
      });
  CHECK(h1 != 0 && h2 != 0 && h3 != 0);
  CHECK(plat::LiveHookCount() == 3);

  plat::PostMessage(w, kPosted, 1, 0);
  plat::Message m;
  CHECK(plat::PeekMessage(m, false));  // a look is not a take: no hook call
  CHECK(calls.empty());
  CHECK(plat::GetMessage(m) && m.wParam == 101);
  plat::DispatchMessage(m);
  // Both get-message hooks run once on the take, h1 before h2, and the window receives the changed
  // 101.
  CHECK((calls == std::vector<std::pair<int, std::uint32_t>>{{1, kPosted}, {2, kPosted}}));
  CHECK((delivered == std::vector<plat::WParam>{101}));

  calls.clear();
  plat::SendMessage(w, plat::kWmUser + 21, 0, 0);
  // A sent message passes only the call-window-procedure hook, not the get-message hooks.
  CHECK((calls == std::vector<std::pair<int, std::uint32_t>>{{3, plat::kWmUser + 21}}));

  CHECK(plat::RemoveHook(h1));
  // A handle can be removed only once.
  CHECK(!plat::RemoveHook(h1));
  calls.clear();
  plat::PostMessage(w, kPosted, 1, 0);
  plat::ProcessMessages();
  // With h1 gone, only h2 sees the posted message.
  CHECK((calls == std::vector<std::pair<int, std::uint32_t>>{{2, kPosted}}));
  CHECK(plat::RemoveHook(h2) && plat::RemoveHook(h3));
  calls.clear();
  plat::PostMessage(w, kPosted, 1, 0);
  plat::SendMessage(w, plat::kWmUser + 21, 0, 0);
  plat::ProcessMessages();
  // With every hook removed, neither the posted nor the sent message is recorded.
  CHECK(calls.empty());
  CHECK(plat::LiveHookCount() == 0);
  plat::DestroyWindow(w);
}

// Real system menus: items, sub-menus, states, a window's menu bar, the
// opening notice and tracking answered by a chooser (never by the system's
// modal menu loop, which would wait for a user).
void Menus() {
  const int before = plat::LiveMenuCount();
  std::vector<std::pair<std::uint32_t, plat::WParam>> seen;
  std::vector<plat::LParam> positions;
  const plat::WindowHandle top = plat::CreateWindow(
      "OrvaneSmokeMenuOwner", 0,
      [&](plat::WindowHandle, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
        // Records opening notices and commands with their wParam, and the lParam of each opening
        // notice.
        if (m == plat::kWmInitMenuPopup || m == plat::kWmCommand) {
          seen.push_back({m, wp});
          if (m == plat::kWmInitMenuPopup) positions.push_back(lp);
        }
        return plat::LResult{0};
      });
  const plat::WindowHandle child =
      plat::CreateWindow("OrvaneSmokeMenuChild", top,
                         [](plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) {
                           return plat::LResult{0};
                         });
  const plat::MenuHandle bar = plat::CreateMenuBar();
  const plat::MenuHandle file = plat::CreatePopupMenu();
  const plat::MenuHandle sub = plat::CreatePopupMenu();
  CHECK(top != 0 && bar != 0 && file != 0 && sub != 0);
  // Three menus were created: bar, file and sub.
  CHECK(plat::LiveMenuCount() == before + 3);

  // file: [0] 100 "Premier" [1] 101 "&Ouvrir" [2] --- [3] "Plus" > {201, 101}
  CHECK(plat::InsertCommandItem(file, plat::kMenuAppend, 101, "&Ouvrir"));
  CHECK(plat::InsertSeparator(file, plat::kMenuAppend));
  // Position 99 lies past the end, so the popup item is appended; it later sits at position 3.
  CHECK(plat::InsertPopupItem(file, 99, "Plus", sub));
  // Inserted at position 0, before the existing items, giving the layout of the comment above.
  CHECK(plat::InsertCommandItem(file, 0, 100, "Premier"));
  CHECK(plat::InsertCommandItem(sub, plat::kMenuAppend, 201, "Pr\xe9\x66\xe9rences"));
  CHECK(plat::InsertCommandItem(sub, plat::kMenuAppend, 101, "Ouvrir bis"));
  CHECK(plat::InsertPopupItem(bar, plat::kMenuAppend, "&Fichier", file));
  CHECK(plat::MenuItemCount(file) == 4 && plat::MenuItemCount(sub) == 2);
  // An invalid handle gives -1, not 0.
  CHECK(plat::MenuItemCount(0) == -1);
  const auto plus = plat::GetMenuItem(file, plat::MenuItemRef::ByPosition(3));
  CHECK(plus && plus->kind == plat::MenuItemKind::kPopup && plus->subMenu == sub &&
        plus->text == "Plus" && plus->id == 0);
  const auto separator = plat::GetMenuItem(file, plat::MenuItemRef::ByPosition(2));
  CHECK(separator && separator->kind == plat::MenuItemKind::kSeparator && separator->text.empty());
  const auto first = plat::GetMenuItem(file, plat::MenuItemRef::ByPosition(0));
  CHECK(first && first->kind == plat::MenuItemKind::kCommand && first->id == 100 &&
        first->text == "Premier" && !first->checked && !first->greyed);
  // A position past the last item gives an empty result.
  CHECK(!plat::GetMenuItem(file, plat::MenuItemRef::ByPosition(4)));
  // By command: first in item order, sub-menus searched where they stand.
  CHECK(plat::MenuItemPosition(file, 101) == 1 && plat::MenuItemPosition(file, 201) == -1);
  const auto deep = plat::FindMenuCommand(bar, 201);
  // FindMenuCommand searches sub-menus, finding 201 in sub at position 0.
  CHECK(deep && deep->menu == sub && deep->position == 0);
  const auto open = plat::FindMenuCommand(bar, 101);
  // 101 is in file at position 1 and in sub at position 1; the first in item order, file's, wins.
  CHECK(open && open->menu == file && open->position == 1);
  // Command 0 is never found, though separators and popup items carry id 0.
  CHECK(!plat::FindMenuCommand(bar, 0));
  const auto prefs = plat::GetMenuItem(bar, plat::MenuItemRef::ByCommand(201));
  CHECK(prefs && prefs->text == "Pr\xe9\x66\xe9rences");

  // States and text.
  CHECK(plat::SetMenuItemChecked(bar, plat::MenuItemRef::ByCommand(201), true));
  CHECK(plat::SetMenuItemGreyed(file, plat::MenuItemRef::ByPosition(0), true));
  CHECK(plat::SetMenuItemText(file, plat::MenuItemRef::ByCommand(101), "Ouvrir \xe0 nouveau"));
  const auto checked = plat::GetMenuItem(sub, plat::MenuItemRef::ByPosition(0));
  CHECK(checked && checked->checked && !checked->greyed);
  const auto greyed = plat::GetMenuItem(file, plat::MenuItemRef::ByPosition(0));
  CHECK(greyed && greyed->greyed && !greyed->checked);
  CHECK(plat::GetMenuItem(file, plat::MenuItemRef::ByPosition(1))->text == "Ouvrir \xe0 nouveau");
  CHECK(plat::SetMenuItemChecked(sub, plat::MenuItemRef::ByPosition(0), false));
  CHECK(!plat::GetMenuItem(sub, plat::MenuItemRef::ByPosition(0))->checked);
  // A separator takes no text, and an unknown command takes no state.
  CHECK(!plat::SetMenuItemText(file, plat::MenuItemRef::ByPosition(2), "x"));
  CHECK(!plat::SetMenuItemChecked(file, plat::MenuItemRef::ByCommand(999), true));

  // Remove keeps a sub-menu, delete destroys it.
  CHECK(plat::RemoveMenuItem(file, plat::MenuItemRef::ByPosition(3)));
  CHECK(plat::IsMenu(sub) && plat::MenuItemCount(file) == 3);
  CHECK(plat::InsertPopupItem(file, plat::kMenuAppend, "Plus", sub));
  // Deleted by command from bar, reaching into sub: sub goes from 2 items to 1.
  CHECK(plat::DeleteMenuItem(bar, plat::MenuItemRef::ByCommand(201)));
  CHECK(plat::MenuItemCount(sub) == 1);
  const plat::MenuHandle doomed = plat::CreatePopupMenu();
  CHECK(plat::InsertPopupItem(file, plat::kMenuAppend, "Doomed", doomed));
  // Position 4 is Doomed (Premier, Ouvrir, separator, Plus, Doomed); deleting it also destroys its
  // sub-menu.
  CHECK(plat::DeleteMenuItem(file, plat::MenuItemRef::ByPosition(4)));
  CHECK(!plat::IsMenu(doomed));

  // A window's menu bar.
  CHECK(plat::GetWindowMenu(top) == 0);
  CHECK(plat::SetWindowMenu(top, bar) && plat::GetWindowMenu(top) == bar);
  // A child window takes no menu bar.
  CHECK(!plat::SetWindowMenu(child, bar) && plat::GetWindowMenu(child) == 0);
  CHECK(plat::DrawMenuBar(top) && plat::DrawMenuBar(top));
  // Each DrawMenuBar call is counted: two calls give 2.
  CHECK(plat::MenuBarRedrawCount(top) == 2);
  CHECK(!plat::DrawMenuBar(child));

  // The opening notice reaches the owner and the call-window-procedure hook.
  std::vector<plat::WParam> hooked;
  const plat::HookHandle hook = plat::InstallHook(
      plat::HookType::kCallWndProc, plat::CurrentThreadId(), [&](int code, plat::Message& m) {
        if (code >= 0 && m.msg == plat::kWmInitMenuPopup && m.window == top) {
          hooked.push_back(m.wParam);
        }
      });
  // The notice goes to the owner as kWmInitMenuPopup with the menu in wParam, and passes the
  // call-window-procedure hook; a null menu is refused.
  CHECK(plat::NotifyMenuOpening(top, file, 0));
  CHECK((seen ==
         std::vector<std::pair<std::uint32_t, plat::WParam>>{{plat::kWmInitMenuPopup, file}}));
  CHECK((hooked == std::vector<plat::WParam>{file}));
  CHECK(!plat::NotifyMenuOpening(top, 0, 0));

  // Tracking answered by this module's chooser: returned, or posted.
  plat::ClearTrackedPopupMenus();
  seen.clear();
  hooked.clear();
  // The chooser matches by the item's current text, the one set above.
  plat::SetPopupMenuChooser(plat::ChooseMenuText("Ouvrir \xe0 nouveau"));
  // The command is returned directly, after the opening notice has passed the hook.
  CHECK(plat::TrackPopupMenuForCommand(file, top, 30, 40) == 101);
  CHECK((hooked == std::vector<plat::WParam>{file}));
  // A greyed item cannot be chosen, so tracking gives 0.
  plat::SetPopupMenuChooser(plat::ChooseMenuCommand(100));  // greyed: no choice
  CHECK(plat::TrackPopupMenuForCommand(file, top, 30, 40) == 0);
  plat::SetPopupMenuChooser(plat::ChooseMenuCommand(101));
  // This variant posts the choice as kWmCommand instead of returning it. seen then holds three
  // opening notices and the command, 4 entries.
  CHECK(plat::TrackPopupMenu(file, top, 30, 40));
  CHECK(PumpUntil([&] { return seen.size() >= 4; }, 5000));
  CHECK(seen.size() == 4 && seen[3].first == plat::kWmCommand && seen[3].second == 101);
  const auto tracked = plat::TrackedPopupMenus();
  // Three trackings so far: returned 101, nothing chosen, posted 101.
  CHECK(tracked.size() == 3);
  if (tracked.size() == 3) {
    CHECK(tracked[0].menu == file && tracked[0].owner == top && tracked[0].x == 30 &&
          tracked[0].y == 40 && tracked[0].returnsCommand && tracked[0].chosen == 101u);
    // Each record keeps the items as they stood: 4 items, the first greyed, Plus with 1 sub-item
    // since 201 was deleted.
    CHECK(tracked[0].items.size() == 4 && tracked[0].items[0].info.greyed &&
          tracked[0].items[3].subItems.size() == 1);
    CHECK(!tracked[1].chosen && !tracked[2].returnsCommand && tracked[2].chosen == 101u);
  }

  // Tracked from another module: this module's chooser answers by relay.
  plat::Library module;
  std::string error;
  const std::string self = plat::ModulePathOf(reinterpret_cast<const void*>(&Menus));
  // smoke_module.dll is looked for in the folder of this executable.
  CHECK(module.Load(self.substr(0, self.rfind('\\') + 1) + "smoke_module.dll", error));
  using TrackFn = int(PLAT_STDCALL*)(plat::MenuHandle, plat::WindowHandle, int);
  auto track = reinterpret_cast<TrackFn>(module.Find("SmokeModuleTrackPopup"));
  CHECK(track != nullptr);
  if (track != nullptr) {
    plat::ClearTrackedPopupMenus();
    seen.clear();
    plat::SetPopupMenuChooser(plat::ChooseMenuText("Premier"));
    plat::SetMenuItemGreyed(file, plat::MenuItemRef::ByCommand(100), false);
    // The third argument selects returning the command (0 gives 100) or posting it (1 gives 1).
    // The records show the library's own coordinates, x 10.
    CHECK(track(file, top, 0) == 100);
    CHECK(track(file, top, 1) == 1);
    // Two opening notices and the posted command make 3.
    CHECK(PumpUntil([&] { return seen.size() >= 3; }, 5000));
    CHECK(seen.size() == 3 && seen[2].first == plat::kWmCommand && seen[2].second == 100);
    const auto relayed = plat::TrackedPopupMenus();
    CHECK(relayed.size() == 2 && relayed[0].x == 10 && relayed[0].chosen == 100u);
  }
  // Chooser, records and hook are cleared so later groups are not affected.
  plat::SetPopupMenuChooser({});
  plat::ClearTrackedPopupMenus();
  plat::RemoveHook(hook);

  // The window takes its menu bar along.
  CHECK(plat::DestroyWindow(top));
  // Destroying the window destroys its menu bar and every menu inside it, and resets its redraw
  // count.
  CHECK(!plat::IsMenu(bar) && !plat::IsMenu(file) && !plat::IsMenu(sub));
  CHECK(plat::MenuBarRedrawCount(top) == 0);
  CHECK(plat::LiveMenuCount() == before);
}

// Shell services: "open" on a batch file runs it; a missing file is refused.
void Shell() {
  const std::string temp = plat::TempPath();
  const std::string marker = temp + "orvane smoke opened.txt";
  const std::string script = temp + "orvane smoke open.bat";
  std::remove(marker.c_str());
  // The batch file writes a marker, so the marker shows the script ran, not only that the open was
  // accepted.
  std::ofstream(script) << "@echo opened> \"" << marker << "\"\r\n";
  plat::ClearShellOpenRequests();
  CHECK(plat::ShellOpen(0, script));
  bool ran = false;
  // Polls up to 200 times 50 ms, 10 s, since the script runs on its own.
  for (int i = 0; i < 200 && !ran; ++i) {
    ran = std::ifstream(marker).good();
    if (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  CHECK(ran);
  CHECK(!plat::ShellOpen(0, temp + "no such file.orvanesmoke"));
  // Both requests are logged in order, the refused one included.
  const auto opened = plat::ShellOpenRequests();
  CHECK(opened.size() == 2 && opened[0].target == script && opened[0].accepted &&
        !opened[1].accepted);
  plat::ClearShellOpenRequests();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the script end
  std::remove(marker.c_str());
  std::remove(script.c_str());

  // The recycle bin takes a file once; then it is gone.
  const std::string recycled = temp + "orvane smoke recycled.ini";
  std::ofstream(recycled) << "[news.example.org:119]\r\n";
  CHECK(plat::MoveToRecycleBin(recycled) && !std::ifstream(recycled).good());
  // The file is already gone, so a second move fails.
  CHECK(!plat::MoveToRecycleBin(recycled));

  plat::ClearBeeps();
  CHECK(plat::MessageBeep(plat::kBeepQuestion));
  CHECK((plat::Beeps() == std::vector<unsigned>{plat::kBeepQuestion}));
  plat::ClearBeeps();

  // The wait cursor: the hourglass while in force, then the cursor before.
  constexpr std::uintptr_t kWaitCursorId = 32514;  // IDC_WAIT
  // The hourglass handle for comparison, and the cursor in force before, to check that it comes
  // back.
  void* const hourglass = LoadCursorA(nullptr, reinterpret_cast<const char*>(kWaitCursorId));
  void* const earlier = GetCursor();
  {
    plat::WaitCursor outer;
    // Leaving the inner scope keeps the hourglass while the outer one still holds; only at depth 0
    // does the earlier cursor return.
    CHECK(GetCursor() == hourglass && plat::WaitCursorDepth() == 1);
    {
      plat::WaitCursor inner;
      CHECK(plat::WaitCursorDepth() == 2);
    }
    CHECK(GetCursor() == hourglass);
  }
  CHECK(GetCursor() == earlier && plat::WaitCursorDepth() == 0);
}

void Atoms() {
  const int before = plat::LiveAtomCount();
  const plat::Atom a = plat::GlobalAddAtom("C:\\temp\\orvane smoke.txt");
  CHECK(a != 0);
  CHECK(plat::GlobalGetAtomName(a) == "C:\\temp\\orvane smoke.txt");
  // The second argument limits the length: 6 characters give "C:\tem".
  CHECK(plat::GlobalGetAtomName(a, 6) == "C:\\tem");
  // Adding the same name returns the same atom and takes another reference; the live count counts
  // references, so +2.
  CHECK(plat::GlobalAddAtom("C:\\temp\\orvane smoke.txt") == a);
  CHECK(plat::LiveAtomCount() == before + 2);
  plat::GlobalDeleteAtom(a);
  CHECK(plat::GlobalGetAtomName(a) == "C:\\temp\\orvane smoke.txt");  // one reference left
  plat::GlobalDeleteAtom(a);
  CHECK(plat::GlobalGetAtomName(a).empty());
  CHECK(plat::LiveAtomCount() == before);
  // 255 characters is accepted; 256 gives 0.
  const plat::Atom longest = plat::GlobalAddAtom(std::string(255, 'x'));
  CHECK(longest != 0);
  plat::GlobalDeleteAtom(longest);
  CHECK(plat::GlobalAddAtom(std::string(256, 'x')) == 0);
  CHECK(plat::LiveAtomCount() == before);

  // Handed across threads as the plug-in does: added on one, read and
  // deleted on another.
  plat::Atom passed = 0;
  {
    // Added on a worker thread and read and deleted here, so atoms are not tied to one thread.
    plat::Thread t([&] { passed = plat::GlobalAddAtom("news:fr.comp.test"); });
  }
  CHECK(plat::GlobalGetAtomName(passed) == "news:fr.comp.test");
  plat::GlobalDeleteAtom(passed);
  CHECK(plat::LiveAtomCount() == before);
}

void Events() {
  const int before = plat::LiveEventCount();
  {
    auto named = plat::Event::Create(true, false, "OrvaneSmokeEvent");
    // Creating an existing name returns the same object, ignoring the new mode and state: still
    // manual and unset.
    auto again = plat::Event::Create(false, true, "OrvaneSmokeEvent");
    CHECK(named != nullptr && again == named);  // same object, mode and state unchanged
    CHECK(!named->Wait(0));
    CHECK(plat::Event::Open("OrvaneSmokeEvent") == named);
    CHECK(plat::Event::Open("OrvaneSmokeMissing") == nullptr);
    CHECK(named->Name() == "OrvaneSmokeEvent");
    named->Set();
    CHECK(named->Wait(0) && named->Wait(0));  // manual reset stays set
    named->Reset();
    CHECK(!named->Wait(0));

    auto automatic = plat::Event::Create(false, true);
    // An automatic event created set: the first wait consumes it.
    CHECK(automatic->Wait(0) && !automatic->Wait(0));

    // Set from another thread wakes the waiter; WaitForAny names the index.
    auto a = plat::Event::Create(false, false);
    auto b = plat::Event::Create(false, false);
    plat::Event* both[] = {a.get(), b.get()};
    // Nothing is set, so timeout 0 gives -1.
    CHECK(plat::WaitForAny(both, 0) == -1);
    int index = -2;
    {
      // The waiter may start after b->Set(); an automatic event stays set until a wait takes it,
      // so the index is 1 either way.
      plat::Thread waiter([&] { index = plat::WaitForAny(both, 5000); });
      b->Set();
    }
    CHECK(index == 1);
    CHECK(!b->Wait(0));  // the automatic event that satisfied the wait is reset
    // Four events: named (one object with two references), automatic, a and b.
    CHECK(plat::LiveEventCount() == before + 4);
  }
  // Leaving the block drops the last references, so the count returns to the baseline and the name
  // can no longer be opened.
  CHECK(plat::LiveEventCount() == before);
  CHECK(plat::Event::Open("OrvaneSmokeEvent") == nullptr);  // gone with its last reference
}

void Timers() {
  int ticks = 0;
  plat::WParam tickId = 0;
  const plat::WindowHandle w =
      plat::CreateWindow("OrvaneSmokeTimer", 0,
                         [&](plat::WindowHandle, std::uint32_t m, plat::WParam wp, plat::LParam) {
                           if (m == plat::kWmTimer) {
                             ++ticks;
                             tickId = wp;
                           }
                           return plat::LResult{0};
                         });
  // Timer id 7 every 20 ms; wParam carries the id into the procedure.
  CHECK(plat::SetTimer(w, 7, 20));
  CHECK(plat::LiveTimerCount() == 1);
  CHECK(PumpUntil([&] { return ticks >= 2; }, 5000));
  CHECK(tickId == 7);
  CHECK(plat::KillTimer(w, 7));
  CHECK(plat::LiveTimerCount() == 0);
  const int afterKill = ticks;
  // Pumps 100 ms, five periods of 20 ms, to show no tick comes after the kill.
  PumpUntil([] { return false; }, 100);
  CHECK(ticks == afterKill);

  CHECK(plat::SetTimer(w, 8, 1000));
  CHECK(plat::SetTimer(w, 9, 1000));
  CHECK(plat::LiveTimerCount() == 2);
  // Destroying the window kills both of its timers, and a timer on the destroyed window is
  // refused.
  plat::DestroyWindow(w);
  CHECK(plat::LiveTimerCount() == 0);
  CHECK(!plat::SetTimer(w, 10, 1000));
}

void Registry() {
  using plat::registry::Root;
  // Leading backslash: subs.size() == 2 below holds only if this key lands under the same parent
  // as Other.
  const char* key = "\\Software\\OrvaneSmokeTest\\Settings";
  // Removes anything left by an earlier run.
  plat::registry::DeleteKeyTree(Root::kCurrentUser, "Software\\OrvaneSmokeTest");
  CHECK(!plat::registry::KeyExists(Root::kCurrentUser, key));
  CHECK(!plat::registry::ReadString(Root::kCurrentUser, key, "Missing").has_value());
  CHECK(plat::registry::WriteString(Root::kCurrentUser, key, "DataDir", "C:\\Velmo\\Data\\"));
  // The top bit is set, so a change of sign on storing or reading would show.
  CHECK(plat::registry::WriteDword(Root::kCurrentUser, key, "Count", 0x80000001u));
  // Value names match regardless of case.
  CHECK(plat::registry::ReadString(Root::kCurrentUser, key, "datadir") == "C:\\Velmo\\Data\\");
  CHECK(plat::registry::ReadDword(Root::kCurrentUser, key, "Count") == 0x80000001u);
  // A string value is not read as a DWORD.
  CHECK(!plat::registry::ReadDword(Root::kCurrentUser, key, "DataDir").has_value());
  // The empty value name writes the key's default value.
  CHECK(plat::registry::WriteString(Root::kCurrentUser, key, "", "default"));
  CHECK(plat::registry::ReadString(Root::kCurrentUser, key, "") == "default");
  CHECK(plat::registry::CreateKey(Root::kCurrentUser, "Software\\OrvaneSmokeTest\\Other\\Deep"));
  const auto subs = plat::registry::SubKeys(Root::kCurrentUser, "Software\\OrvaneSmokeTest");
  // Settings and Other; Deep is a grandchild and does not count.
  CHECK(subs.size() == 2);
  CHECK(plat::registry::DeleteValue(Root::kCurrentUser, key, "Count"));
  CHECK(!plat::registry::ReadDword(Root::kCurrentUser, key, "Count").has_value());
  CHECK(plat::registry::DeleteKeyTree(Root::kCurrentUser, "Software\\OrvaneSmokeTest"));
  CHECK(!plat::registry::KeyExists(Root::kCurrentUser, "Software\\OrvaneSmokeTest"));
  // Deleting a tree that is already gone still succeeds.
  CHECK(plat::registry::DeleteKeyTree(Root::kCurrentUser, "Software\\OrvaneSmokeTest"));
}

void Files() {
  CHECK(plat::PathSeparator() == '\\');
  const std::string temp = plat::TempPath();
  CHECK(!temp.empty() && temp.back() == '\\');
  const std::string file = plat::CreateTempFile(temp, "orv");
  CHECK(!file.empty() && EndsWith(file, ".tmp"));
  CHECK(file.rfind(temp + "orv", 0) == 0);
  CHECK(std::ifstream(file).good());
  // A second call gives a new name, since the first file still exists.
  CHECK(plat::CreateTempFile(temp, "orv") != file);
  CHECK(plat::CreateTempFile(temp + "no such folder\\", "orv").empty());
  CHECK(plat::FullPath(temp + "a\\..\\b.txt") == temp + "b.txt");
  const std::string shortName = plat::ShortPath(file);
  // The short form must contain no space.
  CHECK(!shortName.empty() && shortName.find(' ') == std::string::npos);
  std::remove(file.c_str());

  // Whole-file reads and safe replacement, and the codes of their failures.
  const std::string ini = temp + "orvane smoke.ini";
  std::string text = "stale";
  // On failure the buffer is emptied, not left as "stale".
  CHECK(plat::ReadWholeFile(ini, text).IsNotFound() && text.empty());
  CHECK(plat::ReadWholeFile(temp + "no such folder\\x.ini", text).IsNotFound());
  CHECK(plat::WriteWholeFileSafely(ini, "one\r\n").ok() && plat::FileExists(ini));
  CHECK(plat::WriteWholeFileSafely(ini, "two").ok());
  CHECK(plat::ReadWholeFile(ini, text).ok() && text == "two");
  CHECK(!plat::FileExists(temp) && !plat::FileExists(temp + "orvane none.ini"));
  namespace fs = std::filesystem;
  // All write permissions are removed, making the file read-only.
  fs::permissions(ini, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const plat::TStatus readOnly = plat::WriteWholeFileSafely(ini, "three");
  // The replacement is refused with the file's name in the message, and the old content "two"
  // stays.
  CHECK(readOnly.code() == plat::TStatus::Code::kRefused &&
        readOnly.message().find(ini) != std::string::npos);
  CHECK(plat::ReadWholeFile(ini, text).ok() && text == "two");
  // Write access is restored so the file can be removed.
  fs::permissions(ini, fs::perms::owner_write, fs::perm_options::add);
  const plat::TStatus noFolder = plat::WriteWholeFileSafely(temp + "no such folder\\x.ini", "x");
  CHECK(noFolder.IsNotFound() && noFolder.message().rfind("Cannot create file ", 0) == 0);
  std::remove(ini.c_str());
}

void Module() {
  const std::string self = plat::ModulePathOf(reinterpret_cast<const void*>(&Module));
  CHECK(EndsWith(self, "platform_smoke.exe"));
  // SmokeExport is found by its plain name among the main program's exports and doubles: 21 gives
  // 42.
  auto fn = reinterpret_cast<int(PLAT_STDCALL*)(int)>(plat::FindInMainProgram("SmokeExport"));
  CHECK(fn != nullptr && fn(21) == 42);
  CHECK(plat::FindInMainProgram("NoSuchExport") == nullptr);

  plat::Library library;
  std::string error;
  CHECK(!library.Load("C:\\no\\such\\library.dll", error) && !error.empty());
  CHECK(library.Load("kernel32.dll", error) && library.Find("GetTickCount") != nullptr);
  library.Unload();
  // After Unload, lookups give nullptr.
  CHECK(!library.IsLoaded() && library.Find("GetTickCount") == nullptr);

  // The program's own version resource (platform_smoke.rc).
  const auto version = plat::ReadVersionResource(self);
  auto value = [&](const std::string& path) {
    auto it = version.find(path);
    return it == version.end() ? std::string("<missing>") : it->second;
  };
  // The Translation value also names the string block that the following queries read.
  CHECK(value("\\VarFileInfo\\Translation") == "040C04E4");
  CHECK(value("\\StringFileInfo\\040C04E4\\ProductName") == "Orvane smoke");
  CHECK(value("\\StringFileInfo\\040C04E4\\FileVersion") == "2.0.0.20");
  CHECK(value("\\StringFileInfo\\040C04E4\\FileDescription") == "Essai d\xe9taill\xe9");
  CHECK(value("\\StringFileInfo\\040C04E4\\CompanyName") == "");
  CHECK(plat::ReadVersionResource(plat::TempPath() + "no-such-module.dll").empty());
}

void MessageBoxes() {
  plat::ClearShownMessageBoxes();
  // The answerer stands in for a user: No to yes/no boxes, OK to others; each box is logged with
  // its answer.
  plat::SetMessageBoxAnswerer([](const plat::ShownMessageBox& box) {
    return box.flags & plat::kMbYesNo ? plat::kIdNo : plat::kIdOk;
  });
  CHECK(plat::MessageBox(0, "Question ?", "Confirmer - Orvane",
                         plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdNo);
  CHECK(plat::MessageBox(0, "Note", "Information - Orvane", plat::kMbIconInformation) ==
        plat::kIdOk);
  const auto shown = plat::ShownMessageBoxes();
  CHECK(shown.size() == 2);
  CHECK(shown.size() == 2 && shown[0].caption == "Confirmer - Orvane" &&
        shown[0].text == "Question ?" && shown[0].answer == plat::kIdNo);
  plat::ClearShownMessageBoxes();
  CHECK(plat::ShownMessageBoxes().empty());
}

void Threads() {
  const int before = plat::LiveThreadCount();
  auto release = plat::Event::Create(true, false);
  plat::WindowHandle made = 0;
  plat::ThreadId inside = 0;
  {
    plat::Thread t([&] {
      inside = plat::CurrentThreadId();
      made = plat::CreateWindow("OrvaneSmokeThread", 0,
                                [](plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) {
                                  return plat::LResult{0};
                                });
      // Holds the thread alive while the live count is checked; its window is destroyed on the
      // thread that made it.
      release->Wait(5000);
      plat::DestroyWindow(made);
    });
    CHECK(plat::LiveThreadCount() == before + 1);
    CHECK(t.Id() != 0);
    release->Set();
    // After Join the thread is no longer joinable, and the id it saw for itself matches t.Id().
    t.Join();
    CHECK(inside == t.Id());
    CHECK(!t.Joinable());
  }
  CHECK(plat::LiveThreadCount() == before);
}

void Sockets() {
  using namespace plat::net;
  const int before = LiveSocketCount();
  {
    TcpListener listener;
    // Port 0 picks a free port, which Port() reports.
    CHECK(listener.Listen("127.0.0.1", 0) == 0 && listener.Port() > 0);
    TcpListener second;
    // The same port again is in use, and the failed listener stays closed.
    CHECK(second.Listen("127.0.0.1", listener.Port()) == kErrAddressInUse && !second.IsOpen());
    TcpSocket none;
    // With no pending connection, Accept would block instead of waiting.
    CHECK(listener.Accept(none) == kErrWouldBlock);

    TcpSocket client;
    CHECK(client.Connect("127.0.0.1", listener.Port(), 5000) == 0);
    // A second Connect on a connected socket is refused.
    CHECK(client.Connect("127.0.0.1", listener.Port(), 5000) == kErrIsConnected);
    CHECK(listener.WaitAcceptable(5000) == WaitResult::kReady);
    TcpSocket server;
    CHECK(listener.Accept(server) == 0 && server.IsOpen());
    CHECK(server.PeerAddress() == "127.0.0.1" && server.PeerPort() == client.LocalPort());

    CHECK(server.WaitReadable(0) == WaitResult::kTimedOut);
    std::string in;
    CHECK(server.Receive(in) == TcpSocket::RecvStatus::kWouldBlock);
    CHECK(client.SendAll("USER alice\r\n") == 0);
    CHECK(server.WaitReadable(5000) == WaitResult::kReady);
    // Received data can arrive in pieces, so reading goes on until all 12 bytes of "USER
    // alice\r\n" are in.
    while (in.size() < 12 && server.WaitReadable(5000) == WaitResult::kReady &&
           server.Receive(in) == TcpSocket::RecvStatus::kData) {
    }
    CHECK(in == "USER alice\r\n");

    // A wake signal set from another thread ends a wait; it wins while set.
    WakeSignal wake;
    WaitResult woken = WaitResult::kError;
    {
      // The waiter could wait 10 s; the wake set from this thread ends it early with kWoken.
      plat::Thread waiter([&] { woken = server.WaitReadable(10000, &wake); });
      wake.Set();
    }
    CHECK(woken == WaitResult::kWoken);
    // A wake stays set, so later waits end at once until it is reset.
    CHECK(wake.IsSet() && server.WaitReadable(5000, &wake) == WaitResult::kWoken);
    wake.Reset();
    CHECK(!wake.IsSet());

    // Poller: only the entry with an event is reported.
    Poller poller;
    // Add returns the index that Ready takes to ask about that entry.
    const std::size_t w = poller.Add(wake);
    const std::size_t l = poller.Add(listener);
    const std::size_t s = poller.Add(server, Poller::kReadable);
    // Nothing is pending: the wake is reset, no connection waits, and the server has no data.
    CHECK(poller.Wait(0) == WaitResult::kTimedOut);
    CHECK(client.SendAll("QUIT\r\n") == 0);
    CHECK(poller.Wait(5000) == WaitResult::kReady);
    CHECK(poller.Ready(s) && !poller.Ready(w) && !poller.Ready(l));
    in.clear();
    // Drains QUIT so the next readiness comes from the close alone.
    server.Receive(in);

    // The peer's close: readable, then end of data.
    client.Close();
    CHECK(!client.IsOpen());
    // The peer's close makes the socket readable, PeerClosed holds, and Receive reports kClosed.
    CHECK(server.WaitReadable(5000) == WaitResult::kReady);
    CHECK(server.PeerClosed());
    CHECK(server.Receive(in) == TcpSocket::RecvStatus::kClosed);
    // Sending on a closed socket gives kErrBadFile.
    CHECK(client.SendAll("x") == kErrBadFile);
  }
  {
    // Refused, bad host, bad port, cancelled.
    int freePort = 0;
    {
      TcpListener probe;
      probe.Listen("127.0.0.1", 0);
      // A port just released by this program, on which nothing here listens any longer.
      freePort = probe.Port();
    }
    TcpSocket client;
    CHECK(client.Connect("127.0.0.1", freePort, 5000) == kErrConnectionRefused);
    // An empty host is not found, and port 0 is not available.
    CHECK(client.Connect("", 119, 5000) == kErrHostNotFound);
    CHECK(client.Connect("127.0.0.1", 0, 5000) == kErrAddressNotAvailable);
    WakeSignal cancel;
    cancel.Set();
    // A cancel set beforehand makes Connect return kErrInterrupted and leaves the socket closed.
    CHECK(client.Connect("127.0.0.1", freePort, 5000, &cancel) == kErrInterrupted);
    CHECK(!client.IsOpen());
  }
  // The message is the code, a colon and the system's text.
  CHECK(ErrorMessage(10061) == "10061:Connection refused");
  CHECK(LiveSocketCount() == before);
}

// The plug-in and its host each link a copy of the backend. What one module
// does to the other's windows and boxes must work as within one module.
void CrossModule() {
  plat::Library module;
  std::string error;
  const std::string self = plat::ModulePathOf(reinterpret_cast<const void*>(&CrossModule));
  const std::string dir = self.substr(0, self.rfind('\\') + 1);
  CHECK(module.Load(dir + "smoke_module.dll", error));
  // The rest needs the library; its failed load has already been counted.
  if (!module.IsLoaded()) return;
  using BoxFn = int(PLAT_STDCALL*)(const char*);
  using SetTextFn = int(PLAT_STDCALL*)(plat::WindowHandle, const char*);
  using SubclassFn = int(PLAT_STDCALL*)(plat::WindowHandle);
  using CountFn = int(PLAT_STDCALL*)();
  auto box = reinterpret_cast<BoxFn>(module.Find("SmokeModuleBox"));
  auto setText = reinterpret_cast<SetTextFn>(module.Find("SmokeModuleSetText"));
  auto subclass = reinterpret_cast<SubclassFn>(module.Find("SmokeModuleSubclass"));
  auto count = reinterpret_cast<CountFn>(module.Find("SmokeModuleLiveWindows"));
  CHECK(box && setText && subclass && count);
  if (!box || !setText || !subclass || !count) return;

  // A box of the other module is answered by this module's answerer.
  plat::ClearShownMessageBoxes();
  plat::SetMessageBoxAnswerer([](const plat::ShownMessageBox& b) {
    return b.text == "relayed" ? plat::kIdYes : plat::kIdNo;
  });
  // A box shown by the library is answered by this module's answerer and logged here with its
  // caption and answer.
  CHECK(box("relayed") == plat::kIdYes);
  const auto shown = plat::ShownMessageBoxes();
  CHECK(shown.size() == 1 && shown[0].text == "relayed" &&
        shown[0].caption == "Confirmer - Orvane" && shown[0].answer == plat::kIdYes);

  // Text: the other module's SetWindowText reaches the procedure as
  // kWmSetText; this module's own stores it without the procedure.
  std::vector<std::string> texts;
  std::vector<std::uint32_t> seen;
  const plat::WindowHandle w = plat::CreateWindow(
      "OrvaneSmokeHost", 0,
      [&](plat::WindowHandle, std::uint32_t m, plat::WParam, plat::LParam lp) -> plat::LResult {
        seen.push_back(m);
        if (m == plat::kWmSetText) texts.push_back(reinterpret_cast<const char*>(lp));
        return 0;
      });
  // The library's SetWindowText reaches this procedure as kWmSetText; the procedure returns 0, so
  // the call reports failure and nothing is stored.
  CHECK(setText(w, "Posting...") == 0);  // the procedure answered 0: not stored
  CHECK((texts == std::vector<std::string>{"Posting..."}));
  // This module's own SetWindowText stores the text without calling the procedure, so texts stays
  // at one entry.
  CHECK(plat::SetWindowText(w, "stored") && plat::GetWindowText(w) == "stored");
  CHECK(texts.size() == 1);

  // Subclassing a window of the other module: its procedure stays beneath.
  CHECK(subclass(w) == 1);
  seen.clear();
  CHECK(plat::SendMessage(w, plat::kWmUser + 30, 0, 0) == 7);
  plat::SendMessage(w, plat::kWmUser + 31, 0, 0);
  CHECK((seen == std::vector<std::uint32_t>{plat::kWmUser + 31}));
  // The library counts only windows it created itself.
  CHECK(count() == 0);  // a subclassed window is not one the module created
  plat::DestroyWindow(w);
  plat::SetMessageBoxAnswerer({});
  plat::ClearShownMessageBoxes();
}

// A detached thread running code of a library keeps it mapped when its owner
// unloads it, and lets it go when done.
void DetachedThreadKeepsItsModule() {
  const std::string self =
      plat::ModulePathOf(reinterpret_cast<const void*>(&DetachedThreadKeepsItsModule));
  // Three manual events form the handshake: the thread sets started, waits for release, then sets
  // finished.
  auto started = plat::Event::Create(true, false);
  auto release = plat::Event::Create(true, false);
  auto finished = plat::Event::Create(true, false);
  using StartFn = int(PLAT_STDCALL*)(plat::Event*, plat::Event*, plat::Event*);
  StartFn start = nullptr;
  {
    plat::Library module;
    std::string error;
    CHECK(module.Load(self.substr(0, self.rfind('\\') + 1) + "smoke_module.dll", error));
    start = reinterpret_cast<StartFn>(module.Find("SmokeModuleStartDetached"));
    CHECK(start != nullptr);
    if (start == nullptr) return;
    // Waiting for started ensures the thread is inside the library's code when Library goes out of
    // scope.
    CHECK(start(started.get(), release.get(), finished.get()) == 1);
    CHECK(started->Wait(5000));
  }  // unloaded while the thread waits in the module's code
  // True while the function's address still belongs to a loaded module.
  const auto mapped = [start] {
    return !plat::ModulePathOf(reinterpret_cast<const void*>(start)).empty();
  };
  CHECK(mapped());
  release->Set();
  CHECK(finished->Wait(5000));
  bool gone = false;
  // Polls up to 500 times 10 ms, 5 s, for the library to be unmapped once its thread has finished.
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = !mapped();
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  CHECK(gone);
}

}  // namespace

int main() {
  Windows();
  Messages();
  Hooks();
  Menus();
  Shell();
  Atoms();
  Events();
  Timers();
  Registry();
  Files();
  Module();
  MessageBoxes();
  Threads();
  Sockets();
  CrossModule();
  DetachedThreadKeepsItsModule();
  // Each group cleans up after itself, so no window, timer or hook may outlive them all.
  CHECK(plat::LiveWindowCount() == 0);
  CHECK(plat::LiveTimerCount() == 0);
  CHECK(plat::LiveHookCount() == 0);
  std::printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
