#include "plugin/gateway/string_list_stream.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "plugin/gateway/text_util.h"

namespace orvane::gateway {

namespace fs = std::filesystem;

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
    if (p == p.parent_path()) break;
  }
  return temp;
}

TStringListStream::TStringListStream() {
  path_ = plat::CreateTempFile(IndexFolder(), "");
  if (path_.empty()) return;
  file_.reset(std::fopen(path_.c_str(), "w+b"));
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

bool TStringListStream::Add(std::string_view line) {
  if (!file_) return false;
  std::string text(Trim(line));
  text += "\r\n";
  if (end_ > LONG_MAX - static_cast<std::int64_t>(text.size())) return false;
  // Write at the logical end, so that a failed write leaves nothing that a
  // later line would absorb.
  if (std::fseek(file_.get(), static_cast<long>(end_), SEEK_SET) != 0) return false;
  if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() ||
      std::fflush(file_.get()) != 0) {
    return false;
  }
  offsets_.push_back(end_);
  end_ += static_cast<std::int64_t>(text.size());
  return true;
}

bool TStringListStream::Get(size_t index, std::string& line) const {
  line.clear();
  if (!file_ || index >= offsets_.size()) return false;
  std::int64_t from = offsets_[index];
  std::int64_t to = index + 1 < offsets_.size() ? offsets_[index + 1] : end_;
  std::string bytes(static_cast<size_t>(to - from), '\0');
  if (std::fseek(file_.get(), static_cast<long>(from), SEEK_SET) != 0) return false;
  if (std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) return false;
  line = Trim(bytes);
  return true;
}

void TStringListStream::Clear() {
  offsets_.clear();
  end_ = 0;
  if (file_) {
    file_.reset();
    file_.reset(std::fopen(path_.c_str(), "w+b"));  // truncates to size 0
  }
}

}  // namespace orvane::gateway
