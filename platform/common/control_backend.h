// What the shared control and driver code needs of a backend beyond the
// public headers.
#pragma once

#include "platform/dialog.h"

namespace plat::common {

// The kCtl* flags that DescribeControl reports (and kCtlDefault for the
// dialog's default button, which is the dialog's to say).
inline constexpr unsigned kDescribedStyles = kCtlPassword | kCtlMultiLine | kCtlNoWordWrap |
                                             kCtlTabStop | kCtlGroup | kCtlEditable |
                                             kCtlMultiSelect | kCtlCheckBoxes | kCtlReadOnly;

// True when `button` is its dialog's default button (kDmGetDefId).
bool IsDefaultButton(WindowHandle button);

// The arrows ("msctls_updown32" sibling) whose buddy is `edit`; 0 when none.
WindowHandle SpinArrowsOf(WindowHandle edit);

// Sends WM_NOTIFY with `event` (code and the fields that belong to it) to the
// parent of `control`, in the form the system's controls use, and returns the
// parent's answer.
LResult NotifyParent(WindowHandle control, const DialogEvent& event);

}  // namespace plat::common
