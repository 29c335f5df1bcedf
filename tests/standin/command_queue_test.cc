#include "standin/command_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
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
        queue_.Deliver();  // the nested loop takes up the new line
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
  queue_.Deliver();
  // "click three" stays behind "note two": order is kept.
  EXPECT_EQ(seen_, (std::vector<std::string>{"wait", "click one", "wait returns", "note two",
                                             "click three", "error unknown command: bad"}));
}

TEST_F(CommandQueueTest, MalformedLineInsideARunningCommandWaitsForIt) {
  lines_ = {"click", "click two"};
  queue_.Push("wait");
  queue_.Deliver();
  EXPECT_EQ(seen_, (std::vector<std::string>{"wait", "wait returns", "error usage: click TEXT",
                                             "click two"}));
}

TEST_F(CommandQueueTest, QuitDropsWaitingAndLaterLines) {
  queue_.Push("note a");
  queue_.Push("quit");
  queue_.Push("note b");
  queue_.Deliver();
  EXPECT_FALSE(queue_.Push("note c"));
  queue_.Deliver();
  EXPECT_EQ(seen_, (std::vector<std::string>{"note a", "quit"}));
}

}  // namespace
}  // namespace standin
