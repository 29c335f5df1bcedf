// One run from the command line: missing and invalid descriptions, the
// wizard handed to the runner, a runner that cannot show it.
#include "installer/kestrin_main.h"

#include "installer_fixture.h"

namespace kestrin_test {
namespace {

// This runner drives the wizard's pages in order: the operation page, the extract page only when
// the operation page moves there, then the finish page. It counts runs and records the title.
class ScriptedRunner : public kestrin::TWizardRunner {
 public:
  bool canShow = true;
  int runs = 0;
  std::string title;
  bool Run(kestrin::TKestrinWizard& wizard) override {
    ++runs;
    title = wizard.Title();
    // Returning false stands for a wizard that cannot be shown, and no page is driven.
    if (!canShow) return false;
    wizard.OperationPageOpened();
    wizard.OperationPageShown();
    if (wizard.OperationPageNext() == kestrin::TPageMove::kToExtract) {
      wizard.ExtractPageOpened();
      wizard.ExtractPageNext();
    }
    wizard.FinishPageShown();
    wizard.Finish();
    return true;
  }
};

class KestrinRun : public InstallerTest {
 protected:
  ScriptedRunner runner_;
};

// A missing file, empty arguments or a folder in place of the description all end with code 1,
// with no message and no wizard.
TEST_F(KestrinRun, MissingDescriptionEndsWithCode1) {
  EXPECT_EQ(kestrin::RunKestrin(system_, "\"" + Path("none.inf") + "\"", runner_), 1);
  EXPECT_EQ(kestrin::RunKestrin(system_, "/u " + Path("none.inf"), runner_), 1);
  EXPECT_EQ(kestrin::RunKestrin(system_, "", runner_), 1);
  EXPECT_EQ(kestrin::RunKestrin(system_, Path("pkg"), runner_), 1);  // a folder
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(runner_.runs, 0);
}

// A Files list that starts at key 1 is empty, so the description is unusable. The run returns 0
// after one exclamation box and never reaches the wizard.
TEST_F(KestrinRun, InvalidDescriptionShowsMessage1) {
  Write("pkg/Orvane.inf",
        "[General]\r\nName=Orvane\r\nUninstallKey=OrvaneNews\r\n[Files]\r\n1=a\r\n");
  EXPECT_EQ(kestrin::RunKestrin(system_, Path("pkg/Orvane.inf"), runner_), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Invalid inf file");
  EXPECT_EQ(Boxes()[0].caption, "Kestrin");
  EXPECT_EQ(Boxes()[0].flags, kestrin::kMbIconExclamation);
  EXPECT_EQ(runner_.runs, 0);
}

TEST_F(KestrinRun, RelativeQuotedNameWithBlanksRunsTheWizardThere) {
  Write("my pkg/Orvane.inf", kStandardInf);
  Write("my pkg/Orvane.dll", "plug-in");
  Write("my pkg/lang/Orvane.fr", "strings");
  Write("my pkg/readme.txt", "read me");
  // The quoted relative name below is resolved from this current folder.
  ASSERT_TRUE(system_.SetCurrentFolder(root_.string()));

  EXPECT_EQ(kestrin::RunKestrin(system_, "\"my pkg/Orvane.inf\"", runner_), 0);

  EXPECT_EQ(runner_.runs, 1);
  EXPECT_EQ(runner_.title, "Orvane Install Wizard");
  // The run leaves the current folder set to the description's own folder.
  EXPECT_EQ(system_.CurrentFolder(), Path("my pkg"));
  // The destination is the fixture's desktop folder plus the plug-in's name.
  EXPECT_EQ(Read("Desktop/Orvane/Orvane.dll"), "plug-in");  // no host: extracted
  EXPECT_TRUE(Boxes().empty());
}

// A runner that returns false still gives code 0, with one error box whose text starts with the
// failure line.
TEST_F(KestrinRun, WizardThatCannotBeShownIsReported) {
  WritePackage();
  runner_.canShow = false;
  EXPECT_EQ(kestrin::RunKestrin(system_, Path("pkg/Orvane.inf"), runner_), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text.rfind("PropertySheet() failed\r\n", 0), 0u);
  EXPECT_EQ(Boxes()[0].flags, kestrin::kMbIconError);
}

}  // namespace
}  // namespace kestrin_test
