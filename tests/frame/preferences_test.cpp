// The preferences dialog as the user meets it: opened by the host's plug-in
// setup, driven from another thread through the platform's UI driver (as the
// stand-in host drives it), with the gateway listening on a real port.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/menu.h"
#include "platform/shell.h"
#include "platform/tcp_listener.h"
#include "platform/ui_driver.h"
#include "plugin/dialogs/setting.h"
#include "tests/frame/plugin_fixture.h"
#include "tests/gateway_server/pop_client.h"

namespace frame_test {
namespace {

namespace dlg = orvane::dialogs;
using orvane::gateway::testing::PopClient;
using plat::WindowHandle;
using plat::ui::Result;

constexpr int kWaitMs = 10000;
constexpr int kGatewayBannerPrefix = 3;  // "+OK"

// A port that nobody listens on now.
int FreePort() {
  plat::net::TcpListener probe;
  if (probe.Listen("127.0.0.1", 0) != 0) return 0;
  return probe.Port();
}

// True when the gateway greets on `port` within the wait.
bool Greets(int port) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    PopClient client(port);
    if (client.Connected() && client.ReadLine().substr(0, kGatewayBannerPrefix) == "+OK") {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool Refuses(int port) { return !PopClient(port).Connected(); }

std::string Text(WindowHandle dialog, int id) {
  return plat::GetControlText(plat::GetDlgItem(dialog, id));
}
bool Checked(WindowHandle dialog, int id) {
  return plat::IsButtonChecked(plat::GetDlgItem(dialog, id));
}

class PreferencesTest : public PluginFixture {
 protected:
  void SetUp() override {
    PluginFixture::SetUp();
    oldPort_ = FreePort();
    ASSERT_NE(oldPort_, 0);
    initialFile_ = "[News]\r\nPOP3=" + std::to_string(oldPort_) +
                   "\r\nExpire=100\r\nTimeout=30\r\nVersion=20000\r\n";
    WriteFile(SettingsFile(), initialFile_);
  }

  // Opens the dialog as the host's plug-in setup does (modal, on this
  // thread) while `script` acts on it from another thread; returns when the
  // dialog has closed.
  void OpenDriven(const std::function<void(WindowHandle)>& script) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
      WindowHandle dialog = 0;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
      while ((dialog = plat::ui::ActiveDialog()) == 0 &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_NE(dialog, 0u) << "the dialog did not open";
      if (dialog != 0) script(dialog);
      // Whatever the script left, the dialog closes so the test goes on.
      if (dialog != 0 && plat::IsWindow(dialog)) plat::ui::Click(dialog, dlg::kCancelButtonId);
      done = true;
    });
    EXPECT_EQ(Export<VMC_OnPlugInSetup_t>("VMC_OnPlugInSetup")(FakeHost().mainWindow), 1);
    driver.join();
    EXPECT_TRUE(done);
  }

