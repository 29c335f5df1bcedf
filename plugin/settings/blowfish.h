// Blowfish as published by its author: 64-bit blocks handled as two big-endian 32-bit
// halves, the standard key schedule. The key is 1 or more bytes (the design uses the
// 20-byte SHA-1 digest); bytes beyond 72 have no effect. An empty key throws
// std::invalid_argument (a programming error, not a run-time condition).
#pragma once

#include <cstdint>
#include <span>

class Blowfish {
 public:
  explicit Blowfish(std::span<const uint8_t> key);
  ~Blowfish();  // wipes the key schedule
  Blowfish(const Blowfish&) = delete;
  Blowfish& operator=(const Blowfish&) = delete;

  // Enciphers / deciphers one 8-byte block in place.
  void EncryptBlock(uint8_t block[8]) const;
  void DecryptBlock(uint8_t block[8]) const;
  // Enciphers one block given as a 64-bit number: its first (most
  // significant) byte is the block's first byte, as in EncryptBlock.
  uint64_t EncryptWord(uint64_t block) const;
  // EncryptWord of four blocks at once, in place (faster than four calls).
  void EncryptWords4(uint64_t blocks[4]) const;

 private:
  uint32_t F(uint32_t x) const;
  void Encrypt(uint32_t& left, uint32_t& right) const;
  void Decrypt(uint32_t& left, uint32_t& right) const;

  uint32_t p_[18];
  uint32_t s_[4][256];
};
