#include "plugin/settings/blowfish_cfb8.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "plugin/settings/secure_wipe.h"
#include "plugin/settings/sha1.h"

namespace {

// The SHA-1 digest of the key text, wiped once the schedule has been built.
struct DigestKey {
  std::array<uint8_t, 20> bytes;
  explicit DigestKey(std::string_view text) : bytes(Sha1(text)) {}
  ~DigestKey() { SecureWipe(bytes.data(), bytes.size()); }
};

Blowfish MakeCipher(std::string_view keyText) {
  DigestKey key(keyText);
  return Blowfish(std::span<const uint8_t>(key.bytes.data(), key.bytes.size()));
}

}  // namespace

BlowfishCfb8::BlowfishCfb8(std::string_view keyText) : cipher_(MakeCipher(keyText)) {
  std::memset(iv_, 0xFF, sizeof iv_);
  cipher_.EncryptBlock(iv_);
}

BlowfishCfb8::~BlowfishCfb8() { SecureWipe(iv_, sizeof iv_); }

std::string BlowfishCfb8::Run(std::string_view in, bool decrypt) const {
  // The register as a 64-bit number, its first byte the most significant:
  // shifting it left by one byte and feeding in a byte is one shift and or.
  uint64_t reg = 0;
  for (uint8_t b : iv_) reg = (reg << 8) | b;
  std::string out(in.size(), '\0');
  for (size_t i = 0; i < in.size(); ++i) {
    const auto k = static_cast<uint8_t>(cipher_.EncryptWord(reg) >> 56);
    const auto x = static_cast<uint8_t>(in[i]);
    const auto y = static_cast<uint8_t>(x ^ k);
    out[i] = static_cast<char>(y);
    reg = (reg << 8) | (decrypt ? x : y);  // always fed with the ciphertext byte
  }
  SecureWipe(&reg, sizeof reg);
  return out;
}

std::string BlowfishCfb8::Encrypt(std::string_view plain) const { return Run(plain, false); }

std::vector<std::string> BlowfishCfb8::EncryptEach(std::span<const std::string_view> plains) const {
  std::vector<std::string> out;
  out.reserve(plains.size());
  uint64_t start = 0;
  for (uint8_t b : iv_) start = (start << 8) | b;
  for (size_t first = 0; first < plains.size(); first += 4) {
    // Up to four texts side by side; a lane without text (or past its
    // text's end) runs along and is ignored.
    const size_t lanes = std::min<size_t>(4, plains.size() - first);
    uint64_t reg[4] = {start, start, start, start};
    size_t longest = 0;
    for (size_t k = 0; k < lanes; ++k) {
      out.emplace_back(plains[first + k].size(), '\0');
      longest = std::max(longest, plains[first + k].size());
    }
    for (size_t i = 0; i < longest; ++i) {
      uint64_t block[4] = {reg[0], reg[1], reg[2], reg[3]};
      cipher_.EncryptWords4(block);
      for (size_t k = 0; k < lanes; ++k) {
        const std::string_view plain = plains[first + k];
        if (i >= plain.size()) continue;
        const auto y = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) ^ (block[k] >> 56));
        out[first + k][i] = static_cast<char>(y);
        reg[k] = (reg[k] << 8) | y;
      }
    }
    SecureWipe(reg, sizeof reg);
  }
  SecureWipe(&start, sizeof start);
  return out;
}

std::string BlowfishCfb8::Decrypt(std::string_view cipher) const { return Run(cipher, true); }
