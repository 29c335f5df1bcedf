// The dialog scenarios (tests/platform/dialog_scenarios.cpp) on the Win32
// backend, with the system's controls, under Wine or on Windows. Prints every
// failed check and a closing "N passed, M failed" line; exits non-zero when a
// check failed.
#include <cstdio>
#include <mutex>

#include "tests/platform/dialog_scenarios.h"

namespace {

class PrintedChecks : public dialog_scenarios::Checks {
 public:
  void Report(bool ok, const char* what, const char* file, int line) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ok) {
      ++passed_;
      return;
    }
    ++failed_;
    std::printf("FAILED %s line %d (%s): %s\n", scenario_, line, file, what);
  }
  void Begin(const char* scenario) { scenario_ = scenario; }
  int passed() const { return passed_; }
  int failed() const { return failed_; }

 private:
  std::mutex mutex_;
  const char* scenario_ = "";
  int passed_ = 0;
  int failed_ = 0;
};

}  // namespace

int main() {
  PrintedChecks checks;
  for (const dialog_scenarios::Scenario& scenario : dialog_scenarios::All()) {
    checks.Begin(scenario.name);
    const int before = checks.failed();
    scenario.run(checks);
    std::printf("%s: %s\n", scenario.name, checks.failed() == before ? "ok" : "FAILED");
    std::fflush(stdout);
  }
  std::printf("%d passed, %d failed\n", checks.passed(), checks.failed());
  return checks.failed() == 0 ? 0 : 1;
}
