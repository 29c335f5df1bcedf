// The POP3 side of a connection over a TCP socket, with command framing.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"
#include "plugin/gateway/pop_server_client.h"

namespace orvane::gateway {

// Reads CR LF (or LF) framed command lines from a socket and sends replies.
// Received bytes are buffered up to a bound: a line longer than
// `max_line_bytes` is never held whole (see NextLine). Pump keeps lines that
// arrive during a long command for later and notices a hang-up. `wake` ends
// every wait and send when the gateway shuts down. One thread uses it.
class PopSocketTransport : public PopTransport {
 public:
  enum class LineStatus { kLine, kNeedMore, kTooLong };

  PopSocketTransport(plat::net::TcpSocket& socket, const plat::net::WakeSignal& wake,
                     std::size_t max_line_bytes);

  bool Connected() const override { return connected_; }
  bool Send(std::string_view bytes) override;
  bool Pump() override;
  void Close() override;

  // Takes the next complete line (without its line end) from the buffer,
  // with line editing applied (a backspace deletes the character before it).
  // kTooLong when the buffer holds `max_line_bytes` or more without a line
  // end: such a line is refused, not read.
  LineStatus NextLine(std::string& line);

  // Waits until bytes arrive, the peer closes or the wake signal is set,
  // then reads. False when the connection is over (closed, woken).
  bool WaitAndRead();

  // Ends the connection after a refused line: stops sending (the peer reads
  // what was sent, then end of data), discards what the peer still sends
  // (at most `max_bytes`, for at most `timeout_ms`) so that the close is not
  // a reset that could destroy the last reply, then closes.
  void DrainAndClose(std::size_t max_bytes, int timeout_ms);

  // Longest stall of a send before the connection counts as dead.
  static constexpr int kSendStallMs = 120000;

 private:
  // Reads what has arrived (never waits), up to the buffer bound.
  void ReadAvailable();

  plat::net::TcpSocket& socket_;
  const plat::net::WakeSignal& wake_;
  std::size_t max_line_bytes_;
  std::string buffer_;
  bool connected_ = true;
};

}  // namespace orvane::gateway
