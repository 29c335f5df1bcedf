// Parts of the frame tested on their own, linked into the test program
// (which also plays the host, see fake_host.h).
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/event.h"
#include "platform/message_queue.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "plugin/frame/VelmoAPI.h"
#include "plugin/frame/frame_thread.h"
#include "plugin/frame/gateway_hooks.h"
#include "plugin/frame/hooks.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvane_sock_thread.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/request_queue.h"
#include "plugin/frame/unsubscribe.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/frame/version_info.h"
#include "plugin/gateway/protocol.h"
#include "plugin/strings/unique_message.h"
#include "tests/frame/fake_host.h"

namespace orvane {
namespace {

// The body download worker's wait for a server in these tests.
constexpr int kWorkerTimeoutMs = 30000;

TEST(VersionNumberTest, ThreeDottedPartsMakeTheNumber) {
  const std::pair<const char*, int> cases[] = {
      {"2.0.0.20", 20000},
      {"2.0", 20000},
      {"2.1.5.7", 20105},
      {"2.1.5", 20100},
      {"1.99.99.1", 19999},
      {"x.2.3.4", 203},
      {"", 0},
      {"3", 0},
  };
  for (auto [text, number] : cases) EXPECT_EQ(ParseVersionNumber(text), number) << text;
}

TEST(PlugInInfoTest, LongTextsAreCutTo79CharactersAndTheRecordEndsAt320) {
  TVersionTexts texts;
  texts.productName = std::string(79, 'p');
  texts.companyName = std::string(80, 'c');
  texts.productVersion = std::string(200, 'v');
  texts.fileDescription = std::string(300, 'd');
  char record[kPlugInInfoSize + 8];
  std::memset(record, 0x5A, sizeof record);
  FillPlugInInfo(record, texts);
  EXPECT_EQ(std::string(record), texts.productName);
  EXPECT_EQ(std::string(record + 80), std::string(79, 'c'));
  EXPECT_EQ(std::string(record + 160), std::string(79, 'v'));
  EXPECT_EQ(std::string(record + 240), std::string(79, 'd'));
  for (int i = kPlugInInfoSize; i < kPlugInInfoSize + 8; ++i) EXPECT_EQ(record[i], 0x5A);
}

TEST(UnsubscribePromptTest, LongListsLoseWholeNamesUntilThePromptFits) {
  EXPECT_TRUE(UnsubscribePrompt({"a.b", "c.d"}).ends_with("\na.b,c.d"));

  std::vector<std::string> groups;
  for (int i = 0; i < 30; ++i) groups.push_back("comp.lang.group" + std::to_string(i));
  const std::string prompt = UnsubscribePrompt(groups);
  EXPECT_LT(prompt.size(), 241u);
  EXPECT_GE(prompt.size(), 241u - 20);  // only as short as needed
  ASSERT_TRUE(prompt.ends_with(",..."));
  // Whole names only, in their order.
  const std::string names = prompt.substr(prompt.rfind('\n') + 1);
  EXPECT_TRUE(names.starts_with("comp.lang.group0,comp.lang.group1,"));
  EXPECT_EQ(names.find(",comp.lang.group29"), std::string::npos);

  // A single name longer than the limit gives just "...".
  EXPECT_TRUE(UnsubscribePrompt({std::string(300, 'x')}).ends_with("\n..."));
}

TEST(RequestQueueTest, TakesNewestKeepsMarkedBodiesAndDropsTheRest) {
  TRequestQueue queue;
  queue.Append("1A group.example 2/tmp/old-body");
  queue.Append("1A group.example 2!/tmp/kept-body");
  queue.Append("1A group.example 1alt.test");
  queue.Append(std::string(300, 'x'));
  queue.Append("  1B news.example:119 2/tmp/new-body  ");
  auto taken = queue.TakeNewest();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->request, "1B news.example:119 2/tmp/new-body");
  EXPECT_EQ(taken->droppedBodyFiles, std::vector<std::string>{"/tmp/old-body"});
  ASSERT_EQ(queue.Size(), 1u);
  taken = queue.TakeNewest();
  EXPECT_EQ(taken->request, "1A group.example 2!/tmp/kept-body");
  EXPECT_FALSE(queue.TakeNewest());

