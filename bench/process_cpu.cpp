// ProcessCpu: /proc/PID/task/*/schedstat.
#include "bench/process_cpu.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace orvane::bench {

double ProcessCpu::Seconds() const {
  std::error_code ec;
  // The error_code form keeps a missing or unreadable task directory from throwing; that case
  // yields -1.
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid_) + "/task", ec);
  if (ec) return -1;
  long double ns = 0;
  for (const auto& task : tasks) {
    std::ifstream in(task.path() / "schedstat");
    long double on_cpu = 0;
    if (in >> on_cpu) ns += on_cpu;  // a thread that just ended counts 0
  }
  // The sum is in nanoseconds; dividing by 1e9 gives seconds.
  return static_cast<double>(ns / 1e9);
}

}  // namespace orvane::bench
