// Loads a fresh copy of the plug-in library into the test program, which
// plays the host (see fake_host.h): host windows on the test thread, a data
// folder and the plug-in folder in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/atom.h"
#include "platform/event.h"
#include "platform/hook.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/module.h"
#include "platform/thread.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "plugin/frame/VelmoAPI.h"
#include "tests/frame/fake_host.h"

namespace frame_test {

// Live platform objects, to show that shutdown leaves none behind.
struct LiveCounts {
  // Each default initializer samples a live count when the object is built, so LiveCounts{} is a
  // snapshot of that moment.
  int windows = plat::LiveWindowCount();
  int events = plat::LiveEventCount();
  int atoms = plat::LiveAtomCount();
  int timers = plat::LiveTimerCount();
  int hooks = plat::LiveHookCount();
  int threads = plat::LiveThreadCount();
  // The defaulted == compares all six counts, and operator<< lets gtest print both snapshots when
  // they differ.
  bool operator==(const LiveCounts&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LiveCounts& c) {
  return out << "windows " << c.windows << ", events " << c.events << ", atoms " << c.atoms
             << ", timers " << c.timers << ", hooks " << c.hooks << ", threads " << c.threads;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  // The parent folders are created first so a file can be written into folders that do not exist
  // yet; binary mode writes the bytes unchanged.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class PluginFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id plus a per-process serial makes the folder unique for each test, and
    // remove_all clears anything left in it earlier, which copy_file would otherwise refuse to
    // overwrite.
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("orvane-frame-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "plugins");
    std::filesystem::create_directories(dir_ / "data");
    pluginPath_ = dir_ / "plugins" / "Orvane.so";
    std::filesystem::copy_file(ORVANE_PLUGIN_FILE, pluginPath_);

    FakeHostState& host = FakeHost();
    // Resets the host state so no windows or commands carry over from the previous test.
    host = FakeHostState{};
    // As the host does, the main window hands a registered command to the
    // plug-in's command callback.
    host.mainWindow = plat::CreateWindow(
        "Velmo2MainFrame", 0,
        [](plat::WindowHandle window, std::uint32_t msg, plat::WParam wParam,
           plat::LParam) -> plat::LResult {
          if (msg != plat::kWmCommand) return 0;
          for (const FakeHostCommand& command : FakeHost().commands) {
            // The low 16 bits of wParam are the command id; every registered command with that id
            // and a callback receives the full wParam.
            if (command.id == static_cast<int>(wParam & 0xFFFF) && command.proc) {
              command.proc(window, static_cast<VmaParam>(wParam));
            }
          }
          return 0;
        });
    host.folderTree = plat::CreateWindow("SysTreeView32", host.mainWindow, {});
    host.messageList = plat::CreateWindow("SysListView32", host.mainWindow, {});
    host.messageView = plat::CreateWindow("RichEdit20A", host.mainWindow, {});
    host.dataFolder = (dir_ / "data").string() + "/";
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxAnswerer(nullptr);
  }

  void TearDown() override {
    // The plug-in is stopped while its code is still loaded, and the host window is destroyed only
    // after the unload.
    if (started_) Stop();
    library_.Unload();
    FakeHostState& host = FakeHost();
    plat::DestroyWindow(host.mainWindow);
    // Processes queued messages so that none of them reach the next test.
    DrainMessages();
    plat::SetMessageBoxAnswerer(nullptr);
    plat::ClearShownMessageBoxes();
    std::filesystem::remove_all(dir_);
  }

  // Loads the library (binding and version texts happen now).
  void Load() {
    std::string error;
    ASSERT_TRUE(library_.Load(pluginPath_.string(), error)) << error;
  }

  template <typename Fn>
  Fn Export(const char* name) {
    // The caller must name the function-pointer type that matches the export, because the cast
    // does not check it.
    return reinterpret_cast<Fn>(library_.Find(name));
  }

  void Start() {
    if (!library_.IsLoaded()) Load();
    // The snapshot is taken before VMC_OnStart, so it leaves out anything the plug-in creates;
    // started_ is set only after a start that returned 0.
    before_ = LiveCounts{};
    ASSERT_EQ(Export<VMC_OnStart_t>("VMC_OnStart")(), 0);
    started_ = true;
  }

  void Stop() {
    // Cleared first, so a failing VMC_OnExit is not called a second time from TearDown.
    started_ = false;
    ASSERT_EQ(Export<VMC_OnExit_t>("VMC_OnExit")(), 0);
  }

  static void DrainMessages() { plat::ProcessMessages(); }

  plat::WindowHandle MainObjectWindow() const {
    // Looks for the plug-in's window of class "TOrvaneMain" among the children of the host main
    // window.
    return plat::FindChild(FakeHost().mainWindow, 0, "TOrvaneMain");
  }

  // The settings file sits next to the copied library in the plugins folder.
  std::filesystem::path SettingsFile() const { return dir_ / "plugins" / "Orvane.ini"; }

  std::filesystem::path dir_;
  std::filesystem::path pluginPath_;
  plat::Library library_;
  LiveCounts before_;
  bool started_ = false;
};

}  // namespace frame_test
