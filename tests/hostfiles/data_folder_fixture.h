// A host data folder made on disk for one test, removed afterwards, and a
// host that records what the look-ups ask of it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/hostfiles/host_access.h"

namespace orvane::hostfiles_test {

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    data_ = std::filesystem::temp_directory_path() /
            ("orvane_hostfiles_" + std::to_string(::getpid()) + "_" + test->test_suite_name() +
             "_" + test->name());
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
  }
  void TearDown() override { std::filesystem::remove_all(data_); }

  // Writes a file below the data folder, making its folders.
  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = data_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Writes a profile's settings file with the given [Account] lines.
  void WriteAccount(const std::string& relative, const std::string& account) {
    Write(relative, "[Account]\r\n" + account);
  }
  // The data folder as the host gives it: ending with the separator.
  std::string DataFolder() const { return data_.string() + "/"; }

  std::filesystem::path data_;
};

// A host over a data folder that records, in order, the mailboxes made
// current ("set " + mailbox) and the requests to show one ("show").
struct RecordingHost {
  std::string dataFolder;
  std::string currentMailbox;
  std::vector<std::string> calls;

  THostAccess Access() {
    THostAccess host;
    host.dataFolder = [this] { return dataFolder; };
    host.currentMailbox = [this] { return currentMailbox; };
    host.setCurrentMailbox = [this](const std::string& mailbox) {
      calls.push_back("set " + mailbox);
      return true;
    };
    host.showCurrentMailbox = [this] { calls.push_back("show"); };
    return host;
  }
};

}  // namespace orvane::hostfiles_test
