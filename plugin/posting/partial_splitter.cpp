/*
 * Writes an article to temporary files and, when it is large, splits it into message/partial
 * parts. WriteArticleFiles writes the article to a new file of the set and hands the set to
 * SplitIntoPartials. That rewrites the file to hold only the inner header (Message-Id, Subject,
 * MIME-*, Content-* fields) and the body, cuts it at line ends into further files of about the
 * partial size, then prefixes every file with a part header built from the outer header.
 * PartIdentifier and MakePartHeader give each part its own Message-Id and chain the parts with
 * References. Failures come back as IoError statuses; files already created stay in the set.
 */
#include "plugin/posting/partial_splitter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "plugin/posting/header_value.h"
#include "plugin/strings/text_util.h"

namespace orvane::posting {

using strings::JoinCrLf;
using strings::SplitLines;
using strings::StartsWithNoCase;
using strings::Trim;

namespace {

// FindCut reads 256-byte windows and advances by 248, so a CR LF split across two windows still
// lies inside the next one.
constexpr std::size_t kCutReadSize = 256;
constexpr std::size_t kCutReadOverlap = 8;
constexpr std::size_t kCopyBlock = 65536;

std::uint64_t FileSize(const std::string& path) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  // An unreadable size counts as 0, which makes SplitIntoPartials treat the file as small and ends
  // the cutting loop.
  return error ? 0 : size;
}

bool WriteWholeFile(const std::string& path, std::string_view first, std::string_view second) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(first.data(), static_cast<std::streamsize>(first.size()));
  out.write(second.data(), static_cast<std::streamsize>(second.size()));
  out.close();
  // Checked after close, so a failed final flush also counts as a failed write.
  return !out.fail();
}

// The offset just after the first CR LF at or after `offset`; 0 when the
// file has none there.
std::uint64_t FindCut(const std::string& path, std::uint64_t offset) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  char buffer[kCutReadSize];
  // Example: offset 3072 reads bytes 3072 to 3327; with no CR LF there the next window starts at
  // 3320.
  std::uint64_t position = offset;
  while (true) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(position));
    in.read(buffer, kCutReadSize);
    std::size_t got = static_cast<std::size_t>(in.gcount());
    std::string_view window(buffer, got);
    std::size_t crlf = window.find("\r\n");
    if (crlf != std::string_view::npos) return position + crlf + 2;
    // A short read means the end of the file was reached without a CR LF; an offset past the end
    // reads nothing and also gives 0.
    if (got < kCutReadSize) return 0;  // end of file
    position += got - kCutReadOverlap;
  }
}

// Moves the bytes of `from` beyond `cut` into the (empty) file `to`.
bool MoveTail(const std::string& from, std::uint64_t cut, const std::string& to) {
  {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    in.seekg(static_cast<std::streamoff>(cut));
    std::vector<char> block(kCopyBlock);
    // The last, partial block is written too, since gcount gives the bytes actually read.
    while (in) {
      in.read(block.data(), static_cast<std::streamsize>(block.size()));
      out.write(block.data(), in.gcount());
    }
    out.close();
    if (out.fail()) return false;
  }
  std::error_code error;
  // The source is truncated only after the copy was closed without error, so a failed copy leaves
  // it whole.
  std::filesystem::resize_file(from, cut, error);
  return !error;
}

std::string FolderOf(const std::string& path) {
  std::size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// End (exclusive) of the field that begins at `index`: its continuation lines.
std::size_t FieldEnd(const std::vector<std::string>& lines, std::size_t index) {
  std::size_t end = index + 1;
  while (end < lines.size() && IsContinuation(lines[end])) ++end;
  return end;
}

// A series identifier for an article that has no Message-Id: 128 random
// bits, so two series never share one.
std::string GeneratedSeriesId() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "<";
  for (int i = 0; i < 4; ++i) {
    // Each word gives 8 hex digits, lowest nibble first; four words make the 32 digits.
    std::uint32_t word = random();
    for (int j = 0; j < 8; ++j, word >>= 4) id += kHex[word & 0xF];
  }
  return id + "@orvane.invalid>";
}

