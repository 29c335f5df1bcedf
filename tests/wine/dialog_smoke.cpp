// The dialog scenarios (tests/platform/dialog_scenarios.cpp) on the Win32
// backend, with the system's controls, under Wine or on Windows; and this
// program's driver acting on a dialog of another module (dialog_module.dll,
// with its own copy of the backend), as the stand-in host acts on the
// plug-in's. Prints every failed check and a closing "N passed, M failed"
// line; exits non-zero when a check failed.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/callconv.h"
#include "platform/controls.h"
#include "platform/event.h"
#include "platform/module.h"
#include "platform/thread.h"
#include "platform/ui_driver.h"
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

#define CHECK(cond) checks.Report((cond), #cond, __FILE__, __LINE__)

void CrossModule(dialog_scenarios::Checks& checks) {
  const std::string self = plat::ModulePathOf(reinterpret_cast<const void*>(&CrossModule));
  plat::Library module;
  std::string error;
  CHECK(module.Load(self.substr(0, self.rfind('\\') + 1) + "dialog_module.dll", error));
  using RunFn = int(PLAT_STDCALL*)(plat::Event*, plat::WindowHandle*, int*);
  auto run = reinterpret_cast<RunFn>(module.Find("DialogModuleRun"));
  CHECK(run != nullptr);
  if (run == nullptr) return;
  auto shown = plat::Event::Create(true, false);
  plat::WindowHandle dialog = 0;
  int changes = 0;
  plat::Thread driver([&] {
    using plat::ui::Result;
    CHECK(shown->Wait(10000));
    CHECK(plat::ui::SetText(dialog, 11, "abc") == Result::kOk);
    CHECK(plat::ui::Click(dialog, 12) == Result::kOk);
    CHECK(plat::IsButtonChecked(plat::GetDlgItem(dialog, 12)));
    CHECK(plat::ui::Select(dialog, 13, "deux") == Result::kOk);
    const std::string dump = plat::ui::FormatDump(plat::ui::Dump(dialog));
    CHECK(dump.find("  Edit id=11 \"abc\"") != std::string::npos);
    CHECK(dump.find("  ComboBox id=13 \"deux\" dropdownlist") != std::string::npos);
    CHECK(dump.find("  Button id=1 \"OK\" default") != std::string::npos);
    const auto open = plat::ui::OpenDialogs();
    CHECK(std::find(open.begin(), open.end(), dialog) != open.end());
    CHECK(plat::ui::Key(dialog, "Enter") == Result::kOk);
  });
  const int result = run(shown.get(), &dialog, &changes);
  driver.Join();
  CHECK(result == plat::kIdOk);
  CHECK(changes == 1);
}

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
  checks.Begin("CrossModule");
  const int before = checks.failed();
  CrossModule(checks);
  std::printf("CrossModule: %s\n", checks.failed() == before ? "ok" : "FAILED");
  std::printf("%d passed, %d failed\n", checks.passed(), checks.failed());
  return checks.failed() == 0 ? 0 : 1;
}
