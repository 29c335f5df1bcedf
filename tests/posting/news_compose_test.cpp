// Compose set-up in a news folder, the outbox check and the compose guard.
#include "plugin/posting/news_compose.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "tests/posting/fake_news_host.h"
#include "tests/posting/test_support.h"

namespace orvane::posting {
namespace {

constexpr plat::WindowHandle kCompose = 0;  // the fake host has one compose window

class NewsComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxAnswerer(nullptr);
    host_.dataFolder = data_.Path();
    host_.currentFolder = "News/";
    std::filesystem::create_directories(data_.Path() + "News");
    std::ofstream(data_.Path() + "News/news.ini")
        << "[General]\r\nServer=news.example.org\r\nPort=119\r\nNewsgroup=orvane.test.a\r\n";
    context_.host = &host_;
    context_.owner = 0;
    context_.versionText = "2.0";
    // Points at the fixture's string so tests can preset pending groups and check afterwards that
    // they were used up.
    context_.replyNewsgroups = &replyNewsgroups_;
    host_.compose["x-mailer"] = "Velmo 2.0";
  }
  void TearDown() override { plat::SetMessageBoxAnswerer(nullptr); }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const plat::ShownMessageBox& box : plat::ShownMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  // The stamp on a news compose: X-Orvane-Server is the ini's server and port as "host:port",
  // X-Orvane-To is the ini's group, and the plugin suffix is appended to the existing X-Mailer.
  void ExpectNewsStamp() {
    EXPECT_EQ(host_.Get("X-Orvane-Server"), "news.example.org:119");
    EXPECT_EQ(host_.Get("X-Orvane-To"), "orvane.test.a");
    EXPECT_EQ(host_.Get("X-Mailer"), "Velmo 2.0 with Orvane Plug-In ver. 2.0");
  }

  test::ScratchFolder data_;
  test::FakeNewsHost host_;
  std::string replyNewsgroups_;
  TPostingContext context_;
};

// To is chosen over Newsgroups, and Newsgroups over the ini's group. The chosen groups end up in
// To, while Newsgroups, Lines and Path are cleared, and exactly one box names the groups.
TEST_F(NewsComposeTest, NewMessageGoesToTheGroupsInThisOrder) {
  struct Case {
    const char* to;
    const char* newsgroups;
    const char* groups;
  };
  const Case cases[] = {{"orvane.test.b", "orvane.test.c", "orvane.test.b"},
                        {"", "orvane.test.c", "orvane.test.c"},
                        {"", "", "orvane.test.a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    // Each case starts again from headers holding Lines and Path, which a new news compose must
    // clear.
    host_.compose = {{"x-mailer", "Velmo 2.0"}, {"lines", "3"}, {"path", "x!y"}};
    if (*c.to) host_.compose["to"] = c.to;
    if (*c.newsgroups) host_.compose["newsgroups"] = c.newsgroups;
    plat::ClearShownMessageBoxes();
    PrepareNewsCompose(context_, kCompose, kComposeNew);
    EXPECT_EQ(host_.Get("To"), c.groups);
    EXPECT_EQ(host_.Get("Newsgroups"), "");
    EXPECT_EQ(host_.Get("Lines"), "");
    EXPECT_EQ(host_.Get("Path"), "");
    ExpectNewsStamp();
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{FormatMsg(LoadStr(kMsgPostedAsNew), {c.groups})});
  }
  // A stamp already present is not doubled.
  PrepareNewsCompose(context_, kCompose, kComposeNew);
  EXPECT_EQ(host_.Get("X-Mailer"), "Velmo 2.0 with Orvane Plug-In ver. 2.0");
}

// A To holding an address keeps the message as mail: no header is written and no box is shown.
TEST_F(NewsComposeTest, NewMessageToAnAddressStaysMail) {
  host_.compose["to"] = "someone@example.org";
  PrepareNewsCompose(context_, kCompose, kComposeNew);
  EXPECT_TRUE(host_.writes.empty());
  EXPECT_TRUE(BoxTexts().empty());
}

