// The stored fetch time: a DATE reply's digits, or the local clock.
#include "plugin/groups/group_time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace orvane::groups {
namespace {

TEST(FormatGroupTimeTest, DateRepliesAndTheLocalClock) {
  const std::time_t now = 1700000000;
  const std::string local = FormatLocalGroupTime(now);
  struct Case {
    const char* reply;
    std::string expected;
  };
  const Case cases[] = {
      {"111 20061206235959\r\n", "061206 235959"},
      {"111 20061206235959 extra\r\n", "061206 235959"},
      {"111 061206235959\r\n", "061206 235959"},
      {"111   19991231120000  \r\n", "991231 120000"},
      // Not a DATE reply, or no time in it: the local clock.
      {"", local},
      {"500 What?\r\n", local},
      {"111\r\n", local},
      {"111 2006120623\r\n", local},
      {"111 2006x206235959\r\n", local},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatGroupTime(c.reply, now), c.expected) << c.reply;
  }
}

TEST(FormatGroupTimeTest, LocalClockHasTheStoredForm) {
  const std::string text = FormatGroupTime("");
  ASSERT_EQ(text.size(), 13u) << text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 6) {
      EXPECT_EQ(text[i], ' ');
    } else {
      EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
    }
  }
}

}  // namespace
}  // namespace orvane::groups
