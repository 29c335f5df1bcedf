/*
 * Describes and runs the modal dialog that gathers a new news account. NewAccountFormSpec places
 * every control from the layout constants. The advanced column starts at x 280, just past the
 * narrow client width of 285 the dialog opens with, and its three edits start disabled.
 * RunNewAccountForm hands that spec to plat::RunModalDialog with a callback: on kInit it fills the
 * controls, and on kCommand it reacts to the port edit, the advanced button and OK, collecting the
 * trimmed texts into a local TNewAccount. Only a kIdOk result moves that record into the caller's
 * account.
 */
#include "plugin/dialogs/new_account.h"

#include <string_view>
#include <utility>
#include <vector>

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
constexpr std::string_view kCaption = "Créer un nouveau compte de News";
constexpr std::string_view kServerText = "Serveur News";
constexpr std::string_view kOKText = "OK";
constexpr std::string_view kCancelText = "Annuler";
constexpr std::string_view kNameText = "Votre nom";
constexpr std::string_view kAddressText = "Adresse e-mail";
constexpr std::string_view kSMTPText = "Serveur SMTP";
constexpr std::string_view kAdvancedText = ">> Avancé";
constexpr std::string_view kUserText = "Nom Utilisateur NNTP";
constexpr std::string_view kPasswordText = "Mot de passe NNTP";
constexpr std::string_view kPortText = "Port NNTP";
constexpr std::string_view kDefaultPassword = "0";

// The advanced button's caption begins with one of these marks, which say
// whether pressing it shows or hides the advanced column.
constexpr std::string_view kShowMark = ">> ";
constexpr std::string_view kHideMark = "<< ";

// Layout, in pixels of the client area.
constexpr int kLabelLeft = 8;
constexpr int kFieldLeft = 112;
constexpr int kFieldRight = 264;
constexpr int kRowHeight = 22;
constexpr int kComboHeight = 120;  // a combo box with its list open
constexpr int kRowStep = 32;
constexpr int kLabelDrop = 4;
constexpr int kButtonTop = 144;
constexpr int kButtonWidth = 76;
constexpr int kButtonGap = 8;
constexpr int kAdvancedLeft = 280;  // Label7's left edge
constexpr int kAdvancedRight = 420;
constexpr int kAdvancedLabelHeight = 16;
constexpr int kAdvancedStep = 46;
constexpr int kPortEditRight = 360;
constexpr int kDialogHeight = 180;
// The room left right of the visible column, and right of the port edit.
constexpr int kNarrowMargin = 5;
constexpr int kWideMargin = 8;

// kLabelLeft doubles as the top margin. A label sits kLabelDrop lower than the field of its row
// yet ends at the same bottom. Row 2 gives top 8 + 64 + 4 = 76 and {8, 76, 108, 94}, while
// FieldRow(2) also ends at 72 + 22 = 94.
Rect LabelRow(int row) {
  const int top = kLabelLeft + row * kRowStep + kLabelDrop;
  return {kLabelLeft, top, kFieldLeft - 4, top + kRowHeight - kLabelDrop};
}
// The height argument lets a combo box reserve room for its open list: FieldRow(1, kComboHeight)
// gives {112, 40, 264, 160}.
Rect FieldRow(int row, int height = kRowHeight) {
  const int top = kLabelLeft + row * kRowStep;
  return {kFieldLeft, top, kFieldRight, top + height};
}
// Rows of the advanced column are kAdvancedStep apart; AdvancedLabel(2) gives top 8 + 92 = 100 and
// {280, 100, 420, 116}.
Rect AdvancedLabel(int row) {
  const int top = kLabelLeft + row * kAdvancedStep;
  return {kAdvancedLeft, top, kAdvancedRight, top + kAdvancedLabelHeight};
}
// A field sits 2 px under its label: AdvancedField(2, kPortEditRight) gives top 100 + 16 + 2 = 118
// and {280, 118, 360, 140}.
Rect AdvancedField(int row, int right = kAdvancedRight) {
  const int top = kLabelLeft + row * kAdvancedStep + kAdvancedLabelHeight + 2;
  return {kAdvancedLeft, top, right, top + kRowHeight};
}
// Buttons run left to right along y 144; index 2, the advanced button, starts at 8 + 2 * 84 = 176
// and gives {176, 144, 252, 170}.
Rect ButtonAt(int index) {
  const int left = kLabelLeft + index * (kButtonWidth + kButtonGap);
  return {left, kButtonTop, left + kButtonWidth, kButtonTop + kRowHeight + 4};
}

