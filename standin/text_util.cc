/*
 * Implements trimming, ASCII case-free comparison, line splitting, and the reading and editing of
 * header fields in a mail text. HeaderValue, HeaderBlock and SetHeaderField all work on the lines
 * from SplitLines, so a CR before each LF is dropped and the header block ends at the first empty
 * line. BodyOffset locates the body for BodyOf and SetHeaderField. SetHeaderField splits only the
 * part before the body and appends the body bytes unchanged. The functions share no state.
 */
#include "standin/text_util.h"

#include <algorithm>
#include <cctype>

namespace standin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The cast to unsigned char is needed because std::tolower on a negative char value (a byte of
// 0x80 or more where char is signed) is undefined.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return Lower(a) == Lower(b); });
  // std::search returns haystack.begin() for an empty needle, which equals end() when the haystack
  // is empty too, so the needle.empty() test makes ("", "") true.
  return it != haystack.end() || needle.empty();
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    size_t cut = end;
    // A CR is cut only when an LF follows it: "a\r\nb" gives {"a", "b"}, but a last line "b\r"
    // without LF keeps its CR. "a\n\n" gives {"a", ""}.
    if (lf != std::string_view::npos && cut > pos && text[cut - 1] == '\r') --cut;
    lines.emplace_back(text.substr(pos, cut - pos));
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  return lines;
}

std::optional<std::string> HeaderValue(std::string_view mailText, std::string_view name) {
  std::vector<std::string> lines = SplitLines(mailText);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) break;
    // The name must end exactly at the colon, so "To" matches "to: x" but not "To-x: y" or "To :
    // y". The size test keeps line[name.size()] in range.
    if (line.size() <= name.size() || line[name.size()] != ':' || !StartsWithNoCase(line, name)) {
      continue;
    }
    std::string value = Trim(std::string_view(line).substr(name.size() + 1));
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const std::string& next = lines[j];
      // Only lines starting with a space or TAB continue the field: "Subject: a" followed by "  b"
      // gives "a b". A blank-only continuation adds nothing.
      if (next.empty() || (next[0] != ' ' && next[0] != '\t')) break;
      std::string more = Trim(next);
      if (!more.empty()) value += (value.empty() ? "" : " ") + more;
    }
    return value;
  }
  return std::nullopt;
}

std::string HeaderBlock(std::string_view mailText) {
  std::string out;
  for (const std::string& line : SplitLines(mailText)) {
    if (line.empty()) break;
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace standin

namespace standin {

namespace {

// Offset of the body (after the empty line), or npos when there is none.
size_t BodyOffset(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return std::string_view::npos;
    std::string_view line = text.substr(pos, lf - pos);
    // A line that is only "\r" also ends the header block. A text whose header lines never reach
    // an empty line, or which has no LF at all, has no body.
    if (line.empty() || line == "\r") return lf + 1;
    pos = lf + 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string BodyOf(std::string_view mailText) {
  size_t body = BodyOffset(mailText);
  return body == std::string_view::npos ? std::string() : std::string(mailText.substr(body));
}

std::string SetHeaderField(std::string_view mailText, std::string_view name,
                           std::string_view value) {
  const size_t body = BodyOffset(mailText);
  std::vector<std::string> lines =
      SplitLines(mailText.substr(0, body == std::string_view::npos ? mailText.size() : body));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::vector<std::string> out;
  bool replaced = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool match =
        line.size() > name.size() && line[name.size()] == ':' && StartsWithNoCase(line, name);
    if (!match) {
      out.push_back(line);
      continue;
    }
    // The continuation lines of a matching field are skipped, so every occurrence is dropped with
    // its folded lines. Only the first one's place receives the new line.
    while (i + 1 < lines.size() && !lines[i + 1].empty() &&
           (lines[i + 1][0] == ' ' || lines[i + 1][0] == '\t')) {
      ++i;
    }
    if (!value.empty() && !replaced) {
      out.push_back(std::string(name) + ": " + std::string(value));
      replaced = true;
    }
  }
  // No occurrence was found, so the field goes at the end of the header block.
  if (!value.empty() && !replaced) out.push_back(std::string(name) + ": " + std::string(value));
  std::string result;
  for (const std::string& line : out) result += line + "\r\n";
  // The separator is always written, even without a body. For example, ("A: 1", "B", "2") gives
  // "A: 1\r\nB: 2\r\n\r\n".
  result += "\r\n";
  if (body != std::string_view::npos) result += mailText.substr(body);
  return result;
}

}  // namespace standin
