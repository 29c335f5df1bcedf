// The host's report on standard output: one line per event, written whole
// and flushed at once, from any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace standin {

class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Writes `line` and a line end. The caller escapes fields (EscapeField).
  void Line(std::string_view line);

  // Writes "error " and `text`, escaped: a command failed or was malformed,
  // or the plug-in misused the host.
  void Error(std::string_view text);

 private:
  std::mutex mutex_;
};

// A number as "0x" and upper-case hexadecimal digits (window handles,
// command identifiers in reports).
std::string HexField(unsigned long value);

}  // namespace standin
