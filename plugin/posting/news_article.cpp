/*
 * Turns a mail text into a news article. IsNewsMessage decides whether a text is news.
 * BuildNewsArticle splits header from body and rewrites the header lines in one pass over the line
 * vector. Inside that pass, fields are erased, joined or split in place, so the index into the
 * vector only advances past lines that stay.
 */
#include "plugin/posting/news_article.h"

#include <vector>

#include "plugin/posting/header_value.h"
#include "plugin/strings/text_util.h"

namespace orvane::posting {

using nntp::ParseServerSpec;
using strings::Lower;
using strings::SplitLines;
using strings::Trim;

namespace {

// Matched against the lowercased line, so each entry is a prefix. "x-orvane-" also catches the
// "X-Orvane-Server" line, which is read for the server before it is dropped.
constexpr std::string_view kDroppedFields[] = {
    "cc:",          "bcc:",     "in-reply-to:", "x-orvane-",       "x-velmo-", "lines:",
    "nntp-posting", "x-trace:", "xref:",        "x-complaints-to", "path:"};

// Erases the field that begins at `index` with its continuation lines.
void EraseField(std::vector<std::string>& lines, std::size_t index) {
  std::size_t end = index + 1;
  while (end < lines.size() && IsContinuation(lines[end])) ++end;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index),
              lines.begin() + static_cast<std::ptrdiff_t>(end));
}

// The field at `index` with its continuation lines joined as they stand;
// the continuation lines are erased.
std::string TakeField(std::vector<std::string>& lines, std::size_t index) {
  std::string field = lines[index];
  std::size_t end = index + 1;
  while (end < lines.size() && IsContinuation(lines[end])) field += lines[end++];
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index) + 1,
              lines.begin() + static_cast<std::ptrdiff_t>(end));
  return field;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

bool IsNewsMessage(std::string_view mailText) {
  int flags = 0;
  std::size_t pos = 0;
  while (true) {
    std::size_t end = mailText.find("\r\n", pos);
    // A last line with no CR LF after it is never examined.
    if (end == std::string_view::npos) break;
    std::string_view line = mailText.substr(pos, end - pos);
    pos = end + 2;
    if (Trim(line).empty()) break;
    std::string lower = Lower(line);
    if (lower.starts_with("x-orvane-to:")) flags |= 1;
    if (lower.starts_with("x-orvane-server:")) flags |= 2;
    if (lower.starts_with("to:") && lower.find('@') == std::string::npos) flags |= 4;
  }
  // Bit 2 marks the server line and bit 4 a "To:" without "@". Only 6 and 7 have both bits set,
  // because without bit 2 the most is 5 and without bit 4 the most is 3.
  return flags >= 6;
}

TNewsArticle BuildNewsArticle(std::string_view mailText, bool dropMessageId, int partialSizeKb) {
  TNewsArticle result;
  std::string_view headerText;
  std::string_view body;
  if (mailText.starts_with("\r\n")) {
    result.headerComplete = true;
    body = mailText.substr(2);
  } else {
    std::size_t end = mailText.find("\r\n\r\n");
    if (end != std::string_view::npos) {
      result.headerComplete = true;
      // The header keeps the CR LF of its last line; the body starts after the empty line.
      headerText = mailText.substr(0, end + 2);
      body = mailText.substr(end + 4);
    } else {
      headerText = mailText;
    }
  }
  std::vector<std::string> lines = SplitLines(headerText);

  std::size_t i = 0;
  while (i < lines.size()) {
    std::string lower = Lower(lines[i]);
    if (lower.starts_with("x-orvane-server:")) {
      // The ":" is always found here because the line starts with the prefix.
      result.server = ParseServerSpec(Trim(lines[i].substr(lines[i].find(':') + 1)));
    }
    if (lower.starts_with("to:")) {
      // Trace: "To: a," with " b" becomes "a,b" and the line "Newsgroups: a,b". Only the first
      // "To" sets newsgroups; later ones are still rewritten.
      std::string value = WithoutBlanks(Trim(TakeField(lines, i).substr(3)));
      lines[i] = "Newsgroups: " + value;
      if (result.newsgroups.empty()) result.newsgroups = value;
      lower = Lower(lines[i]);
    }
    if (lower.starts_with("message-id:") && dropMessageId && partialSizeKb == 0) {
      EraseField(lines, i);
      // No ++i: the line that moved into place i goes through the rules again.
      continue;
    }
    if (lower.starts_with("references:")) {
      std::string field = TakeField(lines, i);
      std::size_t colon = field.find(':');
      std::vector<std::string> ids = Words(field.substr(colon + 1));
      if (!ids.empty()) {
        lines[i] = field.substr(0, colon + 1) + " " + ids[0];
        for (std::size_t k = 1; k < ids.size(); ++k) {
          lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i + k), " " + ids[k]);
        }
        // Trace: "References: <a> <b>" becomes "References: <a>" and " <b>", with i on the last
        // inserted line. The drop check below still sees "references:", so ++i moves past it.
        i += ids.size() - 1;
      }
    }
    bool dropped = false;
    for (std::string_view prefix : kDroppedFields) {
      if (lower.starts_with(prefix)) {
        EraseField(lines, i);
        dropped = true;
        break;
      }
    }
    if (!dropped) ++i;
  }

  for (const std::string& line : lines) {
    result.article += line;
    result.article += "\r\n";
  }
  // The empty line is written even when the mail text had none.
  result.article += "\r\n";
  result.article.append(body);
  return result;
}

}  // namespace orvane::posting
