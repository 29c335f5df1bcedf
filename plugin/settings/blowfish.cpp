/*
 * Implements the Blowfish block cipher over a key schedule held in p_ and s_, which the
 * constructor builds and the destructor wipes. Encrypt is the round core behind EncryptWord and
 * EncryptBlock, and EncryptWords4 runs the same rounds on four blocks in lockstep. Decrypt applies
 * the subkeys in reverse for DecryptBlock. Byte blocks are read and written as two big-endian
 * 32-bit halves.
 */
#include "plugin/settings/blowfish.h"

#include <cstring>
#include <stdexcept>

#include "plugin/settings/secure_wipe.h"

namespace {
#include "plugin/settings/blowfish_tables.inc"

// The round function F over the S-boxes `s`.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline uint32_t
Round(const uint32_t (&s)[4][256], uint32_t x) {
  // Splits x into four bytes, top byte first, and combines their S-box words as ((S0 + S1) ^ S2) +
  // S3 with 32-bit wraparound.
  return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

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
  // The key is checked before the tables are touched, since the modulo below would divide by zero
  // on an empty key.
  if (key.empty()) throw std::invalid_argument("Blowfish: empty key");
  std::memcpy(p_, kBlowfishPInit, sizeof p_);
  std::memcpy(s_, kBlowfishSInit, sizeof s_);
  size_t k = 0;
  for (int i = 0; i < 18; ++i) {
    uint32_t word = 0;
    for (int j = 0; j < 4; ++j) {
      // Key bytes are taken cyclically, first byte highest: a 3-byte key abc gives the words abca,
      // bcab, cabc and so on.
      word = (word << 8) | key[k];
      k = (k + 1) % key.size();
    }
    p_[i] ^= word;
  }
  uint32_t left = 0, right = 0;
  // Starting from a zero block, each encipherment uses the tables as updated so far. Its output
  // overwrites the next two entries and becomes the next input: 9 calls fill p_, then 512 fill s_.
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

uint32_t Blowfish::F(uint32_t x) const { return Round(s_, x); }

void Blowfish::Encrypt(uint32_t& left, uint32_t& right) const {
  // The sixteen rounds written out: the halves stay in registers.
  uint32_t l = left ^ p_[0], r = right;
  // Each P-word XOR is folded into the round before it, so the halves trade roles instead of being
  // swapped; after 16 rounds l has taken P16, and r then gets P17.
  for (int i = 1; i < 17; i += 2) {
    r ^= Round(s_, l) ^ p_[i];
    l ^= Round(s_, r) ^ p_[i + 1];
  }
  r ^= p_[17];
  left = r;
  right = l;
}

void Blowfish::EncryptWords4(uint64_t blocks[4]) const {
  // Four independent encipherments, round by round: their table look-ups
  // overlap, where one alone waits for each round's result.
  uint32_t l0 = static_cast<uint32_t>(blocks[0] >> 32) ^ p_[0],
           r0 = static_cast<uint32_t>(blocks[0]);
  uint32_t l1 = static_cast<uint32_t>(blocks[1] >> 32) ^ p_[0],
           r1 = static_cast<uint32_t>(blocks[1]);
  uint32_t l2 = static_cast<uint32_t>(blocks[2] >> 32) ^ p_[0],
           r2 = static_cast<uint32_t>(blocks[2]);
  uint32_t l3 = static_cast<uint32_t>(blocks[3] >> 32) ^ p_[0],
           r3 = static_cast<uint32_t>(blocks[3]);
  for (int i = 1; i < 17; i += 2) {
    const uint32_t pa = p_[i], pb = p_[i + 1];
    r0 ^= Round(s_, l0) ^ pa;
    r1 ^= Round(s_, l1) ^ pa;
    r2 ^= Round(s_, l2) ^ pa;
    r3 ^= Round(s_, l3) ^ pa;
    l0 ^= Round(s_, r0) ^ pb;
    l1 ^= Round(s_, r1) ^ pb;
    l2 ^= Round(s_, r2) ^ pb;
    l3 ^= Round(s_, r3) ^ pb;
  }
  const uint32_t last = p_[17];
  // The high word is r ^ P17 and the low word is l, matching what Encrypt stores in left and
  // right.
  blocks[0] = (uint64_t{r0 ^ last} << 32) | l0;
  blocks[1] = (uint64_t{r1 ^ last} << 32) | l1;
  blocks[2] = (uint64_t{r2 ^ last} << 32) | l2;
  blocks[3] = (uint64_t{r3 ^ last} << 32) | l3;
}

void Blowfish::Decrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  // Subkeys run from P17 down to P2 in pairs, then P1 and P0 close it, undoing Encrypt step for
  // step.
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

uint64_t Blowfish::EncryptWord(uint64_t block) const {
  // The high 32 bits act as the left half, just as LoadBe makes a block's first four bytes the
  // left half.
  auto l = static_cast<uint32_t>(block >> 32), r = static_cast<uint32_t>(block);
  Encrypt(l, r);
  return (uint64_t{l} << 32) | r;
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
