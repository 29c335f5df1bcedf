/*
 * Converts bytes to and from Base64 text. Encoding packs each three input bytes into a 24-bit
 * value and emits four alphabet characters. Decoding reverses that for each four-character group
 * and honours padding only in the final group.
 */
#include "plugin/settings/base64.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t SixBits(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 52);
  if (c == '+') return 62;
  return 63;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // The output length is the input rounded up to whole groups of three, times four: 5 bytes give 8
  // characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  const auto byteAt = [&](size_t k) {
    // The step through uint8_t stops bytes above 0x7F from sign-extending into the high bits of
    // the 24-bit value.
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (byteAt(i) << 16) | (byteAt(i + 1) << 8) | byteAt(i + 2);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const size_t rest = bytes.size() - i;
  // One leftover byte yields two characters plus two pads: "M" (0x4D) gives indexes 19 and 16, so
  // "TQ==".
  if (rest == 1) {
    uint32_t v = byteAt(i) << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (byteAt(i) << 16) | (byteAt(i + 1) << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

plat::TStatus Base64Decode(std::string_view text, std::string& out) {
  out.clear();
  // Checking the length first keeps text[i + 3] in range for every group.
  if (text.size() % 4 != 0) return plat::TStatus::InvalidArgument(kBase64FormatError);
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const uint32_t v = (SixBits(text[i]) << 18) | (SixBits(text[i + 1]) << 12) |
                       (SixBits(text[i + 2]) << 6) | SixBits(text[i + 3]);
    size_t count = 3;
    // Only the final group looks at '='; anywhere else it decodes as 63.
    if (i + 4 == text.size()) {
      if (text[i + 2] == '=' && text[i + 3] == '=')
        count = 1;
      else if (text[i + 3] == '=')
        count = 2;
    }
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
    if (count >= 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
    if (count >= 3) out.push_back(static_cast<char>(v & 0xFF));
  }
  return plat::TStatus::Ok();
}
