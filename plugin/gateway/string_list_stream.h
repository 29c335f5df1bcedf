// TStringListStream: the message index of one POP3 connection.
//
// An append-only list of text lines kept in a temporary file, so that a poll
// offering many thousands of articles costs little memory; only the start
// offset of each line is held in memory. The file lives in "V2Temp/PlugIns/"
// below the user's temporary folder (the nearest existing folder above it when
// that one is missing) and is deleted when the object goes away.
//
// Not thread-safe: one connection uses it from one thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::gateway {

class TStringListStream {
 public:
  // Creates the temporary file. Check IsOpen(): on failure every Add fails.
  TStringListStream();
  // Closes and deletes the file.
  ~TStringListStream();

  TStringListStream(const TStringListStream&) = delete;
  TStringListStream& operator=(const TStringListStream&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Appends the trimmed line (stored with CR LF). Lines are collected in
  // memory and written to the file in blocks of about 64 KB. False when a
  // block could not be written: the lines of that block (this one and the
  // unwritten ones added before it) are then dropped from the index.
  bool Add(std::string_view line);

  // Number of lines.
  size_t Count() const { return offsets_.size(); }

  // Line `index` (0-based), trimmed; false when out of range or unreadable.
  // Writes the lines not yet written first. The file is read in blocks of
  // about 64 KB, so that reading the lines in order costs one file read per
  // block.
  bool Get(size_t index, std::string& line);

  // Drops every line (file size 0).
  void Clear();

  // The folder in which index files are created: "V2Temp/PlugIns/" below
  // the user's temporary folder, or the nearest existing folder above it.
  static std::string IndexFolder();

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::string path_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::vector<std::int64_t> offsets_;
  std::int64_t end_ = 0;      // logical end: bytes past it belong to no line
  std::int64_t written_ = 0;  // bytes in the file; the lines after it are in pending_
  std::string pending_;       // lines not yet written: bytes written_ .. end_
  // Bytes of the file from read_from_, kept from the last file read.
  std::string read_block_;
  std::int64_t read_from_ = 0;

  // Writes pending_ at written_. False (and the pending lines dropped) on failure.
  bool WritePending();
};

}  // namespace orvane::gateway
