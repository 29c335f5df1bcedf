#include "plugin/groups/get_group_thread.h"

#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "platform/message_queue.h"
#include "plugin/nntp/server_security.h"
#include "plugin/strings/text_util.h"

namespace orvane::groups {

using strings::Trim;
using strings::TrimRight;

namespace {

// The text before the first `separator`, trimmed.
std::string_view CutBefore(std::string_view text, char separator) {
  return Trim(text.substr(0, text.find(separator)));
}

// The group a list line names: its first field. "" for a line without one.
std::string_view GroupNameOfLine(std::string_view line) {
  return CutBefore(CutBefore(TrimRight(line), ' '), '\t');
}

}  // namespace

TGetGroupThread::TGetGroupThread(std::string host, int port, std::string userName,
                                 std::string password, bool listAll, int timeOutMs)
    : listAll_(listAll), finished_(plat::Event::Create(true, false)) {
  sock_.Host = std::move(host);
  sock_.Port = port;
  sock_.UserName = std::move(userName);
  sock_.Password = std::move(password);
  sock_.TimeOut = timeOutMs;
  ApplyServerSecurity(sock_);
  sock_.OnLogOutput = [this](const std::string& line) { Log(line); };
}

TGetGroupThread::~TGetGroupThread() {
  if (!thread_.Joinable()) return;
  Terminate();
  // The worker never waits for this thread (its texts go through the inbox),
  // so it can be joined without handling messages.
  thread_.Join();
}

bool TGetGroupThread::Resume() {
  return thread_.Start([this] {
    plat::RunGuarded([this] { Execute(); },
                     [this](const std::string& what) {
                       // A list cut short by an error is no list.
                       result_ = -1;
                       groups_.clear();
                       Log("!!! " + what);
                     });
    finished_->Set();
  });
}

void TGetGroupThread::Terminate() {
  stopRequested_.store(true);
  sock_.Cancel();
}

void TGetGroupThread::WaitFor() {
  if (!thread_.Joinable()) return;
  bool watchAbort = abortEvent_ != nullptr;
  for (;;) {
    inbox_.Deliver();
    if (IsFinished()) break;
    const std::array<plat::Event*, 3> events{finished_.get(), &inbox_.Pending(), abortEvent_};
    const std::span<plat::Event* const> waitOn(events.data(), watchAbort ? 3 : 2);
    const int index = plat::MsgWaitForEvents(waitOn, -1);
    if (index == 2) {
      // The event stays set: stop the fetch once and stop watching it.
      Terminate();
      watchAbort = false;
    } else if (index == static_cast<int>(waitOn.size())) {
      plat::ProcessMessages();
    }
  }
  thread_.Join();
  inbox_.Deliver();
}

void TGetGroupThread::Execute() {
  result_ = -1;
  if (Fetch()) {
    result_ = 0;
  } else {
    groups_.clear();
  }
}

bool TGetGroupThread::Fetch() {
  if (!sock_.Login()) return false;
  if (stopRequested_.load()) {
    sock_.Cancel();
    return false;
  }
  // The server's clock in UTC, kept for both kinds of fetch: the next
  // NEWGROUPS starts from it and says so with "GMT" (without it a server
  // takes the time as its local time, and groups are missed or repeated
  // wherever that is not UTC). An empty time is sent as it is: the server
  // refuses it and nothing changes.
  std::string date = sock_.SendCommand("DATE");
  const std::string reply = sock_.SendCommand(
      listAll_ ? std::string("LIST") : "NEWGROUPS " + time_ + (time_.empty() ? "" : " GMT"));
  if (reply.empty() || reply[0] != '2') {
    sock_.Quit();
    return false;
  }

  std::string line;
  for (;;) {
    // A cut-off list is no list: the caller must not store part of it.
    if (!sock_.ReadLine(line)) return false;
    if (TrimRight(line) == ".") break;
    const std::string_view name = GroupNameOfLine(line);
    if (!name.empty()) {
      groups_.emplace_back(name);
      if (groups_.size() % kGroupProgressEvery == 0) ShowProgress();
    }
    if ((abortEvent_ != nullptr && abortEvent_->Wait(0)) || stopRequested_.load()) {
      sock_.Cancel();
      return false;
    }
  }
  sock_.Quit();
  ShowProgress();
  time_ = std::move(date);
  return true;
}

void TGetGroupThread::ShowProgress() {
  statusText_ = kGettingGroupsText + std::to_string(groups_.size());
  if (status_) {
    inbox_.Post([this, text = statusText_] { status_(text); });
  }
}

void TGetGroupThread::Log(const std::string& line) {
  if (log_) {
    inbox_.Post([this, line] { log_(line); });
  }
}

}  // namespace orvane::groups
