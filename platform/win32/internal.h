// Glue between the files of the Win32 backend. Declares nothing of the system's
// own headers: every system type crosses here as an opaque pointer or integer.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace plat {

class Event;

namespace win32 {

// The kernel handle behind an event of this backend (a HANDLE).
void* NativeEventHandle(const Event& event);

// Drops the bookkeeping of every timer of a window that is being destroyed
// (the system stops them itself).
void ForgetTimersOf(WindowHandle window);

// The module (HINSTANCE) that contains this backend: the plug-in library or
// the program it is linked into.
void* BackendModule();

// Registers the classes of the system's common controls that this backend
// creates (status and progress bars, tabs, tree and list views, up-down
// arrows), once per process.
void InitCommonControlClasses();

// A list view item's system state (LVIS_* and its state image) as the
// kLv* bits of controls.h.
unsigned ListViewStateBits(unsigned systemState);

}  // namespace win32
}  // namespace plat
