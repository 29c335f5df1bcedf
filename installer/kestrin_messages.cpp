/*
 * Looks up a message by its id in one table that holds the English and Japanese text of each
 * message. The language is fixed at construction, and the first "%s" in the chosen text is
 * replaced by the given name.
 */
#include "installer/kestrin_messages.h"

namespace kestrin {
namespace {

struct TMessageTexts {
  TMessageId id;
  std::string_view english;
  std::string_view japanese;
};

constexpr TMessageTexts kTexts[] = {
    {TMessageId::kInvalidInf, "Invalid inf file", "inf ファイルが不正です。"},
    {TMessageId::kWizardTitle, "%s Install Wizard", "%s インストール ウィザード"},
    {TMessageId::kStartInstall, "This will start installation of %s.",
     "%s のインストールを開始します。"},
    {TMessageId::kCannotTerminateHost, "Could not teminate Velmo", "Velmo を終了できません。"},
    {TMessageId::kConfirmUninstall, "Are you sure you want to uninstall %s?",
     "%s をアンインストールしますか？"},
    {TMessageId::kUninstallFinished, "Finished uninstallation.",
     "アンインストールを完了しました。"},
    {TMessageId::kHostRunning, "Velmo is running. Are you sure to terminate Velmo?",
     "Velmo が起動中です。Velmo を終了します。よろしいですか？"},
    {TMessageId::kUninstallFailed, "Failed uninstallation.", "アンインストールに失敗しました。"},
    {TMessageId::kCopyFailed, "Failed to copy files.", "ファイルをコピーできません。"},
};

}  // namespace

// Only the exact abbreviation "JPN" selects Japanese; any other, including an empty one, gives
// English.
TKestrinMessages::TKestrinMessages(std::string_view language) : japanese_(language == "JPN") {}

std::string TKestrinMessages::Text(TMessageId id, std::string_view name) const {
  for (const TMessageTexts& entry : kTexts) {
    if (entry.id != id) continue;
    std::string text(japanese_ ? entry.japanese : entry.english);
    // Only the first "%s" is replaced, and the name goes in as it is. Example: kWizardTitle with
    // name "Foo" gives "Foo Install Wizard".
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    return text;
  }
  // An id with no table entry gives an empty text.
  return {};
}

}  // namespace kestrin
