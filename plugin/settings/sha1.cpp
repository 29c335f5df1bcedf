/*
 * Computes SHA-1 by feeding each full 64-byte block of the input to Compress, then one or two
 * padded tail blocks built in a local buffer. Compress expands a block into 80 big-endian words
 * and runs the four 20-round stages over the five-word state, updating the caller's state in
 * place. Each buffer that held message words or state is wiped before returning.
 */
#include "plugin/settings/sha1.h"

#include <cstring>

#include "plugin/settings/secure_wipe.h"

namespace {

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Compress(uint32_t h[5], const uint8_t block[64]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i) {
    w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
           (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
  }
  for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    uint32_t t = Rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rotl(b, 30);
    b = a;
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  SecureWipe(w, sizeof w);
}

}  // namespace

std::array<uint8_t, 20> Sha1(std::string_view bytes) {
  uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  size_t pos = 0;
  for (; pos + 64 <= size; pos += 64) Compress(h, data + pos);
  // Padding: 0x80, zeros, the message length in bits as a big-endian 64-bit number.
  uint8_t tail[128] = {};
  const size_t rest = size - pos;
  if (rest) std::memcpy(tail, data + pos, rest);
  tail[rest] = 0x80;
  // The padding needs one 0x80 byte plus eight length bytes. A 3-byte rest gives 3 + 9 = 12, so
  // one block, with the length in bytes 56 to 63. A 56-byte rest gives 65, so two blocks, with the
  // length in bytes 120 to 127.
  const size_t tailSize = rest + 9 <= 64 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(size) * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  Compress(h, tail);
  if (tailSize == 128) Compress(h, tail + 64);
  std::array<uint8_t, 20> digest;
  for (int i = 0; i < 5; ++i) {
    digest[4 * i] = static_cast<uint8_t>(h[i] >> 24);
    digest[4 * i + 1] = static_cast<uint8_t>(h[i] >> 16);
    digest[4 * i + 2] = static_cast<uint8_t>(h[i] >> 8);
    digest[4 * i + 3] = static_cast<uint8_t>(h[i]);
  }
  SecureWipe(tail, sizeof tail);
  SecureWipe(h, sizeof h);
  return digest;
}
