/*
 * Describes and runs the modal preferences dialog. SetFormSpec builds a tab control whose three
 * pages each list the identifiers of the controls they own, then adds those controls and the OK,
 * Cancel and Help buttons along the bottom. RunSetForm works on a copy of the settings. The kInit
 * event fills the controls from the caller's settings and context, the OK click stores the
 * controls into the copy, and only a kIdOk result writes the copy back. Fill and Store walk the
 * same kCheckBindings table, so each check box is read and written through one member pointer.
 */
#include "plugin/dialogs/setting.h"

#include <limits>
#include <string_view>
#include <utility>

#include "platform/controls.h"
#include "plugin/dialogs/dialog_controls.h"
#include "plugin/strings/cp1252.h"
#include "plugin/strings/text_util.h"

namespace orvane::dialogs {

namespace {

using plat::ControlKind;
using plat::ControlSpec;
using plat::DialogEvent;
using plat::DialogEventKind;
using plat::Rect;
using plat::WindowHandle;

// The dialog's texts, written here in UTF-8 and shown in ANSI.
constexpr std::string_view kCaption = "Préférences de Orvane";
constexpr std::string_view kGeneralPageCaption = "&Général";
constexpr std::string_view kLogPageCaption = "Journal &NNTP";
constexpr std::string_view kAboutPageCaption = "&A Propos";
constexpr std::string_view kDownloadText = "Nombre maximum d'articles à récupérer (0=tous)";
constexpr std::string_view kTimeoutText = "Délai de non-réponse NNTP (sec)";
constexpr std::string_view kNoDialogText =
    "Supression écran de confirmation pour nouvel article et réponse";
constexpr std::string_view kReplaceIRTText = "Remplacer entête In-reply-to des articles reçus";
constexpr std::string_view kDownloadGroupText =
    "En réception, ne récupérer que les groupes sélectionnés";
constexpr std::string_view kMainMenuText = "Montre le menu Orvane dans le menu principal";
constexpr std::string_view kTitleText = "Plug-in Orvane pour Velmo ver.2";
constexpr std::string_view kPurposeText = "Permet de lire et de poster des articles Usenet";
constexpr std::string_view kVersionText = "Version";
constexpr std::string_view kPortText = "Port serveur POP3";
constexpr std::string_view kPortWarningText = "<- Attention ! Mettre même port que pour V2";
constexpr std::string_view kOKText = "OK";
constexpr std::string_view kCancelText = "Annuler";
constexpr std::string_view kHelpText = "&Aide";

// Layout, in pixels of the client area.
constexpr int kDialogWidth = 500;
constexpr int kDialogHeight = 330;
constexpr Rect kPageRect{8, 8, 492, 284};
constexpr int kLeft = 20;
constexpr int kRight = 480;
constexpr int kSpinLeft = 390;
constexpr int kRowHeight = 22;
constexpr int kLineHeight = 18;
constexpr int kButtonTop = 294;
constexpr int kButtonBottom = 320;
constexpr int kButtonWidth = 84;
constexpr int kButtonGap = 6;
constexpr int kValueLeft = 140;  // "&A Propos": the values after their captions
constexpr int kPortRight = 200;

// Every spin edit starts with the text "0" and its spin data set to {0, max, step, maxDigits}; the
// download spin, for one, gets {0, 99999, 50, 5}.
ControlSpec Spin(int id, Rect rect, int max, int step, int maxDigits) {
  ControlSpec c = DialogControl(ControlKind::kSpinEdit, id, "0", rect, plat::kCtlTabStop);
  c.spin = {0, max, step, maxDigits};
  return c;
}

// Given only a top, a row spans x 20 to 480 at line height: Row(114) gives {20, 114, 480, 132}.
Rect Row(int top, int left = kLeft, int right = kRight, int height = kLineHeight) {
  return {left, top, right, top + height};
}

// Buttons are counted leftward from the page's right edge at 492, 90 px apart. Index 0 (Help)
// gives {408, 294, 492, 320}, and index 2 (OK) gives {228, 294, 312, 320}.
Rect ButtonAt(int indexFromRight) {
  const int right = kPageRect.right - indexFromRight * (kButtonWidth + kButtonGap);
  return {right - kButtonWidth, kButtonTop, right, kButtonBottom};
}

WindowHandle Item(WindowHandle dialog, int id) { return plat::GetDlgItem(dialog, id); }

// Pairs a check box identifier with the bool member of TNewsSettings it shows, reached through
// settings.*field.
struct TCheckBinding {
  int id;
  bool TNewsSettings::*field;
};
// Fill and Store both walk this table, so a new switch takes one row here plus its check box in
// SetFormSpec.
constexpr TCheckBinding kCheckBindings[] = {
    {kNoDialogCheckId, &TNewsSettings::NoDialog},
    {kReplaceIRTCheckId, &TNewsSettings::IgnoreInReplyTo},
    {kDownloadGroupCheckId, &TNewsSettings::DownloadGroup},
    {kMainMenuCheckId, &TNewsSettings::MainMenu},
};

// Fills the controls on kInit: the port as decimal text, the two spins, the four check boxes, the
// log lines joined with CR LF into the multi-line edit, the version and the register caption. The
// register button is enabled only when registerNewsClient holds a target.
void Fill(WindowHandle dialog, const TNewsSettings& settings, const TSetFormContext& context) {
  plat::SetControlText(Item(dialog, kPortEditId), std::to_string(settings.Pop3));
  plat::SetSpinValue(Item(dialog, kDownloadSpinId), settings.Expire);
  plat::SetSpinValue(Item(dialog, kTimeoutSpinId), settings.Timeout);
  for (const TCheckBinding& binding : kCheckBindings) {
    plat::SetButtonChecked(Item(dialog, binding.id), settings.*binding.field);
  }
  plat::SetControlText(Item(dialog, kNNTPLogId), strings::JoinCrLf(context.log));
  plat::SetControlText(Item(dialog, kVersionLabelId), context.versionText);
  plat::SetControlText(Item(dialog, kBtnRegisterId), context.registerCaption);
  plat::EnableWindow(Item(dialog, kBtnRegisterId), static_cast<bool>(context.registerNewsClient));
}

// Reads only the port, the two spins and the four check boxes; every other member keeps the value
// copied from the caller's settings. A port text outside the int32_t range becomes
// kDefaultGatewayPort through ParsePortText.
void Store(WindowHandle dialog, TNewsSettings& settings) {
  settings.Pop3 = ParsePortText(plat::GetControlText(Item(dialog, kPortEditId)));
  settings.Expire = plat::SpinValue(Item(dialog, kDownloadSpinId));
  settings.Timeout = plat::SpinValue(Item(dialog, kTimeoutSpinId));
  for (const TCheckBinding& binding : kCheckBindings) {
    settings.*binding.field = plat::IsButtonChecked(Item(dialog, binding.id));
  }
}

}  // namespace

plat::DialogSpec SetFormSpec() {
  using K = ControlKind;
  const unsigned stop = plat::kCtlTabStop;
  plat::DialogSpec d;
  d.caption = ::Utf8ToCp1252(kCaption);
  d.width = kDialogWidth;
  d.height = kDialogHeight;
  d.style = plat::kDlgFixedBorder | plat::kDlgCenterScreen;

  // Each page is its caption plus the identifiers of the controls shown on it; the tab control
  // itself is pushed ahead of all of them.
  ControlSpec pages = DialogControl(K::kTab, kPageControlId, "", kPageRect, stop);
  pages.pages = {
      {::Utf8ToCp1252(kGeneralPageCaption),
       {kDownloadLabelId, kDownloadSpinId, kTimeoutLabelId, kTimeoutSpinId, kNoDialogCheckId,
        kReplaceIRTCheckId, kDownloadGroupCheckId, kMainMenuCheckId, kBtnRegisterId}},
      {::Utf8ToCp1252(kLogPageCaption), {kNNTPLogId}},
      {::Utf8ToCp1252(kAboutPageCaption),
       {kTitleLabelId, kPurposeLabelId, kVersionCaptionId, kVersionLabelId, kPortLabelId,
        kPortEditId, kPortWarningId}}};
  d.controls.push_back(std::move(pages));

  // Page "&Général".
  d.controls.push_back(
      DialogControl(K::kStatic, kDownloadLabelId, kDownloadText, Row(48, kLeft, kSpinLeft - 8)));
  d.controls.push_back(Spin(kDownloadSpinId, Row(44, kSpinLeft, kRight, kRowHeight), kDownloadMax,
                            kDownloadStep, kDownloadMaxDigits));
  d.controls.push_back(
      DialogControl(K::kStatic, kTimeoutLabelId, kTimeoutText, Row(80, kLeft, kSpinLeft - 8)));
  d.controls.push_back(Spin(kTimeoutSpinId, Row(76, kSpinLeft, kRight, kRowHeight), kTimeoutMax,
                            kTimeoutStep, kTimeoutMaxDigits));
  d.controls.push_back(
      DialogControl(K::kCheckBox, kNoDialogCheckId, kNoDialogText, Row(114), stop));
  d.controls.push_back(
      DialogControl(K::kCheckBox, kReplaceIRTCheckId, kReplaceIRTText, Row(140), stop));
  d.controls.push_back(
      DialogControl(K::kCheckBox, kDownloadGroupCheckId, kDownloadGroupText, Row(166), stop));
  d.controls.push_back(
      DialogControl(K::kCheckBox, kMainMenuCheckId, kMainMenuText, Row(192), stop));
  d.controls.push_back(
      DialogControl(K::kButton, kBtnRegisterId, "", Row(232, kLeft, kRight, 26), stop));

  // Page "Journal &NNTP".
  d.controls.push_back(DialogControl(K::kEdit, kNNTPLogId, "", {16, 40, 484, 276},
                                     stop | plat::kCtlMultiLine | plat::kCtlNoWordWrap));

  // Page "&A Propos".
  d.controls.push_back(DialogControl(K::kStatic, kTitleLabelId, kTitleText, Row(52)));
  d.controls.push_back(DialogControl(K::kStatic, kPurposeLabelId, kPurposeText, Row(76)));
  d.controls.push_back(
      DialogControl(K::kStatic, kVersionCaptionId, kVersionText, Row(112, kLeft, kValueLeft)));
  d.controls.push_back(
      DialogControl(K::kStatic, kVersionLabelId, "", Row(112, kValueLeft, kRight)));
  d.controls.push_back(
      DialogControl(K::kStatic, kPortLabelId, kPortText, Row(160, kLeft, kValueLeft)));
  // The port edit covers x 140 to 200 and y 156 to 178; the warning label begins 8 px to its
  // right, at 208.
  d.controls.push_back(
      DialogControl(K::kEdit, kPortEditId, "", Row(156, kValueLeft, kPortRight, kRowHeight), stop));
  d.controls.push_back(
      DialogControl(K::kStatic, kPortWarningId, kPortWarningText, Row(160, kPortRight + 8)));

  ControlSpec ok =
      DialogControl(K::kButton, kOKButtonId, kOKText, ButtonAt(2), stop | plat::kCtlDefault);
  ok.result = plat::kIdOk;
  d.controls.push_back(std::move(ok));
  d.controls.push_back(DialogControl(K::kButton, kCancelButtonId, kCancelText, ButtonAt(1),
                                     stop | plat::kCtlCancel));
  d.controls.push_back(DialogControl(K::kButton, kHelpButtonId, kHelpText, ButtonAt(0), stop));
  return d;
}

// The fallback handed to strings::ToInt is the smallest 64-bit value, below the int32_t range.
// Getting it back therefore lands in the same branch as a number too large or too small:
// "5000000000" gives kDefaultGatewayPort, while "119" gives 119.
int32_t ParsePortText(const std::string& text) {
  constexpr std::int64_t kNotANumber = std::numeric_limits<std::int64_t>::min();
  const std::int64_t value = strings::ToInt(text, kNotANumber);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return kDefaultGatewayPort;
  }
  return static_cast<int32_t>(value);
}

