// The wizard's model: what its pages show and what its events do.
#include "installer/kestrin_wizard.h"

#include "installer_fixture.h"

namespace kestrin_test {
namespace {

using kestrin::TOperation;
using kestrin::TPageMove;
using plat::registry::Root;

// Each test writes the package first and makes a wizard only through Open, so it can prepare the
// host, folders and message-box answers beforehand.
class InstallerWizard : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    WritePackage();
  }
  // A wizard over the setup read now, with page 1 opened and shown.
  kestrin::TKestrinWizard& Open() {
    setup_ = Setup();
    // emplace replaces any wizard from an earlier Open. The callback records the cancel state each
    // time the wizard calls it, so a test sees what held while an event ran, as in the install
    // test that expects one entry, "cancel disabled".
    wizard_.emplace(system_, setup_, [this] {
      changesMidEvent_.push_back(wizard_->CancelEnabled() ? "cancel enabled" : "cancel disabled");
    });
    wizard_->OperationPageOpened();
    wizard_->OperationPageShown();
    return *wizard_;
  }

  kestrin::TKestrinSetup setup_;
  std::optional<kestrin::TKestrinWizard> wizard_;
  // Nothing clears this list, so in a loop that calls Open it keeps growing across rounds.
  std::vector<std::string> changesMidEvent_;
};

TEST_F(InstallerWizard, OperationPageFollowsWhereThePlugInIs) {
  struct Case {
    const char* what;
    bool host;
    const char* existing;  // a file written before the wizard opens
    bool dataDir;
    TOperation selected;
    bool programEnabled, dataEnabled, cautionVisible;
  };
  // With no host only extraction is offered and the caution shows. A plug-in already in the
  // program or data folder selects that folder and disables the other. Without the DataDir value
  // the data folder choice is off and the program folder is selected.
  const Case cases[] = {
      {"host unknown", false, nullptr, true, TOperation::kExtractOnly, false, false, true},
      {"fresh install", true, nullptr, true, TOperation::kProgramFolder, true, true, false},
      {"in the program folder", true, "V2/PlugIns/Orvane.dll", true, TOperation::kProgramFolder,
       true, false, false},
      {"in the data folder", true, "Data/PlugIns/Orvane.dll", true, TOperation::kDataFolder, false,
       true, false},
      {"no data folder", true, nullptr, false, TOperation::kProgramFolder, true, false, false},
  };
  for (const Case& c : cases) {
    plat::registry::SetRegistryFile("");
    // Both folders are removed each round, so a host or plug-in made by one case is not seen by
    // the next.
    std::filesystem::remove_all(root_ / "V2");
    std::filesystem::remove_all(root_ / "Data");
    if (c.host) MakeHost();
    if (!c.dataDir) {
      // Deleted after MakeHost, so this case has a host but no data directory setting.
      plat::registry::DeleteValue(Root::kCurrentUser, "Software\\Norvale\\V2\\Settings", "DataDir");
    }
    if (c.existing) Write(c.existing, "installed before");

    const kestrin::TKestrinWizard& wizard = Open();
    const kestrin::TOperationPageState& page = wizard.OperationPage();
    EXPECT_EQ(page.selected, c.selected) << c.what;
    EXPECT_EQ(page.programFolderEnabled, c.programEnabled) << c.what;
    EXPECT_EQ(page.dataFolderEnabled, c.dataEnabled) << c.what;
    EXPECT_EQ(page.cautionVisible, c.cautionVisible) << c.what;
    EXPECT_EQ(page.introText, "This will start installation of Orvane.") << c.what;
    EXPECT_EQ(wizard.Title(), "Orvane Install Wizard");
    EXPECT_FALSE(wizard.Buttons().back);
    EXPECT_TRUE(wizard.Buttons().next);
  }
}

TEST_F(InstallerWizard, HostWithoutV2ExeIsUnknown) {
  MakeHost();
  std::filesystem::remove(root_ / "V2/V2.exe");
  EXPECT_TRUE(Open().OperationPage().cautionVisible);
}

TEST_F(InstallerWizard, InstallToProgramFolderThenFinish) {
  MakeHost();
  kestrin::TKestrinWizard& wizard = Open();

  // The install runs inside OperationPageNext. The plug-in and the uninstall entry under the
  // machine root are in place when it returns, and the callback ran once, with cancel disabled.
  EXPECT_EQ(wizard.OperationPageNext(), TPageMove::kToFinish);
  EXPECT_EQ(changesMidEvent_, (std::vector<std::string>{"cancel disabled"}));
  EXPECT_TRUE(Exists("V2/PlugIns/Orvane.dll"));
  EXPECT_TRUE(plat::registry::KeyExists(Root::kLocalMachine, kUninstallEntryKey));

  wizard.FinishPageShown();
  const kestrin::TFinishPageState& finish = wizard.FinishPage();
  EXPECT_TRUE(finish.succeeded);
  EXPECT_TRUE(finish.openReadmeChecked && finish.openReadmeEnabled);
  EXPECT_TRUE(finish.runHostChecked && finish.runHostEnabled);
  EXPECT_TRUE(wizard.Buttons().finish);
  EXPECT_FALSE(wizard.Buttons().back || wizard.Buttons().next);
  EXPECT_FALSE(wizard.Cancel());

  // Both boxes are checked, so Finish opens the readme in the plug-in folder and starts the host,
  // passing its folder with a trailing slash as the second value.
  wizard.Finish();
  EXPECT_EQ(system_.ShellOpened(), (std::vector<std::string>{Path("V2/PlugIns/readme.txt")}));
  ASSERT_EQ(system_.Started().size(), 1u);
  EXPECT_EQ(system_.Started()[0].first, Path("V2/V2.exe"));
  EXPECT_EQ(system_.Started()[0].second, Path("V2") + "/");
}

