// TKestrinMessages: the installer's message texts in English and Japanese.
//
// The Japanese set is chosen when the user's language abbreviation is "JPN",
// the English set otherwise. Texts are UTF-8. In texts that hold "%s" it is
// replaced by the plug-in's name (only there; a "%" in the name is taken as
// it is). Every message box of the installer has the caption kCaption.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

enum class TMessageId {
  kInvalidInf = 1,
  kWizardTitle = 2,
  kStartInstall = 3,
  kCannotTerminateHost = 4,
  kConfirmUninstall = 5,
  kUninstallFinished = 6,
  kHostRunning = 7,
  kUninstallFailed = 8,
  kCopyFailed = 9,
};

class TKestrinMessages {
 public:
  static constexpr std::string_view kCaption = "Kestrin";

  explicit TKestrinMessages(std::string_view language);

  bool IsJapanese() const { return japanese_; }
  // The text of message `id`, "%s" replaced by `name`.
  std::string Text(TMessageId id, std::string_view name = {}) const;

 private:
  bool japanese_;
};

}  // namespace kestrin
