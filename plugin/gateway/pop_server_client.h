// TPopServerClient: the POP3 dialogue of one connection to the gateway.
//
// The client owns the connection's NNTP session, its message index and (from a
// successful PASS until QUIT or hang-up) the per-server state file. It knows
// nothing of sockets: lines arrive through HandleLine and replies leave
// through a PopTransport, so the same dialogue runs over TCP and in tests.
// One client is driven by one thread; only Cancel may come from another.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "plugin/gateway/collector.h"
#include "plugin/gateway/mail_form.h"
#include "plugin/gateway/nntp_link.h"
#include "plugin/gateway/pop_command_table.h"
#include "plugin/gateway/progress_notifier.h"
#include "plugin/gateway/string_list_stream.h"
#include "plugin/gateway/uid.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/news_settings.h"

namespace orvane::gateway {

// The POP3 side of a connection.
class PopTransport {
 public:
  virtual ~PopTransport() = default;
  // True until the peer hung up, a send failed or Close was called.
  virtual bool Connected() const = 0;
  // Sends bytes as they are. False (and no longer connected) on failure.
  virtual bool Send(std::string_view bytes) = 0;
  // Handles pending socket events without blocking (notices a hang-up, keeps
  // early command lines for later). Returns Connected().
  virtual bool Pump() = 0;
  // Closes the connection; the owner then hangs the client up.
  virtual void Close() = 0;
};

// The NNTP session of a connection: the link the collection and the mail
// form drive, plus what USER and PASS set up.
class PopNntpSession : public NntpLink {
 public:
  virtual void SetAccount(const std::string& user, const std::string& host, int port) = 0;
  virtual void SetPassword(const std::string& password) = 0;
  virtual const std::string& UserName() const = 0;
  virtual const std::string& Password() const = 0;
  // How the connection is protected: the per-server "/Security" value and
  // the fingerprint of a certificate the user trusts (server_security.h).
  virtual void SetSecurity(const std::string& /*security*/, const std::string& /*trusted*/) {}
  // Connects, reads the greeting, MODE READER and AUTHINFO when a user is
  // set. True when logged in.
  virtual bool Login() = 0;
  // After a failed Login: why TLS failed, for the user ("" when TLS was not
  // the cause).
  virtual std::string TlsFailure() const { return {}; }
  // Aborts the session's waits; callable from any thread.
  virtual void Cancel() = 0;
};

// Creates an unconnected NNTP session. `timeout_ms` limits every wait; `log`
// receives the session's log lines; `disconnected` is called when the
// session's connection closes.
using NntpSessionFactory = std::function<std::unique_ptr<PopNntpSession>(
    int timeout_ms, std::function<void(const std::string&)> log,
    std::function<void()> disconnected)>;

// What a connection needs from the gateway form. Thread-safe: every
// connection thread calls it.
class PopGatewayHost {
 public:
  virtual ~PopGatewayHost() = default;
  // A line for the connection log.
  virtual void Log(const std::string& line) = 0;
  // One progress notice for the host (already rate-limited and prefixed).
  virtual void Progress(const std::string& text) = 0;
  // The plug-in's settings as they are now.
  virtual TNewsSettings Settings() const = 0;
  // True in online mode (header-only messages).
  virtual bool Online() const = 0;
  // Records that `client` now uses the NNTP host (empty: none); true when
  // another connection uses the same host (exact text).
  virtual void SetNntpHost(const void* client, const std::string& host) = 0;
  virtual bool NntpHostInUseByOther(const void* client, const std::string& host) const = 0;
  // Stores the login of a server (user, enciphered password) in its state file.
  virtual void SaveCredentials(const std::string& server_key, const std::string& user,
                               const std::string& password) = 0;
  // The per-server state file and group-list file of a server.
  virtual std::string StateFilePath(const std::string& server_key) const = 0;
  virtual std::string GroupFilePath(const std::string& host, int port) const = 0;
  // The host's current folder when a connection opens, and its news.ini.
  virtual std::string CurrentHostFolder() = 0;
  virtual std::optional<NewsFolder> ReadNewsFolder(const std::string& folder_id) = 0;
  // Owner of message boxes: the host's main window.
  virtual plat::WindowHandle MessageOwner() const = 0;
};

class TPopServerClient {
 public:
  TPopServerClient(PopGatewayHost& host, PopTransport& transport, NntpSessionFactory factory);
  // Hangs up (saving the state file) when that has not happened yet.
  ~TPopServerClient();

  TPopServerClient(const TPopServerClient&) = delete;
  TPopServerClient& operator=(const TPopServerClient&) = delete;

  // The connection is established: logs ">>> date time <<<" and greets.
  void Greet();

