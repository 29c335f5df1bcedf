/*
 * Keeps the state of the three wizard pages and decides each move. The view calls the Opened and
 * Shown methods when a page appears, the Set and Select methods on user input, and the Next
 * methods to leave a page, then reads the state back through the accessors. Both Next methods fill
 * target_ afresh and run the install through RunWork, whose result in installed_ drives the finish
 * page. Finish then acts on target_.destination and the host's program folder. Cancel is refused
 * once RunWork or FinishPageShown has disabled it.
 */
#include "installer/kestrin_wizard.h"

#include "installer/host_terminate.h"
#include "installer/install_paths.h"

namespace kestrin {

// The separator is taken once from the system and used for every path built here.
TKestrinWizard::TKestrinWizard(TInstallerSystem& system, const TKestrinSetup& setup,
                               std::function<void()> stateChanged)
    : system_(system),
      setup_(setup),
      stateChanged_(std::move(stateChanged)),
      separator_(system.PathSeparator()) {}

std::string TKestrinWizard::Title() const {
  return setup_.messages.Text(TMessageId::kWizardTitle, setup_.inf.name);
}

void TKestrinWizard::ChangedMidEvent() {
  if (stateChanged_) stateChanged_();
}

void TKestrinWizard::RunWork(const std::function<bool()>& work) {
  // No way back or out while files are copied; the view shows that first.
  cancelEnabled_ = false;
  buttons_ = TWizardButtons{};
  waitCursor_ = true;
  // stateChanged_ runs before the work, so the disabled buttons and the wait cursor are visible
  // during a long copy.
  ChangedMidEvent();
  // installed_ keeps only the last work's result. cancelEnabled_ is never set back to true, so no
  // install attempt can be followed by a cancel.
  installed_ = work();
  waitCursor_ = false;
}

void TKestrinWizard::OperationPageOpened() {
  operation_.introText = setup_.messages.Text(TMessageId::kStartInstall, setup_.inf.name);
  // With no program folder, extracting is the only choice and the caution is shown.
  if (setup_.host.programFolder.empty()) {
    operation_.cautionVisible = true;
    operation_.selected = TOperation::kExtractOnly;
    operation_.programFolderEnabled = false;
    operation_.dataFolderEnabled = false;
    return;
  }
  operation_.cautionVisible = false;
  // An existing install is found by probing the first listed file below each PlugIns folder. With
  // no files listed, the probe is of the PlugIns path alone.
  const std::string first = setup_.inf.files.empty()
                                ? std::string()
                                : WithSeparators(setup_.inf.files.front(), separator_);
  const std::string programPlugIns =
      THostLocations::PlugInsBelow(setup_.host.programFolder, separator_);
  const std::string dataPlugIns = THostLocations::PlugInsBelow(setup_.host.dataFolder, separator_);
  // Example: for program folder P and first file "K/a.dll", this tests "K/a.dll" below P's PlugIns
  // folder. If it is there, only the program-folder choice is offered, so an update lands in the
  // same place.
  if (system_.FileExists(programPlugIns + first)) {
    operation_.selected = TOperation::kProgramFolder;
    operation_.programFolderEnabled = true;
    operation_.dataFolderEnabled = false;
  } else if (!dataPlugIns.empty() && system_.FileExists(dataPlugIns + first)) {
    operation_.selected = TOperation::kDataFolder;
    operation_.programFolderEnabled = false;
    operation_.dataFolderEnabled = true;
  } else {
    // Without a data folder, "data folder" has no place to go.
    operation_.selected = TOperation::kProgramFolder;
    operation_.programFolderEnabled = true;
    operation_.dataFolderEnabled = !dataPlugIns.empty();
  }
}

void TKestrinWizard::OperationPageShown() { buttons_ = TWizardButtons{false, true, false}; }

void TKestrinWizard::SelectOperation(TOperation operation) {
  // A disabled choice is ignored here even if the view passes the click on.
  if (operation == TOperation::kProgramFolder && !operation_.programFolderEnabled) return;
  if (operation == TOperation::kDataFolder && !operation_.dataFolderEnabled) return;
  operation_.selected = operation;
}

TPageMove TKestrinWizard::OperationPageNext() {
  // The flags follow the choice made now: after going back from page 2 to
  // choose an install, nothing of the extract choice remains.
  target_ = TInstallTarget{};
  if (operation_.selected == TOperation::kExtractOnly) {
    target_.extractOnly = true;
    return TPageMove::kToExtract;
  }
  target_.toDataFolder = operation_.selected == TOperation::kDataFolder;
  target_.destination = THostLocations::PlugInsBelow(
      target_.toDataFolder ? setup_.host.dataFolder : setup_.host.programFolder, separator_);

  // The window's id is kept so that the same window is ended inside the work.
  const TWindowId host = system_.FindTopWindow(kHostWindowClass);
  // Any answer other than OK cancels the wizard before anything is changed.
  if (host != 0 && ShowMessage(system_, setup_.messages.Text(TMessageId::kHostRunning),
                               kMbOkCancel | kMbIconExclamation) != kIdOk) {
    cancelled_ = true;
    return TPageMove::kCancelWizard;
  }
  RunWork([&] {
    // The && stops at a failed host termination: Install does not run, installed_ is false and the
    // finish page reports failure.
    return (host == 0 || TerminateHost(system_, setup_.messages, host)) &&
           Install(system_, setup_, target_);
  });
  return TPageMove::kToFinish;
}

void TKestrinWizard::ExtractPageOpened() {
  const std::string desktop = system_.DesktopFolder();
  // Without a desktop the name alone stays below the description's folder
  // rather than at the top of the drive.
  extract_.folder = desktop.empty() ? setup_.inf.name : desktop + separator_ + setup_.inf.name;
  extract_.openFolder = true;
}

void TKestrinWizard::ExtractPageShown() { buttons_ = TWizardButtons{true, true, false}; }

void TKestrinWizard::SetExtractFolder(std::string folder) { extract_.folder = std::move(folder); }

void TKestrinWizard::SetOpenFolder(bool open) { extract_.openFolder = open; }

TPageMove TKestrinWizard::ExtractPageNext() {
  // An empty folder, or one of only spaces and tabs, keeps the page open without a message.
  if (extract_.folder.find_first_not_of(" \t") == std::string::npos) return TPageMove::kStay;
  target_ = TInstallTarget{};
  target_.extractOnly = true;
  // The trailing separator lets file names be appended directly to the destination.
  target_.destination = WithTrailingSeparator(extract_.folder, separator_);
  target_.openFolder = extract_.openFolder;
  RunWork([&] { return Install(system_, setup_, target_); });
  return TPageMove::kToFinish;
}

void TKestrinWizard::FinishPageShown() {
  cancelEnabled_ = false;
  finish_.succeeded = installed_;
  finish_.openReadmeEnabled = installed_ && !setup_.inf.readme.empty();
  // The read-me and run-host boxes start checked when enabled; after a failed install both are
  // off.
  finish_.openReadmeChecked = finish_.openReadmeEnabled;
  finish_.runHostEnabled = installed_ && !setup_.host.programFolder.empty();
  finish_.runHostChecked = finish_.runHostEnabled;
  buttons_ = TWizardButtons{false, false, true};
}

void TKestrinWizard::SetOpenReadme(bool open) {
  if (finish_.openReadmeEnabled) finish_.openReadmeChecked = open;
}

void TKestrinWizard::SetRunHost(bool run) {
  if (finish_.runHostEnabled) finish_.runHostChecked = run;
}

void TKestrinWizard::Finish() {
  if (finish_.openReadmeChecked) {
    // The read-me is opened where the files went, so after an extract it lies below the chosen
    // folder.
    system_.ShellOpen(target_.destination + WithSeparators(setup_.inf.readme, separator_));
  }
  if (finish_.runHostChecked) {
    // The path is programFolder with kHostProgram appended directly; the working folder is
    // programFolder.
    system_.StartProgram(setup_.host.programFolder + std::string(kHostProgram),
                         setup_.host.programFolder);
  }
}

bool TKestrinWizard::Cancel() {
  // A refused Cancel leaves cancelled_ unchanged.
  if (!cancelEnabled_) return false;
  cancelled_ = true;
  return true;
}

}  // namespace kestrin
