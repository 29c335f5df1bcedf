// Messages of the standard controls, with the system's numbers. The typed
// operations of controls.h are the way to use the controls of this layer's
// dialogs; these are for code that drives controls made elsewhere (another
// module's dialogs), and for the backends, whose native controls answer them
// with the same meaning as the system's.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace plat {

// Dialogs.
inline constexpr std::uint32_t kDmGetDefId = kWmUser + 0;  // answer: id | kDcHasDefId << 16
inline constexpr std::uint32_t kDmSetDefId = kWmUser + 1;
inline constexpr LResult kDcHasDefId = 0x534B;

// Buttons.
inline constexpr std::uint32_t kBmGetCheck = 0x00F0;
inline constexpr std::uint32_t kBmSetCheck = 0x00F1;
inline constexpr std::uint32_t kBmClick = 0x00F5;
inline constexpr WParam kBstUnchecked = 0;
inline constexpr WParam kBstChecked = 1;

// Edits.
inline constexpr std::uint32_t kEmSetSel = 0x00B1;
inline constexpr std::uint32_t kEmGetModify = 0x00B8;
inline constexpr std::uint32_t kEmSetModify = 0x00B9;
inline constexpr std::uint32_t kEmLimitText = 0x00C5;
inline constexpr std::uint32_t kEmSetReadOnly = 0x00CF;
inline constexpr std::uint32_t kEmGetLimitText = 0x00D5;

// Combo boxes. kCbErr answers a bad index.
inline constexpr std::uint32_t kCbAddString = 0x0143;
inline constexpr std::uint32_t kCbDeleteString = 0x0144;
inline constexpr std::uint32_t kCbGetCount = 0x0146;
inline constexpr std::uint32_t kCbGetCurSel = 0x0147;
inline constexpr std::uint32_t kCbGetLbText = 0x0148;
inline constexpr std::uint32_t kCbGetLbTextLen = 0x0149;
inline constexpr std::uint32_t kCbInsertString = 0x014A;
inline constexpr std::uint32_t kCbResetContent = 0x014B;
inline constexpr std::uint32_t kCbSetCurSel = 0x014E;
inline constexpr std::uint32_t kCbFindStringExact = 0x0158;
inline constexpr LResult kCbErr = -1;

// List boxes. kLbErr answers a bad index.
inline constexpr std::uint32_t kLbAddString = 0x0180;
inline constexpr std::uint32_t kLbInsertString = 0x0181;
inline constexpr std::uint32_t kLbDeleteString = 0x0182;
inline constexpr std::uint32_t kLbResetContent = 0x0184;
inline constexpr std::uint32_t kLbSetSel = 0x0185;
inline constexpr std::uint32_t kLbSetCurSel = 0x0186;
inline constexpr std::uint32_t kLbGetSel = 0x0187;
inline constexpr std::uint32_t kLbGetCurSel = 0x0188;
inline constexpr std::uint32_t kLbGetText = 0x0189;
inline constexpr std::uint32_t kLbGetTextLen = 0x018A;
inline constexpr std::uint32_t kLbGetCount = 0x018B;
inline constexpr std::uint32_t kLbGetSelCount = 0x0190;
inline constexpr std::uint32_t kLbGetSelItems = 0x0191;
inline constexpr std::uint32_t kLbFindStringExact = 0x01A2;
inline constexpr LResult kLbErr = -1;

// Up-down arrows (the spin edit's "msctls_updown32").
inline constexpr std::uint32_t kUdmSetBuddy = kWmUser + 105;
inline constexpr std::uint32_t kUdmGetBuddy = kWmUser + 106;
inline constexpr std::uint32_t kUdmSetRange32 = kWmUser + 111;  // wParam min, lParam max
inline constexpr std::uint32_t kUdmGetRange32 = kWmUser + 112;  // wParam int* min, lParam int* max
inline constexpr std::uint32_t kUdmSetPos32 = kWmUser + 113;    // lParam position
inline constexpr std::uint32_t kUdmGetPos32 = kWmUser + 114;

// Tab controls.
inline constexpr std::uint32_t kTcmFirst = 0x1300;
inline constexpr std::uint32_t kTcmGetItemCount = kTcmFirst + 4;
inline constexpr std::uint32_t kTcmGetCurSel = kTcmFirst + 11;
inline constexpr std::uint32_t kTcmSetCurSel = kTcmFirst + 12;
inline constexpr std::uint32_t kTcmSetCurFocus = kTcmFirst + 48;

// Status bars (ANSI texts). kSbGetTextLength answers the length in its low
// word.
inline constexpr std::uint32_t kSbSetText = kWmUser + 1;  // wParam part, lParam text
inline constexpr std::uint32_t kSbGetText = kWmUser + 2;  // wParam part, lParam buffer
inline constexpr std::uint32_t kSbGetTextLength = kWmUser + 3;
inline constexpr std::uint32_t kSbSetParts = kWmUser + 4;  // wParam count, lParam int* right edges
inline constexpr std::uint32_t kSbGetParts = kWmUser + 6;  // wParam count, lParam int* (may be 0)

// Virtual keys of kWmKeyDown / kWmKeyUp.
inline constexpr WParam kVkBack = 0x08;
inline constexpr WParam kVkTab = 0x09;
inline constexpr WParam kVkReturn = 0x0D;
inline constexpr WParam kVkEscape = 0x1B;
inline constexpr WParam kVkSpace = 0x20;
inline constexpr WParam kVkUp = 0x26;
inline constexpr WParam kVkDown = 0x28;

}  // namespace plat
