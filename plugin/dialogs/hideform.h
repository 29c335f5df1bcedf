// TOrvaneHideCategoryForm: the categories of a server that the group book's
// tree hides, and how ("Exclure" or "Restreindre").
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/types.h"

namespace orvane::dialogs {

inline constexpr int kHideLabelId = 310;
inline constexpr int kEdtCategoryId = 311;
inline constexpr int kGroupModeId = 312;
inline constexpr int kHideExcludeId = 313;
inline constexpr int kHideRestrictId = 314;
inline constexpr int kHideOkId = plat::kIdOk;
inline constexpr int kHideCancelId = plat::kIdCancel;

plat::DialogSpec HideCategorySpec();

// Shows the dialog with the "/Hide" text and the mode (0 exclude, 1
// restrict); on OK both receive what the user chose and the answer is true.
bool RunHideCategoryForm(plat::WindowHandle owner, std::string& categories, int& mode);

}  // namespace orvane::dialogs
