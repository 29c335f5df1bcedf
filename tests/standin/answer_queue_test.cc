/*
 * Checks AnswerQueue, which hands out queued message-box answers in order and otherwise the box's
 * default button, and checks its one-line Describe text.
 */
#include "standin/answer_queue.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

// Flag values for the box kinds and for making the second button the default, as passed to Answer.
constexpr unsigned kOkBox = 0x0, kYesNo = 0x4, kYesNoCancel = 0x3, kDefButton2 = 0x100;

struct AnswerCase {
  const char* name;
  std::vector<int> queued;
  unsigned flags;
  int expected;
  bool noted;
};

// A queued cancel (2) on a yes/no box with default button 2 does not fit, so Answer returns the
// default 7 and writes a note.
TEST(AnswerQueueTest, QueuedAnswerOrDefaultButton) {
  const AnswerCase cases[] = {
      {"nothing queued: first button", {}, kYesNo, 6, false},
      {"nothing queued: default button 2", {}, kYesNo | kDefButton2, 7, false},
      {"ok box", {}, kOkBox, 1, false},
      {"queued no", {7}, kYesNo, 7, false},
      {"queued cancel", {2}, kYesNoCancel, 2, false},
      {"queued answer that does not fit", {2}, kYesNo | kDefButton2, 7, true},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerQueue queue;
    queue.Push(c.queued);
    std::string note;
    EXPECT_EQ(queue.Answer(c.flags, &note), c.expected);
    // The note is filled only when a queued answer was refused.
    EXPECT_EQ(!note.empty(), c.noted) << note;
  }
}

TEST(AnswerQueueTest, AnswersAreUsedOnceInOrder) {
  AnswerQueue queue;
  queue.Push({7, 6});
  std::string note;
  // Each queued answer is used once; after these two calls the queue is empty.
  EXPECT_EQ(queue.Answer(kYesNo, &note), 7);
  EXPECT_EQ(queue.Answer(kYesNo, &note), 6);
  EXPECT_EQ(queue.Answer(kYesNo | kDefButton2, &note), 7);  // queue empty: default
}

TEST(AnswerQueueTest, DescriptionIsOneEscapedLine) {
  // The newline in the text is escaped so the description stays on one line; flag 0x20 appears as
  // icon=question and answer 6 as yes.
  EXPECT_EQ(AnswerQueue::Describe("Confirmer - Orvane", "Ligne 1\nLigne 2", kYesNo | 0x20, 6),
            "msgbox caption=Confirmer - Orvane icon=question buttons=yesno answer=yes "
            "text=Ligne 1\\nLigne 2");
}

}  // namespace
}  // namespace standin
