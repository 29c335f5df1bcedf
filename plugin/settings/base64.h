// Base64 as the stored passwords use it: RFC 4648 alphabet, "=" padding.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

// Standard encoding with "=" padding to a multiple of 4; unused bits are zero.
std::string Base64Encode(std::string_view bytes);

// The plug-in's decoding rule: the length must be a multiple of 4 (else kInvalidArgument
// with the message "Base64: Incorrect string format" and out empty). "A"-"Z" are 0-25, "a"-"z"
// 26-51, "0"-"9" 52-61, "+" 62, every other character 63 (so "/" is 63). The final group
// gives one byte when it ends in "==", two when it ends in "=", else three; bits below the
// last whole byte are ignored. An empty text gives an empty result.
plat::TStatus Base64Decode(std::string_view text, std::string& out);

inline constexpr const char* kBase64FormatError = "Base64: Incorrect string format";