// The header of part `index` of `total`, from the part header.
std::vector<std::string> MakePartHeader(const std::vector<std::string>& partHeader,
                                        const std::string& baseId, int index, int total) {
  // Part k gets Message-Id PartIdentifier(baseId, k), with its continuation lines dropped; parts
  // after the first get References to part k-1; Subject gains " [k+1/total]" on its last line;
  // Content-Type becomes message/partial, appended when the header has none.
  std::vector<std::string> lines = partHeader;
  const std::string number = std::to_string(index + 1);
  const std::string count = std::to_string(total);
  bool hasContentType = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (StartsWithNoCase(lines[i], "message-id")) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  lines.begin() + static_cast<std::ptrdiff_t>(FieldEnd(lines, i)));
      lines[i] = "Message-Id: " + PartIdentifier(baseId, index);
      if (index > 0) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     "References: " + PartIdentifier(baseId, index - 1));
        // Skips the References line just inserted.
        ++i;
      }
    } else if (StartsWithNoCase(lines[i], "subject")) {
      std::size_t last = FieldEnd(lines, i) - 1;
      lines[last] += " [" + number + "/" + count + "]";
      i = last;
    } else if (StartsWithNoCase(lines[i], "content-type")) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  lines.begin() + static_cast<std::ptrdiff_t>(FieldEnd(lines, i)));
      lines[i] =
          "Content-Type: message/partial; number=" + number + "; total=" + count + "; id=" + baseId;
      hasContentType = true;
    }
  }
  if (!hasContentType) {
    lines.push_back("Content-Type: message/partial; number=" + number + "; total=" + count +
                    "; id=" + baseId);
  }
  return lines;
}

}  // namespace

// Example: "<abc.1234@host>" and index 1: position 5 + 4 = 9, which is the "@", giving
// "<abc.1234.1@host>"; "<xy@h>" and 0: position 4 is past the "@" at 3, so "<xy.0@h>".
std::string PartIdentifier(std::string_view baseId, int index) {
  std::size_t dot = baseId.find('.');
  std::size_t position = (dot == std::string_view::npos ? 0 : dot + 1) + 4;
  if (position > baseId.size()) position = baseId.size();
  // At the end of an identifier ending in ">", the number goes before the ">": "<ab>" and 0 give
  // "<ab.0>".
  if (!baseId.empty() && baseId.back() == '>' && position == baseId.size()) --position;
  // Never inside the domain: a short local part would otherwise give an
  // identifier such as "<a.12@.0host>", which servers refuse.
  const std::size_t at = baseId.find('@');
  if (at != std::string_view::npos && position > at) position = at;
  std::string id(baseId.substr(0, position));
  id += "." + std::to_string(index);
  id += baseId.substr(position);
  return id;
}