// In a folder with no news.ini nothing is written. With noDialog the new-message set-up still
// fills To, but neither call shows a box.
TEST_F(NewsComposeTest, NothingOutsideNewsFoldersAndNoBoxesWithNoDialog) {
  host_.currentFolder = "Inbox/";
  PrepareNewsCompose(context_, kCompose, kComposeNew);
  EXPECT_TRUE(host_.writes.empty());

  host_.currentFolder = "News/";
  context_.noDialog = true;
  PrepareNewsCompose(context_, kCompose, kComposeNew);
  PrepareNewsCompose(context_, kCompose, 1);
  EXPECT_EQ(host_.Get("To"), "orvane.test.a");
  EXPECT_TRUE(BoxTexts().empty());
}

// None of these modes writes a header. Modes 1, 2, 6, 7 and 10 to 12 show the composed-as-mail
// box; 3, 4, 8, 9 and 13 show nothing.
TEST_F(NewsComposeTest, OtherModesOnlyInform) {
  for (int mode : {1, 2, 6, 7, 10, 11, 12, 3, 4, 8, 9, 13}) {
    SCOPED_TRACE(mode);
    plat::ClearShownMessageBoxes();
    PrepareNewsCompose(context_, kCompose, mode);
    bool informs = mode <= 2 || mode == 6 || mode == 7 || (mode >= 10 && mode <= 12);
    EXPECT_EQ(BoxTexts(), informs ? std::vector<std::string>{LoadStr(kMsgComposedAsMail)}
                                  : std::vector<std::string>{});
  }
  EXPECT_TRUE(host_.writes.empty());
}

// The parent's References separates ids with a tab and with nothing at all, to check that reply
// references are normalised.
const std::string kParent =
    "From: Author <author@example.org>\r\n"
    "Newsgroups: orvane.test.a,orvane.test.b\r\n"
    "Message-Id: <p.1@example.org>\r\n"
    "References: <r.1@x>\t<r.2@x><r.3@x>\r\n";

// X-Velmo-Ref "News/mail>26" becomes the mail id "News/mail?0000001A" (26 as eight hex digits),
// which is looked up once. The reply goes to the parent's groups, In-Reply-To is removed, and
// References gets the parent's ids spaced out with its Message-Id appended.
TEST_F(NewsComposeTest, ReplyFollowsUpInTheParentsGroups) {
  host_.compose["x-velmo-ref"] = "News/mail>26";
  host_.compose["in-reply-to"] = "<p.1@example.org>";
  host_.mails["News/mail?0000001A"] = kParent;
  PrepareNewsCompose(context_, kCompose, kComposeReply);
  EXPECT_EQ(host_.mailLookups, std::vector<std::string>{"News/mail?0000001A"});
  EXPECT_EQ(host_.Get("To"), "orvane.test.a,orvane.test.b");
  EXPECT_EQ(host_.Get("In-Reply-To"), "");
  EXPECT_EQ(host_.Get("References"), "<r.1@x> <r.2@x> <r.3@x> <p.1@example.org>");
  ExpectNewsStamp();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            FormatMsg(LoadStr(kMsgFollowUp), {"orvane.test.a,orvane.test.b"})});
}

// Followup-To: poster turns the reply into mail. To keeps the author, neither news header is
// written, References is still built, and the box names the address.
TEST_F(NewsComposeTest, ReplyToFollowupPosterGoesByMail) {
  host_.compose["x-velmo-ref"] = "News/mail?00000001";
  host_.compose["to"] = "author@example.org";
  host_.mails["News/mail?00000001"] = kParent + "Followup-To: poster\r\n";
  PrepareNewsCompose(context_, kCompose, kComposeReply);
  EXPECT_EQ(host_.Get("To"), "author@example.org");
  EXPECT_EQ(host_.Get("X-Orvane-Server"), "");
  EXPECT_EQ(host_.Get("X-Orvane-To"), "");
  EXPECT_EQ(host_.Get("References"), "<r.1@x> <r.2@x> <r.3@x> <p.1@example.org>");
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{FormatMsg(LoadStr(kMsgReplyByMail), {"author@example.org"})});
}