  int oldPort_ = 0;
  std::string initialFile_;
};

TEST_F(PreferencesTest, OpensFilledAndOkTakesEveryValueMovesTheGatewayAndSavesOnlyAtExit) {
  Start();
  ASSERT_TRUE(Greets(oldPort_));
  const int newPort = FreePort();
  // A host main menu of six menus, as the host has.
  const plat::MenuHandle bar = plat::CreateMenuBar();
  for (int m = 0; m < 6; ++m) {
    const plat::MenuHandle sub = plat::CreatePopupMenu();
    plat::InsertCommandItem(sub, plat::kMenuAppend, 0x8100 + m, "Item");
    plat::InsertPopupItem(bar, plat::kMenuAppend, "Menu " + std::to_string(m), sub);
  }
  plat::SetWindowMenu(FakeHost().mainWindow, bar);
  ASSERT_EQ(Export<VMC_OnMenuInit_t>("VMC_OnMenuInit")(FakeHost().mainWindow, bar, 0), 0);
  const int barItems = plat::MenuItemCount(bar);

  OpenDriven([&](WindowHandle d) {
    const plat::ui::WindowDump dump = plat::ui::Dump(d);
    EXPECT_EQ(dump.text,
              "Pr\xe9"
              "f\xe9rences de Orvane");
    EXPECT_EQ(Text(d, dlg::kPortEditId), std::to_string(oldPort_));
    EXPECT_EQ(Text(d, dlg::kDownloadSpinId), "100");
    EXPECT_EQ(Text(d, dlg::kTimeoutSpinId), "30");
    EXPECT_TRUE(plat::IsWindowEnabled(plat::GetDlgItem(d, dlg::kBtnRegisterId)));
    // The connection log holds the greeting's line of the probe above.
    EXPECT_NE(Text(d, dlg::kNNTPLogId).find(">>> "), std::string::npos);

    // A negative count is set back to 0 as it is typed.
    EXPECT_EQ(plat::ui::SetText(d, dlg::kDownloadSpinId, "-5"), Result::kOk);
    EXPECT_EQ(Text(d, dlg::kDownloadSpinId), "0");
    EXPECT_EQ(plat::ui::SetText(d, dlg::kDownloadSpinId, "250"), Result::kOk);
    EXPECT_EQ(plat::ui::SetText(d, dlg::kTimeoutSpinId, "15"), Result::kOk);
    for (int id : {dlg::kNoDialogCheckId, dlg::kReplaceIRTCheckId, dlg::kDownloadGroupCheckId,
                   dlg::kMainMenuCheckId}) {
      EXPECT_EQ(plat::ui::Click(d, id), Result::kOk) << id;
    }
    EXPECT_EQ(plat::ui::Select(d, dlg::kPageControlId, dlg::kAboutPage), Result::kOk);
    EXPECT_EQ(plat::ui::SetText(d, dlg::kPortEditId, std::to_string(newPort)), Result::kOk);
    EXPECT_EQ(plat::ui::Click(d, dlg::kOKButtonId), Result::kOk);
  });

  EXPECT_TRUE(Greets(newPort));
  EXPECT_TRUE(Refuses(oldPort_));
  // "MainMenu" now on: the plug-in menu became a top-level menu.
  EXPECT_EQ(plat::MenuItemCount(bar), barItems + 1);
  // The file is untouched while the host runs.
  EXPECT_EQ(ReadFile(SettingsFile()), initialFile_);

  // Opening again shows what was accepted.
  OpenDriven([&](WindowHandle d) {
    EXPECT_EQ(Text(d, dlg::kDownloadSpinId), "250");
    EXPECT_EQ(Text(d, dlg::kTimeoutSpinId), "15");
    EXPECT_TRUE(Checked(d, dlg::kMainMenuCheckId));
  });

  Stop();
  const std::string saved = ReadFile(SettingsFile());
  for (const std::string& line :
       {"POP3=" + std::to_string(newPort), std::string("Expire=250"), std::string("Timeout=15"),
        std::string("NoDialog=1"), std::string("IgnoreInReplyTo=1"), std::string("DownloadGroup=1"),
        std::string("MainMenu=1")}) {
    EXPECT_NE(saved.find(line + "\r\n"), std::string::npos) << line << " in\n" << saved;
  }
  plat::DestroyMenu(bar);
}

TEST_F(PreferencesTest, CancelAfterEditsKeepsEveryValueAndTheListener) {
  Start();
  ASSERT_TRUE(Greets(oldPort_));
  OpenDriven([&](WindowHandle d) {
    plat::ui::SetText(d, dlg::kDownloadSpinId, "500");
    plat::ui::SetText(d, dlg::kTimeoutSpinId, "60");
    plat::ui::Click(d, dlg::kNoDialogCheckId);
    plat::ClearHelpRequests();
    EXPECT_EQ(plat::ui::Click(d, dlg::kHelpButtonId), Result::kOk);
    const auto help = plat::HelpRequests();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].topic, dlg::kSetFormHelpTopic);
    EXPECT_EQ(help[0].helpFile, (dir_ / "plugins" / "OrvaneFr.hlp").string());
    plat::ui::Select(d, dlg::kPageControlId, dlg::kAboutPage);
    plat::ui::SetText(d, dlg::kPortEditId, std::to_string(FreePort()));
    EXPECT_EQ(plat::ui::Click(d, dlg::kCancelButtonId), Result::kOk);
  });
  OpenDriven([&](WindowHandle d) {
    EXPECT_EQ(Text(d, dlg::kDownloadSpinId), "100");
    EXPECT_EQ(Text(d, dlg::kTimeoutSpinId), "30");
    EXPECT_FALSE(Checked(d, dlg::kNoDialogCheckId));
    EXPECT_EQ(Text(d, dlg::kPortEditId), std::to_string(oldPort_));
    EXPECT_EQ(plat::ui::Key(d, "Esc"), Result::kOk);
  });
  EXPECT_TRUE(Greets(oldPort_));
  Stop();
  const std::string saved = ReadFile(SettingsFile());
  EXPECT_NE(saved.find("Expire=100\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("NoDialog=0\r\n"), std::string::npos) << saved;
}

TEST_F(PreferencesTest, APortHeldByAnotherProgramIsReportedAndTheHostGoesOn) {
  Start();
  ASSERT_TRUE(Greets(oldPort_));
  plat::net::TcpListener other;
  ASSERT_EQ(other.Listen("127.0.0.1", 0), 0);
  const int taken = other.Port();
  OpenDriven([&](WindowHandle d) {
    plat::ui::Select(d, dlg::kPageControlId, dlg::kAboutPage);
    plat::ui::SetText(d, dlg::kPortEditId, std::to_string(taken));
    plat::ui::Click(d, dlg::kOKButtonId);
  });
  // The gateway thread reports it on the host main window.
  const std::string expected =
      "Il se peut qu'un autre logiciel utilise d\xe9j\xe0 le port num\xe9ro " +
      std::to_string(taken) + ".";
  bool reported = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!reported && std::chrono::steady_clock::now() < deadline) {
    for (const auto& box : plat::ShownMessageBoxes()) {
      if (box.text.find(expected) != std::string::npos) {
        reported = true;
        EXPECT_EQ(box.caption, "Erreur - Orvane");
        EXPECT_EQ(box.owner, FakeHost().mainWindow);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(reported);
  // The host goes on: the dialog opens again with the port asked for.
  OpenDriven([&](WindowHandle d) { EXPECT_EQ(Text(d, dlg::kPortEditId), std::to_string(taken)); });
}

TEST_F(PreferencesTest, APortTextThatIsNoNumberBecomesTheDefaultPort) {
  Start();
  OpenDriven([&](WindowHandle d) {
    plat::ui::Select(d, dlg::kPageControlId, dlg::kAboutPage);
    plat::ui::SetText(d, dlg::kPortEditId, "pop");
    plat::ui::Click(d, dlg::kOKButtonId);
  });
  OpenDriven([&](WindowHandle d) { EXPECT_EQ(Text(d, dlg::kPortEditId), "8110"); });
  Stop();
  EXPECT_NE(ReadFile(SettingsFile()).find("POP3=8110\r\n"), std::string::npos);
}

TEST(PreferencesPortText, DecimalOrTheDefaultPort) {
  const struct {
    const char* text;
    int port;
  } cases[] = {{"8119", 8119}, {" 119 ", 119}, {"abc", 8110},
               {"", 8110},     {"81a0", 8110}, {"99999999999", 8110}};
  for (const auto& c : cases) EXPECT_EQ(dlg::ParsePortText(c.text), c.port) << c.text;
}

}  // namespace
}  // namespace frame_test
