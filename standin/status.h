// The result of an operation that can fail: ok, or an error with a text that
// says what went wrong. Crosses module and thread boundaries instead of
// exceptions.
#pragma once

#include <string>
#include <utility>

namespace standin {

class Status {
 public:
  // An ok status.
  Status() = default;

  static Status OK() { return Status(); }
  // A failure described by `message` (must not be empty).
  static Status Error(std::string message) { return Status(std::move(message)); }

  bool ok() const { return message_.empty(); }
  // The error text; empty when ok.
  const std::string& message() const { return message_; }
  // "OK" or the error text.
  std::string ToString() const { return ok() ? "OK" : message_; }

 private:
  explicit Status(std::string message)
      : message_(message.empty() ? std::string("unknown error") : std::move(message)) {}

  std::string message_;
};

}  // namespace standin
