// The stand-in host: the windows of the mail client that the plug-in looks
// for, the state behind the VMA_ functions (current mailbox, folder, mail,
// registered commands, compose windows), the command interface on standard
// input and the POP3 poll.
//
// Threads: everything runs on the user-interface thread (the one that calls
// Start and Run) except the input reader, which hands lines over with
// PostInput, and the poll worker, which stores each received message through
// a message sent to the main window. The current selection is also read by
// the plug-in's gateway thread and is guarded by a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/thread.h"
#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"
#include "standin/answer_queue.h"
#include "standin/command.h"
#include "standin/compose_window.h"
#include "standin/data_folder.h"
#include "standin/output.h"
#include "standin/pop3_client.h"
#include "standin/status.h"

namespace standin {

class SocketConnection;

class Host {
 public:
  struct Options {
    std::string dataFolder;
    std::string pluginPath;  // empty: run without a plug-in
  };

  Host(Options options, Output* output);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host of this process while one exists (the VMA_ exports use it).
  static Host* Instance();

  // Creates the windows, loads the plug-in and calls VMC_OnStart. Prints
  // "ready" when done.
  Status Start();

  // Runs the message loop until quit, then stops the poll, calls VMC_OnExit,
  // destroys the windows and prints "bye". Returns the exit code.
  int Run();

  // Any thread: queues one input line for the user-interface thread. After
  // "quit" further lines are ignored; a running poll is finished first.
  void PostInput(std::string line);

  // Any thread (a stop signal): ends the host at once, aborting a running
  // poll.
  void PostAbort();

  // --- State behind the VMA_ functions ---------------------------------
  const DataFolder& data() const { return data_; }
  Output& output() { return *output_; }

  struct Windows {
    plat::WindowHandle main = 0, tree = 0, list = 0, view = 0;
  };
  Windows windows() const { return windows_; }

  // Host commands by name ("Compose", "Reply", "ReceiveNew", "FilteringMgr").
  bool RunHostCommand(const std::string& name);

  int RegisterCommand(const std::string& caption, int menuType, VmaCommandProc proc);
  bool RegisterUpdate(int commandId, VmaUpdateProc proc);

  std::string CurrentMailbox() const;
  std::string CurrentFolder() const;
  std::string CurrentMail() const;
  // Select; false (with the reason printed) when the item does not exist.
  bool SelectMailbox(const std::string& id);
  bool SelectFolder(const std::string& id);
  bool SelectMail(const std::string& id);
  // Marks a mail of the current folder as selected or not.
  bool SetMailSelected(const std::string& id, bool selected);
  // Mails of the current folder (selected ones only when asked).
  std::vector<std::string> CurrentFolderMails() const;
  bool IsMailSelected(const std::string& id) const;

  void ShowStatusText(const std::string& text);

  std::string TempFolder() const;
  std::string NewTempFileName(const std::string& extension);

  // VMA_ComposeMail: opens a compose window (mode 0) addressed to the
  // "mailto:" link's recipient; VMC_OnOpenCompose follows from the message
  // loop. Returns the window, 0 on failure.
  plat::WindowHandle OpenCompose(const std::string& url);
  // The message of an open compose window; null for another window.
  std::string* ComposeSource(plat::WindowHandle compose);

 private:
  struct RegisteredCommand {
    int id = 0;
    std::string caption;
    int menuType = 0;
    VmaCommandProc proc = nullptr;
    VmaUpdateProc update = nullptr;
  };
  struct PollStore;

  Status CreateWindows();
  Status LoadPlugin();
  plat::LResult MainProc(plat::WindowHandle window, std::uint32_t msg, plat::WParam wParam,
                         plat::LParam lParam);
  void HandleInput();
  void Execute(const Command& command);
  void Error(const std::string& text);
  int AnswerMessageBox(const plat::ShownMessageBox& box);

  void StartPoll(const std::string& mailbox);
  struct Poll;
  void PollWorker(Poll* poll, MailboxAccount account, std::set<std::string> known);
  Status StoreReceived(const Pop3Message& message);
  void FinishPoll();
  void AbortPollAndWait();

  // Compose windows driven by commands; they act on the newest open one.
  ComposeWindow* AddCompose(int mode, std::string text);
  ComposeWindow* FindCompose(plat::WindowHandle window);
  ComposeWindow* CurrentCompose();
  void CloseCompose(ComposeWindow* compose);
  void SetUpCompose(plat::WindowHandle window);
  void ComposeForCommand(int mode, const std::string& parent);
  void ExecuteOnCompose(const Command& command, ComposeWindow* compose);
  void SendCompose(ComposeWindow* compose);
  std::string NewMessageId();
  void SetRegistryValue(const std::string& name, const std::string& value);

  void RunRegistered(const std::string& caption);
  void ReportStatusBar();
  void ReportPlugInInfo();

  Options options_;
  Output* output_;
  DataFolder data_;
  Windows windows_;
  plat::WindowHandle progress_ = 0, caption_ = 0, detail_ = 0;
  long progressLow_ = 0, progressHigh_ = 100, progressPos_ = 0;  // what the plug-in set
  std::uint32_t inputMessage_ = 0, storeMessage_ = 0, pollDoneMessage_ = 0;

  std::mutex inputMutex_;
  std::deque<std::string> input_;
  bool inputClosed_ = false;    // "quit" seen: later lines are ignored
  bool quitAfterPoll_ = false;  // end the loop once the running poll ends
  std::atomic<bool> abortRequested_{false};

  AnswerQueue answers_;

  mutable std::mutex selectionMutex_;
  std::string mailbox_, folder_, mail_;
  std::set<std::string> selectedMails_;

  std::vector<RegisteredCommand> commands_;
  std::vector<std::unique_ptr<ComposeWindow>> composes_;  // in opening order
  unsigned tempCounter_ = 0;
  unsigned messageIdCounter_ = 0;
  bool executing_ = false;  // a command runs; input seen while it pumps waits

  plat::Library plugin_;
  VMC_OnStart_t onStart_ = nullptr;
  VMC_OnExit_t onExit_ = nullptr;
  VMC_OnOpenFolder_t onOpenFolder_ = nullptr;
  VMC_OnOpenMail_t onOpenMail_ = nullptr;
  VMC_OnRetrieve_t onRetrieve_ = nullptr;
  VMC_OnFinishRetrieve_t onFinishRetrieve_ = nullptr;
  VMC_OnOpenCompose_t onOpenCompose_ = nullptr;
  VMC_OnOutgoing_t onOutgoing_ = nullptr;
  VMC_OnSend_t onSend_ = nullptr;
  bool started_ = false;

  // The running poll, if any. The worker writes status and outcome, then
  // sets `done`; the user-interface thread reads them only after that.
  struct Poll {
    std::string mailboxId;
    std::vector<std::string> received;  // mail identifiers in the inbox
    Pop3Outcome outcome;
    Status status;
    std::shared_ptr<plat::Event> done;
    plat::Thread thread;
  };
  std::unique_ptr<Poll> poll_;
  std::mutex connectionMutex_;
  SocketConnection* connection_ = nullptr;  // of the running poll, for aborting
  bool abortPoll_ = false;
};

}  // namespace standin
