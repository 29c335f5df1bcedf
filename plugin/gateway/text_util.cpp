/*
 * Small text helpers: trimming of blanks and control bytes, strict decimal reading, and
 * case-folding of ASCII letters only.
 */
#include "plugin/gateway/text_util.h"

#include <charconv>

namespace orvane::gateway {

namespace {
// The unsigned cast keeps bytes from 0x80 up from counting as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimRight(text);
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::int64_t ToInt(std::string_view text, std::int64_t fallback) {
  text = Trim(text);
  // from_chars takes a "-" but not a "+", so a plus sign is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return fallback;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text with trailing non-digits, such as "12ab", and numbers that do not fit give `fallback`.
  if (ec != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerChar(c);
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The size check comes first so that substr never cuts a text shorter than the prefix.
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  }
  return true;
}

}  // namespace orvane::gateway
