// Uninstalling through the command line that the uninstall entry holds.
#include "installer/uninstall.h"

#include "installer/install.h"
#include "installer/kestrin_main.h"
#include "installer_fixture.h"

namespace kestrin_test {
namespace {

using plat::registry::Root;

// This runner fails the test if it is called, because an uninstall must never reach the wizard.
class NoWizard : public kestrin::TWizardRunner {
 public:
  bool Run(kestrin::TKestrinWizard&) override {
    ADD_FAILURE() << "uninstalling shows no wizard";
    return true;
  }
};

// A system whose deletions of names containing `failing` fail, as files in
// use would.
class LockedFileSystem : public kestrin::TNativeInstallerSystem {
 public:
  std::string failing;
  // Only deletions whose pattern contains `failing` fail, and an empty `failing` never fails;
  // every other deletion goes to the native system.
  plat::TStatus DeleteMatching(std::string_view pattern) override {
    if (!failing.empty() && pattern.find(failing) != std::string_view::npos) {
      return plat::TStatus::IoError("in use");
    }
    return TNativeInstallerSystem::DeleteMatching(pattern);
  }
};

class InstallerUninstall : public InstallerTest {
 protected:
  // Installs the package with a [Delete] list into the program folder and
  // returns the arguments of the uninstall entry's command.
  std::string InstallWithDeleteList() {
    // The Delete list mixes wildcards, a folder, a deep file and entries that reach outside the
    // plug-in folder: a parent path, an absolute path and ".". The tests expect the files outside
    // to survive.
    WritePackage(std::string(kStandardInf) +
                 "[Delete]\r\n0=*.log\r\n1=cache\r\n2=..\\..\\outside.txt\r\n"
                 "3=deep\\a\\b\\gone.dat\r\n4=/etc/hostname\r\n5=.\r\n");
    MakeHost();
    const kestrin::TKestrinSetup setup = Setup();
    EXPECT_TRUE(kestrin::Install(system_, setup, {Path("V2/PlugIns") + "/", false, false, false}));
    // Writing DisplayName under the current user creates a user entry too, so the uninstall must
    // remove the entry under both roots.
    plat::registry::WriteString(Root::kCurrentUser, kUninstallEntryKey, "DisplayName", "Orvane");
    const std::string command =
        RegString(Root::kLocalMachine, kUninstallEntryKey, "UninstallString").value_or("");
    const std::string program = "\"" + Path("V2/Kestrin.exe") + "\" ";
    // The command must begin with the quoted installer and a blank; the rest, starting with "/u",
    // is what the run receives.
    EXPECT_EQ(command.rfind(program, 0), 0u);
    return command.substr(program.size());
  }

