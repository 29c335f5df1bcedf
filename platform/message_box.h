// Message boxes.
//
// The Win32 backend shows the system's message box. The native backend shows
// nothing: it records each box (owner, caption, text, flags) and answers from
// a script that the stand-in host or a test sets. Texts are ANSI
// (Windows-1252) bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

// Buttons, icons and default button, combined with "|".
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbOkCancel = 0x1;
inline constexpr unsigned kMbYesNoCancel = 0x3;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconExclamation = 0x30;  // also "warning"
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbDefButton2 = 0x100;

// Results.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Shows a box and returns the button chosen.
int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption, unsigned flags);

// A box as the native backend recorded it.
struct ShownMessageBox {
  WindowHandle owner = 0;
  std::string caption;
  std::string text;
  unsigned flags = 0;
  int answer = 0;
};

// Native backend: the answer for each box. The answerer gets the box (answer
// not yet set) and returns the button. Without one, every box is answered
// with its first button (kIdOk or kIdYes).
using MessageBoxAnswerer = std::function<int(const ShownMessageBox&)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// Native backend: every box shown so far, oldest first; and clearing it.
std::vector<ShownMessageBox> ShownMessageBoxes();
void ClearShownMessageBoxes();

}  // namespace plat
