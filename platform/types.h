// Basic types and message numbers shared by every platform service.
//
// Handles are opaque integers. In the Win32 backend a WindowHandle is the
// system's window handle; in the native backend it is an index that the
// backend hands out. Message numbers keep their Win32 values, so that code
// written against one backend reads the same on the other.
#pragma once

#include <cstdint>

namespace plat {

using WindowHandle = std::uintptr_t;  // 0 = no window
using ThreadId = std::uint32_t;       // 0 = no thread
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// One queued or sent message.
struct Message {
  WindowHandle window = 0;  // 0 for a thread message
  std::uint32_t msg = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  std::uint32_t time = 0;  // milliseconds tick at which it was queued
};

// Window messages the plug-in and its hosts use.
inline constexpr std::uint32_t kWmNull = 0x0000;
inline constexpr std::uint32_t kWmCreate = 0x0001;
inline constexpr std::uint32_t kWmDestroy = 0x0002;
inline constexpr std::uint32_t kWmEnable = 0x000A;  // wParam: enabled now
inline constexpr std::uint32_t kWmSetText = 0x000C;
inline constexpr std::uint32_t kWmGetText = 0x000D;
inline constexpr std::uint32_t kWmClose = 0x0010;
inline constexpr std::uint32_t kWmQuit = 0x0012;
inline constexpr std::uint32_t kWmPower = 0x0048;
inline constexpr std::uint32_t kWmCommand = 0x0111;
inline constexpr std::uint32_t kWmTimer = 0x0113;
inline constexpr std::uint32_t kWmInitMenuPopup = 0x0117;
inline constexpr std::uint32_t kWmPowerBroadcast = 0x0218;
inline constexpr std::uint32_t kWmUser = 0x0400;

// Progress bar messages (status-bar progress control).
inline constexpr std::uint32_t kPbmSetRange = kWmUser + 1;
inline constexpr std::uint32_t kPbmSetPos = kWmUser + 2;
inline constexpr std::uint32_t kPbmSetRange32 = kWmUser + 6;

// Show commands.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShow = 5;
inline constexpr int kSwRestore = 9;

}  // namespace plat
