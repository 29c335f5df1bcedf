// A host that lacks one of the 54 functions: the plug-in binds nothing and
// every callback gives its neutral value without touching anything.
#include <cstring>

#include "tests/frame/plugin_fixture.h"

namespace frame_test {
namespace {

using PluginUnboundTest = PluginFixture;

TEST_F(PluginUnboundTest, EveryCallbackIsNeutral) {
  Load();
  const LiveCounts before;
  EXPECT_EQ(Export<VMC_OnStart_t>("VMC_OnStart")(), 0);
  EXPECT_EQ(MainObjectWindow(), 0u);
  EXPECT_EQ(LiveCounts{}, before);

  char record[kPlugInInfoSize];
  std::memset(record, 0x11, sizeof record);
  EXPECT_EQ(Export<VMC_OnPlugInInfo_t>("VMC_OnPlugInInfo")(record), 0);
  for (char c : record) ASSERT_EQ(c, 0x11);

  EXPECT_EQ(Export<VMC_OnSend_t>("VMC_OnSend")("Newsgroups: alt.test\r\n\r\nx"), 0);
  EXPECT_EQ(Export<VMC_OnPlugInSetup_t>("VMC_OnPlugInSetup")(FakeHost().mainWindow), 1);
  EXPECT_EQ(Export<VMC_OnDragDrop_t>("VMC_OnDragDrop")("a/!trash/", "a/b/", 1, 2), 0);
  EXPECT_EQ(Export<VMC_OnMenuInit_t>("VMC_OnMenuInit")(FakeHost().mainWindow, 0, 0), 0);
  EXPECT_EQ(Export<VMC_OnExit_t>("VMC_OnExit")(), 0);
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  EXPECT_EQ(LiveCounts{}, before);
}

}  // namespace
}  // namespace frame_test
