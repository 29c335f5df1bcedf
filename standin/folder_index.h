// "folder.idx": the index of one host folder. A text file of CR LF lines; the
// first line is the format version "2.00", every later line is one message
// record whose fields are separated by the character 0x01:
//
//   0 file name, 1 key, 2 size in bytes, 3 Date, 4 From, 5 Subject,
//   6 Message-Id (with its angle brackets; empty when the mail has none)
//
// Readers rely on field 1 being the key and field 6 beginning with the
// Message-Id; field texts never hold 0x01, CR or LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standin/status.h"

namespace standin {

struct IndexRecord {
  std::string fileName;
  std::string key;
  long long size = 0;
  std::string date;
  std::string from;
  std::string subject;
  std::string messageId;
};

class FolderIndex {
 public:
  // The first line of every index this host writes.
  static constexpr std::string_view kVersionLine = "2.00";

  // One record as an index line, without line end. Control characters in the
  // fields become blanks so that a record stays one line of seven fields.
  static std::string FormatRecord(const IndexRecord& record);

  // Parses an index line; false when it has fewer than seven fields.
  static bool ParseRecord(std::string_view line, IndexRecord* record);

  // Reads the index file at `path`. A missing file gives no records; a file
  // whose first line does not begin with "2." is an error (it is not ours to
  // overwrite).
  static Status Load(const std::string& path, std::vector<IndexRecord>* records);

  // Writes the whole index (version line and records) to `path`, replacing it
  // only once the new text is complete on disk.
  static Status Save(const std::string& path, const std::vector<IndexRecord>& records);

  // Adds one record at the end of the index at `path`, creating the file.
  static Status Append(const std::string& path, const IndexRecord& record);
};

}  // namespace standin
