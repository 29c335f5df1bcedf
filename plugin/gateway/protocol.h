// TOrvaneProtocolForm: the POP-NNTP gateway. A POP3 server on 127.0.0.1 that
// the host polls, one TPopServerClient per connection, and the plug-in-wide
// connection log.
//
// Threads. The form lives on the gateway thread (TOrvaneThread), which owns
// its hidden window and runs its message loop. Listening and accepting run
// on an accept thread, and every POP3 connection on a thread of its own, all
// owned by the form and joined when it stops: a long LIST of one poll never
// holds up the commands of another. Two polls of one account are kept apart
// without waiting: "-ERR already connected" (same NNTP host in use by
// another connection) and "-ERR Locked Busy!" (the per-server state file is
// already open in the process; only its exclusive holder writes it).
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/tcp_listener.h"
#include "platform/thread.h"
#include "platform/types.h"
#include "platform/wake_signal.h"
#include "plugin/gateway/connection_log.h"
#include "plugin/gateway/pop_server_client.h"

namespace orvane::gateway {

// What the form needs from the plug-in around it. Every function may be
// called from any connection thread and must be thread-safe; the form calls
// current_host_folder and read_news_folder one at a time.
struct GatewayFormConfig {
  plat::WindowHandle host_main_window = 0;    // owner of message boxes
  plat::WindowHandle plugin_main_window = 0;  // receives progress and power notices
  std::function<TNewsSettings()> settings;    // required
  std::function<bool()> online;               // online mode; null: offline
  // The host's current folder identifier (VMA_GetCurrentFolder); null: none.
  std::function<std::string()> current_host_folder;
  // The [General] values of a host folder's news.ini; null: none.
  std::function<std::optional<NewsFolder>(const std::string& folder_id)> read_news_folder;
  // Stores a server's login; null: SaveServerCredentials.
  std::function<void(const std::string& server_key, const std::string& user,
                     const std::string& password)>
      save_credentials;
  // The per-server state file of a server key; null: StateFilePath.
  std::function<std::string(const std::string& server_key)> state_file_path;
  // The folder of group-list files; empty: the plug-in's settings folder.
  std::string plugin_folder;
  // Creates NNTP sessions; null: TOrvaneSock sessions.
  NntpSessionFactory session_factory;
};

class TOrvaneProtocolForm : public PopGatewayHost {
 public:
  // Creates the form's hidden window on the calling thread and publishes the
  // form as the process-wide gateway form. The server does not listen yet.
  explicit TOrvaneProtocolForm(GatewayFormConfig config);
  // Stops the server, closes every connection (cancelling their NNTP waits,
  // saving their state files), joins the threads, destroys the window and
  // clears the process-wide reference.
  ~TOrvaneProtocolForm() override;

  TOrvaneProtocolForm(const TOrvaneProtocolForm&) = delete;
  TOrvaneProtocolForm& operator=(const TOrvaneProtocolForm&) = delete;

  // The window that takes "OrvaneUniqueMessage" (port, -1) and the power events.
  plat::WindowHandle Window() const { return window_; }

  // Listens on 127.0.0.1:port (0: a free port, for tests). Nothing when it
  // already listens on that port; otherwise the old listener closes first
  // (open connections go on). When the port is taken, shows message 65284
  // with the port, caption 65322, on the host's main window, and does not
  // listen. Must run on the form's thread. True when listening.
  bool StartServer(int port);
  // Closes the listener; open connections go on.
  void StopServer();
  // The port listened on; 0 when not listening.
  int ListeningPort() const;

  // The connection log (any thread).
  void AddLog(const std::string& text) { log_.Add(text); }
  void CopyLog(std::vector<std::string>& target) const { log_.CopyTo(target); }

  // Posts a progress text to the plug-in's main window as a global atom
  // (OrvaneUniqueMessage, wParam atom, lParam 1); the receiver deletes it.
  void ProgressNotice(const std::string& text);

  // POP3 connections now open.
  int ConnectionCount() const;

  // PopGatewayHost.
  void Log(const std::string& line) override { log_.Add(line); }
  void Progress(const std::string& text) override { ProgressNotice(text); }
  TNewsSettings Settings() const override;
  bool Online() const override;
  void SetNntpHost(const void* client, const std::string& host) override;
  bool NntpHostInUseByOther(const void* client, const std::string& host) const override;
  void SaveCredentials(const std::string& server_key, const std::string& user,
                       const std::string& password) override;
  std::string StateFilePath(const std::string& server_key) const override;
  std::string GroupFilePath(const std::string& host, int port) const override;
  std::string CurrentHostFolder() override;
  std::optional<NewsFolder> ReadNewsFolder(const std::string& folder_id) override;
  plat::WindowHandle MessageOwner() const override { return config_.host_main_window; }

 private:
  struct Connection;

  plat::LResult WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);
  void OnPowerBroadcast(plat::WParam event);
  // The accept thread's body and the loop it runs.
  void AcceptConnections(plat::net::TcpListener* listener);
  void AcceptLoop(plat::net::TcpListener* listener);
  // A connection thread's body and the dialogue it runs.
  void Serve(Connection* connection);
  void ServeClient(Connection* connection);
  void ReapFinished();

  GatewayFormConfig config_;
  std::uint32_t unique_message_ = 0;
  plat::WindowHandle window_ = 0;
  TConnectionLog log_;

  // The listener and its accept thread (the form's thread starts and stops them).
  std::unique_ptr<plat::net::TcpListener> listener_;
  plat::net::WakeSignal accept_stop_;
  plat::Thread accept_thread_;
  int requested_port_ = 0;  // the port last passed to StartServer

  std::mutex host_query_mutex_;           // one query of the host's folders at a time
  mutable std::mutex connections_mutex_;  // guards connections_ and nntp_hosts_
  std::list<std::unique_ptr<Connection>> connections_;
  std::vector<std::pair<const void*, std::string>> nntp_hosts_;
  std::atomic<bool> stopping_{false};
};

// The process-wide gateway form; null when none exists.
TOrvaneProtocolForm* ProtocolForm();

// For the gateway thread (TOrvaneThread): creates the form on the calling
// thread and makes it the process-wide gateway form; returns its window, to
// which the thread posts "OrvaneUniqueMessage" (port, -1). An existing form
// is released first.
plat::WindowHandle CreateProtocolForm(GatewayFormConfig config);
// Releases the process-wide form on its own thread: closes the listener and
// every connection, joins their threads, destroys the window. ProtocolForm()
// is null when this returns.
void ReleaseProtocolForm();

}  // namespace orvane::gateway
