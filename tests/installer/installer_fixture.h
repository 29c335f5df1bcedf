// A package folder, a host and a desktop made on disk for one test and
// removed afterwards, over the native system services; message boxes are
// answered from a queue and recorded.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/kestrin_setup.h"
#include "installer/native/native_installer_system.h"
#include "platform/message_box.h"
#include "platform/registry.h"

namespace kestrin_test {

inline constexpr char kUninstallEntryKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvaneNews";

// A description with two files (one in a sub-folder) and a read-me.
inline constexpr char kStandardInf[] =
    "[General]\r\nName=Orvane\r\nUninstallKey=OrvaneNews\r\nReadme=readme.txt\r\n"
    "[Files]\r\n0=Orvane.dll\r\n1=lang\\Orvane.fr\r\n";

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ =
        std::filesystem::temp_directory_path() / ("kestrin_" + std::to_string(::getpid()) + "_" +
                                                  test->test_suite_name() + "_" + test->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    plat::registry::SetRegistryFile("");
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxAnswerer([this](const plat::ShownMessageBox& box) {
      if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
      }
      return (box.flags & 0xF) == kestrin::kMbYesNo         ? kestrin::kIdYes
             : (box.flags & 0xF) == kestrin::kMbRetryCancel ? kestrin::kIdCancel
                                                            : kestrin::kIdOk;
    });
    Write("download/Kestrin.exe", "installer program");
    system_.SetProgramPath(Path("download/Kestrin.exe"));
    system_.SetDesktopFolder(Path("Desktop"));
  }
  void TearDown() override {
    plat::SetMessageBoxAnswerer(nullptr);
    plat::ClearShownMessageBoxes();
    plat::registry::SetRegistryFile("");
    std::filesystem::remove_all(root_);
  }

  // The full path of a name below the test's folder.
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }
  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }

  // The package to install: the description and its files in "pkg/".
  void WritePackage(const std::string& inf = kStandardInf) {
    Write("pkg/Orvane.inf", inf);
    Write("pkg/Orvane.dll", "plug-in");
    Write("pkg/lang/Orvane.fr", "strings");
    Write("pkg/readme.txt", "read me");
  }
  // A host installed in "V2/" (registered under the local machine) with its
  // data folder "Data/".
  void MakeHost() {
    Write("V2/V2.exe", "host");
    plat::registry::WriteString(plat::registry::Root::kLocalMachine,
                                "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\V2",
                                "UninstallString", "\"" + Path("V2/V2.exe") + "\"");
    std::filesystem::create_directories(root_ / "Data");
    plat::registry::WriteString(plat::registry::Root::kCurrentUser,
                                "Software\\Norvale\\V2\\Settings", "DataDir", Path("Data") + "/");
  }
  kestrin::TKestrinSetup Setup(const std::string& infRelative = "pkg/Orvane.inf") {
    return kestrin::LoadSetup(system_, Path(infRelative));
  }
  std::optional<std::string> RegString(plat::registry::Root root, const std::string& key,
                                       const std::string& value) const {
    return plat::registry::ReadString(root, key, value);
  }
  static std::vector<plat::ShownMessageBox> Boxes() { return plat::ShownMessageBoxes(); }

  std::filesystem::path root_;
  kestrin::TNativeInstallerSystem system_;
  std::deque<int> answers_;
};

}  // namespace kestrin_test
