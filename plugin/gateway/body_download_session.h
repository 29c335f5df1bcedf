// The body download worker's NNTP session: runs one request at a time (group
// check or body download) over a connection it keeps open for the next
// request to the same server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "plugin/gateway/body_message.h"
#include "plugin/nntp/orvanesock.h"

namespace orvane::gateway {

// What the session needs from the plug-in, handed in so that the gateway does
// not depend on the frame.
struct TBodyDownloadConfig {
  // Receives the progress texts ("OrvaneUniqueMessage", lParam 1).
  plat::WindowHandle mainWindow = 0;
  // Receives every NNTP log line and the session's own "!!! " lines; called
  // on the worker thread.
  std::function<void(const std::string& line)> log;
  // Fills in the stored user name and password of a server key
  // (host ":" port); both stay empty when nothing is stored.
  std::function<void(const std::string& serverKey, std::string& user, std::string& password)>
      credentials;
  // Limit for connecting and for each wait for data.
  int timeoutMs = 30000;
  // An article larger than this is not kept in memory: its download fails.
  std::size_t maxArticleBytes = std::size_t{128} << 20;
  // Shortest time between two "Receiving " progress texts.
  std::chrono::steady_clock::duration progressInterval = std::chrono::milliseconds(250);
};

// Used by one thread; only Cancel may be called from another. Nothing is
// thrown out of the operations.
class TBodyDownloadSession {
 public:
  explicit TBodyDownloadSession(TBodyDownloadConfig config);
  TBodyDownloadSession(const TBodyDownloadSession&) = delete;
  TBodyDownloadSession& operator=(const TBodyDownloadSession&) = delete;

  // Runs one request text (see ParseBodyRequest). A void reply window, an
  // unknown kind or a missing message file do nothing. The result goes to the
  // reply window as "OrvaneUniqueMessage" with a global atom and lParam 100:
  // "err" after a failed login, group + TAB + the GROUP reply for a group
  // check, the message file path once a body download has rewritten it. A
  // body download posts "Receiving ", "Receive Successful " or
  // "Failed to Receive " texts to the main window. A refused article gets
  // the cancelled-article lines in its file; a download that breaks off (or
  // gets no reply at all) gets a final line "!". The file is replaced whole
  // or not at all; a download that an error interrupts deletes it.
  void RunRequest(std::string_view request);

  // True while the NNTP connection is open.
  bool Connected() const { return sock_.Connected(); }

  // Says QUIT and closes the connection.
  void Quit();

  // From any thread: ends the running request's wait for the server at once;
  // it then ends through its failure path. Between requests nothing is
  // cancelled, so that Quit still says goodbye to the server.
  void Cancel();

  // From any thread, when the session's owner ends: cancels a running
  // request as Cancel does and, even between requests, makes the next Quit
  // close the connection without a goodbye, since a connection left idle
  // may be dead and its QUIT would wait out the time-out.
  void Shutdown();

 private:
  bool Open(const std::string& host, int port);
  bool Login();
  std::string Command(const std::string& command);
  void CheckGroup(plat::WindowHandle replyWindow, const std::string& group);
  void DownloadBody(plat::WindowHandle replyWindow, const std::string& path);
  bool Receive(const TStoredMessage& stored, std::string& data);
  bool WriteMessage(const std::string& path, const std::vector<std::string>& lines);
  void Log(const std::string& line);
  void Post(plat::WindowHandle window, std::string_view text, plat::LParam lParam);

  TBodyDownloadConfig config_;
  std::uint32_t uniqueMessage_;
  TOrvaneSock sock_;
  bool reused_ = false;               // the open connection served an earlier request
  std::atomic<bool> spoiled_{false};  // a request on the open connection was cancelled
  std::atomic<bool> running_{false};  // a request is being run
};

}  // namespace orvane::gateway
