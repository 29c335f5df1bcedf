/*
 * Reads and writes one folder's index file. FormatRecord and ParseRecord map an IndexRecord to one
 * line of seven 0x01-separated fields. Load reads every record after the version line, Save
 * rewrites the whole file through WriteWholeFile, and Append adds one line without reading the
 * file whole. Load and Append both refuse a file whose first line does not begin with "2." rather
 * than overwrite it.
 */
#include "standin/folder_index.h"

#include <charconv>
#include <filesystem>
#include <fstream>

#include "standin/file_util.h"
#include "standin/text_util.h"

namespace standin {

namespace {

constexpr char kSep = '\x01';

// Blanking the separator and the line ends keeps each record on one line with exactly seven
// fields, so ParseRecord finds the same fields again.
std::string Clean(std::string_view field) {
  std::string out(field);
  for (char& c : out) {
    if (c == kSep || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace

std::string FolderIndex::FormatRecord(const IndexRecord& record) {
  std::string line;
  line += Clean(record.fileName);
  line += kSep;
  line += Clean(record.key);
  line += kSep;
  line += std::to_string(record.size);
  line += kSep;
  line += Clean(record.date);
  line += kSep;
  line += Clean(record.from);
  line += kSep;
  line += Clean(record.subject);
  line += kSep;
  line += Clean(record.messageId);
  return line;
}

bool FolderIndex::ParseRecord(std::string_view line, IndexRecord* record) {
  std::vector<std::string> fields;
  size_t pos = 0;
  // Each of the first six fields must end in a separator. Everything after the sixth separator
  // becomes field 6, so extra separators stay inside the Message-Id.
  while (fields.size() < 6) {
    size_t sep = line.find(kSep, pos);
    if (sep == std::string_view::npos) return false;
    fields.emplace_back(line.substr(pos, sep - pos));
    pos = sep + 1;
  }
  fields.emplace_back(line.substr(pos));
  record->fileName = fields[0];
  // Only the key and the Message-Id are trimmed; the other fields are kept exactly as written.
  record->key = Trim(fields[1]);
  record->size = 0;
  // from_chars leaves size at 0 when the field does not start with a number, and stops at the
  // first non-digit, so "12ab" gives 12.
  std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), record->size);
  record->date = fields[3];
  record->from = fields[4];
  record->subject = fields[5];
  record->messageId = Trim(fields[6]);
  return true;
}

Status FolderIndex::Load(const std::string& path, std::vector<IndexRecord>* records) {
  records->clear();
  std::error_code ec;
  // An error from exists is treated as a missing file, giving an empty list.
  if (!std::filesystem::exists(path, ec)) return Status::OK();
  std::string text;
  Status s = ReadWholeFile(path, &text);
  if (!s.ok()) return s;
  std::vector<std::string> lines = SplitLines(text);
  // An empty file is an empty index rather than a version error.
  if (lines.empty()) return Status::OK();
  if (lines[0].rfind("2.", 0) != 0) {
    return Status::Error(path + " is not a version 2 folder index");
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    IndexRecord record;
    // Lines with fewer than seven fields are skipped without error.
    if (FolderIndex::ParseRecord(lines[i], &record)) records->push_back(std::move(record));
  }
  return Status::OK();
}

Status FolderIndex::Save(const std::string& path, const std::vector<IndexRecord>& records) {
  std::string text(kVersionLine);
  text += "\r\n";
  for (const IndexRecord& record : records) {
    text += FormatRecord(record);
    text += "\r\n";
  }
  return WriteWholeFile(path, text);
}

Status FolderIndex::Append(const std::string& path, const IndexRecord& record) {
  std::error_code ec;
  // A missing index is written whole, with the version line first.
  if (!std::filesystem::exists(path, ec)) return Save(path, {record});
  // Only the version at the start and the last byte matter: the index of a
  // large folder is not read whole for every message added.
  constexpr std::string_view kVersionStart = "2.";
  char last = '\n';
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::Error("cannot read " + path);
    char head[2] = {};
    in.read(head, sizeof head);
    const std::streamsize got = in.gcount();
    // An empty file also gets the version line before the record.
    if (got == 0) return Save(path, {record});
    // Only two bytes are compared, so "2.00" and "2.10" both pass, and a one-byte file fails here.
    if (std::string_view(head, static_cast<std::size_t>(got)) != kVersionStart) {
      return Status::Error(path + " is not a version 2 folder index");
    }
    // The read may have left error flags set, and seekg does nothing on a failed stream, so they
    // are cleared first.
    in.clear();
    in.seekg(-1, std::ios::end);
    if (!in.get(last)) return Status::Error("cannot read " + path);
  }
  // A file written by someone else may lack the last line end.
  const std::string separator = last == '\n' ? "" : "\r\n";
  return AppendToFile(path, separator + FormatRecord(record) + "\r\n");
}

}  // namespace standin
