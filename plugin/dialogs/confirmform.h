// TOrvaneConfirmForm: how to get an article that a news link names and that
// the current account does not hold: look in the account anyway, fetch it
// now, or fetch it at the next retrieval, from a server of the account.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/types.h"

namespace orvane::dialogs {

// The choices, in the order of their radio buttons.
inline constexpr int kChoiceLookInAccount = 0;
inline constexpr int kChoiceFetchNow = 1;
inline constexpr int kChoiceFetchLater = 2;
inline constexpr int kChoiceCount = 3;

// Control identifiers, for the dialog's code, tests and the stand-in's
// scripts.
inline constexpr int kConfirmOKButtonId = plat::kIdOk;
inline constexpr int kConfirmCancelButtonId = plat::kIdCancel;
inline constexpr int kChoiceGroupId = 300;
inline constexpr int kChoiceFirstId = 301;  // + choice
inline constexpr int kServerLabelId = 305;
inline constexpr int kServerListId = 306;
inline constexpr int kNoteLabelId = 307;

// What the dialog starts with and what it gives back.
struct TConfirmChoice {
  std::vector<std::string> servers;  // the server list
  int server = -1;                   // the selected server; -1: none
  int choice = kChoiceLookInAccount;
};

plat::DialogSpec ConfirmFormSpec();

// Shows the dialog modally, owned by `owner`. The preset choice is checked
// only when its radio button is enabled; the server list is enabled only
// while "fetch now" or "fetch at the next retrieval" is checked. On OK stores
// the checked choice and the selected server into `choice` and returns true;
// on cancel returns false and leaves it alone.
bool RunConfirmForm(plat::WindowHandle owner, TConfirmChoice& choice);

}  // namespace orvane::dialogs
