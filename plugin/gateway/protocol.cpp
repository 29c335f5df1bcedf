#include "plugin/gateway/protocol.h"

#include <algorithm>
#include <cstdio>

#include "platform/atom.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/gateway/nntp_link_adapter.h"
#include "plugin/gateway/pop_socket_transport.h"
#include "plugin/settings/group_file.h"
#include "plugin/settings/password_cipher.h"
#include "plugin/settings/server_paths.h"
#include "plugin/settings/settings_path.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"
#include "plugin/strings/unique_message.h"

namespace orvane::gateway {

using strings::Trim;

namespace {

// The form last constructed, read by ProtocolForm() from any thread.
std::atomic<TOrvaneProtocolForm*> g_protocol_form{nullptr};

constexpr plat::WParam kPowerSuspend = 4;
constexpr plat::WParam kPowerQuerySuspendFailed = 2;
constexpr plat::WParam kPowerResumeCritical = 6;
constexpr plat::WParam kPowerResumeSuspend = 7;
constexpr plat::WParam kPowerResumeAutomatic = 18;

// What is still read and discarded after a refused line, so that the close
// does not reset the connection under the "-ERR" reply.
constexpr std::size_t kDrainBytes = 1 << 20;
// Together with kDrainBytes (one mebibyte), this bounds how long a refused connection lingers
// before it closes.
constexpr int kDrainMs = 2000;

// The atom table takes at most 255 characters per text.
constexpr int kMaxAtomText = 255;

}  // namespace

TOrvaneProtocolForm* ProtocolForm() { return g_protocol_form.load(); }

namespace {
// Owner of the form that CreateProtocolForm made (the gateway thread's form).
std::unique_ptr<TOrvaneProtocolForm>& OwnedForm() {
  static std::unique_ptr<TOrvaneProtocolForm> form;
  return form;
}
}  // namespace

plat::WindowHandle CreateProtocolForm(GatewayFormConfig config) {
  ReleaseProtocolForm();
  OwnedForm() = std::make_unique<TOrvaneProtocolForm>(std::move(config));
  return OwnedForm()->Window();
}

void ReleaseProtocolForm() { OwnedForm().reset(); }

// One POP3 connection: its socket, the signal that ends its waits, the client
// while it runs, and its thread.
struct TOrvaneProtocolForm::Connection {
  plat::net::TcpSocket socket;
  plat::net::WakeSignal wake;
  std::mutex client_mutex;  // guards client for Cancel from the form's thread
  TPopServerClient* client = nullptr;
  // Serve sets this as its last step; ReapFinished and ConnectionCount read it without the client
  // lock.
  std::atomic<bool> finished{false};
  plat::Thread thread;
};

TOrvaneProtocolForm::TOrvaneProtocolForm(GatewayFormConfig config)
    : config_(std::move(config)),
      unique_message_(plat::RegisterWindowMessage(unique_message::kName)) {
  window_ = plat::CreateWindow(
      "TOrvaneProtocolForm", 0,
      [this](plat::WindowHandle, std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
        // Called from the thread's message loop: nothing may be thrown into it.
        plat::LResult result = 0;
        plat::RunGuarded(
            [&] { result = WindowProc(msg, wParam, lParam); },
            [this](const std::string& what) { log_.Add("!!! Gateway form: " + what); });
        return result;
      },
      "OrvaneProtocolForm");
  g_protocol_form.store(this);
}

TOrvaneProtocolForm::~TOrvaneProtocolForm() {
  // Raised first so that StartServer refuses from now on, and so that AcceptLoop, which checks the
  // flag under connections_mutex_, starts no new connection.
  stopping_ = true;
  StopServer();
  std::list<std::unique_ptr<Connection>> connections;
  {
    std::lock_guard<std::mutex> lock(connections_mutex_);
    for (auto& connection : connections_) {
      // The wake signal ends the transport's waits and sends, and Cancel reaches a client inside
      // an NNTP call. Holding the client lock keeps ServeClient from clearing the pointer between
      // the test and the call.
      connection->wake.Set();
      std::lock_guard<std::mutex> client_lock(connection->client_mutex);
      if (connection->client) connection->client->Cancel();
    }
    // The list is moved out so that the joins below run without connections_mutex_. Host methods
    // such as SetNntpHost take that mutex, so a connection thread that is still finishing would
    // block on it.
    connections.swap(connections_);
  }
  for (auto& connection : connections) connection->thread.Join();
  connections.clear();
  if (window_ != 0) plat::DestroyWindow(window_);
  TOrvaneProtocolForm* self = this;
  // Clears the global only while it still names this form, so a form published later stays in
  // place.
  g_protocol_form.compare_exchange_strong(self, nullptr);
}

plat::LResult TOrvaneProtocolForm::WindowProc(std::uint32_t msg, plat::WParam wParam,
                                              plat::LParam lParam) {
  // The command is in lParam. A listener start carries the port in wParam, and a port of 0 is
  // ignored here. A status text or worker request carries a global atom in wParam.
  if (msg == unique_message_) {
    if (lParam == unique_message::kStartListener) {
      if (wParam != 0) StartServer(static_cast<int>(wParam));
    } else if (lParam == unique_message::kStatusText || lParam == unique_message::kWorkerRequest) {
      const auto atom = static_cast<plat::Atom>(wParam);
      if (atom != 0) {
        // For both kinds, the atom is read (at most 255 characters) and then deleted, because the
        // receiver owns it. Only status texts reach the log.
        const std::string text(Trim(plat::GlobalGetAtomName(atom, kMaxAtomText)));
        plat::GlobalDeleteAtom(atom);
        if (lParam == unique_message::kStatusText) log_.Add(text);
      }
    }
    return 0;
  }
  if (msg == plat::kWmPowerBroadcast) {
    OnPowerBroadcast(wParam);
    return 1;
  }
  return 0;
}

void TOrvaneProtocolForm::OnPowerBroadcast(plat::WParam event) {
  if (Settings().Debug > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "WM_POWERBROADCAST\n%08X",
                  static_cast<unsigned>(event & 0xFFFFFFFFu));
    plat::MessageBox(config_.host_main_window, text, "OrvaneProtocolForm",
                     plat::kMbIconInformation);
  }
  switch (event) {
    // On suspend, the plug-in's sock worker is stopped synchronously through SendMessage, then the
    // listener closes. requested_port_ is kept for the resume.
    case kPowerSuspend:
      plat::SendMessage(config_.plugin_main_window, unique_message_,
                        unique_message::AsWParam(unique_message::kSockWorker),
                        unique_message::kSockWorkerStop);
      StopServer();
      break;
    case kPowerQuerySuspendFailed:
    case kPowerResumeCritical:
    case kPowerResumeSuspend:
    case kPowerResumeAutomatic:
      plat::SendMessage(config_.plugin_main_window, unique_message_,
                        unique_message::AsWParam(unique_message::kSockWorker),
                        unique_message::kSockWorkerStart);
      // Listens again on the port of the last StartServer, even when that listen failed. A value
      // of 0 means no port was ever requested.
      if (requested_port_ != 0) StartServer(requested_port_);
      break;
    default:
      break;
  }
}

