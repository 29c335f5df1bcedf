// TOrvaneSetForm: the preferences dialog. It edits the plug-in-wide settings
// (the gateway port, Expire, Timeout and four switches), shows a copy of the
// gateway's connection log and the plug-in's version.
//
// The dialog only edits a copy: RunSetForm gives the accepted values back and
// the caller applies them (restarting the listener, rebuilding the menu).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/types.h"
#include "plugin/settings/news_settings.h"

namespace orvane::dialogs {

// Control identifiers, for the dialog's code, tests and the stand-in's
// scripts.
inline constexpr int kOKButtonId = plat::kIdOk;
inline constexpr int kCancelButtonId = plat::kIdCancel;
inline constexpr int kHelpButtonId = 3;
inline constexpr int kPageControlId = 100;
// Page "&Général".
inline constexpr int kDownloadLabelId = 110;
inline constexpr int kDownloadSpinId = 111;
inline constexpr int kTimeoutLabelId = 112;
inline constexpr int kTimeoutSpinId = 113;
inline constexpr int kNoDialogCheckId = 114;
inline constexpr int kReplaceIRTCheckId = 115;
inline constexpr int kDownloadGroupCheckId = 116;
inline constexpr int kMainMenuCheckId = 117;
inline constexpr int kBtnRegisterId = 118;
// Page "Journal &NNTP".
inline constexpr int kNNTPLogId = 120;
// Page "&A Propos".
inline constexpr int kTitleLabelId = 130;
inline constexpr int kPurposeLabelId = 131;
inline constexpr int kVersionCaptionId = 132;
inline constexpr int kVersionLabelId = 133;
inline constexpr int kPortLabelId = 134;
inline constexpr int kPortEditId = 135;
inline constexpr int kPortWarningId = 136;

// The pages, in order.
inline constexpr int kGeneralPage = 0;
inline constexpr int kLogPage = 1;
inline constexpr int kAboutPage = 2;

// The spin edits' steps and limits.
inline constexpr int kDownloadStep = 50;
inline constexpr int kDownloadMaxDigits = 5;
inline constexpr int kDownloadMax = 99999;
inline constexpr int kTimeoutStep = 5;
inline constexpr int kTimeoutMaxDigits = 5;
inline constexpr int kTimeoutMax = 99999;

// The help topic of the dialog in the plug-in's help file.
inline constexpr int kSetFormHelpTopic = 11;

// What the dialog shows besides the settings.
struct TSetFormContext {
  std::vector<std::string> log;  // the connection log, one line each (ANSI)
  std::string versionText;       // the plug-in's version text
  // Caption of the news-client button (ANSI).
  std::string registerCaption;
  // The news-client button's action; returns the button's new caption. None:
  // the button is disabled.
  std::function<std::string(plat::WindowHandle dialog)> registerNewsClient;
  std::function<void()> help;  // the help button; none: nothing
};

// The dialog's description (captions in ANSI), its controls empty of values.
plat::DialogSpec SetFormSpec();

// The gateway port a text of the port field names: the decimal number, the
// default port when it is not one.
int32_t ParsePortText(const std::string& text);

// Shows the dialog modally, owned by `owner`, filled from `settings`. On OK
// stores the port, Expire, Timeout, NoDialog, IgnoreInReplyTo,
// DownloadGroup and MainMenu of the controls into `settings` and returns
// true; on cancel (or when the dialog cannot be made) leaves `settings` as it
// was and returns false.
bool RunSetForm(plat::WindowHandle owner, TNewsSettings& settings, const TSetFormContext& context);

}  // namespace orvane::dialogs
