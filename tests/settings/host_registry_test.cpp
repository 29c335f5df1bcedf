/*
 * Checks HostNoMsgId and HostPartialSize against values written through plat::registry under
 * kHostSettingsKey in the current-user root. SetUp and TearDown both delete the whole tree the
 * tests write into, so no value carries over from one test to the next.
 */
#include "plugin/settings/host_registry.h"

#include <gtest/gtest.h>

#include "platform/registry.h"

namespace {

namespace reg = plat::registry;
constexpr auto kCU = reg::Root::kCurrentUser;

class HostRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::SetRegistryFile("");  // in-memory store (native backend)
    reg::DeleteKeyTree(kCU, "Software\\Norvale");
  }
  void TearDown() override { reg::DeleteKeyTree(kCU, "Software\\Norvale"); }
};

TEST_F(HostRegistry, MissingKeyGivesDefaults) {
  EXPECT_FALSE(HostNoMsgId());
  EXPECT_EQ(HostPartialSize(), 0);
}

// Only the exact DWORD 1 turns the flag on; any other number or a removed value reads as false.
TEST_F(HostRegistry, NoMsgIdIsTrueOnlyForOne) {
  ASSERT_TRUE(reg::WriteDword(kCU, kHostSettingsKey, "NoMsgId", 1));
  EXPECT_TRUE(HostNoMsgId());
  ASSERT_TRUE(reg::WriteDword(kCU, kHostSettingsKey, "NoMsgId", 2));
  EXPECT_FALSE(HostNoMsgId());
  ASSERT_TRUE(reg::WriteDword(kCU, kHostSettingsKey, "NoMsgId", 0));
  EXPECT_FALSE(HostNoMsgId());
  ASSERT_TRUE(reg::DeleteValue(kCU, kHostSettingsKey, "NoMsgId"));
  EXPECT_FALSE(HostNoMsgId());
}

// The size counts only while Partial is set: with PartialSize 64, Partial absent or 0 gives 0 and
// Partial 1 gives 64, and removing PartialSize drops the result back to 0.
TEST_F(HostRegistry, PartialSize) {
  ASSERT_TRUE(reg::WriteDword(kCU, kHostSettingsKey, "PartialSize", 64));
  EXPECT_EQ(HostPartialSize(), 0);  // "Partial" missing
  ASSERT_TRUE(reg::WriteDword(kCU, kHostSettingsKey, "Partial", 0));
  EXPECT_EQ(HostPartialSize(), 0);
  ASSERT_TRUE(reg::WriteDword(kCU, kHostSettingsKey, "Partial", 1));
  EXPECT_EQ(HostPartialSize(), 64);
  ASSERT_TRUE(reg::DeleteValue(kCU, kHostSettingsKey, "PartialSize"));
  EXPECT_EQ(HostPartialSize(), 0);
}

TEST_F(HostRegistry, LeadingBackslashNamesTheSameKey) {
  // Passes only if this path, with its first backslash dropped and case ignored, is the key
  // HostNoMsgId reads.
  ASSERT_TRUE(reg::WriteDword(kCU, "\\Software\\Norvale\\V2\\Settings", "NoMsgId", 1));
  EXPECT_TRUE(HostNoMsgId());
}

}  // namespace
