#include "plugin/settings/blowfish.h"

#include <cstring>
#include <stdexcept>

#include "plugin/settings/secure_wipe.h"

namespace {
#include "plugin/settings/blowfish_tables.inc"

inline uint32_t LoadBe(const uint8_t* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline void StoreBe(uint8_t* b, uint32_t v) {
  b[0] = static_cast<uint8_t>(v >> 24);
  b[1] = static_cast<uint8_t>(v >> 16);
  b[2] = static_cast<uint8_t>(v >> 8);
  b[3] = static_cast<uint8_t>(v);
}
}  // namespace

Blowfish::Blowfish(std::span<const uint8_t> key) {
  if (key.empty()) throw std::invalid_argument("Blowfish: empty key");
  std::memcpy(p_, kBlowfishPInit, sizeof p_);
  std::memcpy(s_, kBlowfishSInit, sizeof s_);
  size_t k = 0;
  for (int i = 0; i < 18; ++i) {
    uint32_t word = 0;
    for (int j = 0; j < 4; ++j) {
      word = (word << 8) | key[k];
      k = (k + 1) % key.size();
    }
    p_[i] ^= word;
  }
  uint32_t left = 0, right = 0;
  for (int i = 0; i < 18; i += 2) {
    Encrypt(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (int box = 0; box < 4; ++box) {
    for (int i = 0; i < 256; i += 2) {
      Encrypt(left, right);
      s_[box][i] = left;
      s_[box][i + 1] = right;
    }
  }
  SecureWipe(&left, sizeof left);
  SecureWipe(&right, sizeof right);
}

Blowfish::~Blowfish() {
  SecureWipe(p_, sizeof p_);
  SecureWipe(s_, sizeof s_);
}

uint32_t Blowfish::F(uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void Blowfish::Encrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; i += 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i + 1];
    l ^= F(r);
  }
  l ^= p_[16];
  r ^= p_[17];
  left = r;
  right = l;
}

void Blowfish::Decrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 17; i > 1; i -= 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i - 1];
    l ^= F(r);
  }
  l ^= p_[1];
  r ^= p_[0];
  left = r;
  right = l;
}

void Blowfish::EncryptBlock(uint8_t block[8]) const {
  uint32_t l = LoadBe(block), r = LoadBe(block + 4);
  Encrypt(l, r);
  StoreBe(block, l);
  StoreBe(block + 4, r);
}

void Blowfish::DecryptBlock(uint8_t block[8]) const {
  uint32_t l = LoadBe(block), r = LoadBe(block + 4);
  Decrypt(l, r);
  StoreBe(block, l);
  StoreBe(block + 4, r);
}
