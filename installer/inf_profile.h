// TInfProfile: an INI text read the way the system's profile functions read
// it, for the installation description file.
//
// - The text is UTF-8; a leading byte order mark is dropped.
// - Lines end with CR LF, LF or CR. Blanks and tabs around a line, a section
//   name, a key and a value are dropped. Lines that begin with ";" are
//   comments.
// - "[name]" starts a section (the name ends at the first "]"). A line with
//   "=" in a section is an entry: key before the first "=", value after it. A
//   value enclosed in a matching pair of double or single quotes loses them.
// - Section and key names compare without regard to ASCII case; the first
//   section and the first key of a name win.
// - A value is cut to kMaxValueLength characters, as the system's profile
//   functions cut it to the installer's buffer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// True when two section or key names are the same to the profile functions:
// equal without regard to ASCII case.
bool SameAsciiText(std::string_view a, std::string_view b);

class TInfProfile {
 public:
  static constexpr size_t kMaxValueLength = 2047;

  explicit TInfProfile(std::string_view text);

  // The value of `key` in `section`; empty when the section or the key is
  // missing or the value is "" (an empty value counts as missing).
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // The key names of `section` in the order of the file, each once (the
  // first spelling of a name); empty when the section is missing.
  std::vector<std::string> Keys(std::string_view section) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  std::vector<Section> sections_;
};

}  // namespace kestrin
