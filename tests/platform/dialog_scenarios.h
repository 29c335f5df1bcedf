// Checks of dialogs, their controls and the user-interface driver, written
// once and run on both backends: natively by the GoogleTest suite
// (dialog_test.cpp) and under Wine by tests/wine/dialog_smoke.cpp. Each
// scenario builds a dialog from a description, runs it modally and drives it
// from another thread, as the stand-in host does.
#pragma once

#include <string>
#include <vector>

namespace dialog_scenarios {

// Where a scenario reports its checks; called from the scenario's threads.
class Checks {
 public:
  virtual ~Checks() = default;
  virtual void Report(bool ok, const char* what, const char* file, int line) = 0;
};

struct Scenario {
  const char* name;
  void (*run)(Checks& checks);
};

const std::vector<Scenario>& All();

}  // namespace dialog_scenarios
