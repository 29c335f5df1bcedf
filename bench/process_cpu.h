// ProcessCpu: CPU time a process has used, from /proc (Linux).
#pragma once

namespace orvane::bench {

class ProcessCpu {
 public:
  explicit ProcessCpu(int pid) : pid_(pid) {}

  // Seconds on a CPU, summed over the threads the process has now (the first
  // field of each /proc/PID/task/TID/schedstat, in nanoseconds). Threads that
  // have ended no longer count, so take both readings of a difference while
  // the threads doing the work are alive. -1 when unreadable.
  double Seconds() const;

 private:
  int pid_;
};

}  // namespace orvane::bench
