// Blowfish in 8-bit cipher-feedback mode as the stored passwords use it.
//
// Key = SHA-1 of keyText (the 20-byte digest; the key schedule is computed once).
// Initial vector = Blowfish encipherment of eight bytes 0xFF under that key.
// Each Encrypt/Decrypt call starts from the initial vector: for each byte, encipher the
// 8-byte register, take its first byte k, output byte ^ k, shift the register left by one
// byte and feed in the ciphertext byte. The output has as many bytes as the input.
// The key schedule and vector are wiped on destruction, the register after each call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/settings/blowfish.h"

class BlowfishCfb8 {
 public:
  explicit BlowfishCfb8(std::string_view keyText);
  ~BlowfishCfb8();
  BlowfishCfb8(const BlowfishCfb8&) = delete;
  BlowfishCfb8& operator=(const BlowfishCfb8&) = delete;

  std::string Encrypt(std::string_view plain) const;
  // Encrypt of each text, in order; computed four at a time, which is faster
  // than one call per text because their cipher rounds overlap.
  std::vector<std::string> EncryptEach(std::span<const std::string_view> plains) const;
  std::string Decrypt(std::string_view cipher) const;

 private:
  std::string Run(std::string_view in, bool decrypt) const;

  Blowfish cipher_;
  uint8_t iv_[8];
};
