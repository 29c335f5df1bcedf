// The host's main window "Velmo2MainFrame" with the children the plug-in
// looks for, and the plug-in's commands registered for the host's menus.
//
// Children, in this order: folder tree "Velmo2FolderTree", message list
// "Velmo2MessageList", the header bar "#32770" (Static "To:", Static, Edit),
// message view "Velmo2MessageView", and the status bar "msctls_statusbar32"
// holding a panel "#32770" with "msctls_progress32", Static (caption) and
// Static (detail). What the plug-in does to them is reported:
//   progress range=LO..HI|pos=N caption=C detail=D   the progress bar changed
//   statustext caption|detail TEXT                    WM_SETTEXT to a status text
//   listtimer N                                       WM_TIMER to the message list
//   wmcommand 0xID                                    WM_COMMAND to the main window that
//                                                     is no registered command (the host's
//                                                     own commands: hostcmd, menu choose)
//   status TEXT                                       VMA_SetMessageText
//
// The other parts of the host hand work to the user-interface thread through
// messages of their own to the main window (AddMessage): the command reader's
// lines, the poll's stored messages, the set-up of a compose window.
//
// User-interface thread only, except handles(), which the plug-in's threads
// may read once Create has returned.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"
#include "standin/output.h"
#include "standin/status.h"

namespace standin {

class MainWindow {
 public:
  struct Handles {
    plat::WindowHandle main = 0, tree = 0, list = 0, view = 0;
  };
  // Handles one message of the main window; returns its result.
  using MessageHandler = std::function<plat::LResult(plat::WParam wParam, plat::LParam lParam)>;

  explicit MainWindow(Output* output);
  // Destroys the windows when they still exist.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the main window and its children.
  Status Create();
  // Destroys them (before the plug-in is unloaded: it may have hooked them).
  void Destroy();

  Handles handles() const { return handles_; }
  plat::WindowHandle main() const { return handles_.main; }

  // Registers the window message named `name` and the handler that the main
  // window runs for it; returns the message number. Call before the message
  // can arrive.
  std::uint32_t AddMessage(std::string_view name, MessageHandler handler);
  // The handler the main window runs for its timer `id` (plat::SetTimer).
  void AddTimer(std::uintptr_t id, std::function<void()> handler);

  // "show": shows the main window, without making it active (the host runs
  // hidden otherwise: nothing here needs a picture of it but screenshots);
  // reports "shown".
  void Show();

  // Handlers for the folder tree (standin/folder_tree.h): the tree window's
  // messages, and the main window's WM_COMMAND and WM_NOTIFY before the
  // registered commands. A handler answers nothing for a message it leaves.
  using PartHandler = std::function<std::optional<plat::LResult>(
      std::uint32_t msg, plat::WParam wParam, plat::LParam lParam)>;
  void SetTreeHandler(PartHandler handler) { treeHandler_ = std::move(handler); }
  void SetFolderHandler(PartHandler handler) { folderHandler_ = std::move(handler); }

  // VMA_SetMessageText: the text shown in the status bar, reported as
  // "status TEXT".
  void ShowMessageText(const std::string& text);

  // "statusbar": reports the progress bar's range and position and the two
  // status texts as "statusbar range=LO..HI pos=N caption=C detail=D".
  void ReportStatusBar();

  // VMA_RegisterCommand: a command identifier (0 when no more fit), reported
  // as "registered id=0xID type=N caption=C".
  int RegisterCommand(const std::string& caption, int menuType, VmaCommandProc proc);
  // VMA_RegisterUICallback: false when no command has that identifier.
  bool RegisterUpdate(int commandId, VmaUpdateProc proc);
  // "run CAPTION": invokes the registered command with that caption, unless
  // its availability callback says it is greyed.
  void RunRegistered(const std::string& caption);
  // The state the availability callback of registered command `id` gives
  // for `window` (0 normal, 1 greyed, 2 checked); nothing when `id` is no
  // registered command or has no callback.
  std::optional<int> CommandState(int id, plat::WindowHandle window) const;
  // Runs registered command `id` for `window` (WM_COMMAND from a menu of
  // that window); false when `id` is no registered command.
  bool RunCommand(int id, plat::WindowHandle window);

 private:
  struct RegisteredCommand {
    int id = 0;
    std::string caption;
    int menuType = 0;
    VmaCommandProc proc = nullptr;
    VmaUpdateProc update = nullptr;
  };

  plat::LResult Proc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);
  plat::LResult ProgressProc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);
  std::string StatusTexts() const;

  Output* output_;
  Handles handles_;
  plat::WindowHandle progress_ = 0, caption_ = 0, detail_ = 0;
  long progressLow_ = 0, progressHigh_ = 100, progressPos_ = 0;  // what the plug-in set
  std::map<std::uint32_t, MessageHandler> messages_;
  std::map<std::uintptr_t, std::function<void()>> timers_;
  std::vector<RegisteredCommand> commands_;
  PartHandler treeHandler_;
  PartHandler folderHandler_;
};

}  // namespace standin
