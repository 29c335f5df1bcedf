#include "standin/command_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace standin {
namespace {

// "wait" stands for a command that runs a nested message loop (a modal
// dialog, a wait while the plug-in posts): while it runs, the test delivers
// again, as that loop would on the next message.
const CommandSyntax kSyntaxes[] = {
    {"wait", "", Arguments::kNothing, "wait"},
    {"note", "", Arguments::kText, "note TEXT"},
    {"click", "", Arguments::kText, "click TEXT", Delivery::kAtOnce},
    {"quit", "", Arguments::kNothing, "quit"},
    {"act", "", Arguments::kText, "act TEXT", Delivery::kOnDialog},
};
constexpr int kWait = 0, kQuit = 3;

class CommandQueueTest : public ::testing::Test {
 protected:
  CommandQueueTest()
      : queue_(
            std::vector<CommandSyntax>(std::begin(kSyntaxes), std::end(kSyntaxes)),
            [this](int index, const CommandArgs& args) { Run(index, args); },
            [this](const std::string& message) { seen_.push_back("error " + message); }) {}

  void Run(int index, const CommandArgs& args) {
    seen_.push_back(std::string(kSyntaxes[index].word) +
                    (args.argument.empty() ? "" : " " + args.argument));
    if (index == kWait) {
      while (!lines_.empty() && !queue_.closed()) {
        queue_.Push(lines_.front());
        lines_.erase(lines_.begin());
        queue_.Deliver(CommandQueue::Loop::kNested);  // the nested loop takes up the new line
      }
      seen_.push_back("wait returns");
    } else if (index == kQuit) {
      queue_.Close();
    }
  }

  // Lines that arrive while a "wait" runs, one per pass of its loop.
  std::vector<std::string> lines_;
  std::vector<std::string> seen_;
  CommandQueue queue_;
};

TEST_F(CommandQueueTest, AtOnceLinesRunInsideARunningCommandOthersWaitInOrder) {
  lines_ = {"click one", "note two", "click three", "bad line"};
  queue_.Push("wait");
  queue_.Deliver(CommandQueue::Loop::kMain);
  // "click three" stays behind "note two": order is kept.
  EXPECT_EQ(seen_, (std::vector<std::string>{"wait", "click one", "wait returns", "note two",
                                             "click three", "error unknown command: bad"}));
}

TEST_F(CommandQueueTest, MalformedLineInsideARunningCommandWaitsForIt) {
  lines_ = {"click", "click two"};
  queue_.Push("wait");
  queue_.Deliver(CommandQueue::Loop::kMain);
  EXPECT_EQ(seen_, (std::vector<std::string>{"wait", "wait returns", "error usage: click TEXT",
                                             "click two"}));
}

TEST_F(CommandQueueTest, QuitDropsWaitingAndLaterLines) {
  queue_.Push("note a");
  queue_.Push("quit");
  queue_.Push("note b");
  queue_.Deliver(CommandQueue::Loop::kMain);
  EXPECT_FALSE(queue_.Push("note c"));
  queue_.Deliver(CommandQueue::Loop::kMain);
  EXPECT_EQ(seen_, (std::vector<std::string>{"note a", "quit"}));
}

// A line that acts on a dialog waits (with the lines behind it) until one is
// open, inside a nested loop as in the main loop; after the time-out it runs
// anyway and says itself that none is there.
class DialogWaitTest : public ::testing::Test {
 protected:
  DialogWaitTest()
      : queue_(
            std::vector<CommandSyntax>(std::begin(kSyntaxes), std::end(kSyntaxes)),
            [this](int index, const CommandArgs& args) {
              seen_.push_back(std::string(kSyntaxes[index].word) + " " + args.argument);
            },
            [this](const std::string& message) { seen_.push_back("error " + message); },
            [this] { return dialogOpen_; },
            [this](std::chrono::milliseconds wait) { wakes_.push_back(wait); }, kWait) {}

  static constexpr std::chrono::milliseconds kWait{30};
  bool dialogOpen_ = false;
  std::vector<std::chrono::milliseconds> wakes_;
  std::vector<std::string> seen_;
  CommandQueue queue_;
};

TEST_F(DialogWaitTest, WaitsForADialogThenRunsInOrder) {
  queue_.Push("act one");
  queue_.Push("note two");
  queue_.Deliver(CommandQueue::Loop::kMain);
  queue_.Deliver(CommandQueue::Loop::kNested);  // announcements meanwhile do not stack wake-ups
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(wakes_, (std::vector<std::chrono::milliseconds>{kWait}));

  dialogOpen_ = true;  // the watch announces the dialog: a nested loop delivers
  queue_.Deliver(CommandQueue::Loop::kNested);
  EXPECT_EQ(seen_, (std::vector<std::string>{"act one"}));
  // One line per pass of the nested loop; the next pass is asked for.
  EXPECT_EQ(wakes_, (std::vector<std::chrono::milliseconds>{kWait, std::chrono::milliseconds(0)}));
  queue_.Deliver(CommandQueue::Loop::kMain);
  EXPECT_EQ(seen_, (std::vector<std::string>{"act one", "note two"}));

  // A later wait starts afresh.
  dialogOpen_ = false;
  queue_.Push("act three");
  queue_.Deliver(CommandQueue::Loop::kMain);
  EXPECT_EQ(wakes_.size(), 3u);
}

TEST_F(DialogWaitTest, RunsAnywayOnceTheTimeOutHasPassed) {
  queue_.Push("act one");
  queue_.Push("note two");
  queue_.Deliver(CommandQueue::Loop::kMain);
  EXPECT_TRUE(seen_.empty());
  std::this_thread::sleep_for(kWait + std::chrono::milliseconds(20));
  queue_.Deliver(CommandQueue::Loop::kMain);  // the wake-up
  EXPECT_EQ(seen_, (std::vector<std::string>{"act one", "note two"}));
}

}  // namespace
}  // namespace standin
