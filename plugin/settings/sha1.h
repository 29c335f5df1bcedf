// SHA-1 (FIPS 180-1) of a byte string.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

std::array<uint8_t, 20> Sha1(std::string_view bytes);