WindowHandle Item(WindowHandle dialog, int id) { return plat::GetDlgItem(dialog, id); }

// The control's text with strings::Trim applied, copied into a std::string; every value OK
// collects goes through this.
std::string Trimmed(WindowHandle dialog, int id) {
  return std::string(strings::Trim(plat::GetControlText(Item(dialog, id))));
}

// Only these edits follow the column's state; the column's labels are never disabled.
constexpr int kAdvancedEdits[] = {kEditPortId, kEditUsernameId, kEditPasswordId};

// Enables or disables the three advanced edits and resizes the client area to the wide width (368)
// or the narrow one (285). It keeps the current height, which GetClientSize reads into height.
void ShowAdvanced(WindowHandle dialog, bool show) {
  for (int id : kAdvancedEdits) plat::EnableWindow(Item(dialog, id), show);
  int width = 0;
  int height = 0;
  plat::GetClientSize(dialog, width, height);
  plat::SetClientSize(dialog, show ? NewAccountWideWidth() : NewAccountNarrowWidth(), height);
}

// The caption itself holds the state: a leading ">>" means the column is hidden, so this press
// shows it. The first three characters, or fewer when the caption is shorter, are then replaced by
// the other mark, so ">> Avancé" becomes "<< Avancé" and turns back on the next press.
void ToggleAdvanced(WindowHandle dialog) {
  const WindowHandle button = Item(dialog, kBtnAdvancedId);
  std::string caption = plat::GetControlText(button);
  const bool show = caption.rfind(">>", 0) == 0;
  ShowAdvanced(dialog, show);
  caption.replace(0, std::min(caption.size(), kShowMark.size()), show ? kHideMark : kShowMark);
  plat::SetControlText(button, caption);
}

// Runs the port text through CheckedPortText and writes the result back only when it differs, so
// an unchanged text is not rewritten.
void CheckPort(WindowHandle dialog) {
  const WindowHandle edit = Item(dialog, kEditPortId);
  const std::string text = plat::GetControlText(edit);
  const std::string checked = CheckedPortText(text);
  if (checked != text) plat::SetControlText(edit, checked);
}

// Offers are added in their given order and the first is selected; an empty list leaves the
// editable combo blank with nothing selected.
void FillOffers(WindowHandle combo, const std::vector<std::string>& offers) {
  for (const std::string& offer : offers) plat::AddItem(combo, offer);
  if (!offers.empty()) plat::SelectItem(combo, 0);
}

}  // namespace

// Narrow is 280 + 5 = 285, which puts the advanced column's left edge just outside the client
// area; wide is 360 + 8 = 368.
int NewAccountNarrowWidth() { return kAdvancedLeft + kNarrowMargin; }
int NewAccountWideWidth() { return kPortEditRight + kWideMargin; }

