/*
 * Keeps an INI file in memory as an ordered list of sections, each holding its raw lines plus a
 * lazily built index from folded key name to line position. The constructor loads and parses the
 * file once. Reads and writes then work only on memory until UpdateFile serialises everything
 * through GetText and the safe whole-file writer. Section and key names match case-insensitively
 * through a Windows-1252 fold, and a process-wide list records which file names have live objects.
 */
#include "plugin/settings/mymemini.h"

#include <algorithm>
#include <mutex>

#include "platform/files.h"

namespace {

// The process-wide list of the file names of open objects.
std::mutex& OpenListLock() {
  // Function-local statics are built on first use, so the list and its lock exist before any
  // object reaches them.
  static std::mutex lock;
  return lock;
}
std::vector<std::string>& OpenList() {
  static std::vector<std::string> list;
  return list;
}

// Maps an upper-case Windows-1252 byte to its lower-case partner and leaves every other byte as it
// is.
unsigned char FoldAnsi(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Windows-1252 upper-case letters: À..Þ except ×, and Š Œ Ž Ÿ.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;  // Š -> š
    case 0x8C:
      return 0x9C;  // Œ -> œ
    case 0x8E:
      return 0x9E;  // Ž -> ž
    case 0x9F:
      return 0xFF;  // Ÿ -> ÿ
    default:
      return c;
  }
}

// A key name folded for the key index: equal for names that AnsiSameText
// takes as the same.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(FoldAnsi(static_cast<unsigned char>(c)));
  return folded;
}

bool IsHexDigit(char c, unsigned& value) {
  if (c >= '0' && c <= '9') {
    value = static_cast<unsigned>(c - '0');
    return true;
  }
  if (c >= 'a' && c <= 'f') {
    value = static_cast<unsigned>(c - 'a' + 10);
    return true;
  }
  if (c >= 'A' && c <= 'F') {
    value = static_cast<unsigned>(c - 'A' + 10);
    return true;
  }
  return false;
}

// Hex digits only, at most 32 significant bits; wraps into the signed range.
std::optional<uint32_t> ParseHex(std::string_view digits) {
  // Each digit shifts in four bits, and rejection comes only once the value passes 32 bits, so
  // leading zeros are harmless: "00000000FF" gives 255.
  if (digits.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : digits) {
    unsigned d;
    if (!IsHexDigit(c, d)) return std::nullopt;
    v = (v << 4) | d;
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace

bool AnsiSameText(std::string_view a, std::string_view b) {
  // The fold is byte for byte and never changes length, so texts of different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAnsi(static_cast<unsigned char>(a[i])) != FoldAnsi(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::optional<int32_t> ParseIniInteger(std::string_view text) {
  // The "0x" form is recognised only at the very start, with no spaces or sign before it, and
  // needs at least one digit after it.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    auto v = ParseHex(text.substr(2));
    if (!v) return std::nullopt;
    return static_cast<int32_t>(*v);
  }
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Leading spaces are skipped before an optional sign; trailing spaces make the text invalid.
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && text[i] == '$') {
    auto v = ParseHex(text.substr(i + 1));
    if (!v) return std::nullopt;
    // A sign before "$" negates the 32-bit pattern: "-$10" gives -16, and "$FFFFFFFF" gives -1.
    uint32_t u = negative ? static_cast<uint32_t>(0u - *v) : *v;
    return static_cast<int32_t>(u);
  }
  if (i >= text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // The bound lets 2147483648 through so that "-2147483648" can be negated to INT32_MIN; the
    // range check below rejects it when unsigned.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

TMyMemIniFile::TMyMemIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  {
    std::lock_guard<std::mutex> guard(OpenListLock());
    auto& list = OpenList();
    // exclusive_ is true only when no live object was open on the same name, compared exactly and
    // case-sensitively.
    exclusive_ = std::find(list.begin(), list.end(), fileName_) == list.end();
    list.push_back(fileName_);
  }
  std::string text;
  // A file that cannot be read leaves the object empty with existed_ false, and UpdateFile then
  // writes it from scratch.
  if (plat::ReadWholeFile(fileName_, text).ok()) {
    existed_ = true;
    Parse(text);
  }
}

TMyMemIniFile::~TMyMemIniFile() {
  std::lock_guard<std::mutex> guard(OpenListLock());
  auto& list = OpenList();
  // Only one entry is removed, so other objects on the same name keep theirs.
  auto it = std::find(list.begin(), list.end(), fileName_);
  if (it != list.end()) list.erase(it);
}

void TMyMemIniFile::Parse(std::string_view text) {
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (end == std::string_view::npos) {
      pos = text.size();
    } else {
      pos = end + 1;
      if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    // Blank lines, lines starting with ';' and lines before the first header are dropped, so
    // GetText does not write them back.
    if (line.empty() || line[0] == ';') continue;
    // A header opens a new section even when the name repeats; FindSection then returns only the
    // first of them.
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      sections_.push_back(Section{std::string(line.substr(1, line.size() - 2)), {}, {}, false});
      current = &sections_.back();
      continue;
    }
    if (current) current->lines.emplace_back(line);
  }
}