bool TOrvaneProtocolForm::StartServer(int port) {
  if (stopping_) return false;
  // With an open listener on the same port there is nothing to do. In every other case the current
  // listener closes first, so at most one accept thread runs.
  if (listener_ && listener_->IsOpen() && requested_port_ == port) return true;
  StopServer();
  requested_port_ = port;
  auto listener = std::make_unique<plat::net::TcpListener>();
  if (listener->Listen("127.0.0.1", port) != 0) {
    plat::MessageBox(config_.host_main_window, FormatMsg(LoadStr(kMsgCannotListen), {port}),
                     LoadStr(kCaptionError), plat::kMbIconExclamation);
    return false;
  }
  listener_ = std::move(listener);
  // StopServer left the signal set; without this reset, the new accept thread would stop at its
  // first wait.
  accept_stop_.Reset();
  accept_thread_.Start([this, listener = listener_.get()] { AcceptConnections(listener); });
  return true;
}

void TOrvaneProtocolForm::StopServer() {
  if (!listener_) return;
  // The order matters. The signal ends WaitAcceptable, the join ensures the accept thread no
  // longer uses the raw listener pointer, and only then is the listener freed.
  accept_stop_.Set();
  accept_thread_.Join();
  listener_.reset();
}

int TOrvaneProtocolForm::ListeningPort() const {
  return listener_ && listener_->IsOpen() ? listener_->Port() : 0;
}

