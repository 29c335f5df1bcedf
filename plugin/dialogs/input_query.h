// A small modal dialog that asks for one line of text: a caption, a prompt
// above an edit line, OK and "Annuler".
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/types.h"

namespace orvane::dialogs {

inline constexpr int kQueryPromptId = 300;
inline constexpr int kQueryEditId = 301;
inline constexpr int kQueryOkId = plat::kIdOk;
inline constexpr int kQueryCancelId = plat::kIdCancel;

plat::DialogSpec InputQuerySpec(const std::string& caption, const std::string& prompt);

// Shows the dialog with `text` in the edit line; on OK `text` receives what
// was typed and the answer is true. Caption and prompt are ANSI texts.
bool InputQuery(plat::WindowHandle owner, const std::string& caption, const std::string& prompt,
                std::string& text);

}  // namespace orvane::dialogs
