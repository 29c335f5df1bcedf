// TOrvaneSock: one NNTP conversation over TCP.
//
// An instance is one connection: Login connects with a time-out, waits for the
// greeting, sends MODE READER and, when UserName is set, AUTHINFO USER/PASS.
// SendCommand sends one command line and reads the first reply line; SendData
// sends raw bytes (an article after POST: the caller dot-stuffs). ReadLine and
// ReadData read multi-line answers (the caller detects the final "." line;
// nothing is dot-unstuffed). Quit says QUIT and closes. Every command sent and
// every greeting and reply line is reported through OnLogOutput; the bytes of
// SendData are not.
//
// The calls block. One thread uses an instance; only Cancel may be called from
// another thread: it sets the abort flag, which ends a connect, a send or a
// wait for data within milliseconds. A read (ReadLine, ReadData, the reply
// read of SendCommand) that meets the flag fails and clears it, so that the
// conversation can still end properly: Quit after a cancelled read sends QUIT.
// Until a read meets it, the flag makes every send fail at once; Connect
// clears it too. Waits are on the socket itself (no polling with sleeps): a
// reply is handed on as soon as it arrives.
//
// Pipelining (RFC 3977 section 3.5): SendAhead sends a command without waiting
// for the replies still owed for earlier ones, and ReadReply reads its reply
// later; the server answers in the order of the commands. A command sent
// ahead is logged when its reply is read, just before that reply, so the log
// reads as if every command had been sent after the previous reply; one
// whose reply is skipped (SkipReply) is not logged at all, and one whose
// reply is taken (TakeReply) is logged when the caller tells it
// (LogExchange). SendCommand first skips the replies still owed, so that it
// always reads its own. The socket asks the system to acknowledge what
// arrives at once (TcpSocket::SetQuickAck): a server that holds the last
// piece of a reply until the previous one is acknowledged gets the
// acknowledgement without the usual delay.
//
// Nothing is thrown out of the operations: failures are false results or empty
// replies, and "!!! " lines in the log.
//
// Log lines (OnLogOutput):
//   "--- Connect to " Host ":" Port        after a successful connect
//   "--- Disconnect to " Host ":" Port     once per connection, when it closes
//                                          (Quit, Disconnect, failed Login, the
//                                          server closing, a socket error)
//   "!!! " N ":" text " (errno=" N ")"     socket errors (Winsock numbers), e.g.
//                                          "!!! 10061:Connection refused (errno=10061)";
//                                          also for a lookup failure (11001) and
//                                          a connect time-out (10060)
//   each greeting line                     as received, without its line end
//   each command                           as sent, without line end; a command
//                                          containing "AUTHINFO PASS" is logged
//                                          as "AUTHINFO PASS ********"
//   each reply to a command                trimmed of white space
//   "--- TLS with " Host ":" Port ", certificate SHA-256 " fingerprint
//                                          once the connection is encrypted
//   "!!! " TlsFailure()                    a TLS handshake that failed, e.g.
//                                          "!!! TLS certificate of news.example.org
//                                          is not trusted (...): SHA-256 fingerprint AB:..."
//   "--- XOVER refused, using OVER"        once per connection, when the server
//   "--- XOVER refused, OVER not offered"  refused XOVER (UseOverInstead)
//
// Callbacks run on the thread that called the operation. They must not destroy
// the instance (an owner that reacts to OnDisconnected by freeing the session
// must defer that until the current call has returned). The destructor closes
// an open socket without calling back (call Quit or Disconnect first to get the
// disconnect line).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tcp_socket.h"
#include "platform/tls_client.h"
#include "platform/wake_signal.h"
#include "plugin/nntp/receive_buffer.h"

// How a connection to the server is protected.
enum class TNntpSecurity {
  kPlain,     // plain text
  kStartTls,  // plain connect, then STARTTLS (RFC 4642) before anything else
  kTls,       // TLS from the connect on (NNTPS)
};

// The security of a stored text: "TLS" or "STARTTLS" (any case); anything
// else is plain.
TNntpSecurity ParseNntpSecurity(std::string_view text);

// Receives every log line (like TLogOutputEvent(Sender, msg)).
using TLogOutputEvent = std::function<void(const std::string& msg)>;
// Notification without arguments (like TNotifyEvent(Sender)).
using TNotifyEvent = std::function<void()>;

class TOrvaneSock {
 public:
  // The port on which the server speaks TLS from the connect on.
  static constexpr int kTlsPort = 563;

  // Longest line ReadLine collects: more bytes without a line end fail it.
  static constexpr std::size_t kMaxLineLength = 16384;
  // Size of the data buffer: a command line (with CR LF) is cut to fit it.
  static constexpr std::size_t kDataBufferSize = 65536;
  // Most bytes taken from the socket by one read.
  static constexpr std::size_t kMaxReadSize = 65535;

  TOrvaneSock();
  ~TOrvaneSock();
  TOrvaneSock(const TOrvaneSock&) = delete;
  TOrvaneSock& operator=(const TOrvaneSock&) = delete;

