// TGetGroupThread: fetches a server's newsgroup list (LIST) or the groups
// created since a given time (NEWGROUPS) on a worker thread of its own, while
// the creating (user-interface) thread waits for it in WaitFor.
//
// Life: construct (suspended) with the account and the kind of fetch; set the
// status control, log output, abort event and, for NEWGROUPS, the time; Resume;
// WaitFor; read Result, Groups and Time; destroy. Destroying a thread that
// still runs stops it and waits for it.
//
// The fetch: Login; "DATE" (reply kept); "LIST", or "NEWGROUPS " + time +
// " GMT" (the time is UTC; an empty time is sent alone, and refused). Unless
// the reply begins with "2" the fetch
// fails. Then lines up to the one that is "." without trailing white space;
// the name is the line without trailing white space, cut before its first
// blank and then before its first tab (names the server sends with further
// fields keep only the name); a line that names no group is skipped. Every
// 100th name updates the status text to "Now getting new groups " + count. On
// "." the session says QUIT, the status text shows the final count, Time()
// becomes the kept DATE reply and Result() 0.
//
// Failures leave Result() at -1 and Groups() empty: a refused login or
// command, a failed line read (time-out, closed connection: the names read so
// far are dropped, never handed on as a complete list), the abort event found
// set after a line, or a stop request (Terminate, or the abort event seen by
// WaitFor); the last two cancel the socket, so even a read that is waiting
// ends at once.
//
// An exception inside the worker ends the fetch as a failure as well, with a
// "!!! " line to the log; it never ends the process.
//
// Status texts and log lines are delivered on the waiting thread, inside
// WaitFor: the worker never calls the status control or the log itself.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/thread.h"
#include "plugin/groups/ui_inbox.h"
#include "plugin/nntp/orvanesock.h"

namespace orvane::groups {

// Receives a text on the user-interface thread: a status control sets it and
// repaints itself, a log appends it.
using TTextSink = std::function<void(const std::string& text)>;

// How many names pass between two progress texts.
inline constexpr std::size_t kGroupProgressEvery = 100;
// Progress text; the count of names so far follows it.
inline constexpr const char* kGettingGroupsText = "Now getting new groups ";

class TGetGroupThread {
 public:
  // Created suspended: nothing runs before Resume. `listAll` true fetches the
  // full list with LIST, false the new groups with NEWGROUPS. `timeOutMs`
  // limits the connect and every wait for data.
  TGetGroupThread(std::string host, int port, std::string userName, std::string password,
                  bool listAll, int timeOutMs = 30000);
  // Stops a fetch that still runs and waits for the worker.
  ~TGetGroupThread();
  TGetGroupThread(const TGetGroupThread&) = delete;
  TGetGroupThread& operator=(const TGetGroupThread&) = delete;

  // Set-up before Resume. The status control gets the progress texts, the log
  // the session's protocol lines (passwords masked); either may be empty.
  void SetStatusControl(TTextSink status) { status_ = std::move(status); }
  void SetLogOutput(TTextSink log) { log_ = std::move(log); }
  // The plug-in's abort event ("OrvaneProtocolAbortEvent"); may be null. It
  // must outlive this object.
  void SetAbortEvent(plat::Event* abortEvent) { abortEvent_ = abortEvent; }
  // The NEWGROUPS argument ("yymmdd hhnnss"); unused by LIST.
  void SetTime(std::string time) { time_ = std::move(time); }

  // Starts the worker; false when it was started before.
  bool Resume();

  // Asks the fetch to stop: cancels the socket, so a wait for the server ends
  // at once. Any thread, any time (also before Resume).
  void Terminate();

  // Set when the worker has finished (manual reset).
  plat::Event& Finished() { return *finished_; }
  bool IsFinished() const { return finished_->Wait(0); }

  // On the thread that created this object: waits until the worker has
  // finished, handling the thread's messages and delivering status texts and
  // log lines meanwhile. When the abort event becomes set, the fetch is
  // stopped at once (Terminate). Returns at once when never started.
  void WaitFor();

  // After WaitFor: 0 when the fetch completed, -1 otherwise.
  int Result() const { return result_; }
  // After WaitFor: the names in the order received (empty after a failure).
  const std::vector<std::string>& Groups() const { return groups_; }
  std::vector<std::string> TakeGroups() { return std::move(groups_); }
  // After WaitFor: the DATE reply of a completed fetch; empty otherwise.
  const std::string& Time() const { return time_; }
  // The last progress text.
  const std::string& StatusText() const { return statusText_; }

 private:
  void Execute();
  bool Fetch();
  void ShowProgress();
  void Log(const std::string& line);

  TOrvaneSock sock_;
  bool listAll_;
  TTextSink status_;
  TTextSink log_;
  plat::Event* abortEvent_ = nullptr;
  std::string time_;
  std::vector<std::string> groups_;
  std::string statusText_;
  int result_ = -1;
  // Login forgets an earlier socket cancel (a connect clears the abort flag),
  // so a stop request is kept here as well and checked after Login.
  std::atomic<bool> stopRequested_{false};
  TUiInbox inbox_;
  std::shared_ptr<plat::Event> finished_;
  plat::Thread thread_;
};

}  // namespace orvane::groups
