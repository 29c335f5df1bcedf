// TStatus: the result of an operation that can fail, for the plug-in and the
// installer. Either ok, or a code that says what kind of failure it was and a
// message for the log or the user. Failures travel as values: nothing here
// throws, and a status may cross module and thread boundaries freely.
//
// The codes are few on purpose; a caller branches on a code only where it
// acts differently (a missing file that counts as empty, for instance) and
// otherwise passes the message on.
//
// Errors of the system map to codes in the platform backends
// (StatusFromSystemError):
// - kNotFound: a missing file or folder (ENOENT, ENOTDIR; ERROR_FILE_NOT_FOUND,
//   ERROR_PATH_NOT_FOUND);
// - kRefused: access the system denies, for want of permission or on a
//   read-only file or medium (EACCES, EPERM, EROFS; ERROR_ACCESS_DENIED,
//   ERROR_WRITE_PROTECT). Kept apart from kIoError because retrying the same
//   call cannot help: the user has to change something;
// - kIoError: every other system error (a full disk, a failed device, a file
//   in use, a folder where a file should be).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace plat {

class TStatus {
 public:
  enum class Code {
    kOk,
    kNotFound,         // the file, folder or entry does not exist
    kIoError,          // the system failed to read, write, create or rename
    kRefused,          // the system denied access
    kInvalidArgument,  // an argument or stored data is malformed, or a call comes out of turn
  };

  TStatus() = default;  // ok
  // A status of `code` with `message`; kOk gives an ok status (the message is
  // dropped).
  TStatus(Code code, std::string message)
      : code_(code), message_(code == Code::kOk ? std::string() : std::move(message)) {}

  static TStatus Ok() { return TStatus(); }
  static TStatus NotFound(std::string message) {
    return TStatus(Code::kNotFound, std::move(message));
  }
  static TStatus IoError(std::string message) {
    return TStatus(Code::kIoError, std::move(message));
  }
  static TStatus Refused(std::string message) {
    return TStatus(Code::kRefused, std::move(message));
  }
  static TStatus InvalidArgument(std::string message) {
    return TStatus(Code::kInvalidArgument, std::move(message));
  }

  bool ok() const { return code_ == Code::kOk; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  Code code() const { return code_; }
  // Empty when ok.
  const std::string& message() const { return message_; }

 private:
  Code code_ = Code::kOk;
  std::string message_;
};

// An error number of the system: errno natively, a GetLastError value on
// Win32.
using SystemError = std::uint32_t;

// The code of the error of a failed call (see the top of this file); never
// kOk: 0 (a failure the system recorded no error for) gives kIoError.
TStatus::Code CodeOfSystemError(SystemError error);

// The system's text for an error, without a trailing line end or full stop
// ("No such file or directory"); "error N" when the system has none. ANSI on
// Win32, as the plug-in's texts are.
std::string SystemErrorText(SystemError error);

// A failed status for a system error: its code, and `context` + ": " + the
// system's text as the message.
TStatus StatusFromSystemError(SystemError error, std::string_view context);

}  // namespace plat
