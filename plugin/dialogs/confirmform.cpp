/*
 * Builds and runs a modal dialog that asks how to get an article back: three radio choices, a
 * server combo box, a note and OK/Cancel buttons. ConfirmFormSpec lays out the controls.
 * RunConfirmForm runs the dialog with a handler that fills the server list and presets a choice on
 * kInit, and re-enables the list on each radio click. When OK is clicked, the handler copies the
 * checked choice and the selected server into a local copy. The caller's TConfirmChoice changes
 * only when the dialog ends with kIdOk.
 */
#include "plugin/dialogs/confirmform.h"

#include <string_view>
#include <utility>

#include "platform/controls.h"
#include "plugin/dialogs/dialog_controls.h"
#include "plugin/strings/cp1252.h"

namespace orvane::dialogs {

namespace {

using plat::ControlKind;
using plat::ControlSpec;
using plat::DialogEvent;
using plat::DialogEventKind;
using plat::Rect;
using plat::WindowHandle;

// The dialog's texts, written here in UTF-8 and shown in ANSI.
constexpr std::string_view kCaption = "Confirm - Orvane";
constexpr std::string_view kGroupText = "Comment récupérer un article";
// Entry i is the text of the radio button with id kChoiceFirstId + i, and CheckedChoice returns
// that i, so this order is the order of the choice numbers.
constexpr std::string_view kChoiceTexts[kChoiceCount] = {
    "Trouve un article dans le compte actuel", "Récupérer maintenant",
    "Enregistrer pour récupérer à la réception suivante"};
constexpr std::string_view kServerText = "NewsServer";
constexpr std::string_view kNoteText = "* L'article récupéré sera montré dans le casier Arrivés";
constexpr std::string_view kOKText = "OK";
constexpr std::string_view kCancelText = "Annuler";

// Layout, in pixels of the client area.
constexpr int kDialogWidth = 380;
constexpr int kDialogHeight = 230;
constexpr Rect kGroupRect{8, 8, 372, 112};
constexpr int kChoiceLeft = 20;
constexpr int kChoiceTop = 30;
// The three rows have tops 30, 56 and 82 and end at 104, inside the group box, which ends at 112.
constexpr int kChoiceStep = 26;
constexpr int kChoiceRight = 360;
constexpr int kRowHeight = 22;
constexpr Rect kServerLabelRect{8, 126, 100, 144};
constexpr Rect kServerListRect{104, 122, 372, 242};  // with its list open
constexpr Rect kNoteRect{8, 156, 372, 174};
constexpr int kButtonTop = 192;
constexpr int kButtonWidth = 84;
constexpr int kButtonGap = 8;

// Buttons are counted from the right edge: index 0 spans 288 to 372 and index 1 spans 196 to 280;
// both run from 192 to 218 down.
Rect ButtonAt(int indexFromRight) {
  const int right = kDialogWidth - kButtonGap - indexFromRight * (kButtonWidth + kButtonGap);
  return {right - kButtonWidth, kButtonTop, right, kButtonTop + kRowHeight + 4};
}

WindowHandle Item(WindowHandle dialog, int id) { return plat::GetDlgItem(dialog, id); }

int CheckedChoice(WindowHandle dialog) {
  for (int choice = 0; choice < kChoiceCount; ++choice) {
    if (plat::IsButtonChecked(Item(dialog, kChoiceFirstId + choice))) return choice;
  }
  // This is reached when no radio button is checked, for example when the preset one was disabled.
  return kChoiceLookInAccount;
}

// The server matters only to a choice that fetches.
void EnableServerList(WindowHandle dialog) {
  const int choice = CheckedChoice(dialog);
  const bool fetches = choice == kChoiceFetchNow || choice == kChoiceFetchLater;
  plat::EnableWindow(Item(dialog, kServerListId), fetches);
}

}  // namespace

plat::DialogSpec ConfirmFormSpec() {
  using K = ControlKind;
  const unsigned stop = plat::kCtlTabStop;
  plat::DialogSpec d;
  d.caption = ::Utf8ToCp1252(kCaption);
  d.width = kDialogWidth;
  d.height = kDialogHeight;
  d.style = plat::kDlgFixedBorder | plat::kDlgCenterOwner;
  d.controls.push_back(DialogControl(K::kGroupBox, kChoiceGroupId, kGroupText, kGroupRect));
  for (int choice = 0; choice < kChoiceCount; ++choice) {
    const int top = kChoiceTop + choice * kChoiceStep;
    d.controls.push_back(DialogControl(K::kRadioButton, kChoiceFirstId + choice,
                                       kChoiceTexts[choice],
                                       {kChoiceLeft, top, kChoiceRight, top + kRowHeight},
                                       stop | (choice == 0 ? plat::kCtlGroup : 0u)));
  }
  d.controls.push_back(DialogControl(K::kStatic, kServerLabelId, kServerText, kServerLabelRect));
  d.controls.push_back(
      DialogControl(K::kComboBox, kServerListId, "", kServerListRect, stop | plat::kCtlGroup));
  d.controls.push_back(DialogControl(K::kStatic, kNoteLabelId, kNoteText, kNoteRect));
  ControlSpec ok =
      DialogControl(K::kButton, kConfirmOKButtonId, kOKText, ButtonAt(1), stop | plat::kCtlDefault);
  // Clicking OK ends the dialog with kIdOk, the only result RunConfirmForm accepts; Cancel sets no
  // result.
  ok.result = plat::kIdOk;
  d.controls.push_back(std::move(ok));
  d.controls.push_back(DialogControl(K::kButton, kConfirmCancelButtonId, kCancelText, ButtonAt(0),
                                     stop | plat::kCtlCancel));
  return d;
}

bool RunConfirmForm(plat::WindowHandle owner, TConfirmChoice& choice) {
  // Edits go into this copy, so Cancel or closing the dialog leaves the caller's value as it was;
  // the kInit step still reads the original.
  TConfirmChoice chosen = choice;
  const int result = plat::RunModalDialog(
      ConfirmFormSpec(), owner,
      [&](WindowHandle dialog, const DialogEvent& event) -> plat::LResult {
        switch (event.kind) {
          case DialogEventKind::kInit: {
            const WindowHandle list = Item(dialog, kServerListId);
            for (const std::string& server : choice.servers) plat::AddItem(list, server);
            plat::SelectItem(list, choice.server);
            // A choice outside 0 to kChoiceCount - 1 (say -1 or 3) presets the first radio button
            // instead.
            const bool known = choice.choice >= 0 && choice.choice < kChoiceCount;
            const WindowHandle preset = Item(dialog, kChoiceFirstId + (known ? choice.choice : 0));
            if (plat::IsWindowEnabled(preset)) plat::SetButtonChecked(preset, true);
            // Brings the list's enabled state in line with the preset before the user acts.
            EnableServerList(dialog);
            break;
          }
          case DialogEventKind::kCommand:
            if (event.id >= kChoiceFirstId && event.id < kChoiceFirstId + kChoiceCount &&
                event.code == plat::kBnClicked) {
              EnableServerList(dialog);
            } else if (event.id == kConfirmOKButtonId && event.code == plat::kBnClicked) {
              // The values are read on the OK click, while the dialog's controls still exist.
              chosen.choice = CheckedChoice(dialog);
              chosen.server = plat::SelectedItem(Item(dialog, kServerListId));
            }
            break;
          default:
            break;
        }
        return 0;
      });
  if (result != plat::kIdOk) return false;
  choice = std::move(chosen);
  return true;
}

}  // namespace orvane::dialogs
