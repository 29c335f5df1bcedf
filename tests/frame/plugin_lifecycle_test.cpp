// The plug-in library driven as the host drives it: start, messages to the
// main object, callbacks, shutdown.
#include <cstring>
#include <string>
#include <vector>

#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/unique_message.h"
#include "tests/frame/plugin_fixture.h"

namespace frame_test {
namespace {

// [News] key names of a settings file, in file order.
std::vector<std::string> NewsKeys(const std::string& text) {
  std::vector<std::string> keys;
  std::istringstream in(text);
  std::string line;
  bool inNews = false;
  // getline splits only on '\n', so each line of the CRLF file still ends in '\r'; it is dropped
  // before the section and key tests.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Any line starting with '[' opens a new section, and only the exact text "[News]" turns
    // collection on, so keys of every later section are skipped.
    if (line.starts_with("[")) {
      inNews = line == "[News]";
    } else if (inNews && line.find('=') != std::string::npos) {
      // Lines with no '=' (blank lines) give no key, and the name is everything before the first
      // '=', so "Version=20000" gives "Version".
      keys.push_back(line.substr(0, line.find('=')));
    }
  }
  return keys;
}

// The fourteen keys the plug-in writes on shutdown, in the exact order NewsKeys must return them
// from a fresh file.
const std::vector<std::string> kSavedKeys = {
    "POP3",          "Expire",  "Timeout",         "Category", "IgnoreCategory",
    "NoDialog",      "NoMsgId", "IgnoreInReplyTo", "AutoMark", "AutoMarkColor",
    "DownloadGroup", "Version", "Online",          "MainMenu"};

using PluginLifecycleTest = PluginFixture;

// Start must create the main-object window under the host's main window, four named events, one
// timer and two hooks; Stop must undo all of them and write the settings.
TEST_F(PluginLifecycleTest, StartStopSavesNewsKeysInOrderAndLeavesNothingBehind) {
  Start();
  ASSERT_NE(MainObjectWindow(), 0u);
  EXPECT_EQ(plat::GetParent(MainObjectWindow()), FakeHost().mainWindow);
  for (const char* name : {"OrvaneProtocolAbortEvent", "OrvaneASyncSockEvent",
                           "OrvaneASyncTimerEvent", "OrvaneASyncAbortEvent"}) {
    EXPECT_NE(plat::Event::Open(name), nullptr) << name;
  }
  // Counts are checked relative to before_, so only what Start itself added is measured: exactly
  // one timer and two hooks.
  EXPECT_EQ(plat::LiveTimerCount(), before_.timers + 1);
  EXPECT_EQ(plat::LiveHookCount(), before_.hooks + 2);
  Stop();

  // A count of live objects taken after Stop must equal the one from before Start, so every timer,
  // hook, atom and other counted object is released.
  EXPECT_EQ(LiveCounts{}, before_);
  const std::string text = ReadFile(SettingsFile());
  EXPECT_EQ(NewsKeys(text), kSavedKeys);
  EXPECT_NE(text.find("Version=20000\r\n"), std::string::npos);
  EXPECT_NE(text.find("AutoMarkColor=clSilver\r\n"), std::string::npos);
}

// Keys already in [News] keep their place, and the missing keys are appended after them. Running
// two full cycles shows that the second save neither duplicates nor reorders anything.
TEST_F(PluginLifecycleTest, HandWrittenDebugAndOtherSectionsSurviveTwoCycles) {
  WriteFile(
      SettingsFile(),
      "[News]\r\nDebug=3\r\nVersion=20000\r\nOnline=1\r\n\r\n[SubscriptionWindow]\r\nPosX=7\r\n");
  Start();
  Stop();
  Start();
  Stop();
  const std::string text = ReadFile(SettingsFile());
  // Expected order: the three hand-written keys as they stand (Debug, Version, Online), then every
  // other saved key in kSavedKeys order, with Version and Online not repeated.
  std::vector<std::string> expected = {"Debug", "Version", "Online"};
  for (const std::string& key : kSavedKeys) {
    if (key != "Version" && key != "Online") expected.push_back(key);
  }
  EXPECT_EQ(NewsKeys(text), expected);
  EXPECT_NE(text.find("Debug=3\r\n"), std::string::npos);
  EXPECT_NE(text.find("Online=1\r\n"), std::string::npos);  // online mode kept
  // The other section must survive byte for byte, including its CRLF line ends.
  EXPECT_NE(text.find("[SubscriptionWindow]\r\nPosX=7\r\n"), std::string::npos);
}

struct UpgradeCase {
  const char* name;
  const char* settings;  // null: no settings file
  // Whether this case must move the server section out of the settings file and sort the group
  // file.
  bool upgrades;
};

class PluginUpgradeTest : public PluginFixture,
                          public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(PluginUpgradeTest, OlderSettingsFileRunsTheUpgradeOnce) {
  const UpgradeCase& c = GetParam();
  // A server section of the settings file; the upgrade moves it into a state file named after the
  // host and port.
  const std::string oldSection = "[news.example.org:119]\r\nalt.test=1-5\r\n/UserID=bob\r\n";
  if (c.settings) WriteFile(SettingsFile(), std::string(c.settings) + "\r\n" + oldSection);
  const auto groupFile = dir_ / "plugins" / "news.example.org119.group";
  // The group names are stored out of order so that a sorted file proves the upgrade ran.
  WriteFile(groupFile, "b.group\r\nA.group\r\nc.group\r\n");
  const auto stateFile = dir_ / "plugins" / "Orvane_news.example.org119.ini";

  Start();
  DrainMessages();  // the upgrade runs once the host's message loop runs
  Stop();

  // With no settings file at start there is nothing to read yet, so an empty text stands in for
  // the checks below.
  const std::string settings = c.settings ? ReadFile(SettingsFile()) : "";
  if (c.upgrades) {
    EXPECT_EQ(ReadFile(groupFile), "A.group\r\nb.group\r\nc.group\r\n");
    // The state file holds exactly the moved section followed by one extra CRLF.
    EXPECT_EQ(ReadFile(stateFile), oldSection + "\r\n");
    EXPECT_EQ(settings.find("news.example.org"), std::string::npos);
  } else {
    EXPECT_EQ(ReadFile(groupFile), "b.group\r\nA.group\r\nc.group\r\n");
    EXPECT_FALSE(std::filesystem::exists(stateFile));
  }
  // The settings file exists after Stop in all four cases, even NoFile, and carries Version=20000,
  // so the next start does not upgrade again.
  EXPECT_NE(ReadFile(SettingsFile()).find("Version=20000"), std::string::npos);
}

// A Version below 20000, or no Version key at all, triggers the upgrade; Version=20000 or no file
// at all does not. The lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Versions, PluginUpgradeTest,
    ::testing::Values(UpgradeCase{"Version19999", "[News]\r\nVersion=19999\r\n", true},
                      UpgradeCase{"NoVersion", "[News]\r\nPOP3=8110\r\n", true},
                      UpgradeCase{"Version20000", "[News]\r\nVersion=20000\r\n", false},
                      UpgradeCase{"NoFile", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginLifecycleTest, UniqueMessageProbeAndUnknownPairs) {
  // No gateway listener, whose threads start on their own schedule: the
  // thread counts below then change only with the body download worker.
  WriteFile(SettingsFile(), "[News]\r\nPOP3=0\r\nVersion=20000\r\n");
  Start();
  const plat::WindowHandle window = MainObjectWindow();
  // Registering the same name returns the same message id the plug-in uses, so the test can talk
  // to the main object.
  const std::uint32_t unique = plat::RegisterWindowMessage(orvane::unique_message::kName);
  auto send = [&](std::intptr_t w, std::intptr_t l) {
    return plat::SendMessage(window, unique, static_cast<plat::WParam>(w), l);
  };
  using namespace orvane::unique_message;
  EXPECT_EQ(send(kProbe, kProbe), kProbeAnswer);
  // Each pair that is not a known command must answer 0.
  for (auto [w, l] : std::vector<std::pair<std::intptr_t, std::intptr_t>>{
           {-4, 7}, {-2, -2}, {-1, -3}, {-3, -1}, {5, 99}, {0, 4}}) {
    EXPECT_EQ(send(w, l), 0) << w << "/" << l;
  }
  // The gateway stops and restarts the body download worker.
  const int threads = plat::LiveThreadCount();
  EXPECT_EQ(send(kSockWorker, kSockWorkerStop), kSockWorkerAnswer);
  // Stopping removes exactly one thread: the worker.
  EXPECT_EQ(plat::LiveThreadCount(), threads - 1);
  EXPECT_EQ(plat::LiveTimerCount(), before_.timers);                 // the timer stops with it
  EXPECT_EQ(send(kSockWorker, kSockWorkerStop), kSockWorkerAnswer);  // stopping again is harmless
  EXPECT_EQ(send(kSockWorker, kSockWorkerStart), kSockWorkerAnswer);
  EXPECT_EQ(plat::LiveThreadCount(), threads);
  EXPECT_EQ(plat::LiveTimerCount(), before_.timers + 1);
  Stop();
  // The worker's stop and restart leave nothing behind once the plug-in stops.
  EXPECT_EQ(LiveCounts{}, before_);
}

TEST_F(PluginLifecycleTest, StatusTextAtomReachesHostAndIsDeleted) {
  Start();
  const std::uint32_t unique = plat::RegisterWindowMessage(orvane::unique_message::kName);
  // The status text is padded with spaces on both sides. The host must receive it trimmed, and the
  // plug-in must delete the atom.
  const plat::Atom atom = plat::GlobalAddAtom("  Receiving <a@b> 10/20 ");
  ASSERT_NE(atom, 0);
  // wParam carries the atom and lParam the command. Because the message is posted, it is handled
  // only when DrainMessages runs the loop.
  plat::PostMessage(MainObjectWindow(), unique, atom, orvane::unique_message::kStatusText);
  DrainMessages();
  ASSERT_EQ(FakeHost().messageTexts.size(), 1u);
  EXPECT_EQ(FakeHost().messageTexts[0].first, FakeHost().mainWindow);
  EXPECT_EQ(FakeHost().messageTexts[0].second, "Receiving <a@b> 10/20");
  EXPECT_EQ(plat::LiveAtomCount(), before_.atoms);
}

TEST_F(PluginLifecycleTest, WorkerRequestIsDroppedOfflineAndQueuedOnline) {
  // Both modes run in one test, each with its own full Start/Stop cycle. The fake host outlives
  // the iterations, so its connect record is cleared first.
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    WriteFile(SettingsFile(),
              std::string("[News]\r\nVersion=20000\r\nOnline=") + (online ? "1" : "0") + "\r\n");
    FakeHost().connectCalls.clear();
    Start();
    const std::uint32_t unique = plat::RegisterWindowMessage(orvane::unique_message::kName);
    // A numeric address that refuses at once: the worker serves the request
    // without a name lookup, whose thread would outlive the unloaded library.
    const plat::Atom atom = plat::GlobalAddAtom("1A2B 127.0.0.1:1 1alt.test");
    plat::PostMessage(MainObjectWindow(), unique, atom, orvane::unique_message::kWorkerRequest);
    DrainMessages();
    // The request atom is deleted whether the request is dropped or queued.
    EXPECT_EQ(plat::LiveAtomCount(), before_.atoms);
    // Online, the worker makes exactly one connect call, recorded as 1; offline it makes none.
    EXPECT_EQ(FakeHost().connectCalls, online ? std::vector<int>{1} : std::vector<int>{});
    Stop();
    EXPECT_EQ(LiveCounts{}, before_);
  }
}

// A finished download file has the mail identifier as its first line and the article after it. The
// identifier goes to the host together with the text, which has its final CRLF trimmed.
TEST_F(PluginLifecycleTest, FinishedDownloadReplacesTheMailSource) {
  struct Case {
    const char* file;
    bool replaces;
  };
  const Case cases[] = {
      {"folder/?12\r\nSubject: hi\r\n\r\nbody\r\n", true},
      {"folder/?12\r\nSubject: hi\r\n", false},         // fewer than three lines
      {"folder/?12\r\n   \r\nSubject: hi\r\n", false},  // no message after the identifier
  };
  Start();
  const std::uint32_t unique = plat::RegisterWindowMessage(orvane::unique_message::kName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FakeHost().setSources.clear();
    // The same path is reused for each case; the plug-in deletes it every time (checked below), so
    // each write starts from a fresh file.
    const auto file = dir_ / "body.tmp";
    WriteFile(file, c.file);
    plat::PostMessage(MainObjectWindow(), unique, plat::GlobalAddAtom(file.string()),
                      orvane::unique_message::kFinishedRequest);
    DrainMessages();
    EXPECT_FALSE(std::filesystem::exists(file));
    if (c.replaces) {
      ASSERT_EQ(FakeHost().setSources.size(), 1u);
      EXPECT_EQ(FakeHost().setSources[0].first, "folder/?12");
      EXPECT_EQ(FakeHost().setSources[0].second, "Subject: hi\r\n\r\nbody");
    } else {
      EXPECT_TRUE(FakeHost().setSources.empty());
    }
    EXPECT_EQ(plat::LiveAtomCount(), before_.atoms);
  }
}

TEST_F(PluginLifecycleTest, PlugInInfoFillsFourFieldsAndNothingMore) {
  // Only Load, with no Start: the info record must be answered without starting the plug-in.
  Load();
  char record[kPlugInInfoSize + 16];
  // The buffer is filled with 0xAB. The four strings sit at 80-byte steps, and the 16 bytes past
  // kPlugInInfoSize show whether anything was written beyond the record.
  std::memset(record, 0xAB, sizeof record);
  EXPECT_EQ(Export<VMC_OnPlugInInfo_t>("VMC_OnPlugInInfo")(record), 0);
  EXPECT_STREQ(record, "Orvane");
  EXPECT_STREQ(record + 80, "Orvane Project");
  EXPECT_STREQ(record + 160, "2.0");
  EXPECT_STREQ(record + 240, "Plug-in lecteur de News pour V2");
  for (int i = kPlugInInfoSize; i < kPlugInInfoSize + 16; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(record[i]), 0xAB) << i;
  }
}

