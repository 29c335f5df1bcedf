// Helpers shared by the posting tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::posting::test {

// A fresh folder below the system temporary folder, removed with its files
// at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The path, ending in the separator.
  const std::string& Path() const { return path_; }
  // Files in it now.
  std::vector<std::string> Files() const;

 private:
  std::string path_;
};

// A body of `size` bytes or a little more: numbered CR LF lines of varying
// length, some beginning with ".", one consisting of "." alone.
std::string MakeBody(std::size_t size);

// The contents of a file.
std::string ReadFile(const std::string& path);

// Lines of a header block (up to the first empty line) of a CR LF text.
std::vector<std::string> HeaderLines(const std::string& text);
// Everything after the first empty line of a CR LF text.
std::string BodyOf(const std::string& text);

}  // namespace orvane::posting::test
