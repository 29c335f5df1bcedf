// The host's POP3 poll of a mailbox ("poll MAILBOX", and VMA_Command
// "ReceiveNew" for the current mailbox).
//
// The poll runs on a worker thread; the user-interface thread keeps pumping
// messages meanwhile. The worker stores each received message through a
// message sent to the main window (the data folder and the plug-in's
// VMC_OnRetrieve belong to the user-interface thread); when it ends it posts
// another, and the user-interface thread files the new messages by the
// mailbox's sorting rules and reports the result. One poll at a time.
//
//   pop3 > LINE | pop3 < LINE   the poll's commands and status replies
//   received MAILID             a message was stored in the inbox
//   filed MAILID                a sorting rule moved it
//   poll MAILBOX ok|failed listed=N skipped=N received=N filed=N [error=TEXT]
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/thread.h"
#include "standin/data_folder.h"
#include "standin/main_window.h"
#include "standin/output.h"
#include "standin/plugin_link.h"
#include "standin/pop3_client.h"

namespace standin {

class SocketConnection;

class Poller {
 public:
  Poller(Output* output, const DataFolder* data, PluginLink* plugin, MainWindow* mainWindow);
  ~Poller();
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;

  // Registers the main window's messages of the poll; call once the main
  // window exists.
  void Attach();

  // Starts polling the mailbox; a poll already running is an error.
  void Start(const std::string& mailbox);
  bool running() const { return poll_ != nullptr; }

  // Ends the message loop once the running poll has finished and been
  // reported; false (nothing arranged) when no poll runs.
  bool QuitWhenFinished();

  // Aborts a running poll (its connection is closed) and waits for the
  // worker, pumping messages; the poll is reported as failed.
  void AbortAndWait();

 private:
  struct Poll;
  struct Store;

  void Work(Poll* poll, MailboxAccount account, std::set<std::string> known);
  Status StoreReceived(const Pop3Message& message);
  void Finish();

  Output* output_;
  const DataFolder* data_;
  PluginLink* plugin_;
  MainWindow* mainWindow_;
  std::uint32_t storeMessage_ = 0, doneMessage_ = 0;
  bool quitWhenFinished_ = false;

  std::unique_ptr<Poll> poll_;
  std::mutex connectionMutex_;
  SocketConnection* connection_ = nullptr;  // of the running poll, for aborting
  bool abort_ = false;
};

}  // namespace standin
