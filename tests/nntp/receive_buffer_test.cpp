#include "plugin/nntp/receive_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReceiveBufferTest, LinesHandedOutLeaveExactlyTheRestPending) {
  TReceiveBuffer b;
  b.AppendTarget() += "one\r\ntwo\r\nthr";
  std::string line;
  b.TakeFront(b.find('\n') + 1, line);
  EXPECT_EQ(line, "one\r\n");
  EXPECT_EQ(b.View(), "two\r\nthr");
  EXPECT_EQ(b.find('\n'), 4u);
  b.TakeFront(b.find('\n') + 1, line);
  EXPECT_EQ(line, "two\r\n");
  EXPECT_EQ(b.size(), 3u);
  // Bytes appended after lines were handed out join the unfinished rest.
  b.AppendTarget() += "ee\r\nfo";
  EXPECT_EQ(b.View(), "three\r\nfo");
  b.TakeFront(b.find('\n') + 1, line);
  EXPECT_EQ(line, "three\r\n");
  std::string all = "stale";
  b.TakeAll(all);
  EXPECT_EQ(all, "fo");
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.find('\n'), TReceiveBuffer::npos);
  // Taking the last pending byte empties the buffer; a fresh append starts clean.
  b.AppendTarget() += "x\n";
  b.TakeFront(2, line);
  EXPECT_TRUE(b.empty());
  b.AppendTarget() += "y";
  EXPECT_TRUE(b == "y");
}

}  // namespace
