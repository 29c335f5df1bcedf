/*
 * Creates one temporary folder per process on first use and writes fuzz inputs into it as files
 * for readers that take paths. The folder is removed when the process exits.
 */
#include "fuzz/fuzz_support.h"

#include <fstream>
#include <random>
#include <system_error>

namespace orvane::fuzz {

namespace {

struct FolderOwner {
  std::filesystem::path path;
  FolderOwner() {
    // The random number in the name keeps processes running at the same time from sharing a
    // folder.
    path = std::filesystem::temp_directory_path() /
           ("orvane-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
  }
  ~FolderOwner() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::filesystem::path& ScratchFolder::Path() {
  // A function-local static is created on the first call, and its destructor removes the folder at
  // exit, ignoring errors.
  static const FolderOwner owner;
  return owner.path;
}

std::string ScratchFolder::Write(std::string_view name, std::string_view bytes) {
  const std::filesystem::path file = Path() / std::string(name);
  std::filesystem::create_directories(file.parent_path());
  // Truncation replaces whatever an earlier input left under the same name.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

}  // namespace orvane::fuzz
