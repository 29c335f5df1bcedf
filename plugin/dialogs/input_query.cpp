/*
 * Asks the user for one line of text in a small modal dialog with a caption, a prompt, an edit
 * box, and OK and Cancel buttons. InputQuerySpec builds the layout. InputQuery runs it with the
 * caller's text already in the edit box, captures the edited text when OK is clicked, and hands it
 * back only when the dialog ended with the OK result.
 */
#include "plugin/dialogs/input_query.h"

#include "platform/controls.h"

namespace orvane::dialogs {

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 110;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 84;
constexpr int kButtonGap = 6;
constexpr plat::Rect kPromptRect{kMargin, 10, kWidth - kMargin, 28};
constexpr plat::Rect kEditRect{kMargin, 32, kWidth - kMargin, 54};
constexpr int kButtonTop = 72;
constexpr int kButtonBottom = 98;
constexpr const char* kOkText = "OK";
constexpr const char* kCancelText = "Annuler";

// The text is stored as given, with no character-set conversion, so caption and prompt reach the
// spec unchanged.
plat::ControlSpec Control(plat::ControlKind kind, int id, std::string text, plat::Rect rect,
                          unsigned style) {
  plat::ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = std::move(text);
  c.rect = rect;
  c.style = style;
  return c;
}

}  // namespace

plat::DialogSpec InputQuerySpec(const std::string& caption, const std::string& prompt) {
  plat::DialogSpec d;
  d.caption = caption;
  d.width = kWidth;
  d.height = kHeight;
  d.style = plat::kDlgFixedBorder | plat::kDlgCenterOwner;
  d.controls.push_back(Control(plat::ControlKind::kStatic, kQueryPromptId, prompt, kPromptRect, 0));
  d.controls.push_back(
      Control(plat::ControlKind::kEdit, kQueryEditId, "", kEditRect, plat::kCtlTabStop));
  // okRight is 360 - 10 - 84 - 6 = 260, so OK spans 176 to 260 and Cancel spans 266 to 350, with
  // Cancel flush against the right margin.
  const int okRight = kWidth - kMargin - kButtonWidth - kButtonGap;
  plat::ControlSpec ok = Control(plat::ControlKind::kButton, kQueryOkId, kOkText,
                                 {okRight - kButtonWidth, kButtonTop, okRight, kButtonBottom},
                                 plat::kCtlTabStop | plat::kCtlDefault);
  // RunModalDialog's return value is compared against this result to tell OK from any other way of
  // closing.
  ok.result = plat::kIdOk;
  d.controls.push_back(std::move(ok));
  d.controls.push_back(
      Control(plat::ControlKind::kButton, kQueryCancelId, kCancelText,
              {kWidth - kMargin - kButtonWidth, kButtonTop, kWidth - kMargin, kButtonBottom},
              plat::kCtlTabStop | plat::kCtlCancel));
  return d;
}

bool InputQuery(plat::WindowHandle owner, const std::string& caption, const std::string& prompt,
                std::string& text) {
  // Working copy, so on cancel the caller's text stays untouched.
  std::string typed = text;
  const int result = plat::RunModalDialog(
      InputQuerySpec(caption, prompt), owner,
      [&](plat::WindowHandle dialog, const plat::DialogEvent& event) -> plat::LResult {
        if (event.kind == plat::DialogEventKind::kInit) {
          const plat::WindowHandle edit = plat::GetDlgItem(dialog, kQueryEditId);
          plat::SetControlText(edit, typed);
          // Focus starts in the edit box so the user can type at once.
          plat::FocusControl(edit);
        } else if (event.kind == plat::DialogEventKind::kCommand && event.id == kQueryOkId &&
                   event.code == plat::kBnClicked) {
          // Captured at the OK click, because after RunModalDialog returns only this local
          // remains.
          typed = plat::GetControlText(plat::GetDlgItem(dialog, kQueryEditId));
        }
        return 0;
      });
  if (result != plat::kIdOk) return false;
  text = typed;
  return true;
}

}  // namespace orvane::dialogs