TEST_F(PluginLifecycleTest, CallbacksWithoutWorkGiveNeutralResults) {
  // No gateway listener, so that the thread count is steady once started.
  WriteFile(SettingsFile(), "[News]\r\nPOP3=0\r\nVersion=20000\r\n");
  Start();
  const int threadsRunning = plat::LiveThreadCount();
  EXPECT_EQ(Export<VMC_OnSend_t>("VMC_OnSend")("To: a@b\r\nSubject: x\r\n\r\nmail\r\n"), 0);
  EXPECT_EQ(Export<VMC_OnOpenMail_t>("VMC_OnOpenMail")("folder/?1"), 0);
  EXPECT_EQ(Export<VMC_OnEveryMinute_t>("VMC_OnEveryMinute")(), 0);
  // Calling start a second time must not add a thread (checked just below).
  EXPECT_EQ(Export<VMC_OnStart_t>("VMC_OnStart")(), 0);  // a second start changes nothing
  EXPECT_EQ(plat::LiveThreadCount(), threadsRunning);
}

// Drag and drop of a news folder into the trash offers to unsubscribe it.
class PluginDragDropTest : public PluginFixture {
 protected:
  // Builds two news folders, alt.test and its subfolder alt.test.sub, each with a news.ini giving
  // server, port and group. The state file subscribes both groups under that server and port.
  void SetUp() override {
    PluginFixture::SetUp();
    stateFile_ = dir_ / "plugins" / "Orvane_news.example.org119.ini";
    // No gateway listener: the default port may be taken on the test machine,
    // and its refusal would be one more message box.
    WriteFile(SettingsFile(), "[News]\r\nPOP3=0\r\n");
    const auto data = dir_ / "data";
    WriteFile(data / "news.mb" / "alt.test" / "news.ini",
              "[General]\r\nServer=news.example.org\r\nPort=119\r\nNewsgroup=alt.test\r\n");
    WriteFile(data / "news.mb" / "alt.test" / "sub" / "news.ini",
              "[General]\r\nServer=news.example.org\r\nPort=119\r\nNewsgroup=alt.test.sub\r\n");
    WriteFile(stateFile_,
              "[news.example.org:119]\r\n/UserID=bob\r\nalt.test=1-10\r\nalt.test.sub=1-3\r\n");
  }
  // The last argument is the drop effect: 2 moves and 1 copies, as the cases below use them.
  int Drop(const char* target, const char* source, int effect) {
    return Export<VMC_OnDragDrop_t>("VMC_OnDragDrop")(target, source, 1, effect);
  }
  std::filesystem::path stateFile_;
};

