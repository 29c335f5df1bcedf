// TMyMemIniFile: the in-memory INI object through which every plug-in file is read and
// written, with the process-wide exclusive-open rule.
//
// - Opening reads the whole file (a missing or unreadable file is an empty store). Empty
//   lines and lines that begin with ";" are skipped; a line that begins with "[" and ends
//   with "]" starts a section (no trimming: " [X]" is no section); other lines before the
//   first section are ignored; every other line is an entry of the current section, kept
//   exactly as written. CR LF, LF and CR all end a line.
// - Section and key names compare without regard to case (Windows-1252 letters). A read
//   returns the text after the first "=" of the first entry whose name (the text before
//   that "=") matches. A line without "=" is kept but is no key.
// - Writes change the memory copy only. UpdateFile writes the whole file anew: for each
//   section its section line, its entries, then one empty line; lines end in CR LF. The
//   write goes to a temporary file that is renamed over the old one, so a failed write
//   leaves the old file intact and returns the error; nothing is thrown.
// - Exclusive flag: the process keeps a locked list of the file names of all open objects.
//   An object is exclusive when, at its opening, no open object had the same file name
//   (exact text comparison). Freeing the object removes its name from the list.
// - File names and contents are bytes (ANSI); nothing is converted.
//
// An object is used by one thread; objects on different threads are independent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/status.h"
#include "plugin/settings/colors.h"

class TMyMemIniFile {
 public:
  explicit TMyMemIniFile(std::string fileName);
  ~TMyMemIniFile();
  TMyMemIniFile(const TMyMemIniFile&) = delete;
  TMyMemIniFile& operator=(const TMyMemIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }
  // True when no other open object had the same file name when this one was opened.
  bool IsExclusive() const { return exclusive_; }
  // True when the file existed and was read at opening.
  bool FileExisted() const { return existed_; }

  // Typed reads; a missing key gives the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def = {}) const;
  // Decimal; "0x"/"0X" followed by at least one character is hexadecimal; a value that is
  // no integer gives the default (see ParseIniInteger).
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  // True when the integer value is not 0.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // A colour name ("clSilver") or a number; anything else gives the default.
  TColor ReadColor(std::string_view section, std::string_view key, TColor def) const;

  // Typed writes: the first matching entry is replaced by key + "=" + value (the key as
  // given here), else the entry is appended to the section, which is created at the end
  // when missing. An empty value is kept as "key=".
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
  void WriteColor(std::string_view section, std::string_view key, TColor value);

  // True when the store holds the section (read from the file or written since).
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Key names of the section, in order (entries without "=" are left out).
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Section names, in order.
  std::vector<std::string> ReadSections() const;
  // The section's entries as written ("key=value"), in order.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;
  // Removes the first section of that name with all its entries.
  void EraseSection(std::string_view section);
  // Removes the first entry of that key from the section.
  void DeleteKey(std::string_view section, std::string_view key);

  // Writes the whole store to the file (see above). On failure the old file is intact and
  // the status holds the error text.
  plat::TStatus UpdateFile();
  // The text UpdateFile writes.
  std::string GetText() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::string> lines;
    // Key names (folded to lower case) to the first entry with that name;
    // built on the first key look-up, kept in step with appended entries and
    // dropped when an entry is removed.
    mutable std::unordered_map<std::string, size_t> keys;
    mutable bool indexed = false;
  };
  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  static long FindKey(const Section& section, std::string_view key);
  void Parse(std::string_view text);

  std::string fileName_;
  bool exclusive_ = false;
  bool existed_ = false;
  std::vector<Section> sections_;
};

// Case-insensitive comparison of ANSI (Windows-1252) texts, as the INI object uses it.
bool AnsiSameText(std::string_view a, std::string_view b);

// The integer rule of the settings files: a text that begins with "0x" or "0X" and has
// more than two characters is hexadecimal (up to 32 bits); anything else is read as a
// Delphi integer (leading blanks, optional sign, decimal or "$" hexadecimal, 32-bit range).
// Empty when the text is no integer.
std::optional<int32_t> ParseIniInteger(std::string_view text);
