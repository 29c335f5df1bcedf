// ProcessMemory: resident-memory figures of a process from /proc (Linux).
#pragma once

#include <cstdint>
#include <string>

namespace orvane::bench {

struct MemoryFigures {
  std::int64_t rss_kb = -1;  // VmRSS: resident now; -1 when unreadable
  std::int64_t hwm_kb = -1;  // VmHWM: peak resident since start or the last reset
};

class ProcessMemory {
 public:
  explicit ProcessMemory(int pid) : pid_(pid) {}

  // Reads VmRSS and VmHWM from /proc/PID/status.
  MemoryFigures Read() const;
  // Resets the peak (VmHWM) to the current size, through /proc/PID/clear_refs.
  // False when the system does not allow it (the peak then counts from start).
  bool ResetPeak() const;

 private:
  int pid_;
};

}  // namespace orvane::bench
