// The host's folder tree is the system's tree view: the messages, notification
// and structures through which the plug-in has it make and name folders.
// Declared here with the system's numbers and layouts (pointer-sized fields
// where the system has them), since the plug-in sends them across windows of
// its own process only.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace orvane::hosttree {

inline constexpr std::uint32_t kWmMouseActivate = 0x0021;
// WM_MOUSEACTIVATE's lParam: hit-test code in the low word, mouse message in
// the high word.
inline constexpr unsigned kHitTestCode = 18;
inline constexpr unsigned kMouseMessage = 0x0207;  // WM_MBUTTONDOWN
inline constexpr unsigned kHighWordShift = 16;

inline constexpr std::uint32_t kTvmFirst = 0x1100;
inline constexpr std::uint32_t kTvmGetNextItem = kTvmFirst + 10;
inline constexpr std::uint32_t kTvmGetItem = kTvmFirst + 12;          // ANSI
inline constexpr std::uint32_t kTvmEndEditLabelNow = kTvmFirst + 22;  // wParam: discard the edit
inline constexpr plat::WParam kTvgnCaret = 0x0009;                    // the selected item

inline constexpr int kTvnFirst = -400;
inline constexpr int kTvnEndLabelEdit = kTvnFirst - 11;  // ANSI

inline constexpr unsigned kTvifText = 0x0001;
inline constexpr unsigned kTvifParam = 0x0004;
inline constexpr unsigned kTvifHandle = 0x0010;

// The host's commands: a new subfolder under the current folder (its label
// in edit), and the refresh after a folder state file was written.
inline constexpr plat::WParam kNewFolderCommand = 0x8024;
inline constexpr plat::WParam kRefreshCommand = 0x8009;

struct TNotifyHeader {
  std::uintptr_t windowFrom = 0;
  std::uintptr_t idFrom = 0;
  int code = 0;
};

struct TTreeItem {
  unsigned mask = 0;
  std::uintptr_t item = 0;
  unsigned state = 0;
  unsigned stateMask = 0;
  char* text = nullptr;
  int textMax = 0;
  int image = 0;
  int selectedImage = 0;
  int children = 0;
  plat::LParam param = 0;
};

struct TTreeDisplayInfo {
  TNotifyHeader header;
  TTreeItem item;
};

}  // namespace orvane::hosttree
