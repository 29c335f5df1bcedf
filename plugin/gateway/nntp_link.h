// NntpLink: the part of an NNTP session that the gateway's collection and
// mail form drive. The POP3 connection adapts its TOrvaneSock to it; tests
// use a scripted fake.
//
// Calls are blocking and belong to one thread.
#pragma once

#include <string>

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

  // The server's host name and port, as used for the server key.
  virtual std::string Host() const = 0;
  virtual int Port() const = 0;
};

// The server key of a link: host, ":" and the port in decimal.
inline std::string ServerKeyOf(const NntpLink& link) {
  return link.Host() + ":" + std::to_string(link.Port());
}

}  // namespace orvane::gateway
