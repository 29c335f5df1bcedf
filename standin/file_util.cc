/*
 * Whole-file helpers over standard streams and std::filesystem, each reporting failure as a Status
 * whose message names the path. WriteWholeFile writes a sibling "PATH.new" and renames it over the
 * target, WriteNewFile writes in place and removes a partial file, and AppendToFile adds bytes at
 * the end.
 */
#include "standin/file_util.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace standin {

Status ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Error("cannot open " + path);
  std::ostringstream buffer;
  // The whole stream buffer is copied in binary mode, so CR LF pairs and any other bytes come back
  // unchanged.
  buffer << in.rdbuf();
  if (in.bad()) return Status::Error("cannot read " + path);
  *text = buffer.str();
  return Status::OK();
}

Status WriteWholeFile(const std::string& path, std::string_view text) {
  // The temporary name is fixed per target, so a "PATH.new" left by an earlier failure is
  // truncated and reused.
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return Status::Error("cannot create " + temp);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing before the check makes a failed disk write show here, while the temporary can still
    // be removed.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return Status::Error("cannot write " + temp);
    }
  }
  std::error_code ec;
  // The target is replaced only after every byte reached the temporary; if the rename fails, the
  // old file stays and the temporary is removed.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return Status::Error("cannot replace " + path + ": " + ec.message());
  }
  return Status::OK();
}

Status WriteNewFile(const std::string& path, std::string_view text) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Status::Error("cannot create " + path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // The stream closes when this block ends, so the partial file is no longer open when it is
    // removed below.
    if (out) return Status::OK();
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return Status::Error("cannot write " + path);
}

Status AppendToFile(const std::string& path, std::string_view text) {
  // Append mode creates a missing file and puts each write at the current end.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return Status::Error("cannot open " + path);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) return Status::Error("cannot write " + path);
  return Status::OK();
}

}  // namespace standin
