/*
 * Finds the value of one header field in a header given as lines, joining its continuation lines
 * to it.
 */
#include "plugin/posting/header_value.h"

#include "plugin/strings/text_util.h"

namespace orvane::posting {

using strings::StartsWithNoCase;
using strings::Trim;

std::string GetHeaderValue(const std::vector<std::string>& lines, std::string_view field) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) break;
    if (!StartsWithNoCase(line, field)) continue;
    std::size_t colon = line.find(':');
    std::string value =
        colon == std::string::npos ? std::string() : std::string(Trim(line.substr(colon + 1)));
    for (std::size_t j = i + 1; j < lines.size() && IsContinuation(lines[j]); ++j) {
      value += lines[j];
    }
    return value;
  }
  return {};
}

}  // namespace orvane::posting