void TOrvaneProtocolForm::AcceptLoop(plat::net::TcpListener* listener) {
  // An unbounded wait that goes on only with kReady. Any other result, such as the stop signal,
  // ends the loop and the thread.
  while (listener->WaitAcceptable(-1, &accept_stop_) == plat::net::WaitResult::kReady) {
    // Finished connections are joined and freed once per accepted connection, so the list does not
    // grow with every poll.
    ReapFinished();
    auto connection = std::make_unique<Connection>();
    if (listener->Accept(connection->socket) != 0) continue;
    // Replies are written whole (listings in blocks): holding back a short
    // last piece until the peer acknowledges the previous one would only
    // make the host wait for its delayed acknowledgement (tens of ms).
    connection->socket.SetNoDelay(true);
    Connection* raw = connection.get();
    {
      std::lock_guard<std::mutex> lock(connections_mutex_);
      if (stopping_) return;
      connections_.push_back(std::move(connection));
    }
    raw->thread.Start([this, raw] { Serve(raw); });
  }
}

void TOrvaneProtocolForm::AcceptConnections(plat::net::TcpListener* listener) {
  // An error here ends the accepting, not the process; open connections go on.
  plat::RunGuarded([this, listener] { AcceptLoop(listener); },
                   [this](const std::string& what) { log_.Add("!!! POP3 listener: " + what); });
}

// Finished entries are moved out under the lock and joined outside it. Their threads set finished
// as their last step, so each join returns promptly.
void TOrvaneProtocolForm::ReapFinished() {
  std::list<std::unique_ptr<Connection>> done;
  {
    std::lock_guard<std::mutex> lock(connections_mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->finished) {
        done.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : done) connection->thread.Join();
}

void TOrvaneProtocolForm::Serve(Connection* connection) {
  // An error inside the dialogue ends this connection only: it is logged,
  // the client hangs up (saving the state file) and the socket closes.
  plat::RunGuarded([this, connection] { ServeClient(connection); },
                   [this](const std::string& what) { log_.Add("!!! POP3 connection: " + what); });
  // The socket closes before finished is set, so a reaped connection never leaves its socket open.
  connection->socket.Close();
  connection->finished = true;
}

void TOrvaneProtocolForm::ServeClient(Connection* connection) {
  PopSocketTransport transport(connection->socket, connection->wake,
                               TPopServerClient::kMaxLineBytes);
  NntpSessionFactory factory =
      config_.session_factory ? config_.session_factory : NntpSessionFactory(MakeOrvaneSockSession);
  TPopServerClient client(*this, transport, factory);
  // The form's shutdown cancels the client through this pointer: it is
  // cleared before the client goes, on every way out.
  struct Published {
    Connection& connection;
    Published(Connection& c, TPopServerClient& client) : connection(c) {
      std::lock_guard<std::mutex> lock(connection.client_mutex);
      connection.client = &client;
    }
    ~Published() {
      std::lock_guard<std::mutex> lock(connection.client_mutex);
      connection.client = nullptr;
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
  };
  {
    const Published published(*connection, client);
    client.Greet();
    std::string line;
    // Each pass handles one buffered line or waits for more. The loop ends once the transport
    // reports it is not connected, for example after DrainAndClose, or after a hang-up or wake
    // signal seen while waiting.
    while (transport.Connected()) {
      const auto status = transport.NextLine(line);
      if (status == PopSocketTransport::LineStatus::kLine) {
        client.HandleLine(line);
      } else if (status == PopSocketTransport::LineStatus::kTooLong) {
        // A command line is a few dozen bytes; one beyond the bound is
        // refused without being held, and the connection ends (the hang-up
        // saves the state file as usual).
        log_.Add("!!! POP3 line too long");
        client.HandleLine("");  // answers "-ERR"
        transport.DrainAndClose(kDrainBytes, kDrainMs);
      } else {
        // Waits with no timeout for bytes, a hang-up or the wake signal. A woken or failed wait
        // closes the transport.
        transport.WaitAndRead();
      }
    }
  }
  // Runs after Published is gone, so a cancel from the destructor can no longer reach the client
  // while it hangs up.
  client.HangUp();
}

int TOrvaneProtocolForm::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(connections_mutex_);
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                        [](const auto& c) { return !c->finished; }));
}

