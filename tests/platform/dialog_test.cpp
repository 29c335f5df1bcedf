// The dialog scenarios (dialog_scenarios.cpp) on the native backend, each a
// test of its own that must leave no platform object behind.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/platform/dialog_scenarios.h"
#include "tests/platform/leak_check.h"

namespace dialog_scenarios {
// Names the scenario in GoogleTest's messages.
inline void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
}  // namespace dialog_scenarios

namespace {

class GTestChecks : public dialog_scenarios::Checks {
 public:
  void Report(bool ok, const char* what, const char* file, int line) override {
    if (!ok) ADD_FAILURE_AT(file, line) << what;
  }
};

class DialogTest : public PlatformTest,
                   public ::testing::WithParamInterface<dialog_scenarios::Scenario> {};

TEST_P(DialogTest, Scenario) {
  GTestChecks checks;
  GetParam().run(checks);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTest, ::testing::ValuesIn(dialog_scenarios::All()),
                         [](const ::testing::TestParamInfo<dialog_scenarios::Scenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
