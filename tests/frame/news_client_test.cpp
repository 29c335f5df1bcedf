// Registering as the system's news client: every key and value of the
// registration, removal on the second press, No changes nothing, and a
// registry that refuses the change is reported rather than counted as done.
#include "plugin/frame/news_client.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "plugin/strings/orvanestrings.h"

namespace orvane {
namespace {

namespace reg = plat::registry;
// All registration keys are read and checked under the local-machine root.
constexpr auto kMachine = reg::Root::kLocalMachine;

// Appends a sub-path to kNewsClientKey, so Key("") is the client key itself and
// Key("\\Protocols\\news") is its news protocol key.
std::string Key(const std::string& below) { return std::string(kNewsClientKey) + below; }

class NewsClientTest : public ::testing::Test {
 protected:
  // Empties the recorded message boxes and shell open requests, so each test counts only what it
  // caused itself.
  void SetUp() override {
    reg::SetRegistryFile("");
    plat::ClearShownMessageBoxes();
    plat::ClearShellOpenRequests();
  }
  void TearDown() override {
    // Drops the scripted answerer so a later test never gets this test's answer.
    plat::SetMessageBoxAnswerer(nullptr);
    reg::SetRegistryFile("");
  }
  static void Answer(int answer) {
    // The answer is captured by value, so every message box shown afterwards returns it at once
    // instead of waiting for a user.
    plat::SetMessageBoxAnswerer([answer](const plat::ShownMessageBox&) { return answer; });
  }
};

TEST_F(NewsClientTest, RegistersEveryValueThenRemovesThem) {
  Answer(plat::kIdYes);
  EXPECT_EQ(NewsClientButtonCaption(), LoadStr(kStrAssociateUrl));
  // The toggle returns the caption for the next press, so after registering it offers removal.
  EXPECT_EQ(ToggleNewsClientRegistration(0), LoadStr(kStrRemoveUrlAssociation));

  EXPECT_EQ(reg::ReadString(kMachine, Key(""), ""), "Velmo Ver.2 with Orvane");
  const std::string library = reg::ReadString(kMachine, Key(""), "DLLPath").value_or("");
  EXPECT_FALSE(library.empty());
  EXPECT_TRUE(reg::KeyExists(kMachine, Key("\\Protocols")));
  for (const auto& [scheme, title] :
       {std::pair<std::string, std::string>{"news", "URL:News Protocol"},
        {"nntp", "URL:NNTP Protocol"}}) {
    SCOPED_TRACE(scheme);
    const std::string base = Key("\\Protocols\\" + scheme);
    EXPECT_EQ(reg::ReadString(kMachine, base, ""), title);
    EXPECT_EQ(reg::ReadString(kMachine, base, "URL Protocol"), "");
    // Built with an explicit length of 4 because the literal holds NUL bytes and would otherwise
    // end at the first one.
    EXPECT_EQ(reg::ReadBinary(kMachine, base, "EditFlags"), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(reg::ReadString(kMachine, base + "\\DefaultIcon", ""), "\"" + library + "\",0");
    EXPECT_TRUE(reg::KeyExists(kMachine, base + "\\shell\\open"));
    const std::string command =
        reg::ReadString(kMachine, base + "\\shell\\open\\command", "").value_or("");
    // rfind with start position 0 returns 0 only when the command begins with the prefix.
    EXPECT_EQ(command.rfind("rundll32.exe ", 0), 0u) << command;
    EXPECT_NE(command.find(",NewsProtocolHandler %1"), std::string::npos) << command;
  }
  const auto opened = plat::ShellOpenRequests();
  // Registering asks the shell to open exactly one target, whose name contains inetcpl.cpl.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].target.find("inetcpl.cpl"), std::string::npos);

  EXPECT_EQ(ToggleNewsClientRegistration(0), LoadStr(kStrAssociateUrl));
  // Removal deletes the client key, while the "\\SOFTWARE\\Clients\\News" key is still there
  // afterwards.
  EXPECT_FALSE(reg::KeyExists(kMachine, Key("")));
  EXPECT_TRUE(reg::KeyExists(kMachine, "\\SOFTWARE\\Clients\\News"));
}

TEST_F(NewsClientTest, NoChangesNothing) {
  Answer(plat::kIdNo);
  EXPECT_EQ(ToggleNewsClientRegistration(0), LoadStr(kStrAssociateUrl));
  EXPECT_FALSE(NewsClientRegistered());
  EXPECT_TRUE(plat::ShellOpenRequests().empty());
}

TEST_F(NewsClientTest, RefusedRegistrationIsReportedAndLeavesNoHalf) {
  // A store that cannot be saved refuses every change, as a registry without
  // rights to the key does.
  reg::SetRegistryFile("/nonexistent-orvane-dir/registry.dat");
  Answer(plat::kIdYes);
  EXPECT_EQ(ToggleNewsClientRegistration(0), LoadStr(kStrAssociateUrl));
  EXPECT_FALSE(NewsClientRegistered());
  const auto boxes = plat::ShownMessageBoxes();
  // The first box is the Yes/No question, which is why the refusal is read from index 1.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, LoadStr(kMsgRegistrationRefused));
  EXPECT_EQ(boxes[1].caption, LoadStr(kCaptionError));
  EXPECT_TRUE(plat::ShellOpenRequests().empty());
}

}  // namespace
}  // namespace orvane
