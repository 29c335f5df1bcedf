// Installing into the host's program folder, its data folder, or only
// extracting, with real files and the registry.
#include "installer/install.h"

#include "installer_fixture.h"

namespace kestrin_test {
namespace {

using kestrin::Install;
using kestrin::TInstallTarget;
using plat::registry::Root;

class InstallerInstall : public InstallerTest {};

// Installing into the program folder replaces an older plug-in and copies the listed files with
// their sub-folders, the read-me and the description. The installer itself is copied beside the
// host's executable.
TEST_F(InstallerInstall, IntoTheProgramFolderRegistersTheUninstallEntry) {
  WritePackage();
  MakeHost();
  const kestrin::TKestrinSetup setup = Setup();
  const std::string destination = Path("V2/PlugIns") + "/";
  // This older file must end up overwritten.
  Write("V2/PlugIns/Orvane.dll", "older version");

  ASSERT_TRUE(Install(system_, setup, TInstallTarget{destination, false, false, false}));

  EXPECT_EQ(Read("V2/PlugIns/Orvane.dll"), "plug-in");
  EXPECT_EQ(Read("V2/PlugIns/lang/Orvane.fr"), "strings");
  EXPECT_EQ(Read("V2/PlugIns/readme.txt"), "read me");
  EXPECT_EQ(Read("V2/PlugIns/Orvane.inf"), kStandardInf);
  EXPECT_EQ(Read("V2/Kestrin.exe"), "installer program");
  EXPECT_EQ(RegString(Root::kLocalMachine, kUninstallEntryKey, "DisplayName"), "Orvane");
  // The uninstall command quotes the copied installer and the copied description with /u between
  // them, which is the form the command-line parser reads back.
  EXPECT_EQ(RegString(Root::kLocalMachine, kUninstallEntryKey, "UninstallString"),
            "\"" + Path("V2/Kestrin.exe") + "\" /u \"" + Path("V2/PlugIns/Orvane.inf") + "\"");
  // For this target only the local machine entry is written.
  EXPECT_FALSE(plat::registry::KeyExists(Root::kCurrentUser, kUninstallEntryKey));
  // A successful install shows no message box and opens no folder.
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(system_.ShellOpened().empty());
}

// For the data folder the entry goes under the current user. After SetNtAboveVersion4(false), the
// same install writes it under the local machine instead.
TEST_F(InstallerInstall, IntoTheDataFolderRegistersPerUserOnlyOnNewerNtSystems) {
  WritePackage();
  MakeHost();
  const kestrin::TKestrinSetup setup = Setup();
  const std::string destination = Path("Data/PlugIns") + "/";
  const TInstallTarget target{destination, true, false, false};
  // The installer still goes next to V2.exe, even though the plug-in files go into the data
  // folder.
  const std::string command =
      "\"" + Path("V2/Kestrin.exe") + "\" /u \"" + Path("Data/PlugIns/Orvane.inf") + "\"";

  ASSERT_TRUE(Install(system_, setup, target));
  EXPECT_EQ(Read("Data/PlugIns/Orvane.dll"), "plug-in");
  EXPECT_EQ(Read("V2/Kestrin.exe"), "installer program");
  EXPECT_EQ(RegString(Root::kCurrentUser, kUninstallEntryKey, "UninstallString"), command);
  EXPECT_FALSE(plat::registry::KeyExists(Root::kLocalMachine, kUninstallEntryKey));

  // The user entry is deleted first, so the later check proves the second install did not write it
  // again.
  plat::registry::DeleteKeyTree(Root::kCurrentUser, kUninstallEntryKey);
  system_.SetNtAboveVersion4(false);
  ASSERT_TRUE(Install(system_, setup, target));
  EXPECT_EQ(RegString(Root::kLocalMachine, kUninstallEntryKey, "UninstallString"), command);
  EXPECT_FALSE(plat::registry::KeyExists(Root::kCurrentUser, kUninstallEntryKey));
}

// Extracting copies the package files but not the description or the installer. It registers
// nothing and opens the destination folder exactly once.
TEST_F(InstallerInstall, ExtractOnlyCopiesThePackageAndOpensTheFolder) {
  WritePackage();
  const kestrin::TKestrinSetup setup = Setup();
  const std::string destination = Path("out/Orvane") + "/";

  ASSERT_TRUE(Install(system_, setup, TInstallTarget{destination, false, true, true}));

  EXPECT_EQ(Read("out/Orvane/Orvane.dll"), "plug-in");
  EXPECT_EQ(Read("out/Orvane/lang/Orvane.fr"), "strings");
  EXPECT_EQ(Read("out/Orvane/readme.txt"), "read me");
  EXPECT_FALSE(Exists("out/Orvane/Orvane.inf"));
  EXPECT_FALSE(Exists("V2/Kestrin.exe"));
  EXPECT_TRUE(plat::registry::SubKeys(Root::kLocalMachine,
                                      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")
                  .empty());
  EXPECT_EQ(system_.ShellOpened(), (std::vector<std::string>{destination}));
}

// A package that lacks a file it lists: message 9 names that file, and
// nothing at all is copied (no half install), whichever listed file it is.
TEST_F(InstallerInstall, MissingPackageFileIsNamedAndNothingIsCopied) {
  // Each listed source, including the description, is removed in turn. The V2 folder and the
  // recorded boxes are cleared so every pass starts fresh.
  for (const std::string missing : {"lang/Orvane.fr", "readme.txt", "Orvane.inf"}) {
    SCOPED_TRACE(missing);
    std::filesystem::remove_all(root_ / "V2");
    plat::ClearShownMessageBoxes();
    WritePackage();
    MakeHost();
    const kestrin::TKestrinSetup setup = Setup();
    // The file is removed only after Setup, so the description still loads but the copy finds a
    // file missing.
    std::filesystem::remove(root_ / "pkg" / missing);

    EXPECT_FALSE(
        Install(system_, setup, TInstallTarget{Path("V2/PlugIns") + "/", false, false, true}));

    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kestrin");
    EXPECT_EQ(boxes[0].flags, kestrin::kMbOk | kestrin::kMbIconError);
    // rfind(prefix, 0) == 0 only checks that the text begins with the message line, the source
    // path and ": "; the rest of the text is not checked.
    EXPECT_EQ(boxes[0].text.rfind("Failed to copy files.\r\n" + Path("pkg/" + missing) + ": ", 0),
              0u)
        << boxes[0].text;
    // Not even the PlugIns folder is created: a missing source leaves no half install.
    EXPECT_FALSE(Exists("V2/PlugIns"));
    EXPECT_FALSE(Exists("V2/Kestrin.exe"));
    EXPECT_FALSE(plat::registry::KeyExists(Root::kLocalMachine, kUninstallEntryKey));
    EXPECT_TRUE(system_.ShellOpened().empty());
  }
}

// A copy that fails at its target after others succeeded stops there: message
// 9 names the target, nothing after it is copied, nothing is registered.
TEST_F(InstallerInstall, CopyFailureAtTheTargetStopsAndRegistersNothing) {
  WritePackage();
  MakeHost();
  const kestrin::TKestrinSetup setup = Setup();
  // A folder sitting at the path of the second listed file makes that copy fail, after the first
  // file, Orvane.dll, has already been copied.
  std::filesystem::create_directories(root_ / "V2/PlugIns/lang/Orvane.fr");  // a folder in the way

  EXPECT_FALSE(
      Install(system_, setup, TInstallTarget{Path("V2/PlugIns") + "/", false, false, true}));

  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Failed to copy files.\r\n" + Path("V2/PlugIns/lang/Orvane.fr"), 0),
            0u)
      << boxes[0].text;
  EXPECT_TRUE(Exists("V2/PlugIns/Orvane.dll"));   // copied before the failure
  EXPECT_FALSE(Exists("V2/PlugIns/readme.txt"));  // not after it
  EXPECT_FALSE(plat::registry::KeyExists(Root::kLocalMachine, kUninstallEntryKey));
  EXPECT_TRUE(system_.ShellOpened().empty());
}

// With the user language set to JPN, removing Orvane.dll makes the extract fail, so the
// copy-failure box appears in Japanese.
TEST_F(InstallerInstall, JapaneseUserGetsJapaneseMessages) {
  WritePackage();
  system_.SetUserLanguage("JPN");
  std::filesystem::remove(root_ / "pkg/Orvane.dll");
  const kestrin::TKestrinSetup setup = Setup();

  EXPECT_FALSE(Install(system_, setup, TInstallTarget{Path("out") + "/", false, true, false}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text.rfind("ファイルをコピーできません。\r\n", 0), 0u);
  // The wizard title puts the plug-in name before the Japanese suffix.
  EXPECT_EQ(setup.messages.Text(kestrin::TMessageId::kWizardTitle, "Orvane"),
            "Orvane インストール ウィザード");
}

}  // namespace
}  // namespace kestrin_test
