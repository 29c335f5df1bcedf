// The benchmark tools on tiny data: the fast news source generates what it
// announces, and the direct reader reads it whole.
#include <gtest/gtest.h>

#include <string>

#include "bench/direct_reader.h"
#include "bench/fast_nntp_source.h"
#include "bench/text_connection.h"

namespace {

using orvane::bench::DirectNntpReader;
using orvane::bench::FastNntpSource;
using orvane::bench::SourceGroup;
using orvane::bench::TextConnection;
using orvane::bench::TransferResult;

class BenchSmokeTest : public ::testing::Test {
 protected:
  // Every test needs a running source, so a failed start ends the test here.
  void SetUp() override { ASSERT_TRUE(source_.Start()); }

  // Sizes chosen around the generator's line length (80) and chunk size.
  FastNntpSource source_{{SourceGroup{"bench.small", 50, 1000, {{7, 1001}, {8, 1003}}},
                          SourceGroup{"bench.large", 2, 3 * 1024 * 1024 + 41, {}}},
                         "user",
                         "secret"};
};

TEST_F(BenchSmokeTest, OverviewListsEveryEntryWithItsSize) {
  DirectNntpReader reader;
  ASSERT_TRUE(reader.Open(source_.Port(), "user", "secret"));
  std::int64_t first = 0, last = 0;
  ASSERT_TRUE(reader.Group("bench.small", &first, &last));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 50);
  TransferResult r;
  // The range 3-12 is inclusive, so it gives 10 overview lines.
  ASSERT_TRUE(reader.Overview(3, 12, r));
  EXPECT_EQ(r.lines, 10);
  reader.Close();

  // The bytes field of every entry is the exact size of its article.
  TextConnection c;
  ASSERT_TRUE(c.Connect(source_.Port()));
  std::string line;
  ASSERT_TRUE(c.ReadLine(line));
  ASSERT_TRUE(c.Command("GROUP bench.small", line));
  // The range 6-9 gives 4 entries, and 224 is the code of an overview answer.
  ASSERT_TRUE(c.Command("XOVER 6-9", line));
  ASSERT_EQ(line.substr(0, 3), "224");
  std::vector<std::string> entries;
  orvane::bench::DrainResult d;
  ASSERT_TRUE(c.ForEachLine([&](std::string_view l) { entries.emplace_back(l); }, d));
  ASSERT_EQ(entries.size(), 4u);
  for (const std::string& e : entries) {
    std::size_t tab = e.find('\t');
    std::int64_t n = std::stoll(e.substr(0, tab));
    std::size_t f = tab;
    // Five more tabs after the first reach the seventh field of an overview line, which holds the
    // article size.
    for (int i = 0; i < 5; ++i) f = e.find('\t', f + 1);  // to the bytes field
    std::int64_t bytes = std::stoll(e.substr(f + 1));
    ASSERT_TRUE(c.Command("ARTICLE " + std::to_string(n), line));
    ASSERT_EQ(line.substr(0, 3), "220") << line;
    orvane::bench::DrainResult art;
    ASSERT_TRUE(c.Drain(art));
    // Drain counts the terminator line ".\r\n" as well, hence the extra 3 bytes.
    EXPECT_EQ(art.bytes, bytes + 3) << "article " << n;  // + the final ".\r\n"
    EXPECT_NE(e.find(FastNntpSource::MessageId("bench.small", n)), std::string::npos);
  }
}

TEST_F(BenchSmokeTest, LargeArticleArrivesWholeAndByMessageId) {
  DirectNntpReader reader;
  ASSERT_TRUE(reader.Open(source_.Port(), "user", "secret"));
  ASSERT_TRUE(reader.Group("bench.large"));
  TransferResult r;
  ASSERT_TRUE(reader.Article(2, r));
  EXPECT_EQ(r.bytes, 3 * 1024 * 1024 + 41 + 3);
  EXPECT_GT(r.seconds, 0);
  reader.Close();

  TextConnection c;
  ASSERT_TRUE(c.Connect(source_.Port()));
  std::string line;
  ASSERT_TRUE(c.ReadLine(line));
  // Fetching by message id works with no group selected.
  ASSERT_TRUE(c.Command("ARTICLE " + FastNntpSource::MessageId("bench.large", 1), line));
  ASSERT_EQ(line.substr(0, 3), "220") << line;
  orvane::bench::DrainResult d;
  ASSERT_TRUE(c.Drain(d));
  EXPECT_EQ(d.bytes, 3 * 1024 * 1024 + 41 + 3);
  // The connection goes on after a large answer.
  ASSERT_TRUE(c.Command("ARTICLE 1", line));
  // With no group selected, "ARTICLE 1" gets 412. Reading a proper answer shows the large transfer
  // left the connection in step.
  EXPECT_EQ(line.substr(0, 3), "412");
}

TEST_F(BenchSmokeTest, WrongPasswordAndUnknownGroupAreRefused) {
  DirectNntpReader reader;
  EXPECT_FALSE(reader.Open(source_.Port(), "user", "wrong"));
  DirectNntpReader good;
  ASSERT_TRUE(good.Open(source_.Port(), "user", "secret"));
  EXPECT_FALSE(good.Group("no.such.group"));
  TransferResult r;
  ASSERT_TRUE(good.Group("bench.small"));
  // Article 51 lies past the group's last number, 50.
  EXPECT_FALSE(good.Article(51, r));
}

TEST_F(BenchSmokeTest, StopEndsOpenConnections) {
  TextConnection c(2000);
  ASSERT_TRUE(c.Connect(source_.Port()));
  std::string line;
  ASSERT_TRUE(c.ReadLine(line));
  source_.Stop();
  auto s = c.ReadLine(line);
  EXPECT_FALSE(s);
  // The error must be "closed" rather than a time-out, which tells that Stop closed the connection
  // before the 2000 given to the connection ran out.
  EXPECT_EQ(s.error, "closed");  // closed by the source, not timed out
}

}  // namespace
