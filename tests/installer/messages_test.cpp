// The language of the installer's texts and the plug-in's name in them.
#include <gtest/gtest.h>

#include "installer/kestrin_messages.h"
#include "installer/kestrin_page_texts.h"

namespace kestrin {
namespace {

// Only the exact upper-case "JPN" selects Japanese; lower case, other languages and an empty
// string all give English.
TEST(InstallerMessages, JapaneseOnlyForJpn) {
  EXPECT_EQ(TKestrinMessages("JPN").Text(TMessageId::kConfirmUninstall, "Orvane"),
            "Orvane をアンインストールしますか？");
  for (const char* language : {"ENU", "jpn", "CHS", ""}) {
    EXPECT_EQ(TKestrinMessages(language).Text(TMessageId::kConfirmUninstall, "Orvane"),
              "Are you sure you want to uninstall Orvane?")
        << language;
  }
  EXPECT_EQ(PageText(TPageTextId::kExtractOnly, TKestrinMessages("JPN").IsJapanese()),
            "解凍のみ(&E)");
}

// The name is inserted literally, so "%" sequences in it are not expanded. A message with no place
// for the name ignores it.
TEST(InstallerMessages, NameIsTakenAsItIs) {
  const TKestrinMessages english("ENU");
  EXPECT_EQ(english.Text(TMessageId::kWizardTitle, "100% %s News"), "100% %s News Install Wizard");
  EXPECT_EQ(english.Text(TMessageId::kCopyFailed, "ignored"), "Failed to copy files.");
}

}  // namespace
}  // namespace kestrin
