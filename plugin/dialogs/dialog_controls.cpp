/*
 * Builds one dialog control description: the kind, identifier, rectangle and style are copied as
 * given, and the UTF-8 text is converted to Windows-1252.
 */
#include "plugin/dialogs/dialog_controls.h"

#include "plugin/strings/cp1252.h"

namespace orvane::dialogs {

plat::ControlSpec DialogControl(plat::ControlKind kind, int id, std::string_view utf8Text,
                                plat::Rect rect, unsigned style) {
  plat::ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = ::Utf8ToCp1252(utf8Text);
  c.rect = rect;
  c.style = style;
  return c;
}

}  // namespace orvane::dialogs
