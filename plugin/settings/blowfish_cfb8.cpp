#include "plugin/settings/blowfish_cfb8.h"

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
  uint8_t reg[8];
  uint8_t block[8];
  std::memcpy(reg, iv_, sizeof reg);
  std::string out(in.size(), '\0');
  for (size_t i = 0; i < in.size(); ++i) {
    std::memcpy(block, reg, sizeof block);
    cipher_.EncryptBlock(block);
    const uint8_t x = static_cast<uint8_t>(in[i]);
    const uint8_t y = static_cast<uint8_t>(x ^ block[0]);
    out[i] = static_cast<char>(y);
    std::memmove(reg, reg + 1, 7);
    reg[7] = decrypt ? x : y;  // the register is always fed with the ciphertext byte
  }
  SecureWipe(reg, sizeof reg);
  SecureWipe(block, sizeof block);
  return out;
}

std::string BlowfishCfb8::Encrypt(std::string_view plain) const { return Run(plain, false); }

std::string BlowfishCfb8::Decrypt(std::string_view cipher) const { return Run(cipher, true); }
