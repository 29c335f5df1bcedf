/*
 * Helpers for the posting tests: uniquely named scratch folders removed on destruction, generated
 * article bodies, whole-file reads, and the split of a CR LF text into header lines and body at
 * its first blank line.
 */
#include "tests/posting/test_support.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#include "platform/files.h"
#include "plugin/strings/text_util.h"

namespace orvane::posting::test {

ScratchFolder::ScratchFolder() {
  // The process id plus a per-process counter keep each folder name distinct, even with several
  // folders in one test.
  static std::atomic<int> counter{0};
  path_ = plat::TempPath() + "orvane-posting-" + std::to_string(::getpid()) + "-" +
          std::to_string(counter++) + "/";
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, error);
}

std::vector<std::string> ScratchFolder::Files() const {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  return files;
}

std::string MakeBody(std::size_t size) {
  std::string body;
  int n = 0;
  // Appends whole lines until the size is reached, overshooting by less than one line. Every 97th
  // line is "." alone (checked first, so the 1261st too), every 13th other line starts with a dot,
  // and the rest carry n % 70 x's.
  while (body.size() < size) {
    ++n;
    if (n % 97 == 0) {
      body += ".\r\n";
    } else if (n % 13 == 0) {
      body += ".leading dot line " + std::to_string(n) + "\r\n";
    } else {
      body += "Line " + std::to_string(n) + " " +
              std::string(static_cast<std::size_t>(n % 70), 'x') + "\r\n";
    }
  }
  return body;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> HeaderLines(const std::string& text) {
  std::size_t end = text.find("\r\n\r\n");
  return strings::SplitLines(end == std::string::npos ? text : text.substr(0, end));
}

std::string BodyOf(const std::string& text) {
  std::size_t end = text.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : text.substr(end + 4);
}

}  // namespace orvane::posting::test