const TMyMemIniFile::Section* TMyMemIniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_) {
    if (AnsiSameText(s.name, name)) return &s;
  }
  return nullptr;
}

TMyMemIniFile::Section* TMyMemIniFile::FindSection(std::string_view name) {
  for (Section& s : sections_) {
    if (AnsiSameText(s.name, name)) return &s;
  }
  return nullptr;
}

// The index is built on the first lookup after parsing or DeleteKey. Each line with '=' maps its
// folded name to its position, and emplace keeps the first of duplicate names, so the earliest
// line wins.
long TMyMemIniFile::FindKey(const Section& section, std::string_view key) {
  if (!section.indexed) {
    section.keys.clear();
    for (size_t i = 0; i < section.lines.size(); ++i) {
      const std::string& line = section.lines[i];
      size_t eq = line.find('=');
      if (eq != std::string::npos) section.keys.emplace(FoldedName(line.substr(0, eq)), i);
    }
    section.indexed = true;
  }
  // Returns -1 when no line carries the key, which callers test for before indexing lines.
  auto it = section.keys.find(FoldedName(key));
  return it == section.keys.end() ? -1 : static_cast<long>(it->second);
}

std::string TMyMemIniFile::ReadString(std::string_view section, std::string_view key,
                                      std::string_view def) const {
  const Section* s = FindSection(section);
  if (!s) return std::string(def);
  long i = FindKey(*s, key);
  if (i < 0) return std::string(def);
  const std::string& line = s->lines[static_cast<size_t>(i)];
  // The value is everything after the first '=', untrimmed: the line "a==b" gives "=b".
  return line.substr(line.find('=') + 1);
}

int32_t TMyMemIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   int32_t def) const {
  const Section* s = FindSection(section);
  if (!s) return def;
  long i = FindKey(*s, key);
  if (i < 0) return def;
  const std::string& line = s->lines[static_cast<size_t>(i)];
  // A value that fails ParseIniInteger, such as "12 " or "abc", yields def rather than a partial
  // number.
  return ParseIniInteger(std::string_view(line).substr(line.find('=') + 1)).value_or(def);
}

bool TMyMemIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // Any non-zero integer reads as true; an unparsable value falls back to def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

TColor TMyMemIniFile::ReadColor(std::string_view section, std::string_view key, TColor def) const {
  // Checking presence first keeps def for a missing key; a present value that is neither a colour
  // name nor an integer also gives def.
  if (!ValueExists(section, key)) return def;
  return StringToColor(ReadString(section, key)).value_or(def);
}

void TMyMemIniFile::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) {
  // A section that is not found is appended at the end, so it is written after all loaded
  // sections.
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}, {}, false});
    s = &sections_.back();
  }
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append("=").append(value);
  long i = FindKey(*s, key);
  if (i >= 0) {
    s->lines[static_cast<size_t>(i)] = std::move(line);  // same name: the index holds
  } else {
    // The entry's name is the text before its first "=" (the key itself,
    // unless the key holds a "=").
    s->keys.emplace(FoldedName(std::string_view(line).substr(0, line.find('='))), s->lines.size());
    s->lines.push_back(std::move(line));
  }
}

void TMyMemIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TMyMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TMyMemIniFile::WriteColor(std::string_view section, std::string_view key, TColor value) {
  WriteString(section, key, ColorToString(value));
}

bool TMyMemIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TMyMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  return s && FindKey(*s, key) >= 0;
}

std::vector<std::string> TMyMemIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section)) {
    for (const std::string& line : s->lines) {
      size_t eq = line.find('=');
      // Names come back in file order with duplicates kept; lines without '=' are skipped.
      if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
    }
  }
  return keys;
}

std::vector<std::string> TMyMemIniFile::ReadSections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> TMyMemIniFile::ReadSectionValues(std::string_view section) const {
  // Returns the raw lines, including those without '='.
  if (const Section* s = FindSection(section)) return s->lines;
  return {};
}

void TMyMemIniFile::EraseSection(std::string_view section) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    // Only the first section with a matching name is removed; a repeated header leaves its later
    // copies.
    if (AnsiSameText(it->name, section)) {
      sections_.erase(it);
      return;
    }
  }
}

void TMyMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (!s) return;
  long i = FindKey(*s, key);
  if (i >= 0) {
    s->lines.erase(s->lines.begin() + i);
    s->indexed = false;  // later entries have moved
  }
}

// Each section is written as its header, its lines and a blank line, all ended by CR LF: section A
// holding x=1 gives "[A]\r\nx=1\r\n\r\n".
std::string TMyMemIniFile::GetText() const {
  std::string text;
  for (const Section& s : sections_) {
    text.append("[").append(s.name).append("]\r\n");
    for (const std::string& line : s.lines) text.append(line).append("\r\n");
    text.append("\r\n");
  }
  return text;
}

plat::TStatus TMyMemIniFile::UpdateFile() {
  return plat::WriteWholeFileSafely(fileName_, GetText());
}
