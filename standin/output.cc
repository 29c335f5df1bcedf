/*
 * Writes each report line whole under one lock and flushes it, so threads never interleave;
 * HexField formats numbers, such as 255 as "0xFF".
 */
#include "standin/output.h"

#include <cstdio>
#include <string>

#include "standin/command.h"

namespace standin {

void Output::Line(std::string_view line) {
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Output::Error(std::string_view text) { Line("error " + EscapeField(text)); }

std::string HexField(unsigned long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lX", value);
  return text;
}

}  // namespace standin