// Controls are pushed in the order the header's identifiers list. The three combos are editable as
// well as tab stops, so a value that was not offered can still be typed.
plat::DialogSpec NewAccountFormSpec() {
  using K = ControlKind;
  const unsigned stop = plat::kCtlTabStop;
  const unsigned combo = stop | plat::kCtlEditable;
  plat::DialogSpec d;
  d.caption = ::Utf8ToCp1252(kCaption);
  d.width = NewAccountNarrowWidth();
  d.height = kDialogHeight;
  d.style = plat::kDlgFixedBorder | plat::kDlgCenterScreen;

  d.controls.push_back(DialogControl(K::kStatic, kAccountServerLabelId, kServerText, LabelRow(0)));
  d.controls.push_back(DialogControl(K::kEdit, kEditServerId, "", FieldRow(0), stop));
  ControlSpec ok =
      DialogControl(K::kButton, kAccountOKButtonId, kOKText, ButtonAt(0), stop | plat::kCtlDefault);
  // kIdOk is the result RunNewAccountForm tests once the dialog returns.
  ok.result = plat::kIdOk;
  d.controls.push_back(std::move(ok));
  d.controls.push_back(DialogControl(K::kButton, kAccountCancelButtonId, kCancelText, ButtonAt(1),
                                     stop | plat::kCtlCancel));
  d.controls.push_back(DialogControl(K::kStatic, kAccountNameLabelId, kNameText, LabelRow(1)));
  d.controls.push_back(
      DialogControl(K::kComboBox, kComboNameId, "", FieldRow(1, kComboHeight), combo));
  d.controls.push_back(
      DialogControl(K::kStatic, kAccountAddressLabelId, kAddressText, LabelRow(2)));
  d.controls.push_back(
      DialogControl(K::kComboBox, kComboAddressId, "", FieldRow(2, kComboHeight), combo));
  d.controls.push_back(DialogControl(K::kStatic, kAccountSMTPLabelId, kSMTPText, LabelRow(3)));
  d.controls.push_back(
      DialogControl(K::kComboBox, kComboSMTPId, "", FieldRow(3, kComboHeight), combo));
  d.controls.push_back(DialogControl(K::kButton, kBtnAdvancedId, kAdvancedText, ButtonAt(2), stop));
  // The advanced column, created disabled.
  const unsigned advanced = stop | plat::kCtlDisabled;
  d.controls.push_back(DialogControl(K::kStatic, kAccountUserLabelId, kUserText, AdvancedLabel(0)));
  d.controls.push_back(DialogControl(K::kEdit, kEditUsernameId, "", AdvancedField(0), advanced));
  d.controls.push_back(
      DialogControl(K::kStatic, kAccountPasswordLabelId, kPasswordText, AdvancedLabel(1)));
  // The password edit starts with kDefaultPassword and carries the password style on top of the
  // disabled tab stop.
  d.controls.push_back(DialogControl(K::kEdit, kEditPasswordId, kDefaultPassword, AdvancedField(1),
                                     advanced | plat::kCtlPassword));
  d.controls.push_back(DialogControl(K::kStatic, kAccountPortLabelId, kPortText, AdvancedLabel(2)));
  // The port edit starts with kDefaultNntpPortText and ends at x 360, narrower than the other
  // advanced fields.
  d.controls.push_back(DialogControl(K::kEdit, kEditPortId, kDefaultNntpPortText,
                                     AdvancedField(2, kPortEditRight), advanced));
  return d;
}

bool RunNewAccountForm(plat::WindowHandle owner, const TNewAccountFormInput& input,
                       TNewAccount& account) {
  // The callback captures this by reference and fills it on the OK click, before the dialog's
  // result is known, which is why it is kept apart from account.
  TNewAccount entered;
  const int result = plat::RunModalDialog(
      NewAccountFormSpec(), owner,
      [&](WindowHandle dialog, const DialogEvent& event) -> plat::LResult {
        switch (event.kind) {
          case DialogEventKind::kInit:
            plat::SetControlText(Item(dialog, kEditServerId), input.server);
            // An empty input.port keeps the default text the spec gave the edit; either way,
            // CheckPort then runs over whatever the edit holds.
            if (!input.port.empty()) plat::SetControlText(Item(dialog, kEditPortId), input.port);
            CheckPort(dialog);
            FillOffers(Item(dialog, kComboNameId), input.offers.names);
            FillOffers(Item(dialog, kComboAddressId), input.offers.addresses);
            FillOffers(Item(dialog, kComboSMTPId), input.offers.smtp);
            break;
          case DialogEventKind::kCommand:
            // The port is checked again each time its edit loses the focus.
            if (event.id == kEditPortId && event.code == plat::kEnKillFocus) {
              CheckPort(dialog);
            } else if (event.id == kBtnAdvancedId && event.code == plat::kBnClicked) {
              ToggleAdvanced(dialog);
            } else if (event.id == kAccountOKButtonId && event.code == plat::kBnClicked) {
              // The port is checked when its edit loses the focus; OK may come
              // straight from the keyboard without that.
              CheckPort(dialog);
              entered.MailboxName = Trimmed(dialog, kEditServerId);
              // UserID takes exactly the trimmed server text.
              entered.UserID = entered.MailboxName;
              entered.YourName = Trimmed(dialog, kComboNameId);
              entered.MailAddress = Trimmed(dialog, kComboAddressId);
              entered.SMTPServer = Trimmed(dialog, kComboSMTPId);
              entered.Port = Trimmed(dialog, kEditPortId);
              entered.UserName = Trimmed(dialog, kEditUsernameId);
              entered.Password = Trimmed(dialog, kEditPasswordId);
            }
            break;
          default:
            break;
        }
        // Every event is answered with 0.
        return 0;
      });
  // Any other result, Cancel included, returns false and leaves account as it was even if OK had
  // filled entered.
  if (result != plat::kIdOk) return false;
  account = std::move(entered);
  return true;
}

}  // namespace orvane::dialogs
