// What the fuzz targets share: the entry point every target defines, a check
// that stops the run on a broken property, and scratch files for the readers
// that take a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace orvane::fuzz {

// A property the code under test must keep for every input. A broken one is a
// finding: it stops the run like a crash, so that the fuzzer keeps the input.
#define ORVANE_FUZZ_CHECK(condition)                                                        \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at the first line that is exactly `mark`: the part before
// and the part after (empty when there is no such line).
inline std::pair<std::string_view, std::string_view> SplitAt(std::string_view text,
                                                             std::string_view mark) {
  const std::string line = "\n" + std::string(mark) + "\n";
  const std::size_t at = text.find(line);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at + 1), text.substr(at + line.size())};
}

// A folder of this process below the system's temporary folder, made on first
// use and emptied at exit.
class ScratchFolder {
 public:
  static const std::filesystem::path& Path();
  // Writes `bytes` to `name` in the folder and returns its full path.
  static std::string Write(std::string_view name, std::string_view bytes);
};

}  // namespace orvane::fuzz
