// Native backend: ASCII case folding, bytes compared unsigned.
#include "platform/text_compare.h"

#include <algorithm>

#include "platform/common/text.h"

namespace plat {

// The result is -1, 0 or 1. Lowered bytes are compared as unsigned, so bytes of 0x80 and above
// sort after ASCII. For "ab" against "AbC" the shared part is equal, so the shorter string gives
// -1.
int CompareTextNoCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(common::AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(common::AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace plat