TEST_F(PluginDragDropTest, OnlyAFolderMovedIntoTheTrashIsOffered) {
  Start();
  struct Case {
    const char* target;
    const char* source;
    int effect;
  };
  const Case ignored[] = {
      {"news.mb/!Trash/", "news.mb/alt.test/?123", 2},  // messages, not a folder
      {"news.mb/!Trash/", "news.mb/alt.test/", 1},      // copied, not moved
      {"news.mb/Archive/", "news.mb/alt.test/", 2},     // not the trash
  };
  for (const Case& c : ignored) {
    EXPECT_EQ(Drop(c.target, c.source, c.effect), 0);
  }
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
  // The subscription is still in the state file, because none of the ignored drops changed
  // anything.
  EXPECT_EQ(ReadFile(stateFile_).find("alt.test=") != std::string::npos, true);
}

TEST_F(PluginDragDropTest, YesEndsTheSubscriptionsOfTheFolderAndItsSubfolders) {
  Start();
  // The trash folder name matches in any letter case: "!TRASH" here, "!trash" and "!Trash"
  // elsewhere. This test sets no answerer, so the box gets the fixture's default answer.
  EXPECT_EQ(Drop("news.mb/!TRASH/", "news.mb/alt.test/", 2), 0);
  const auto boxes = plat::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, FakeHost().mainWindow);
  EXPECT_EQ(boxes[0].caption, "Confirmer - Orvane");
  EXPECT_EQ(boxes[0].flags, plat::kMbYesNo | plat::kMbIconQuestion);
  // Only the first 20 characters of the resource text are compared.
  EXPECT_TRUE(boxes[0].text.starts_with(LoadStr(kMsgUnsubscribeFolder).substr(0, 20)));
  // The box lists the groups of the folder and of every subfolder, joined by commas.
  EXPECT_TRUE(boxes[0].text.ends_with("\nalt.test,alt.test.sub"));
  // Both group keys are removed while /UserID stays, and the section ends with a blank line.
  EXPECT_EQ(ReadFile(stateFile_), "[news.example.org:119]\r\n/UserID=bob\r\n\r\n");
}