TEST_F(InstallerWizard, ExtractPageExtractsToTheChosenFolder) {
  kestrin::TKestrinWizard& wizard = Open();
  ASSERT_EQ(wizard.OperationPageNext(), TPageMove::kToExtract);
  wizard.ExtractPageOpened();
  wizard.ExtractPageShown();
  EXPECT_EQ(wizard.ExtractPage().folder, Path("Desktop") + "/Orvane");
  EXPECT_TRUE(wizard.ExtractPage().openFolder);
  EXPECT_TRUE(wizard.Buttons().back && wizard.Buttons().next);

  // A folder of only spaces is refused and the page stays. A real folder gets the files and is
  // opened, with a trailing slash, in the shell.
  wizard.SetExtractFolder("  ");
  EXPECT_EQ(wizard.ExtractPageNext(), TPageMove::kStay);
  wizard.SetExtractFolder(Path("chosen"));
  EXPECT_EQ(wizard.ExtractPageNext(), TPageMove::kToFinish);

  EXPECT_EQ(Read("chosen/Orvane.dll"), "plug-in");
  EXPECT_EQ(system_.ShellOpened(), (std::vector<std::string>{Path("chosen") + "/"}));
  wizard.FinishPageShown();
  EXPECT_TRUE(wizard.FinishPage().openReadmeChecked);
  EXPECT_FALSE(wizard.FinishPage().runHostEnabled);  // no host known
  // Run-host stays unchecked because the setter has no effect while the option is disabled.
  wizard.SetRunHost(true);
  EXPECT_FALSE(wizard.FinishPage().runHostChecked);
}

TEST_F(InstallerWizard, BackFromExtractToInstallForgetsTheExtractChoice) {
  MakeHost();
  kestrin::TKestrinWizard& wizard = Open();
  wizard.SelectOperation(TOperation::kExtractOnly);
  ASSERT_EQ(wizard.OperationPageNext(), TPageMove::kToExtract);
  wizard.ExtractPageOpened();
  wizard.OperationPageShown();  // the user went back
  wizard.SelectOperation(TOperation::kDataFolder);

  EXPECT_EQ(wizard.OperationPageNext(), TPageMove::kToFinish);
  EXPECT_FALSE(wizard.Target().extractOnly);
  EXPECT_TRUE(Exists("Data/PlugIns/Orvane.inf"));
  EXPECT_TRUE(Exists("V2/Kestrin.exe"));
  // A data folder install puts the uninstall entry under the current user, unlike the program
  // folder install, and opens nothing in the shell.
  EXPECT_TRUE(plat::registry::KeyExists(Root::kCurrentUser, kUninstallEntryKey));
  EXPECT_TRUE(system_.ShellOpened().empty());
}

TEST_F(InstallerWizard, RunningHostCancelCancelsTheWizard) {
  MakeHost();
  // A running host. The single answer cancels the prompt to end it, which cancels the whole wizard
  // before any close command is posted or anything is installed.
  system_.SetHost({true, "Velmo2MainFrame", true, 1, {}, {}, false});
  answers_ = {kestrin::kIdCancel};
  kestrin::TKestrinWizard& wizard = Open();

  EXPECT_EQ(wizard.OperationPageNext(), TPageMove::kCancelWizard);
  EXPECT_TRUE(wizard.Cancelled());
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Velmo is running. Are you sure to terminate Velmo?");
  EXPECT_TRUE(system_.Host().postedCommands.empty());
  EXPECT_FALSE(Exists("V2/PlugIns"));
}

TEST_F(InstallerWizard, HostThatDoesNotEndFailsTheInstall) {
  MakeHost();
  system_.SetHost({true, "Velmo2MainFrame", true, -1, {}, {}, false});
  // Three boxes take the three answers in order: OK to end the host, Retry, then Cancel. Two close
  // commands are posted, and Cancel gives up the install but still moves to the finish page.
  answers_ = {kestrin::kIdOk, kestrin::kIdRetry, kestrin::kIdCancel};
  kestrin::TKestrinWizard& wizard = Open();

  EXPECT_EQ(wizard.OperationPageNext(), TPageMove::kToFinish);
  EXPECT_EQ(system_.Host().postedCommands.size(), 2u);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text, "Could not teminate Velmo");
  EXPECT_EQ(boxes[2].flags, kestrin::kMbRetryCancel | kestrin::kMbIconExclamation);
  EXPECT_FALSE(Exists("V2/PlugIns"));

  // A failed install disables and unchecks both finish options, so Finish neither opens nor starts
  // anything.
  wizard.FinishPageShown();
  EXPECT_FALSE(wizard.FinishPage().succeeded);
  EXPECT_FALSE(wizard.FinishPage().openReadmeEnabled || wizard.FinishPage().openReadmeChecked);
  EXPECT_FALSE(wizard.FinishPage().runHostEnabled || wizard.FinishPage().runHostChecked);
  wizard.Finish();
  EXPECT_TRUE(system_.ShellOpened().empty());
  EXPECT_TRUE(system_.Started().empty());
}

TEST_F(InstallerWizard, HostProcessThatCannotBeOpenedCountsAsEnded) {
  MakeHost();
  // A host process that cannot be opened counts as ended, so the install goes ahead and no close
  // command is posted.
  system_.SetHost({true, "Velmo2MainFrame", false, -1, {}, {}, false});
  kestrin::TKestrinWizard& wizard = Open();
  EXPECT_EQ(wizard.OperationPageNext(), TPageMove::kToFinish);
  EXPECT_TRUE(wizard.Installed());
  EXPECT_TRUE(system_.Host().postedCommands.empty());
}

}  // namespace
}  // namespace kestrin_test