  // ---- Properties (public fields, like component properties) ----
  std::string Host;      // server host name or dotted address
  int Port = 119;        // server port
  int TimeOut = 30000;   // ms: limit for connecting and for each wait for data
  std::string UserName;  // NNTP user; empty: no AUTHINFO
  std::string Password;  // NNTP password in clear (never logged)
  // Plain, STARTTLS or TLS; a connection to kTlsPort always uses TLS. Asking
  // for TLS never falls back to plain text: a server that does not offer
  // STARTTLS, or a handshake that fails, fails Connect or Login.
  TNntpSecurity Security = TNntpSecurity::kPlain;
  // The SHA-256 fingerprint of a certificate that the user trusts for this
  // server although the system's trust store or the host name check does
  // not ("" for none).
  std::string TrustedCertificate;
  TLogOutputEvent OnLogOutput;
  TNotifyEvent OnDisconnected;   // after the socket has closed (once per connection)
  TReceiveBuffer ReceiveBuffer;  // received bytes not yet handed out

  // ---- Operations ----

  // Connects, reads the greeting (2xx proceeds, 5xx fails, other lines are read
  // past until a 2xx or the time-out of ReadLine), sends MODE READER (reply not
  // examined) and, with a UserName, AUTHINFO USER and, when that answers 3xx,
  // AUTHINFO PASS (must answer 2xx); a 2xx to AUTHINFO USER logs in without
  // the password, any other reply refuses the login. True when logged in and connected. A
  // failed Login closes the connection it opened.
  bool Login();

  // Sends command + CR LF and reads the first reply line into reply (with its
  // CR LF). reply is empty when not connected (nothing is sent), when the send
  // fails or is cancelled, or when no reply line arrives within TimeOut.
  // Replies still owed for commands sent ahead are skipped first; when that
  // fails the connection is closed (the replies are out of step) and reply
  // stays empty.
  void SendCommand(const std::string& command, std::string& reply);
  std::string SendCommand(const std::string& command);  // same, returning the reply

  // Sends bytes as they are (no line end added, nothing logged), waiting up to
  // TimeOut whenever the socket takes no more. True when all were handed to
  // the system. False when not connected, after Cancel ("Socket send
  // aborted"), after TimeOut ("Socket send timed out"; the connection stays
  // open) or on a socket error, which is logged and closes the connection.
  bool SendData(std::string_view bytes);

  // Reads one line (text up to and including the LF) from ReceiveBuffer and
  // the socket. False when not connected, after TimeOut, after Cancel, when the
  // connection closes, or when more than kMaxLineLength bytes arrive without a
  // line end (they stay in ReceiveBuffer).
  bool ReadLine(std::string& line);

  // Hands out ReceiveBuffer when it is not empty; otherwise waits for bytes and
  // hands out what has arrived. False (data empty) on the same conditions as
  // ReadLine.
  bool ReadData(std::string& data);

  // ---- Pipelining ----

  // Sends command + CR LF without reading its reply. `block`: a reply that
  // begins with "2" is followed by a block of lines ending with a "." line
  // (ARTICLE, HEAD, XOVER), which SkipReply then skips too. False (nothing
  // owed) when not connected or when the send fails.
  bool SendAhead(const std::string& command, bool block);
  // Commands sent ahead whose reply line has not been read, oldest first.
  std::size_t PendingReplies() const { return ahead_.size(); }
  // The oldest of them; empty when there is none.
  std::string NextPending() const;
  // True when `command` is one of them.
  bool IsPending(const std::string& command) const;
  // Reads the reply line of the oldest command sent ahead into reply, as
  // SendCommand reads its own (empty when none arrives in time, when the
  // connection is closed, or when nothing is owed), and logs the command and
  // the reply. The block that may follow is the caller's to read.
  void ReadReply(std::string& reply);
  // The same, logging nothing: for a reply whose exchange is told later
  // (LogExchange), or never.
  void TakeReply(std::string& reply);
  // Logs a command and its reply as SendCommand does (reply empty: the
  // command alone), for an exchange whose reply was taken ahead of its turn.
  void LogExchange(const std::string& command, const std::string& reply);
  // Reads the whole reply of the oldest command sent ahead (its block
  // included) and drops it, logging nothing; `status` (optional) receives
  // its first line. False when it does not come (time-out, cancel, close):
  // the replies are out of step from then on.
  bool SkipReply(std::string* status = nullptr);
  // Puts bytes that ReadData handed out back in front of ReceiveBuffer: what
  // follows the end of a block belongs to the next reply.
  void Unread(std::string_view bytes) { ReceiveBuffer.PutBack(bytes); }

  // ---- TLS ----

