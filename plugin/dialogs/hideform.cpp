/*
 * Builds and runs the small modal dialog where the user edits the comma-separated categories
 * hidden from the group book's tree, and chooses between excluding them and restricting to them.
 * HideCategorySpec lays the window out as a DialogSpec. RunHideCategoryForm runs that dialog: on
 * init it fills the edit box and radio buttons, on the OK click it captures them, and it writes
 * them back to the caller only when the dialog ended with the OK result.
 */
#include "plugin/dialogs/hideform.h"

#include <string_view>

#include "platform/controls.h"
#include "plugin/strings/cp1252.h"

namespace orvane::dialogs {

namespace {

constexpr std::string_view kCaption = "Entrer catégorie(s) cachées";
constexpr std::string_view kLabel = "Catégories (séparées par \",\")";
constexpr std::string_view kModeCaption = "Mode caché";
constexpr std::string_view kExcludeText = "Exclure les catégories sélectionnées";
constexpr std::string_view kRestrictText = "Restreindre seulement aux catégories sélectionnées";
constexpr std::string_view kOkText = "OK";
constexpr std::string_view kCancelText = "Annuler";

constexpr int kWidth = 400;
constexpr int kHeight = 190;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 84;
constexpr int kButtonGap = 6;
constexpr int kButtonTop = 152;
constexpr int kButtonBottom = 178;
// The mode value that checks the restrict button; every other value, 0 or an out-of-range 5 alike,
// shows exclude checked.
constexpr int kRestrictMode = 1;

// Every caption goes through the UTF-8 to CP1252 conversion, so the literals above are written in
// UTF-8 and the dialog gets CP1252 text.
plat::ControlSpec Control(plat::ControlKind kind, int id, std::string_view utf8, plat::Rect rect,
                          unsigned style = 0) {
  plat::ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = ::Utf8ToCp1252(utf8);
  c.rect = rect;
  c.style = style;
  return c;
}

}  // namespace

plat::DialogSpec HideCategorySpec() {
  using K = plat::ControlKind;
  const unsigned stop = plat::kCtlTabStop;
  plat::DialogSpec d;
  d.caption = ::Utf8ToCp1252(kCaption);
  d.width = kWidth;
  d.height = kHeight;
  d.style = plat::kDlgFixedBorder | plat::kDlgCenterOwner;
  d.controls.push_back(
      Control(K::kStatic, kHideLabelId, kLabel, {kMargin, 10, kWidth - kMargin, 28}));
  d.controls.push_back(
      Control(K::kEdit, kEdtCategoryId, "", {kMargin, 32, kWidth - kMargin, 54}, stop));
  d.controls.push_back(
      Control(K::kGroupBox, kGroupModeId, kModeCaption, {kMargin, 62, kWidth - kMargin, 140}));
  // Only the first radio button carries the tab stop and the group flag, which marks where the
  // pair begins.
  d.controls.push_back(Control(K::kRadioButton, kHideExcludeId, kExcludeText,
                               {2 * kMargin, 82, kWidth - 2 * kMargin, 102},
                               stop | plat::kCtlGroup));
  d.controls.push_back(Control(K::kRadioButton, kHideRestrictId, kRestrictText,
                               {2 * kMargin, 108, kWidth - 2 * kMargin, 128}));
  // With width 400, margin 10, buttons 84 wide and a gap of 6, okRight is 300, so OK spans 216 to
  // 300 and Cancel spans 306 to 390.
  const int okRight = kWidth - kMargin - kButtonWidth - kButtonGap;
  plat::ControlSpec ok = Control(K::kButton, kHideOkId, kOkText,
                                 {okRight - kButtonWidth, kButtonTop, okRight, kButtonBottom},
                                 stop | plat::kCtlDefault);
  // This result is the value the check after RunModalDialog compares against to tell an OK close
  // from any other.
  ok.result = plat::kIdOk;
  d.controls.push_back(std::move(ok));
  d.controls.push_back(
      Control(K::kButton, kHideCancelId, kCancelText,
              {kWidth - kMargin - kButtonWidth, kButtonTop, kWidth - kMargin, kButtonBottom},
              stop | plat::kCtlCancel));
  return d;
}

bool RunHideCategoryForm(plat::WindowHandle owner, std::string& categories, int& mode) {
  // Working copies, so a cancelled dialog leaves the caller's text and mode as they were.
  std::string text = categories;
  int chosen = mode;
  const int result = plat::RunModalDialog(
      HideCategorySpec(), owner,
      [&](plat::WindowHandle dialog, const plat::DialogEvent& event) -> plat::LResult {
        if (event.kind == plat::DialogEventKind::kInit) {
          plat::SetControlText(plat::GetDlgItem(dialog, kEdtCategoryId), text);
          plat::SetButtonChecked(plat::GetDlgItem(dialog, kHideExcludeId), chosen != kRestrictMode);
          plat::SetButtonChecked(plat::GetDlgItem(dialog, kHideRestrictId),
                                 chosen == kRestrictMode);
        } else if (event.kind == plat::DialogEventKind::kCommand && event.id == kHideOkId &&
                   event.code == plat::kBnClicked) {
          // Read during the OK click itself, while the dialog's controls exist; after
          // RunModalDialog returns, only these captured locals remain.
          text = plat::GetControlText(plat::GetDlgItem(dialog, kEdtCategoryId));
          // The mode collapses to 1 or 0, so a mode of 5 on entry comes back as 0 when OK is
          // pressed with exclude still checked.
          chosen =
              plat::IsButtonChecked(plat::GetDlgItem(dialog, kHideRestrictId)) ? kRestrictMode : 0;
        }
        return 0;
      });
  if (result != plat::kIdOk) return false;
  categories = text;
  mode = chosen;
  return true;
}

}  // namespace orvane::dialogs
