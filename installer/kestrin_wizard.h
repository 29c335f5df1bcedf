// TKestrinWizard: the state and the decisions of the installer's three-page
// wizard, without any window. A view (a property sheet in wizard mode) shows
// the state it reads here and reports each event of its pages to the matching
// method; the return values tell it where to go.
//
// Page 1 (operation): radio buttons "program folder" [1004], "data folder"
// [1005], "extract only" [1007]; the caution [1012]/[1013]. Page 2 (extract):
// folder edit [1008], browse [1009], "open the folder" [1010]. Page 3
// (finish): "Finished installation." [1016] or "Failed installation." [1017],
// "Run Velmo" [1018], "Open README" [1011].
#pragma once

#include <functional>
#include <string>

#include "installer/install.h"
#include "installer/installer_system.h"
#include "installer/kestrin_setup.h"

namespace kestrin {

enum class TOperation { kProgramFolder, kDataFolder, kExtractOnly };

// Where the view goes after an event.
enum class TPageMove { kStay, kToOperation, kToExtract, kToFinish, kCancelWizard };

// The wizard buttons that are available (none while installing).
struct TWizardButtons {
  bool back = false;
  bool next = false;
  bool finish = false;
};

struct TOperationPageState {
  std::string introText;  // [1014]: message 3
  TOperation selected = TOperation::kExtractOnly;
  bool programFolderEnabled = false;  // [1004]
  bool dataFolderEnabled = false;     // [1005]; [1007] is always enabled
  bool cautionVisible = true;         // [1012] and [1013]
};

struct TExtractPageState {
  std::string folder;       // [1008]
  bool openFolder = false;  // [1010]
};

struct TFinishPageState {
  bool succeeded = false;  // [1016] shown when true, [1017] when false
  bool openReadmeChecked = false;
  bool openReadmeEnabled = false;  // [1011]
  bool runHostChecked = false;
  bool runHostEnabled = false;  // [1018]
};

class TKestrinWizard {
 public:
  // `system` and `setup` must outlive the wizard. `stateChanged`, when given, is called when the
  // state changes in the middle of an event (the buttons disabled and the wait cursor shown before
  // installing), so that the view can show it before the work starts.
  TKestrinWizard(TInstallerSystem& system, const TKestrinSetup& setup,
                 std::function<void()> stateChanged = {});
  TKestrinWizard(const TKestrinWizard&) = delete;
  TKestrinWizard& operator=(const TKestrinWizard&) = delete;

  // The title of every page: message 2.
  std::string Title() const;

  // --- Page 1 ---
  // Sets the intro text, the caution and the radio buttons from where the
  // plug-in is already installed.
  void OperationPageOpened();
  // Only Next is available.
  void OperationPageShown();
  // The user clicked a radio button; a disabled one is ignored.
  void SelectOperation(TOperation operation);
  // Extract only goes to page 2. Otherwise, after asking to end a running
  // host (Cancel cancels the wizard: Cancelled() becomes true and the view
  // closes the sheet as its Cancel button does), installs and goes to page 3.
  TPageMove OperationPageNext();

  // --- Page 2 ---
  // The folder becomes desktop + separator + Name (Name alone when the desktop
  // is unknown); "open the folder" checked.
  void ExtractPageOpened();
  // Back and Next are available.
  void ExtractPageShown();
  // The user edited the folder, or chose one in the folder browser.
  void SetExtractFolder(std::string folder);
  // The user changed "open the folder".
  void SetOpenFolder(bool open);
  // Extracts into the folder and goes to page 3. An empty folder (blanks
  // only) is refused: the page stays.
  TPageMove ExtractPageNext();

  // --- Page 3 ---
  // Sets the result texts and check boxes; only Finish is available; the
  // sheet's Cancel button is disabled.
  void FinishPageShown();
  // The user changed a check box; a disabled one is ignored.
  void SetOpenReadme(bool open);
  void SetRunHost(bool run);
  // Opens the read-me and starts the host as checked.
  void Finish();

  // --- The sheet ---
  // The sheet's Cancel button; true when the wizard may close (the Cancel
  // button is disabled while installing and on page 3).
  bool Cancel();

  const TOperationPageState& OperationPage() const { return operation_; }
  const TExtractPageState& ExtractPage() const { return extract_; }
  const TFinishPageState& FinishPage() const { return finish_; }
  const TWizardButtons& Buttons() const { return buttons_; }
  bool CancelEnabled() const { return cancelEnabled_; }
  bool WaitCursor() const { return waitCursor_; }
  // The target of the install that ran (destination and flags).
  const TInstallTarget& Target() const { return target_; }
  bool Installed() const { return installed_; }
  bool Cancelled() const { return cancelled_; }

 private:
  void ChangedMidEvent();
  // Disables Cancel and the wizard buttons, shows the wait cursor, runs
  // `work` (ending the host, installing) and keeps its result in installed_.
  void RunWork(const std::function<bool()>& work);

  TInstallerSystem& system_;
  const TKestrinSetup& setup_;
  std::function<void()> stateChanged_;
  char separator_;
  TOperationPageState operation_;
  TExtractPageState extract_;
  TFinishPageState finish_;
  TWizardButtons buttons_;
  bool cancelEnabled_ = true;
  bool waitCursor_ = false;
  TInstallTarget target_;
  bool installed_ = false;
  bool cancelled_ = false;
};

}  // namespace kestrin