  NoWizard noWizard_;
};

// The listed files are removed, with wildcards matching in any case, along with the folders the
// list names, the deep file, the description and the read-me. The same files are removed from the
// data folder's PlugIns, and unrelated files stay.
TEST_F(InstallerUninstall, DeletesTheInstalledNamesAndTheEntry) {
  const std::string arguments = InstallWithDeleteList();
  Write("V2/PlugIns/session.log", "x");
  Write("V2/PlugIns/OLD.LOG", "x");
  Write("V2/PlugIns/keep.txt", "other plug-in");
  Write("V2/PlugIns/cache/c1/data", "x");
  Write("V2/PlugIns/deep/a/b/gone.dat", "x");
  Write("V2/PlugIns/deep/a/keep.txt", "x");
  Write("V2/outside.txt", "host file");
  Write("outside.txt", "user file");
  Write("Data/PlugIns/Orvane.dll", "copy in the data folder");
  Write("Data/PlugIns/lang/Orvane.fr", "x");
  Write("Data/PlugIns/Other.dll", "another plug-in");

  // With no answers queued, the fixture answers Yes to the yes/no confirmation.
  EXPECT_EQ(kestrin::RunKestrin(system_, arguments, noWizard_), 0);

  for (const char* gone :
       {"V2/PlugIns/Orvane.dll", "V2/PlugIns/lang", "V2/PlugIns/session.log", "V2/PlugIns/OLD.LOG",
        "V2/PlugIns/cache", "V2/PlugIns/deep/a/b", "V2/PlugIns/Orvane.inf", "V2/PlugIns/readme.txt",
        "Data/PlugIns/Orvane.dll", "Data/PlugIns/lang"}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  for (const char* kept : {"V2/PlugIns/keep.txt", "V2/PlugIns/deep/a/keep.txt", "V2/outside.txt",
                           "outside.txt", "Data/PlugIns/Other.dll", "V2/V2.exe"}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }
  EXPECT_FALSE(plat::registry::KeyExists(Root::kLocalMachine, kUninstallEntryKey));
  EXPECT_FALSE(plat::registry::KeyExists(Root::kCurrentUser, kUninstallEntryKey));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Are you sure you want to uninstall Orvane?");
  EXPECT_EQ(boxes[0].flags, kestrin::kMbYesNo | kestrin::kMbIconQuestion);
  EXPECT_EQ(boxes[1].text, "Finished uninstallation.");
  EXPECT_EQ(boxes[1].flags, kestrin::kMbIconInformation);
  EXPECT_EQ(boxes[1].caption, "Kestrin");
}

// Folders emptied by deleting the deep file are removed upward, but PlugIns itself stays.
TEST_F(InstallerUninstall, EmptiedFoldersGoUpToThePlugInFolderOnly) {
  const std::string arguments = InstallWithDeleteList();
  Write("V2/PlugIns/deep/a/b/gone.dat", "x");

  EXPECT_EQ(kestrin::RunKestrin(system_, arguments, noWizard_), 0);

  EXPECT_FALSE(Exists("V2/PlugIns/deep"));
  EXPECT_TRUE(Exists("V2/PlugIns"));  // empty now, but the host's own folder
  EXPECT_TRUE(std::filesystem::is_empty(root_ / "V2/PlugIns"));
}

// Each stopping answer leaves the plug-in, the description and the entry in place. The box count
// equals the number of answers given, so no box follows the one that stops.
TEST_F(InstallerUninstall, AnswersThatStopIt) {
  struct Case {
    const char* what;
    bool hostRunning;
    std::deque<int> answers;
  };
  const Case cases[] = {
      {"No to message 5", false, {kestrin::kIdNo}},
      {"Cancel to message 7", true, {kestrin::kIdYes, kestrin::kIdCancel}},
      {"Cancel to message 4", true, {kestrin::kIdYes, kestrin::kIdOk, kestrin::kIdCancel}},
  };
  const std::string arguments = InstallWithDeleteList();
  for (const Case& c : cases) {
    // The first field is the case's host-running flag; when it is false, only the confirmation box
    // appears.
    system_.SetHost({c.hostRunning, "Velmo2MainFrame", true, -1, {}, {}, false});
    // The fixture pops these answers in order, one per box.
    answers_ = c.answers;
    EXPECT_EQ(kestrin::RunKestrin(system_, arguments, noWizard_), 0) << c.what;
    EXPECT_TRUE(Exists("V2/PlugIns/Orvane.dll")) << c.what;
    EXPECT_TRUE(Exists("V2/PlugIns/Orvane.inf")) << c.what;
    EXPECT_TRUE(plat::registry::KeyExists(Root::kLocalMachine, kUninstallEntryKey)) << c.what;
    EXPECT_EQ(Boxes().size(), c.answers.size()) << c.what;
    plat::ClearShownMessageBoxes();
  }
}

TEST_F(InstallerUninstall, EndsTheRunningHostFirst) {
  const std::string arguments = InstallWithDeleteList();
  system_.SetHost({true, "Velmo2MainFrame", true, 2, {}, {}, false});
  // The answers are Yes to confirm, OK to end the host, then Retry after the first attempt fails.
  answers_ = {kestrin::kIdYes, kestrin::kIdOk, kestrin::kIdRetry};

  EXPECT_EQ(kestrin::RunKestrin(system_, arguments, noWizard_), 0);

  // Each attempt posts the same command and then waits 15000; the Retry answer makes a second
  // attempt.
  EXPECT_EQ(system_.Host().postedCommands, (std::vector<uint32_t>{0xE141, 0xE141}));
  EXPECT_EQ(system_.Host().waits, (std::vector<uint32_t>{15000, 15000}));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[1].text, "Velmo is running. Are you sure to terminate Velmo?");
  EXPECT_EQ(boxes[1].flags, kestrin::kMbOkCancel | kestrin::kMbIconExclamation);
  EXPECT_EQ(boxes[2].text, "Could not teminate Velmo");
  EXPECT_EQ(boxes[2].flags, kestrin::kMbRetryCancel | kestrin::kMbIconExclamation);
  EXPECT_EQ(boxes[3].text, "Finished uninstallation.");
  EXPECT_FALSE(Exists("V2/PlugIns/Orvane.dll"));
}

TEST_F(InstallerUninstall, AFileThatCannotBeDeletedKeepsTheEntryForAnotherTry) {
  // The uninstall runs through this separate system; both systems get the same program path, so
  // install and uninstall agree on where the installer lives.
  LockedFileSystem locked;
  locked.SetProgramPath(Path("download/Kestrin.exe"));
  system_.SetProgramPath(Path("download/Kestrin.exe"));
  const std::string arguments = InstallWithDeleteList();
  // `failing` is set only after the install, so only the uninstall's deletions are blocked.
  locked.failing = "Orvane.fr";

  EXPECT_EQ(kestrin::RunKestrin(locked, arguments, noWizard_), 0);

  // The other files are still deleted. The locked one stays, and the description and entry are
  // kept so the uninstall can run again.
  EXPECT_FALSE(Exists("V2/PlugIns/Orvane.dll"));
  EXPECT_TRUE(Exists("V2/PlugIns/lang/Orvane.fr"));
  EXPECT_TRUE(Exists("V2/PlugIns/Orvane.inf"));
  EXPECT_TRUE(plat::registry::KeyExists(Root::kLocalMachine, kUninstallEntryKey));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Failed uninstallation.");
  EXPECT_EQ(boxes[1].flags, kestrin::kMbIconExclamation);
}

}  // namespace
}  // namespace kestrin_test
