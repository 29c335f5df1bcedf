/*
 * Keeps an append-only list of text lines in a temporary file and reads them back by index. Add
 * appends each trimmed line with CR LF to the in-memory pending_ and records its offset, and
 * WritePending puts pending_ into the file at written_ once it reaches a block. Get writes the
 * pending lines first, then serves lines from read_block_, a cached copy of file bytes starting at
 * read_from_. Clear empties the list and truncates the file, while the destructor closes and
 * deletes it.
 */
#include "plugin/gateway/string_list_stream.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using strings::Trim;

namespace fs = std::filesystem;

// If "V2Temp/PlugIns/" is missing but "V2Temp/" exists, the walk up returns "V2Temp/" with a
// trailing separator.
std::string TStringListStream::IndexFolder() {
  std::string temp = plat::TempPath();
  const char sep = plat::PathSeparator();
  std::string wanted = temp + "V2Temp" + sep + "PlugIns" + sep;
  std::error_code ec;
  for (fs::path p(wanted); !p.empty(); p = p.parent_path()) {
    if (fs::is_directory(p, ec)) {
      std::string folder = p.string();
      if (folder.back() != sep) folder += sep;
      return folder;
    }
    // At a root the parent is the path itself; this stops an endless loop.
    if (p == p.parent_path()) break;
  }
  return temp;
}

TStringListStream::TStringListStream() {
  path_ = plat::CreateTempFile(IndexFolder(), "");
  if (path_.empty()) return;
  file_.reset(std::fopen(path_.c_str(), "w+b"));
  // An empty path_ tells the destructor there is no file to delete, and a null file_ makes every
  // Add fail.
  if (!file_) {
    std::error_code ec;
    fs::remove(path_, ec);
    path_.clear();
  }
}

TStringListStream::~TStringListStream() {
  file_.reset();
  if (!path_.empty()) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
}

namespace {
// Size of the blocks in which the index is written and read.
constexpr std::size_t kBlockBytes = 65536;
}  // namespace

bool TStringListStream::WritePending() {
  if (pending_.empty()) return true;
  // Write at the end of the written lines, so that a failed write leaves
  // nothing that a later line would absorb.
  bool ok = std::fseek(file_.get(), static_cast<long>(written_), SEEK_SET) == 0 &&
            std::fwrite(pending_.data(), 1, pending_.size(), file_.get()) == pending_.size() &&
            std::fflush(file_.get()) == 0;
  if (ok) {
    written_ = end_;  // a read block ends at or before the old end: it stays valid
  } else {
    while (!offsets_.empty() && offsets_.back() >= written_) offsets_.pop_back();
    end_ = written_;
  }
  pending_.clear();
  return ok;
}

bool TStringListStream::Add(std::string_view line) {
  if (!file_) return false;
  std::string_view text = Trim(line);
  // The 2 is for the CR LF appended after the text.
  const auto size = static_cast<std::int64_t>(text.size() + 2);
  // Offsets go to fseek as long, so a line that would end past LONG_MAX is refused.
  if (end_ > LONG_MAX - size) return false;
  pending_ += text;
  pending_ += "\r\n";
  offsets_.push_back(end_);
  end_ += size;
  if (pending_.size() >= kBlockBytes) return WritePending();
  return true;
}

bool TStringListStream::Get(size_t index, std::string& line) {
  line.clear();
  if (!file_) return false;
  // A failed write drops the pending lines, and the index check below then runs against the
  // shorter list.
  WritePending();
  if (index >= offsets_.size()) return false;
  const std::int64_t from = offsets_[index];
  // The last line ends at end_, since no offset follows it.
  const std::int64_t to = index + 1 < offsets_.size() ? offsets_[index + 1] : end_;
  const auto length = static_cast<size_t>(to - from);
  // The cache is used only when the whole line lies inside it.
  if (from < read_from_ || to > read_from_ + static_cast<std::int64_t>(read_block_.size())) {
    read_block_.clear();
    const auto want = static_cast<size_t>(
        std::min<std::int64_t>(written_ - from, std::max<std::int64_t>(to - from, kBlockBytes)));
    std::string bytes(want, '\0');
    if (std::fseek(file_.get(), static_cast<long>(from), SEEK_SET) != 0) return false;
    if (std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) return false;
    read_block_ = std::move(bytes);
    read_from_ = from;
  }
  // Trim removes the stored CR LF.
  line = Trim(std::string_view(read_block_).substr(static_cast<size_t>(from - read_from_), length));
  return true;
}

void TStringListStream::Clear() {
  offsets_.clear();
  end_ = 0;
  written_ = 0;
  pending_.clear();
  read_block_.clear();
  read_from_ = 0;
  if (file_) {
    file_.reset();
    file_.reset(std::fopen(path_.c_str(), "w+b"));  // truncates to size 0
  }
}

}  // namespace orvane::gateway
