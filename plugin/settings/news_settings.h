// The plug-in-wide settings: section [News] of the settings file, loaded into
// TOrvaneMain at start-up and saved from it at exit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "plugin/settings/colors.h"

// The gateway's port when the settings name none: "POP3" of the settings file,
// and "Port" of a folder's news.ini.
inline constexpr int32_t kDefaultGatewayPort = 8110;

struct TNewsSettings {
  int32_t Pop3 = kDefaultGatewayPort;  // "POP3": TCP port of the local gateway
  int32_t Expire = 100;                // "Expire": newest articles a poll collects; 0 = all
  int32_t Timeout = 30;                // "Timeout": NNTP time-out in seconds
  int32_t Category = 0;                // "Category": kept
  std::string IgnoreCategory;          // "IgnoreCategory": kept
  bool NoDialog = false;               // "NoDialog"
  bool NoMsgId = false;                // "NoMsgId"
  bool IgnoreInReplyTo = false;        // "IgnoreInReplyTo"
  bool AutoMark = false;               // "AutoMark": kept
  TColor AutoMarkColor = clSilver;     // "AutoMarkColor": kept
  bool DownloadGroup = false;          // "DownloadGroup"
  bool Online = false;                 // "Online": start in online mode
  bool MainMenu = false;               // "MainMenu": the plug-in menu is a top-level menu
  int32_t Debug = 0;                   // "Debug": read at start-up, never written
  // "Pipelining": NNTP commands go out before the replies to earlier ones
  // have been read, where their order is known; read at start-up, never
  // written (a file without the key keeps it absent).
  bool Pipelining = true;
};

struct TNewsSettingsLoad {
  TNewsSettings settings;
  bool fileExisted = false;     // the settings file existed
  int32_t version = 0;          // [News] "Version" (0 when the file did not exist)
  bool upgradePending = false;  // the file existed and its Version is below 20000
};

// Loading at start-up: reads [News] "POP3", "Expire", "Timeout", "Category",
// "IgnoreCategory", "NoDialog", "NoMsgId", "IgnoreInReplyTo", "AutoMark", "AutoMarkColor",
// "DownloadGroup", "Online", "MainMenu", then "Version" only when the file existed, then
// "Debug" and "Pipelining". Missing keys give the defaults. The caller sets the online event from
// settings.Online and the debug level from settings.Debug.
TNewsSettingsLoad LoadNewsSettings(const std::string& path);

// Saving at exit: writes [News] "POP3", "Expire", "Timeout", "Category", "IgnoreCategory",
// "NoDialog", "NoMsgId", "IgnoreInReplyTo", "AutoMark", "AutoMarkColor", "DownloadGroup",
// "Version" (= versionNumber), "Online" (= online, whether the online event is set),
// "MainMenu", then writes the file back. "Debug" and "Pipelining" are never written;
// every other key and section of the file survives. On failure the old file is intact and the
// status says why.
plat::TStatus SaveNewsSettings(const std::string& path, const TNewsSettings& settings,
                               int32_t versionNumber, bool online);
