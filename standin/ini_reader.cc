/*
 * Parses INI text into one map keyed by the lower-cased section and key joined by a newline, so
 * lookups ignore case. Load reads the whole file in binary and hands it to Parse; both getters
 * rebuild the key through MakeKey and return the fallback when it is missing.
 */
#include "standin/ini_reader.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "standin/text_util.h"

namespace standin {

Status IniReader::Load(const std::string& path) {
  // Cleared before the open, so a failed Load leaves no values from an earlier file.
  values_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  Parse(text.str());
  return Status::OK();
}

void IniReader::Parse(std::string_view text) {
  values_.clear();
  std::string section;
  for (const std::string& raw : SplitLines(text)) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      // A header without ']' takes the rest of the line as its name: "[Acct" gives "Acct", and "[
      // Acct ]x" gives "Acct".
      size_t close = line.find(']');
      section = Trim(std::string_view(line).substr(
          1, close == std::string::npos ? std::string::npos : close - 1));
      continue;
    }
    size_t eq = line.find('=');
    // Lines that are neither headers nor contain '=' are ignored; keys before any header go into
    // section "".
    if (eq == std::string::npos) continue;
    // emplace keeps an existing key, so the first occurrence wins; the split is at the first '=',
    // so "a=b=c" gives key "a" and value "b=c".
    values_.emplace(MakeKey(section, Trim(std::string_view(line).substr(0, eq))),
                    Trim(std::string_view(line).substr(eq + 1)));
  }
}

std::string IniReader::GetString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
  auto it = values_.find(MakeKey(section, key));
  return it == values_.end() ? std::string(fallback) : it->second;
}

long IniReader::GetInt(std::string_view section, std::string_view key, long fallback) const {
  auto it = values_.find(MakeKey(section, key));
  if (it == values_.end()) return fallback;
  long value = 0;
  const std::string& text = it->second;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole value must parse: "12" gives 12, while "12 px", "" or "+5" give the fallback; a
  // leading '-' is accepted.
  if (ec != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

std::string IniReader::MakeKey(std::string_view section, std::string_view key) {
  // The separator keeps section "a" with key "bc" apart from section "ab" with key "c".
  return ToLower(section) + "\n" + ToLower(key);
}

}  // namespace standin
