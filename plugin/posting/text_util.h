// Small text helpers of the posting code. Texts are ANSI bytes; case rules
// are ASCII only, as in the protocol headers they serve.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin/gateway/text_util.h"

namespace orvane::posting {

// The text without leading and trailing blanks and control characters
// (everything up to and including the space).
std::string Trim(std::string_view text);

// The text with ASCII letters in lower case.
std::string Lower(std::string_view text);

// True when `text` begins with `prefix`, compared without regard to ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// True when `text` contains `part`, compared without regard to ASCII case.
bool ContainsNoCase(std::string_view text, std::string_view part);

// Every occurrence of `from` replaced by `to`, scanning left to right once.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Lines of a text at CR LF, LF or CR, and lines joined with CR LF: the
// gateway's helpers, shared by every reader of mail and article text.
using gateway::JoinCrLf;
using gateway::SplitLines;

// A header continuation line: not empty and beginning with a space or a tab.
inline bool IsContinuation(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

}  // namespace orvane::posting
