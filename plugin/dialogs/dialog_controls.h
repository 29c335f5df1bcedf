// Building the controls of a dialog description from texts written in UTF-8.
#pragma once

#include <string_view>

#include "platform/controls.h"
#include "platform/dialog.h"

namespace orvane::dialogs {

// A control of `kind` with identifier `id` at `rect`; its text, written in
// UTF-8, is shown in the system's ANSI code page (Windows-1252).
plat::ControlSpec DialogControl(plat::ControlKind kind, int id, std::string_view utf8Text,
                                plat::Rect rect, unsigned style = 0);

}  // namespace orvane::dialogs
