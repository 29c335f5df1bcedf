// ProcessMemory: /proc figures.
#include "bench/process_memory.h"

#include <fstream>
#include <sstream>

namespace orvane::bench {

MemoryFigures ProcessMemory::Read() const {
  MemoryFigures f;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  // Reading stops after 200 lines; fields not found, or a file that cannot be opened, keep
  // MemoryFigures' defaults.
  for (int i = 0; i < 200 && std::getline(in, line); ++i) {
    std::istringstream words(line);
    std::string name;
    std::int64_t kb = -1;
    words >> name >> kb;
    if (name == "VmRSS:") f.rss_kb = kb;
    if (name == "VmHWM:") f.hwm_kb = kb;
  }
  return f;
}

bool ProcessMemory::ResetPeak() const {
  std::ofstream out("/proc/" + std::to_string(pid_) + "/clear_refs");
  // Writing 5 to clear_refs has Linux reset the peak resident size (VmHWM) to the current one; the
  // result is false if opening or writing failed.
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace orvane::bench
