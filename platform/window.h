// Windows: creation, lookup, text, and the window procedure.
//
// A window belongs to the thread that created it; its procedure runs on that
// thread only (posted messages through that thread's pump, sent messages
// either directly or, from another thread, when the owner pumps).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat {

// The procedure of a window. Returns the message's result.
using WindowProc = std::function<LResult(WindowHandle, std::uint32_t, WParam, LParam)>;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Creates a window of class `className` as a child of `parent` (0: a top-level
// window), owned by the calling thread. `proc` handles its messages; an empty
// proc gives a window that answers every message with 0 (the Win32 backend
// then creates a window of the system class of that name, e.g. a progress
// bar). The window receives kWmCreate before this returns; a procedure that
// answers it with -1 refuses creation. Returns 0 on failure.
WindowHandle CreateWindow(std::string_view className, WindowHandle parent, WindowProc proc,
                          std::string_view text = {}, Rect rect = {});

// Destroys a window and its children (each gets kWmDestroy first, children
// before parents); pending posted messages for them are dropped. Must be
// called on the owner thread. False when the handle names no window.
bool DestroyWindow(WindowHandle window);

// Replaces the procedure of a window owned by the calling thread; returns the
// old one (for passing messages on).
WindowProc SetWindowProc(WindowHandle window, WindowProc proc);

bool IsWindow(WindowHandle window);
std::string GetClassName(WindowHandle window);
WindowHandle GetParent(WindowHandle window);
ThreadId GetWindowThread(WindowHandle window);

// Children in creation order.
WindowHandle FirstChild(WindowHandle parent);
WindowHandle NextSibling(WindowHandle window);

// The first child of `parent` after `after` (0: from the first) whose class
// name equals `className` without regard to case (empty: any class).
// `parent` 0 searches the top-level windows.
WindowHandle FindChild(WindowHandle parent, WindowHandle after, std::string_view className);

std::string GetWindowText(WindowHandle window);
bool SetWindowText(WindowHandle window, std::string_view text);

bool GetWindowRect(WindowHandle window, Rect& rect);

// A disabled window takes no input from a user (ui_driver.h refuses to act on
// it or on its children). Enabling or disabling sends kWmEnable when the
// state changes. False when the handle names no window.
bool EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);
// True when the window and each of its parents are shown. Child windows are
// shown when created, top-level windows once ShowWindow shows them.
bool IsWindowVisible(WindowHandle window);
// Sent to a window whose visibility ShowWindow changes (the thread's
// call-window-procedure hooks see it); wParam: 1 shown, 0 hidden.
inline constexpr std::uint32_t kWmShowWindow = 0x0018;
// True when the window exists.
bool ShowWindow(WindowHandle window, int showCommand);
bool IsIconic(WindowHandle window);
bool SetForegroundWindow(WindowHandle window);
// The window in the foreground (the one the user works in, e.g. a dialog
// that just opened); 0 when there is none. Native backend: the window last
// given to SetForegroundWindow, while it exists.
WindowHandle GetForegroundWindow();
bool InvalidateAndUpdate(WindowHandle window);

// Keyboard focus of the calling thread (native backend: set by SetFocus).
// Moving it sends kWmKillFocus to the window that loses it and kWmSetFocus to
// the one that gets it (native backend: when they belong to the thread).
WindowHandle GetFocus();
void SetFocus(WindowHandle window);

// Number of live windows created through this layer in the process.
int LiveWindowCount();

}  // namespace plat