  // A text that does not fit is refused whole rather than cut to a path
  // that names another file; so is a batch holding one.
  EXPECT_FALSE(queue.Append(std::string(TRequestQueue::kMaxRequestChars + 1, 'y')));
  EXPECT_TRUE(queue.Append(std::string(TRequestQueue::kMaxRequestChars, 'z')));
  EXPECT_FALSE(queue.AppendAll({"1A news 2!/tmp/a", std::string(300, 'y')}));
  EXPECT_EQ(queue.Size(), 1u);
  EXPECT_EQ(queue.TakeNewest()->request.size(), TRequestQueue::kMaxRequestChars);
}

// The body download worker: stopping it while it is already terminating
// does not set the abort event again, yet still waits for the thread.
TEST(SockWorkerTest, StopWaitsForAWorkerThatIsAlreadyTerminating) {
  const int threadsBefore = plat::LiveThreadCount();
  TRequestQueue queue;
  auto sock = plat::Event::Create(false, false);
  auto timer = plat::Event::Create(false, false);
  auto abort = plat::Event::Create(false, false);
  using Clock = std::chrono::steady_clock;
  {
    // Not yet terminating: Stop sets the abort event, which ends the wait.
    TOrvaneSockThread worker(queue, sock, timer, abort, 0, kWorkerTimeoutMs);
    worker.Resume();
    const auto start = Clock::now();
    worker.Stop();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(150));
  }
  {
    TOrvaneSockThread worker(queue, sock, timer, abort, 0, kWorkerTimeoutMs);
    worker.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it reach its wait
    worker.Terminate();  // someone else told it to end, without waking it
    plat::Thread tick([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      timer->Set();
    });
    const auto start = Clock::now();
    worker.Stop();
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(180));
    EXPECT_FALSE(abort->Wait(0));
  }
  EXPECT_EQ(plat::LiveThreadCount(), threadsBefore);
}

TEST(SockWorkerTest, ServesTheNewestRequestAndDeletesDroppedBodyFiles) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvane-frame-sock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto oldBody = dir / "old.tmp";
  const auto keptBody = dir / "kept.tmp";
  std::ofstream(oldBody) << "x";
  std::ofstream(keptBody) << "x";
  TRequestQueue queue;
  auto sock = plat::Event::Create(false, false);
  auto timer = plat::Event::Create(false, false);
  auto abort = plat::Event::Create(false, false);
  queue.Append("1A news 2" + oldBody.string());
  queue.Append("1A news 2!" + keptBody.string());
  queue.Append("1A news 1alt.test");
  {
    TOrvaneSockThread worker(queue, sock, timer, abort, 0, kWorkerTimeoutMs);
    worker.Resume();
    for (int i = 0; i < 200 && queue.Size() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.Stop();
  }
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(oldBody));
  EXPECT_TRUE(std::filesystem::exists(keptBody));
  std::filesystem::remove_all(dir);
}

