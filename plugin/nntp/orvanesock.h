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
//
// Callbacks run on the thread that called the operation. They must not destroy
// the instance (an owner that reacts to OnDisconnected by freeing the session
// must defer that until the current call has returned). The destructor closes
// an open socket without calling back (call Quit or Disconnect first to get the
// disconnect line).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"
#include "plugin/nntp/receive_buffer.h"

// Receives every log line (like TLogOutputEvent(Sender, msg)).
using TLogOutputEvent = std::function<void(const std::string& msg)>;
// Notification without arguments (like TNotifyEvent(Sender)).
using TNotifyEvent = std::function<void()>;

class TOrvaneSock {
 public:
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
  TLogOutputEvent OnLogOutput;
  TNotifyEvent OnDisconnected;   // after the socket has closed (once per connection)
  TReceiveBuffer ReceiveBuffer;  // received bytes not yet handed out

  // ---- Operations ----

  // Connects, reads the greeting (2xx proceeds, 5xx fails, other lines are read
  // past until a 2xx or the time-out of ReadLine), sends MODE READER (reply not
  // examined) and, with a UserName, AUTHINFO USER (must answer 3xx) and
  // AUTHINFO PASS (must answer 2xx). True when logged in and connected. A
  // failed Login closes the connection it opened.
  bool Login();

  // Sends command + CR LF and reads the first reply line into reply (with its
  // CR LF). reply is empty when not connected (nothing is sent), when the send
  // fails or is cancelled, or when no reply line arrives within TimeOut.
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

  // When connected: QUIT, then closes the connection.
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
  // A read met the abort flag: clears it and fails with `failure`.
  bool MeetAbort(const char* failure);
  ReadResult ReadAvailable(std::string& into);
  bool SendBytes(std::string_view bytes);
  void Log(const std::string& text);
  void LogSocketError(int code);
  void CloseAndReport();

  plat::net::TcpSocket socket_;
  plat::net::WakeSignal abort_;  // the abort flag: set by Cancel
  bool timed_out_ = false;
  int last_error_ = 0;
  std::string failure_;
};
