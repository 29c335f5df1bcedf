// NntpLink: the part of an NNTP session that the gateway's collection and
// mail form drive. The POP3 connection adapts its TOrvaneSock to it; tests
// use a scripted fake.
//
// Calls are blocking and belong to one thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::gateway {

class NntpLink {
 public:
  virtual ~NntpLink() = default;

  // True while the session is connected to the server.
  virtual bool Connected() const = 0;

  // Sends one command line (no line end) and reads the first reply line,
  // returned with its line end. `reply` is empty when nothing was sent or no
  // reply came in time.
  virtual void SendCommand(const std::string& command, std::string& reply) = 0;

  // Reads one line, including its LF. False on time-out, abort or close.
  virtual bool ReadLine(std::string& line) = 0;

  // True when the next ReadLine returns a line that has already arrived,
  // without waiting for the server. The default knows nothing and says false.
  virtual bool LineReady() const { return false; }

  // Reads whatever bytes are available (first those already buffered by
  // ReadLine). False, with `data` empty, on time-out, abort or close.
  virtual bool ReadData(std::string& data) = 0;

  // Says QUIT and closes the session.
  virtual void Quit() = 0;

  // ---- Pipelining (RFC 3977 section 3.5) ----
  // A link that pipelines sends commands without waiting for the replies
  // still owed for earlier ones and reads those replies later, in order; its
  // log shows each command next to its reply, as if sent one at a time. The
  // defaults are those of a link that does not pipeline: nothing is ever
  // sent ahead.

  // Sends a command without reading its reply. `block`: a reply that begins
  // with "2" is followed by a block ending with a "." line. False when
  // nothing was sent.
  virtual bool SendAhead(const std::string& /*command*/, bool /*block*/) { return false; }
  // Commands sent ahead whose reply line has not been read.
  virtual std::size_t PendingReplies() const { return 0; }
  // The oldest of them ("" when none), and whether `command` is among them.
  virtual std::string NextPending() const { return {}; }
  virtual bool IsPending(const std::string& /*command*/) const { return false; }
  // Reads (and logs, with its command) the reply line of the oldest command
  // sent ahead; `reply` is empty when none came. A block that follows is the
  // caller's to read.
  virtual void ReadReply(std::string& reply) { reply.clear(); }
  // The same without the log lines, and the log lines of an exchange whose
  // reply was taken so, told at its turn (reply empty: the command alone).
  virtual void TakeReply(std::string& reply) { reply.clear(); }
  virtual void LogExchange(const std::string& /*command*/, const std::string& /*reply*/) {}
  // Reads and drops the whole reply of the oldest command sent ahead. False
  // when it did not come: the replies are out of step.
  virtual bool SkipReply() { return false; }
  // Puts bytes handed out by ReadData back in front of what is still to be
  // read: the bytes after the end of a block belong to the next reply.
  virtual void Unread(std::string_view /*bytes*/) {}
  // The group that the server has selected, as its last positive reply to
  // a GROUP said, whether that reply was read, taken or skipped; empty when
  // none has come yet on this connection.
  virtual std::string SelectedGroup() const { return {}; }

  // ---- Overview command ----
  // The command that asks for overview data: "XOVER" unless UseOverInstead
  // chose "OVER" for this connection.
  virtual std::string OverviewCommand() const { return "XOVER"; }
  // The server refused XOVER: true when the link now uses OVER, which the
  // server offers, and the overview is to be asked for again.
  virtual bool UseOverInstead() { return false; }

  // The server's host name and port, as used for the server key.
  virtual std::string Host() const = 0;
  virtual int Port() const = 0;
};

// The server key of a link: host, ":" and the port in decimal.
inline std::string ServerKeyOf(const NntpLink& link) {
  return link.Host() + ":" + std::to_string(link.Port());
}

// Puts `command` on the wire now, ahead of the replies still to be read,
// unless it is waiting there already. Nothing when `pipelining` is off.
void SendAheadOnce(NntpLink& link, bool pipelining, const std::string& command, bool block);

// The reply line of `command`. When the command was sent ahead, the replies
// owed for the commands sent before it (which nobody wants any more) are
// skipped and its own is read; otherwise it is sent now (SendCommand, which
// skips whatever is still owed).
void Exchange(NntpLink& link, const std::string& command, std::string& reply);

// Skips every reply still owed, so that the next command meets its own
// reply; quits the session when a reply does not come.
void SkipOwedReplies(NntpLink& link);

}  // namespace orvane::gateway