// The message-queue hook acts once per message time on the host commands
// that compact a news folder.
class MessageHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BindHostApi());
    dir_ = std::filesystem::temp_directory_path() /
           ("orvane-frame-hook-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "news.mb" / "alt.test");
    std::ofstream(dir_ / "news.mb" / "alt.test" / "news.ini")
        << "[General]\r\nServer=news.example.org\r\nPort=119\r\nNewsgroup=alt.test\r\n";
    FakeHostState& host = FakeHost();
    host = FakeHostState{};
    host.mainWindow = plat::CreateWindow("Velmo2MainFrame", 0, {});
    host.dataFolder = dir_.string() + "/";
    host.currentFolder = "news.mb/alt.test/";
    THostWindows windows;
    windows.main = host.mainWindow;
    SetHostWindows(windows);
    SetHostDialogStepCommand(0x9001);
    SetHostDialogState(kHostDialogIdle);
  }
  void TearDown() override {
    plat::DestroyWindow(FakeHost().mainWindow);
    SetHostWindows({});
    SetHostDialogStepCommand(0);
    SetHostDialogState(kHostDialogIdle);
    std::filesystem::remove_all(dir_);
  }
  // Host-dialog commands posted to the host main window since the last call.
  int PostedSteps() {
    int steps = 0;
    plat::Message message;
    while (plat::PeekMessage(message, true)) {
      if (message.window == FakeHost().mainWindow && message.msg == plat::kWmCommand &&
          message.wParam == 0x9001) {
        ++steps;
      }
    }
    return steps;
  }
  void Hook(int code, plat::WParam command, std::uint32_t time) {
    plat::Message message;
    message.window = FakeHost().mainWindow;
    message.msg = plat::kWmCommand;
    message.wParam = command;
    message.time = time;
    OnGetMessage(code, message);
  }
  std::filesystem::path dir_;
};

TEST_F(MessageHookTest, SameMessageTimeActsOnce) {
  Hook(0, kHostCmdCompactFolder, 1000);
  EXPECT_EQ(HostDialogState(), kHostDialogCompactNewsFolder);
  EXPECT_EQ(PostedSteps(), 1);
  SetHostDialogState(kHostDialogIdle);
  Hook(0, kHostCmdCompactFolderToo, 1000);  // same time: the host's second copy
  EXPECT_EQ(HostDialogState(), kHostDialogIdle);
  EXPECT_EQ(PostedSteps(), 0);
  Hook(0, kHostCmdCompactFolderToo, 1001);
  EXPECT_EQ(HostDialogState(), kHostDialogCompactNewsFolder);
  EXPECT_EQ(PostedSteps(), 1);
}

