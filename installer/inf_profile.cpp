/*
 * Parses INI text once into sections and entries in file order, keeping duplicates, and answers
 * lookups from that list. Read and Keys both stop at the first section whose name matches, so
 * later sections of the same name are stored but never consulted. SameAsciiText is the single
 * comparison used for both section and key names.
 */
#include "installer/inf_profile.h"

namespace kestrin {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

TInfProfile::TInfProfile(std::string_view text) {
  // Editors put a byte order mark before the first section of a UTF-8 file.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end;
    // A CR LF pair is consumed as one line end, and a lone CR or LF also ends a line; any empty
    // line this leaves is skipped below.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;

    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      const std::string_view name = Trim(
          line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      sections_.push_back(Section{std::string(name), {}});
      current = &sections_.back();
      continue;
    }
    const size_t equals = line.find('=');
    // Entries before the first section and lines without "=" are dropped.
    if (current == nullptr || equals == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(equals + 1));
    // Quotes come off only as a matching pair after trimming: "\"a\"" gives a, while "'a\"" stays
    // as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // The cut comes after the quotes are removed, so a quoted value keeps up to kMaxValueLength
    // characters of its inside.
    if (value.size() > kMaxValueLength) value = value.substr(0, kMaxValueLength);
    current->entries.push_back(
        Entry{std::string(Trim(line.substr(0, equals))), std::string(value)});
  }
}

std::optional<std::string> TInfProfile::Read(std::string_view section, std::string_view key) const {
  for (const Section& s : sections_) {
    if (!SameAsciiText(s.name, section)) continue;
    for (const Entry& e : s.entries) {
      if (SameAsciiText(e.key, key)) {
        // A key found with an empty value still ends the search, so a later entry of the same key
        // is never consulted.
        if (e.value.empty()) return std::nullopt;
        return e.value;
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::string> TInfProfile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  for (const Section& s : sections_) {
    if (!SameAsciiText(s.name, section)) continue;
    for (const Entry& e : s.entries) {
      bool seen = false;
      for (const std::string& key : keys) seen = seen || SameAsciiText(key, e.key);
      if (!seen) keys.push_back(e.key);
    }
    break;  // the first section of a name wins
  }
  return keys;
}

}  // namespace kestrin
