// The stored fetch time: a DATE reply's digits, or the UTC clock.
#include "plugin/groups/group_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace orvane::groups {
namespace {

TEST(FormatGroupTimeTest, DateRepliesAndTheUtcClock) {
  // Away from UTC, so that the local clock would differ from DATE's.
  setenv("TZ", "JST-9", 1);
  tzset();
  const std::time_t now = 1700000000;  // 2023-11-14 22:13:20 UTC
  const std::string utc = FormatUtcGroupTime(now);
  EXPECT_EQ(utc, "231114 221320");
  struct Case {
    const char* reply;
    std::string expected;
  };
  const Case cases[] = {
      {"111 20061206235959\r\n", "061206 235959"},
      {"111 20061206235959 extra\r\n", "061206 235959"},
      {"111 061206235959\r\n", "061206 235959"},
      {"111   19991231120000  \r\n", "991231 120000"},
      // Not a DATE reply, or no time in it: the UTC clock.
      {"", utc},
      {"500 What?\r\n", utc},
      {"111\r\n", utc},
      {"111 2006120623\r\n", utc},
      {"111 2006x206235959\r\n", utc},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatGroupTime(c.reply, now), c.expected) << c.reply;
  }
}

TEST(FormatGroupTimeTest, ClockTimeHasTheStoredForm) {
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