TEST_F(PluginDragDropTest, NoKeepsTheSubscriptions) {
  plat::SetMessageBoxAnswerer([](const plat::ShownMessageBox&) { return plat::kIdNo; });
  Start();
  Drop("news.mb/!trash/", "news.mb/alt.test/", 2);
  EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
  EXPECT_NE(ReadFile(stateFile_).find("alt.test.sub=1-3"), std::string::npos);
}

}  // namespace
}  // namespace frame_test

namespace frame_test {
namespace {

// The window-procedure hook: deleting a folder from the host's folder tree.
TEST_F(PluginDragDropTest, DeletingANewsFolderFromTheTreeOffersToUnsubscribeWhileStarted) {
  // The answerer says No, so a box can be counted without any subscription changing.
  plat::SetMessageBoxAnswerer([](const plat::ShownMessageBox&) { return plat::kIdNo; });
  FakeHost().currentFolder = "news.mb/alt.test/";
  const plat::WindowHandle main = FakeHost().mainWindow;
  Start();
  // The same command is sent with focus on the message list, then on the folder tree. Only the
  // folder-tree focus must bring up the box.
  plat::SetFocus(FakeHost().messageList);
  plat::SendMessage(main, plat::kWmCommand, 0x8044, 0);  // focus elsewhere: a mail delete
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
  plat::SetFocus(FakeHost().folderTree);
  plat::SendMessage(main, plat::kWmCommand, 0x8044, 0);
  EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
  Stop();
  // Stop removes the hooks, so the same command no longer reaches the plug-in and no second box
  // appears.
  plat::SendMessage(main, plat::kWmCommand, 0x8044, 0);  // hooks gone
  EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
  // Focus is reset so that later tests start with no focused window.
  plat::SetFocus(0);
}

// With nothing current the host returns null texts: deleting from the folder
// tree and the newsgroup pop-up then find nothing to act on.
TEST_F(PluginDragDropTest, NothingCurrentInTheHostIsNoFolderToUnsubscribe) {
  // The fake host then returns null texts for the current folder.
  FakeHost().nothingCurrent = true;
  Start();
  plat::SetFocus(FakeHost().folderTree);
  plat::SendMessage(FakeHost().mainWindow, plat::kWmCommand, 0x8044, 0);
  // The newsgroup pop-up command is posted with wParam 0 and handled by DrainMessages.
  plat::PostMessage(MainObjectWindow(), plat::RegisterWindowMessage(orvane::unique_message::kName),
                    0, orvane::unique_message::kGroupPopup);
  DrainMessages();
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
  EXPECT_NE(ReadFile(stateFile_).find("alt.test=1-10"), std::string::npos);
  plat::SetFocus(0);
}

}  // namespace
}  // namespace frame_test