// A Reply-To in the parent asks a yes/no question with the second button, No, as the default. Yes
// mails the Reply-To address with no news stamp and no further box; No follows up in the parent's
// groups and also shows the follow-up box.
TEST_F(NewsComposeTest, ReplyToHeaderAsksHowToAnswer) {
  host_.mails["News/m?00000002"] = kParent + "Reply-To: replies@example.org\r\n";
  for (int answer : {plat::kIdYes, plat::kIdNo}) {
    SCOPED_TRACE(answer);
    host_.compose = {{"x-velmo-ref", "News/m?00000002"}, {"x-mailer", "Velmo 2.0"}};
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxAnswerer([answer](const plat::ShownMessageBox&) { return answer; });
    PrepareNewsCompose(context_, kCompose, kComposeReply);
    std::vector<plat::ShownMessageBox> boxes = plat::ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, LoadStr(kMsgReplyToSet));
    EXPECT_EQ(boxes[0].flags, plat::kMbYesNo | plat::kMbIconQuestion | plat::kMbDefButton2);
    if (answer == plat::kIdYes) {
      EXPECT_EQ(host_.Get("To"), "replies@example.org");
      EXPECT_EQ(host_.Get("X-Orvane-Server"), "");
      EXPECT_EQ(boxes.size(), 1u);
    } else {
      EXPECT_EQ(host_.Get("To"), "orvane.test.a,orvane.test.b");
      ExpectNewsStamp();
      EXPECT_EQ(boxes.size(), 2u);
    }
  }
}

// Pending groups override even Followup-To: poster, and are cleared after this one use.
TEST_F(NewsComposeTest, PendingReplyGroupsAreUsedOnce) {
  host_.compose["x-velmo-ref"] = "News/m?00000003";
  host_.mails["News/m?00000003"] = kParent + "Followup-To: poster\r\n";
  replyNewsgroups_ = "orvane.test.c";
  PrepareNewsCompose(context_, kCompose, kComposeReply);
  EXPECT_EQ(host_.Get("To"), "orvane.test.c");
  ExpectNewsStamp();
  EXPECT_EQ(replyNewsgroups_, "");
}

// ReplyReferences splits on runs of spaces or tabs and between ids written together, then appends
// the parent id. MailIdFromReference turns "name>decimal" into "name?" plus eight upper-case hex
// digits (26 gives 0000001A) and a non-number into 00000000, and leaves a "?" form unchanged.
TEST_F(NewsComposeTest, ReferencesAndMailIdentifiers) {
  EXPECT_EQ(ReplyReferences("<p@x>", ""), "<p@x>");
  EXPECT_EQ(ReplyReferences("<p@x>", " <a@x>\t\t<b@x><c@x>  "), "<a@x> <b@x> <c@x> <p@x>");
  EXPECT_EQ(MailIdFromReference("F\\m>26"), "F\\m?0000001A");
  EXPECT_EQ(MailIdFromReference("F\\m>x"), "F\\m?00000000");
  EXPECT_EQ(MailIdFromReference("F\\m?0000001A"), "F\\m?0000001A");
}

