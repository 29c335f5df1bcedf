/*
 * Checks HostMemory, which provides the VMA_Alloc, VMA_ReAlloc and VMA_Free calls to a plug-in and
 * also keeps the texts the host hands out. Keep stores one text per function name and thread, so a
 * pointer stays valid until the same function keeps a new text on the same thread. Free and
 * ReAlloc refuse such texts and any pointer they did not allocate, and report each refusal through
 * the callback given at construction.
 */
#include "standin/host_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace standin {
namespace {

class HostMemoryTest : public ::testing::Test {
 protected:
  std::vector<std::string> reports_;
  HostMemory memory_{[this](const std::string& problem) { reports_.push_back(problem); }};
};

TEST_F(HostMemoryTest, KeptTextStaysUntilTheSameFunctionIsCalledAgainOnThatThread) {
  const char* header = HostMemory::Keep("VMA_GetHeader", "Subject: one\r\n");
  const char* source = HostMemory::Keep("VMA_GetSource", "Subject: two\r\n\r\nbody");
  EXPECT_STREQ(header, "Subject: one\r\n");
  // Another thread's call to the same function uses its own slot and leaves this thread's text
  // untouched.
  std::thread other([] { HostMemory::Keep("VMA_GetHeader", "another thread's"); });
  other.join();
  EXPECT_STREQ(header, "Subject: one\r\n");
  EXPECT_STREQ(source, "Subject: two\r\n\r\nbody");
  EXPECT_STREQ(HostMemory::Keep("VMA_GetHeader", "Subject: three\r\n"), "Subject: three\r\n");
}

TEST_F(HostMemoryTest, FreeingAHostTextIsReportedAndLeavesItIntact) {
  char* header = HostMemory::Keep("VMA_GetHeader", "Subject: kept\r\n");
  memory_.Free(header);
  EXPECT_STREQ(header, "Subject: kept\r\n");
  EXPECT_EQ(memory_.ReAlloc(header, 100), nullptr);
  int local = 0;
  memory_.Free(&local);
  EXPECT_EQ(reports_, (std::vector<std::string>{
                          "VMA_Free of a text the host owns (from VMA_GetHeader); not freed",
                          "VMA_ReAlloc of a text the host owns (from VMA_GetHeader); not resized",
                          "VMA_Free of a block not from VMA_Alloc; not freed"}));
}

TEST_F(HostMemoryTest, AllocatedBlocksAreThePluginsToResizeAndFreeOnce) {
  char* block = static_cast<char*>(memory_.Alloc(5));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abcde", 6);  // the size and the NUL fit
  block = static_cast<char*>(memory_.ReAlloc(block, 1 << 20));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abcde");
  memory_.Free(block);
  memory_.Free(nullptr);
  EXPECT_TRUE(reports_.empty());
  memory_.Free(block);  // twice
  EXPECT_EQ(reports_,
            (std::vector<std::string>{"VMA_Free of a block not from VMA_Alloc; not freed"}));
  // A negative size gives null instead of a block.
  EXPECT_EQ(memory_.Alloc(-1), nullptr);
  // ReAlloc of null behaves like Alloc.
  void* fresh = memory_.ReAlloc(nullptr, 8);
  EXPECT_NE(fresh, nullptr);  // left to the destructor
}

}  // namespace
}  // namespace standin