  // One command line (trailing CR and LF are removed here). Nothing happens
  // once the transport is closed.
  void HandleLine(std::string_view line);

  // The connection has closed for any reason: cancels the NNTP session,
  // saves and releases the state file, drops the message index. Idempotent.
  void HangUp();

  // Aborts a running NNTP wait (shutdown of the gateway). Any thread.
  void Cancel();

  // Lines that the POP3 side must not exceed (without CR LF).
  static constexpr std::size_t kMaxLineBytes = 65536;

  // The command table: PASS, USER, STAT, LIST, RETR, DELE, UIDL, TOP, QUIT,
  // in the order a line is matched against them (FindPopCommand). A command
  // whose needs are not met is refused before its handler runs: PASS without
  // USER with "-ERR" and the connection closed, a command that needs the state
  // file with "-ERR Cannot access Orvane.ini". A command that needs the
  // message index when no collection has run yet collects first, without a
  // listing, and is refused with "-ERR Cannot collect articles" when that
  // fails.
  using Handler = void (TPopServerClient::*)(std::string_view arg);
  using Command = PopCommand<Handler>;
  static constexpr std::size_t kCommandCount = 9;
  static const std::array<Command, kCommandCount>& Commands();

 private:
  // The handlers of the table's rows: `arg` is the command's argument.
  void HandleUser(std::string_view arg);
  void HandlePass(std::string_view arg);
  void HandleStat(std::string_view arg);
  void HandleList(std::string_view arg);
  void HandleRetr(std::string_view arg);
  void HandleDele(std::string_view arg);
  void HandleUidl(std::string_view arg);
  void HandleTop(std::string_view arg);
  void HandleQuit(std::string_view arg);
  // True when what a command needs is there; otherwise refuses the command.
  bool Ready(PopNeeds needs);

  // Sends one reply line with CR LF while connected; while a listing is
  // batched (see ListingBatch) the line is held back in out_ instead.
  void Reply(std::string_view line);
  // Sends the lines held back in out_.
  void FlushReplies();

  // While it lives, Reply collects lines in out_ and sends them in blocks of
  // about kBatchBytes (and whenever FlushReplies is called); its end sends
  // the rest. For the many-line replies of LIST and UIDL.
  class ListingBatch {
   public:
    explicit ListingBatch(TPopServerClient& client) : client_(client) { client_.batching_ = true; }
    ~ListingBatch() {
      client_.FlushReplies();
      client_.batching_ = false;
    }
    ListingBatch(const ListingBatch&) = delete;
    ListingBatch& operator=(const ListingBatch&) = delete;

   private:
    TPopServerClient& client_;
  };
  static constexpr std::size_t kBatchBytes = 16384;
  bool Pump();
  bool Connected() const { return transport_.Connected(); }
  // The message index entry of POP3 message number n (1-based).
  std::optional<TXoverStatus> Entry(std::int64_t n) const;
  // The same for a command that names message n; when there is no such
  // message it replies `no_such` followed by n (0 for an argument that is no
  // number) and returns nothing.
  std::optional<TXoverStatus> EntryOrRefuse(std::int64_t n, std::string_view no_such);
  std::string ServerKey() const;
  // Writes the state file back (only as its exclusive holder) and releases it.
  void SaveAndReleaseState();
  CollectEnv MakeCollectEnv();
  // Runs the collection into the message index; `listing` receives the
  // "n size" lines (the collection holds them back until its flush). True
  // when it completed.
  bool Collect(std::function<void(const std::string&)> listing, std::function<void()> flush);
  void ReplaceSession(std::unique_ptr<PopNntpSession> session);

  PopGatewayHost& host_;
  PopTransport& transport_;
  NntpSessionFactory factory_;

  mutable std::mutex session_mutex_;  // guards session_ against Cancel from other threads
  std::unique_ptr<PopNntpSession> session_;
  std::unique_ptr<TMyMemIniFile> state_;
  std::unique_ptr<TStringListStream> index_;
  std::unique_ptr<TEntryUid> uid_;
  TProgressNotifier progress_;
  std::string host_folder_;
  std::string current_group_;
  std::string received_line_;
  bool cancelled_ = false;     // Cancel was called (guarded by session_mutex_)
  bool nntp_dropped_ = false;  // the NNTP connection closed during the command
  bool hung_up_ = false;
  // The message index holds this poll's collection (LIST, or the collection
  // that a first UIDL, TOP or RETR ran); STAT and PASS start a new poll.
  bool collected_ = false;
  bool batching_ = false;          // a ListingBatch is active
  TArticlesAhead articles_ahead_;  // articles requested ahead (setting "Pipelining")
  std::string out_;                // reply lines held back while batching
};

}  // namespace orvane::gateway