  // True while the connection is encrypted.
  bool Encrypted() const { return tls_ != nullptr; }
  // After a TLS failure: the sentence that says what went wrong (it names
  // the certificate's fingerprint when the certificate is the cause), for
  // the user; "" when the last Connect or Login met no TLS failure.
  const std::string& TlsFailure() const { return tls_failure_; }
  // The SHA-256 fingerprint of the server's certificate, once a handshake
  // got that far on the last connection ("" otherwise).
  const std::string& CertificateFingerprint() const { return fingerprint_; }

  // ---- Server capabilities (RFC 3977) ----

  // True when the server lists `label` (case does not matter: "OVER")
  // in its reply to CAPABILITIES. The list is asked for once per connection
  // (again after a login or a change to TLS, which may change it); a server
  // that does not know the command lists nothing.
  bool HasCapability(std::string_view label);

  // The command that asks for overview data on this connection: "XOVER",
  // or "OVER" once UseOverInstead has chosen it.
  const std::string& OverviewCommand() const { return overview_command_; }
  // The server refused XOVER: when its capabilities offer OVER, the
  // connection uses OVER from now on and true is returned. The choice is
  // logged, once per connection.
  bool UseOverInstead();

  // When connected: QUIT, then closes the connection. While replies are
  // still owed for commands sent ahead (a caller that gave up in the middle
  // of them), QUIT's own reply cannot be told apart: QUIT is sent and the
  // connection closed without waiting.
  void Quit();

  // Sets the abort flag; callable from any thread at any time. The read that
  // meets it fails and clears it; a send fails while it is set.
  void Cancel();

  // ---- Base operations and state ----

  // Connects to Host:Port within TimeOut (name lookup included); clears the
  // abort flag first. Logs the connect line, or a "!!! " line on a socket error.
  // False when already connected ("Already connected"), on failure or cancel.
  bool Connect();

  // Closes the connection: logs the disconnect line and calls OnDisconnected.
  // Nothing when not connected.
  void Disconnect();

  bool Connected() const { return socket_.IsOpen(); }
  bool Aborted() const { return abort_.IsSet(); }
  // True when the last Connect ended by its time-out.
  bool TimedOut() const { return timed_out_; }
  // Winsock number of the last failed socket call (0: none since Connect).
  int LastError() const { return last_error_; }
  // Text of the last failure, in the base's words where it has them:
  // "Already connected", "Host Lookup Failed", "Connection Timed out" (the
  // time-out ran out during lookup or connect), "Connection Canceled",
  // "Connection Failed", "Socket send aborted" (cancelled send or ReadData),
  // "Socket readln aborted" (cancelled ReadLine), "Socket send timed out",
  // "Line too long", "Read Timed out", "Not connected", "Connection closed".
  const std::string& LastFailure() const { return failure_; }

 private:
  enum class ReadResult { kData, kNothing, kFailed };
  // A command sent ahead whose reply has not been read.
  struct Ahead {
    std::string command;
    bool block = false;  // a "2" reply is followed by a "." ended block
  };
  // A read met the abort flag: clears it and fails with `failure`.
  bool MeetAbort(const char* failure);
  ReadResult ReadAvailable(std::string& into);
  // Waits up to TimeOut for more bytes and appends them to ReceiveBuffer.
  // False on time-out, abort (failure `abort_failure`) or close.
  bool ReceiveMore(const char* abort_failure);
  // Drops the lines of ReceiveBuffer and of what arrives up to and including
  // the next "." line. False when the block does not end in time.
  bool SkipBlock();
  // Says whether the connection closed since the last exchange (the
  // connected flag follows the socket); bytes waiting go to ReceiveBuffer.
  bool ClosedSinceLastExchange();
  void LogCommand(const std::string& command);
  // ReadReply, with or without the log lines.
  void ReadOwedReply(std::string& reply, bool log);
  bool SendBytes(std::string_view bytes);
  void Log(const std::string& text);
  void LogSocketError(int code);
  void CloseAndReport();

  // Forgets what the server said about itself (a new connection, a login).
  void ForgetCapabilities();
  // Runs the TLS handshake on the open connection; on failure logs it,
  // closes the connection and returns false.
  bool StartTls();
  // STARTTLS: asks the server to switch to TLS and does so. False (the
  // connection closed) when it is not offered or fails.
  bool NegotiateStartTls();
  // The connection's byte stream: through TLS when it is encrypted.
  plat::net::TcpSocket::RecvStatus ReceiveBytes(std::string& into, int* error);

  plat::net::TcpSocket socket_;
  std::unique_ptr<plat::net::TlsClient> tls_;  // set while encrypted; uses socket_
  std::string tls_failure_;
  std::string fingerprint_;
  std::vector<std::string> capabilities_;  // first words of the CAPABILITIES lines, lower case
  bool capabilities_known_ = false;
  std::string overview_command_ = "XOVER";
  bool overview_chosen_ = false;  // UseOverInstead has decided on this connection
  plat::net::WakeSignal abort_;   // the abort flag: set by Cancel
  std::deque<Ahead> ahead_;       // commands sent ahead, oldest first
  bool timed_out_ = false;
  int last_error_ = 0;
  std::string failure_;
};
