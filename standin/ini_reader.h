// Read-only view of an INI file as the host keeps its account settings:
// "[Section]" lines and "Key=Value" lines. Section and key names compare
// without regard to case; the first occurrence of a key wins.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "standin/status.h"

namespace standin {

class IniReader {
 public:
  IniReader() = default;

  // Reads `path`. A missing or unreadable file is an error and leaves the
  // reader empty.
  Status Load(const std::string& path);

  // Parses INI text (lines ending in LF or CR LF).
  void Parse(std::string_view text);

  // The trimmed value of `key` in `section`, or `fallback` when absent.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view fallback = {}) const;

  // The value as a decimal integer, or `fallback` when absent or not a number.
  long GetInt(std::string_view section, std::string_view key, long fallback) const;

 private:
  static std::string MakeKey(std::string_view section, std::string_view key);

  std::map<std::string, std::string> values_;  // "section\nkey" in lower case
};

}  // namespace standin