// When To holds an address, both news headers are cleared. When it holds groups, Cc and Bcc are
// removed but the server stays. With no server header, nothing is written at all.
TEST_F(NewsComposeTest, OutboxCheck) {
  host_.compose = {{"x-orvane-server", "h:119"}, {"x-orvane-to", "a"}, {"to", "x@example.org"}};
  CheckOutgoingNews(context_, kCompose, 0);
  EXPECT_EQ(host_.Get("X-Orvane-Server"), "");
  EXPECT_EQ(host_.Get("X-Orvane-To"), "");

  host_.compose = {{"x-orvane-server", "h:119"}, {"to", "a.b"}, {"cc", "c@x"}, {"bcc", "d@x"}};
  CheckOutgoingNews(context_, kCompose, 0);
  EXPECT_EQ(host_.Get("Cc"), "");
  EXPECT_EQ(host_.Get("Bcc"), "");
  EXPECT_EQ(host_.Get("X-Orvane-Server"), "h:119");

  host_.writes.clear();
  host_.compose = {{"to", "a.b"}, {"cc", "c@x"}};
  CheckOutgoingNews(context_, kCompose, 0);
  EXPECT_TRUE(host_.writes.empty());
}

TEST_F(NewsComposeTest, GuardTurnsHeaderButtonsIntoTheNewsgroupCommand) {
  std::vector<plat::Message> seen;
  // The compose procedure records every message that reaches it, so the guard's rewriting can be
  // seen.
  plat::WindowHandle compose = plat::CreateWindow(
      "ComposeTest", 0,
      [&seen](plat::WindowHandle w, std::uint32_t msg, plat::WParam wp, plat::LParam lp) {
        seen.push_back({w, msg, wp, lp, 0});
        return plat::LResult{0};
      });
  ASSERT_NE(compose, 0u);
  // The dialog's first three buttons act as the set-groups, Cc and Bcc buttons; the fourth is an
  // ordinary button whose command must pass through.
  plat::WindowHandle dialog = plat::CreateWindow("#32770", compose, {});
  plat::WindowHandle setGroups = plat::CreateWindow("Button", dialog, {});
  plat::WindowHandle cc = plat::CreateWindow("Button", dialog, {});
  plat::WindowHandle bcc = plat::CreateWindow("Button", dialog, {});
  plat::WindowHandle other = plat::CreateWindow("Button", dialog, {});
  context_.setNewsgroupsCommand = 0x9123;
  ASSERT_TRUE(InstallComposeGuard(context_, compose));
  seen.clear();  // creation messages

  // The wParam values 1 to 5 tag each message. The guard turns the first three commands into
  // kWmNull, while the fourth command and kWmSetText arrive unchanged.
  plat::SendMessage(compose, plat::kWmCommand, 1, static_cast<plat::LParam>(setGroups));
  plat::SendMessage(compose, plat::kWmCommand, 2, static_cast<plat::LParam>(cc));
  plat::SendMessage(compose, plat::kWmCommand, 3, static_cast<plat::LParam>(bcc));
  plat::SendMessage(compose, plat::kWmCommand, 4, static_cast<plat::LParam>(other));
  plat::SendMessage(compose, plat::kWmSetText, 5, 0);
  // The newsgroup command is posted rather than sent, so it arrives only once the queue runs,
  // after the set-text message.
  plat::ProcessMessages();

  ASSERT_EQ(seen.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(seen[i].msg, plat::kWmNull);
  EXPECT_EQ(seen[3].msg, plat::kWmCommand);
  EXPECT_EQ(seen[3].wParam, 4u);
  EXPECT_EQ(seen[4].msg, plat::kWmSetText);
  EXPECT_EQ(seen[5].msg, plat::kWmCommand);  // posted by the first button
  EXPECT_EQ(seen[5].wParam, 0x9123u);
  // The Cc and Bcc buttons each show the no-Cc/Bcc box once.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LoadStr(kMsgNoCcBcc), LoadStr(kMsgNoCcBcc)}));
  plat::DestroyWindow(compose);

  plat::WindowHandle bare = plat::CreateWindow("ComposeTest", 0, {});
  // A compose window without the button dialog under it cannot be guarded.
  EXPECT_FALSE(InstallComposeGuard(context_, bare));
  plat::DestroyWindow(bare);
}

}  // namespace
}  // namespace orvane::posting