plat::TStatus SplitIntoPartials(TTempFileSet& files, int partialSizeKb) {
  // Only a single, not yet split file is split, and only with a positive size; smaller sizes are
  // raised to kMinPartialSizeKb.
  if (partialSizeKb <= 0 || files.Size() != 1) return plat::TStatus::Ok();
  const std::uint64_t kb = partialSizeKb < kMinPartialSizeKb ? kMinPartialSizeKb : partialSizeKb;
  const std::string first = files.Paths()[0];
  if (FileSize(first) < kb * 1024) return plat::TStatus::Ok();

  std::string text;
  if (!plat::ReadWholeFile(first, text).ok()) return plat::TStatus::IoError("Cannot read " + first);
  std::vector<std::string> lines = SplitLines(text);
  text.clear();
  text.shrink_to_fit();

  std::size_t headerEnd = 0;
  while (headerEnd < lines.size() && !lines[headerEnd].empty()) ++headerEnd;
  // Text without an empty line has no body and stays unsplit.
  if (headerEnd == lines.size()) return plat::TStatus::Ok();  // no body: nothing to split

  std::string baseId;
  std::vector<std::string> inner;
  for (std::size_t i = 0; i < headerEnd; ++i) {
    const std::string& line = lines[i];
    // The base identifier is the trimmed text after the first "Message-Id:"; continuation lines
    // are not part of it.
    if (baseId.empty() && StartsWithNoCase(line, "message-id:")) baseId = Trim(line.substr(11));
    if (StartsWithNoCase(line, "message-id") || StartsWithNoCase(line, "subject") ||
        StartsWithNoCase(line, "mime-") || StartsWithNoCase(line, "content-")) {
      std::size_t end = FieldEnd(lines, i);
      for (std::size_t j = i; j < end && j < headerEnd; ++j) inner.push_back(lines[j]);
      // Skips the field's continuation lines, which were copied with it.
      i = end - 1;
    }
  }

  if (baseId.empty()) baseId = GeneratedSeriesId();

  // The part header is the whole outer header except References, with continuation lines;
  // MakePartHeader then rewrites its Message-Id, Subject and Content-Type.
  std::vector<std::string> partHeader;
  for (std::size_t i = 0; i < headerEnd; ++i) {
    if (StartsWithNoCase(lines[i], "references")) {
      i = FieldEnd(lines, i) - 1;
      continue;
    }
    partHeader.push_back(lines[i]);
  }

  {
    std::string head = JoinCrLf(inner) + "\r\n";
    std::vector<std::string> body(lines.begin() + static_cast<std::ptrdiff_t>(headerEnd) + 1,
                                  lines.end());
    lines.clear();
    if (!WriteWholeFile(first, head, JoinCrLf(body))) {
      return plat::TStatus::IoError("Cannot write " + first);
    }
  }

  const std::string folder = FolderOf(first);
  std::string current = first;
  // Example with kb 64: while a file exceeds 64512 bytes it is cut after the first CR LF at or
  // beyond byte 63488, and the rest moves to a new file that is checked in turn.
  while (FileSize(current) > (kb - 1) * 1024) {
    std::uint64_t cut = FindCut(current, (kb - 2) * 1024);
    // With no line end to cut at, the last file stays larger than the limit.
    if (cut == 0 || cut >= FileSize(current)) break;  // a line that runs to the end
    std::string next = files.Create(folder);
    if (next.empty()) return plat::TStatus::IoError("Cannot create a temporary file in " + folder);
    if (!MoveTail(current, cut, next)) return plat::TStatus::IoError("Cannot write " + next);
    current = next;
  }

  // The count includes the first file, so every part, the first one too, carries number and total.
  const int total = static_cast<int>(files.Size());
  for (int k = 0; k < total; ++k) {
    const std::string& path = files.Paths()[static_cast<std::size_t>(k)];
    std::string content;
    if (!plat::ReadWholeFile(path, content).ok()) {
      return plat::TStatus::IoError("Cannot read " + path);
    }
    std::string head = JoinCrLf(MakePartHeader(partHeader, baseId, k, total)) + "\r\n";
    if (!WriteWholeFile(path, head, content)) return plat::TStatus::IoError("Cannot write " + path);
  }
  return plat::TStatus::Ok();
}

plat::TStatus WriteArticleFiles(std::string_view article, std::string_view folder,
                                int partialSizeKb, TTempFileSet& files) {
  std::string path = files.Create(folder);
  if (path.empty()) {
    return plat::TStatus::IoError("Cannot create a temporary file in " + std::string(folder));
  }
  if (!WriteWholeFile(path, article, {})) return plat::TStatus::IoError("Cannot write " + path);
  // The article is split only when it is at least partialSizeKb KB (after the minimum is applied)
  // and has a body.
  return SplitIntoPartials(files, partialSizeKb);
}

}  // namespace orvane::posting
