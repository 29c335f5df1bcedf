// The connection log and the rate limit of progress notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "plugin/gateway/connection_log.h"
#include "plugin/gateway/progress_notifier.h"

namespace orvane::gateway {
namespace {

// A disconnect line is kept at the start of the log and after a protocol line, but dropped right
// after a date line or another "---" line. The date line is stored trimmed, and the password after
// AUTHINFO PASS is masked.
TEST(ConnectionLogTest, DisconnectRuleMaskingAndBound) {
  TConnectionLog log;
  log.Add("--- Disconnect to a:119");  // fewer than two lines: kept
  log.Add("  >>> 12/12/2026 10:00:00 <<<  ");
  log.Add("--- Disconnect to a:119");  // after ">>>": dropped
  log.Add("--- Connect to a:119");
  log.Add("--- Disconnect to a:119");  // after "---": dropped
  log.Add("AUTHINFO PASS secret");
  log.Add("--- Disconnect to a:119");  // after a protocol line: kept
  // The "stale" entry shows that CopyTo replaces the vector's contents.
  std::vector<std::string> lines = {"stale"};
  log.CopyTo(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"--- Disconnect to a:119",
                                             ">>> 12/12/2026 10:00:00 <<<", "--- Connect to a:119",
                                             "AUTHINFO PASS ********", "--- Disconnect to a:119"}));

  for (int i = 0; i < 1000; ++i) log.Add("line " + std::to_string(i));
  log.CopyTo(lines);
  ASSERT_EQ(lines.size(), TConnectionLog::kMaxLines);
  EXPECT_EQ(lines.front(), "line 700");
  EXPECT_EQ(lines.back(), "line 999");
}

TEST(ConnectionLogTest, LinesFromManyThreadsAllArriveWithinTheBound) {
  TConnectionLog log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 50; ++i) {
        // Appended: `"t" + std::to_string(t)` makes GCC 12 warn (-Wrestrict)
        // in optimised builds.
        std::string line(1, 't');
        line += std::to_string(t);
        line += ' ';
        line += std::to_string(i);
        log.Add(line);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Four threads write 50 lines each, and all 200 must be counted, so concurrent Add calls lose
  // none.
  EXPECT_EQ(log.Count(), 200u);
}

TEST(ProgressNotifierTest, AFloodBecomesAFewNoticesAndTheLastCountIsShown) {
  std::vector<std::string> posted;
  TProgressNotifier notifier([&posted](const std::string& text) { posted.push_back(text); },
                             std::chrono::milliseconds(250));
  notifier.SetPrefix("+OK Collecting Articles in srv:119");
  auto t = TProgressNotifier::Clock::now();
  notifier.Notice("comp.a", t);
  // 20 000 overview lines within one second: four more notices at most.
  for (int i = 1; i <= 20000; ++i) {
    notifier.Notice("comp.a " + std::to_string(i) + " found",
                    t + std::chrono::microseconds(i * 50));
  }
  notifier.Notice("comp.b", t + std::chrono::milliseconds(1001));
  notifier.Notice("comp.b 1 found", t + std::chrono::milliseconds(1002));
  notifier.Flush();
  ASSERT_LE(posted.size(), 9u);
  EXPECT_EQ(posted.front(), "+OK Collecting Articles in srv:119 comp.a");
  // The final count of comp.a is shown before anything of comp.b.
  ASSERT_GE(posted.size(), 2u);
  EXPECT_EQ(posted[posted.size() - 2], "+OK Collecting Articles in srv:119 comp.a 20000 found");
  EXPECT_EQ(posted.back(), "+OK Collecting Articles in srv:119 comp.b 1 found");
}

TEST(ProgressNotifierTest, Series) {
  // ProgressSeries drops a trailing count that follows a series name. A bare name, a message-id,
  // or a count with nothing before it comes back unchanged.
  EXPECT_EQ(ProgressSeries("comp.a 12 found"), "comp.a");
  EXPECT_EQ(ProgressSeries("comp.a"), "comp.a");
  EXPECT_EQ(ProgressSeries("<id@x>"), "<id@x>");
  EXPECT_EQ(ProgressSeries("12 found"), "12 found");
}

}  // namespace
}  // namespace orvane::gateway