bool RunSetForm(plat::WindowHandle owner, TNewsSettings& settings, const TSetFormContext& context) {
  // The dialog edits this copy; Fill reads the caller's settings, and Store writes only the copy.
  TNewsSettings edited = settings;
  const int result = plat::RunModalDialog(
      SetFormSpec(), owner, [&](WindowHandle dialog, const DialogEvent& event) -> plat::LResult {
        switch (event.kind) {
          case DialogEventKind::kInit:
            Fill(dialog, settings, context);
            break;
          case DialogEventKind::kCommand:
            // Only the download spin is held at 0 or more this way; the timeout spin gets no such
            // check.
            if (event.id == kDownloadSpinId && event.code == plat::kEnChange &&
                plat::SpinValue(event.control) < 0) {
              // A negative count is set back to 0 as it is typed.
              plat::SetSpinValue(event.control, 0);
            } else if (event.id == kOKButtonId && event.code == plat::kBnClicked) {
              // Stores on the click, before the result is known; a later result other than kIdOk
              // discards the copy.
              Store(dialog, edited);
            } else if (event.id == kBtnRegisterId && event.code == plat::kBnClicked &&
                       context.registerNewsClient) {
              // The action receives the dialog handle, and the text it returns becomes the
              // button's caption. The test on registerNewsClient matches the one Fill used to
              // enable the button.
              plat::SetControlText(event.control, context.registerNewsClient(dialog));
            } else if (event.id == kHelpButtonId && event.code == plat::kBnClicked &&
                       context.help) {
              context.help();
            }
            break;
          default:
            break;
        }
        // Every event is answered with 0.
        return 0;
      });
  if (result != plat::kIdOk) return false;
  // This is the only place the caller's settings change.
  settings = edited;
  return true;
}

}  // namespace orvane::dialogs