void TOrvaneProtocolForm::ProgressNotice(const std::string& text) {
  // Texts longer than 255 characters are cut to fit the atom table. Atom 0 means the table refused
  // the text, and the notice is dropped.
  const plat::Atom atom = plat::GlobalAddAtom(std::string_view(text).substr(0, kMaxAtomText));
  if (atom == 0) return;
  if (!plat::PostMessage(config_.plugin_main_window, unique_message_, atom,
                         unique_message::kStatusText)) {
    plat::GlobalDeleteAtom(atom);  // nobody will receive it
  }
}

TNewsSettings TOrvaneProtocolForm::Settings() const {
  return config_.settings ? config_.settings() : TNewsSettings{};
}

bool TOrvaneProtocolForm::Online() const { return config_.online && config_.online(); }

void TOrvaneProtocolForm::SetNntpHost(const void* client, const std::string& host) {
  std::lock_guard<std::mutex> lock(connections_mutex_);
  // Keeps at most one entry per client: the old entry is removed first, and an empty host only
  // removes it.
  std::erase_if(nntp_hosts_, [client](const auto& entry) { return entry.first == client; });
  if (!host.empty()) nntp_hosts_.emplace_back(client, host);
}

bool TOrvaneProtocolForm::NntpHostInUseByOther(const void* client, const std::string& host) const {
  std::lock_guard<std::mutex> lock(connections_mutex_);
  // For example, if client A holds host h, then B asking about h gets true, while A asking about h
  // gets false.
  return std::any_of(nntp_hosts_.begin(), nntp_hosts_.end(), [&](const auto& entry) {
    return entry.first != client && entry.second == host;
  });
}

void TOrvaneProtocolForm::SaveCredentials(const std::string& server_key, const std::string& user,
                                          const std::string& password) {
  if (config_.save_credentials) {
    config_.save_credentials(server_key, user, password);
    return;
  }
  // Writes nothing when the state file is open elsewhere (a poll in progress).
  SaveServerCredentials(server_key, user, password);
}

std::string TOrvaneProtocolForm::StateFilePath(const std::string& server_key) const {
  return config_.state_file_path ? config_.state_file_path(server_key)
                                 : ::StateFilePath(server_key);
}

std::string TOrvaneProtocolForm::GroupFilePath(const std::string& host, int port) const {
  return orvane::groups::GroupFilePath(
      config_.plugin_folder.empty() ? SettingsFolder() : config_.plugin_folder, host, port);
}

std::string TOrvaneProtocolForm::CurrentHostFolder() {
  // host_query_mutex_ serializes this method and ReadNewsFolder, so the two host queries never run
  // at the same time.
  std::lock_guard<std::mutex> lock(host_query_mutex_);
  return config_.current_host_folder ? config_.current_host_folder() : std::string();
}

std::optional<NewsFolder> TOrvaneProtocolForm::ReadNewsFolder(const std::string& folder_id) {
  std::lock_guard<std::mutex> lock(host_query_mutex_);
  return config_.read_news_folder ? config_.read_news_folder(folder_id) : std::nullopt;
}

}  // namespace orvane::gateway
