/*
 * Runs one POP3 poll on a worker thread and hands each received message to the user-interface
 * thread through a sent window message. That handler stores the message in the inbox, keeps its
 * UIDL and calls VMC_OnRetrieve. When the worker ends, it sets the poll's event and posts a done
 * message. Finish then joins the thread, files the new messages and reports the counts.
 * AbortAndWait closes the connection under connectionMutex_ and pumps messages until the worker is
 * done.
 */
#include "standin/poller.h"

#include <iterator>

#include "platform/message_queue.h"
#include "standin/command.h"
#include "standin/inbox_filer.h"
#include "standin/socket_connection.h"

namespace standin {

namespace {

// Thirty seconds to connect; after that, each line may take up to five minutes.
constexpr int kConnectTimeoutMs = 30000;
// The gateway may collect articles for a long time before it answers LIST.
constexpr int kLineTimeoutMs = 300000;

// The store handler returns this so the worker can tell a handled message from a send that failed.
constexpr plat::LResult kStored = 1;  // the store message was handled
constexpr int kWaitForever = -1;

}  // namespace

// The running poll. The worker writes status and outcome, then sets `done`;
// the user-interface thread reads them only after that.
struct Poller::Poll {
  std::string mailboxId;
  std::vector<std::string> received;  // mail identifiers in the inbox
  Pop3Outcome outcome;
  Status status;
  std::shared_ptr<plat::Event> done;
  plat::Thread thread;
};

// A received message on its way to the user-interface thread, and the
// result of storing it.
struct Poller::Store {
  const Pop3Message* message = nullptr;
  Status status;
};

Poller::Poller(Output* output, const DataFolder* data, PluginLink* plugin, MainWindow* mainWindow)
    : output_(output), data_(data), plugin_(plugin), mainWindow_(mainWindow) {}

Poller::~Poller() = default;

void Poller::Attach() {
  storeMessage_ =
      mainWindow_->AddMessage("VelmoStandinPollStore", [this](plat::WParam, plat::LParam lParam) {
        auto* store = reinterpret_cast<Store*>(lParam);
        store->status = StoreReceived(*store->message);
        return kStored;
      });
  doneMessage_ =
      mainWindow_->AddMessage("VelmoStandinPollDone", [this](plat::WParam, plat::LParam) {
        Finish();
        return plat::LResult{0};
      });
}

void Poller::Start(const std::string& mailbox) {
  if (poll_) {
    output_->Error("a poll is running already");
    return;
  }
  std::string id;
  Status s = data_->MailboxId(mailbox, &id);
  // Each check runs only while the previous ones succeeded, and the first failure is reported; a
  // name that resolved to no identifier is reported as it was given.
  if (s.ok() && !data_->FolderExists(id)) s = Status::Error("no such mailbox: " + id);
  MailboxAccount account;
  if (s.ok()) s = data_->ReadAccount(id, &account);
  std::set<std::string> known;
  if (s.ok()) s = data_->LoadUidls(id, &known);
  if (!s.ok()) {
    output_->Line("poll " + EscapeField(id.empty() ? mailbox : id) +
                  " failed received=0 error=" + EscapeField(s.message()));
    return;
  }
  {
    std::lock_guard lock(connectionMutex_);
    // Reset before the worker starts, so the abort of an earlier poll does not stop this one.
    abort_ = false;
  }
  poll_ = std::make_unique<Poll>();
  poll_->mailboxId = id;
  poll_->done = plat::Event::Create(true, false);
  Poll* poll = poll_.get();
  // The worker gets its own copies of the account and the known UIDLs; poll stays owned by poll_
  // until Finish joins the thread.
  poll_->thread.Start([this, poll, account, known = std::move(known)]() mutable {
    Work(poll, std::move(account), std::move(known));
  });
}

bool Poller::QuitWhenFinished() {
  if (!poll_) return false;
  quitWhenFinished_ = true;
  return true;
}

void Poller::Work(Poll* poll, MailboxAccount account, std::set<std::string> known) {
  auto connection = std::make_unique<SocketConnection>(kLineTimeoutMs);
  Status s;
  {
    // Registering the connection under the lock lets AbortAndWait close it; an abort that came
    // first skips the connect.
    std::lock_guard lock(connectionMutex_);
    if (abort_) s = Status::Error("aborted");
    connection_ = connection.get();
  }
  Pop3Outcome outcome;
  if (s.ok()) s = connection->Open(account.server, account.port, kConnectTimeoutMs);
  if (s.ok()) {
    Pop3Client client(connection.get(), [this](std::string_view dir, std::string_view line) {
      output_->Line("pop3 " + std::string(dir) + " " + EscapeField(line));
    });
    s = client.Poll(
        {account.user, account.password}, known,
        [this](const Pop3Message& message) {
          Store store;
          store.message = &message;
          // SendMessage returns only after the handler has stored the message, so the status read
          // from store is final.
          if (plat::SendMessage(mainWindow_->main(), storeMessage_, 0,
                                reinterpret_cast<plat::LParam>(&store)) != kStored) {
            return Status::Error("the host has gone");
          }
          return store.status;
        },
        &outcome);
  }
  {
    std::lock_guard lock(connectionMutex_);
    // Unregistered before the connection is destroyed, so an abort never closes a freed
    // connection.
    connection_ = nullptr;
  }
  connection.reset();
  poll->status = s;
  poll->outcome = outcome;
  poll->done->Set();
  // In a normal poll this post is what triggers Finish; AbortAndWait also calls Finish itself.
  plat::PostMessage(mainWindow_->main(), doneMessage_, 0, 0);
}

Status Poller::StoreReceived(const Pop3Message& message) {
  if (!poll_) return Status::Error("no poll");
  std::string mailId;
  Status s = data_->AddMessage(DataFolder::InboxOf(poll_->mailboxId), message.text, &mailId);
  if (!s.ok()) return s;
  poll_->received.push_back(mailId);
  output_->Line("received " + EscapeField(mailId));
  // Without a UIDL the message cannot be recognised by a later poll. A failed UIDL write returns
  // an error, so the server keeps the message and the poll stops, while the copy stays in the
  // inbox.
  if (!message.uidl.empty()) {
    s = data_->AddUidl(poll_->mailboxId, message.uidl);
    if (!s.ok()) return Status::Error("stored as " + mailId + " but UIDL not kept: " + s.message());
  }
  plugin_->Retrieve(message.text, mailId);
  return Status::OK();
}

void Poller::Finish() {
  // Does nothing before the worker has set its event, and nothing when the poll was already
  // finished, since poll_ is then null.
  if (!poll_ || !poll_->done->Wait(0)) return;
  poll_->thread.Join();
  // Moving poll_ out makes running() false before the reports and plug-in calls below.
  std::unique_ptr<Poll> poll = std::move(poll_);
  int filed = 0;
  {
    std::vector<FilingResult> results;
    Status s = FileMessages(*data_, poll->mailboxId, poll->received, &results);
    if (!s.ok()) output_->Error("filing: " + s.message());
    for (const FilingResult& result : results) {
      if (result.moved) {
        ++filed;
        output_->Line("filed " + EscapeField(result.mailId));
      } else if (!result.status.ok()) {
        output_->Error("cannot file " + result.mailId + ": " + result.status.message());
      }
    }
    plugin_->FinishRetrieve(static_cast<int>(poll->received.size()));
  }
  const std::string counts = " listed=" + std::to_string(poll->outcome.listed) +
                             " skipped=" + std::to_string(poll->outcome.skipped) +
                             " received=" + std::to_string(poll->received.size()) +
                             " filed=" + std::to_string(filed);
  if (poll->status.ok()) {
    output_->Line("poll " + EscapeField(poll->mailboxId) + " ok" + counts);
  } else {
    output_->Line("poll " + EscapeField(poll->mailboxId) + " failed" + counts +
                  " error=" + EscapeField(poll->status.message()));
  }
  // The quit is posted only after the report line, so the poll's result is written before the loop
  // ends.
  if (quitWhenFinished_) {
    quitWhenFinished_ = false;
    plat::PostQuitMessage(0);
  }
}

void Poller::AbortAndWait() {
  if (!poll_) return;
  {
    std::lock_guard lock(connectionMutex_);
    abort_ = true;
    if (connection_ != nullptr) connection_->Close();
  }
  // The worker may be sending us a message: keep pumping until it is done.
  // The pump may also deliver the worker's last message, which finishes the
  // poll, so the event is held here rather than reached through poll_.
  const std::shared_ptr<plat::Event> finished = poll_->done;
  plat::Event* done[] = {finished.get()};
  while (!finished->Wait(0)) {
    if (plat::MsgWaitForEvents(done, kWaitForever) == static_cast<int>(std::size(done))) {
      plat::Message message;
      while (plat::PeekMessage(message)) {
        // Messages without a window, and quit messages, are not dispatched here.
        if (message.window != 0 && message.msg != plat::kWmQuit) plat::DispatchMessage(message);
      }
    }
  }
  // Finish does nothing when the pump has already delivered the done message and finished the
  // poll.
  Finish();
}

}  // namespace standin