TEST_F(MessageHookTest, IgnoresNegativeCodesAndOrdinaryFolders) {
  Hook(-1, kHostCmdCompactFolder, 2000);
  EXPECT_EQ(PostedSteps(), 0);
  FakeHost().currentFolder = "news.mb/Inbox/";
  Hook(0, kHostCmdCompactFolder, 2001);
  EXPECT_EQ(PostedSteps(), 0);
  EXPECT_EQ(HostDialogState(), kHostDialogIdle);
  // The mailbox setup step acts only in its own dialog state.
  Hook(0, kHostCmdOpenMailboxSetup, 2002);
  EXPECT_EQ(PostedSteps(), 0);
  SetHostDialogState(kHostDialogFillMailboxSetup);
  Hook(0, kHostCmdOpenMailboxSetup, 2003);
  EXPECT_EQ(PostedSteps(), 1);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// The host's controls are found by their classes and places.
// With nothing current the host returns null texts: the hook then finds no
// news folder or mailbox and does nothing.
TEST_F(MessageHookTest, NothingCurrentInTheHostDoesNothing) {
  FakeHost().nothingCurrent = true;
  Hook(0, kHostCmdCompactFolder, 3000);
  Hook(0, kHostCmdRemoveMailbox, 3001);
  EXPECT_EQ(PostedSteps(), 0);
  EXPECT_EQ(HostDialogState(), kHostDialogIdle);
}

// An exception that leaves a frame thread's Run ends that thread, never the
// process: WaitFor returns, and by default the error is a "!!! " line in the
// gateway's connection log.
TEST(FrameThreadTest, AnErrorEndsTheThreadAndIsLogged) {
  class TThrowingThread final : public TFrameThread {
   public:
    ~TThrowingThread() override { WaitFor(); }

   protected:
    void Run() override { throw std::runtime_error("worker broke"); }
  };
  TGatewayContext context;
  ASSERT_NE(CreateGatewayForm(context), 0u);
  {
    TThrowingThread thread;
    ASSERT_TRUE(thread.Resume());
    thread.WaitFor();
  }
  std::vector<std::string> log;
  gateway::ProtocolForm()->CopyLog(log);
  ReleaseGatewayForm();
  EXPECT_EQ(log, std::vector<std::string>{"!!! Thread ended by an error: worker broke"});
}

// The gateway reads the settings at the start of each connection and poll:
// it must see what the user last accepted, not the values of start-up.
TEST(GatewaySettingsTest, TheGatewaySeesSettingsStoredAfterItsFormWasMade) {
  TNewsSettings loaded;
  loaded.Expire = 100;
  loaded.Timeout = 30;
  const auto cell = std::make_shared<TSettingsCell>(loaded);
  TGatewayContext context;
  context.settings = [cell] { return cell->Snapshot(); };
  ASSERT_NE(CreateGatewayForm(context), 0u);
  EXPECT_EQ(gateway::ProtocolForm()->Settings().Expire, 100);

  TNewsSettings accepted = loaded;
  accepted.Expire = 250;
  accepted.Timeout = 15;
  accepted.DownloadGroup = true;
  accepted.IgnoreInReplyTo = true;
  // Stored from another thread, as the user-interface thread does.
  std::thread([&] { cell->Store(accepted); }).join();
  const TNewsSettings seen = gateway::ProtocolForm()->Settings();
  ReleaseGatewayForm();
  EXPECT_EQ(seen.Expire, 250);
  EXPECT_EQ(seen.Timeout, 15);
  EXPECT_TRUE(seen.DownloadGroup);
  EXPECT_TRUE(seen.IgnoreInReplyTo);
}

TEST(HostWindowSearchTest, FindsStatusControlsAndThePopupAnchor) {
  const plat::WindowHandle main = plat::CreateWindow("Velmo2MainFrame", 0, {});
  const plat::WindowHandle list = plat::CreateWindow("SysListView32", main, {});
  THostWindows host{main, 0, list, 0};
  EXPECT_EQ(FindStatusHandles(main).panel, 0u);
  EXPECT_EQ(FindGroupPopupAnchor(host), 0u);

  const plat::WindowHandle bar = plat::CreateWindow("msctls_StatusBar32", main, {});
  const plat::WindowHandle panel = plat::CreateWindow("#32770", bar, {});
  const plat::WindowHandle caption = plat::CreateWindow("Static", panel, {});
  const plat::WindowHandle detail = plat::CreateWindow("Static", panel, {});
  const plat::WindowHandle progress = plat::CreateWindow("msctls_progress32", panel, {});
  const auto status = FindStatusHandles(main);
  EXPECT_EQ(status.panel, panel);
  EXPECT_EQ(status.progress, progress);
  EXPECT_EQ(status.caption, caption);
  EXPECT_EQ(status.detail, detail);

  // A header bar inside the nested MDI frame; a look-alike without an Edit
  // child before it does not count.
  const plat::WindowHandle frame = plat::CreateWindow("AfxMDIFrame42s", main, {});
  const plat::WindowHandle inner = plat::CreateWindow("AfxMDIFrame42s", frame, {});
  const plat::WindowHandle fake = plat::CreateWindow("#32770", inner, {});
  plat::CreateWindow("Static", fake, {});
  plat::CreateWindow("Static", fake, {});
  const plat::WindowHandle header = plat::CreateWindow("#32770", inner, {});
  plat::CreateWindow("Static", header, {});
  plat::CreateWindow("Edit", header, {});
  const plat::WindowHandle anchor = plat::CreateWindow("Static", header, {});
  EXPECT_EQ(FindGroupPopupAnchor(host), anchor);

  // A header bar after the message list wins over the MDI frames.
  const plat::WindowHandle near = plat::CreateWindow("#32770", main, {});
  plat::CreateWindow("Edit", near, {});
  plat::CreateWindow("Static", near, {});
  const plat::WindowHandle nearAnchor = plat::CreateWindow("Static", near, {});
  EXPECT_EQ(FindGroupPopupAnchor(host), nearAnchor);
  plat::DestroyWindow(main);
}

}  // namespace
}  // namespace orvane
