// A line-oriented conversation over one connection, as a POP3 client needs
// it. Lines travel without their CR LF.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "standin/status.h"

namespace standin {

class LineConnection {
 public:
  virtual ~LineConnection() = default;

  // Sends `line` followed by CR LF.
  virtual Status WriteLine(std::string_view line) = 0;

  // Receives the next line without its line end. An error when the peer has
  // closed the connection, on a time-out or when the connection was closed.
  virtual Status ReadLine(std::string* line) = 0;

  // Ends the connection. May be called from another thread to abort a
  // conversation that is waiting in ReadLine.
  virtual void Close() = 0;
};

// Opens a connection to host:port.
using LineConnector =
    std::function<Status(const std::string& host, int port, std::unique_ptr<LineConnection>*)>;

}  // namespace standin
