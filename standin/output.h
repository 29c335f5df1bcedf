// The host's report on standard output: one line per event, written whole
// and flushed at once, from any thread.
#pragma once

#include <mutex>
#include <string_view>

namespace standin {

class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Writes `line` and a line end. The caller escapes fields (EscapeField).
  void Line(std::string_view line);

 private:
  std::mutex mutex_;
};

}  // namespace standin
