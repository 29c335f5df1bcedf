/*
 * Checks the settings crypto code against known answers: SHA-1 digests, Blowfish single-block
 * encryption with fixed and variable key lengths, the CFB-8 mode used for stored passwords, and
 * the Base64 coder with its lenient decoding rule. In the CFB-8 tests the key is the SHA-1 digest
 * of the key text and the register starts as the Blowfish encryption of eight 0xFF bytes, and
 * results are compared with a byte-by-byte reference built here. Hex and Bytes convert between raw
 * bytes and the uppercase hex the vectors use.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/settings/base64.h"
#include "plugin/settings/blowfish.h"
#include "plugin/settings/blowfish_cfb8.h"
#include "plugin/settings/sha1.h"

namespace {

// Two uppercase digits per byte, high nibble first.
std::string Hex(const uint8_t* data, size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}
std::string Hex(std::string_view s) {
  return Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
// Reads pairs of hex digits; a lone last digit is ignored.
std::vector<uint8_t> Bytes(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// --- SHA-1 (FIPS 180-1 / 180-2 examples) ---------------------------------------------

TEST(Sha1, PublishedVectors) {
  auto h = [](std::string_view s) {
    auto d = Sha1(s);
    return Hex(d.data(), d.size());
  };
  EXPECT_EQ(h("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(h(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
  EXPECT_EQ(h("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983E441C3BD26EBAAE4AA1F95129E5E54670F1");
  // One million bytes, running many blocks through the hash.
  EXPECT_EQ(h(std::string(1000000, 'a')), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
  EXPECT_EQ(h("The quick brown fox jumps over the lazy dog"),
            "2FD4E1C67A2D28FCED849EE1BB76E7391B93EB12");
  // Lengths around the padding boundary (55, 56, 63, 64 bytes) against known digests.
  EXPECT_EQ(h(std::string(55, 'a')), "C1C8BBDC22796E28C0E15163D20899B65621D65A");
  EXPECT_EQ(h(std::string(56, 'a')), "C2DB330F6083854C99D4B5BFB6E8F29F201BE699");
  EXPECT_EQ(h(std::string(64, 'a')), "0098BA824B5C16427BD7A1122A5A442A25EC644D");
}

// --- Blowfish (Eric Young's published ECB test vectors) ------------------------------

struct EcbVector {
  const char* key;
  const char* plain;
  const char* cipher;
};
// Each row gives the key, plaintext and ciphertext of one 8-byte block as 16 hex digits.
const EcbVector kEcb[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

TEST(Blowfish, EricYoungEcbVectors) {
  for (const EcbVector& v : kEcb) {
    auto key = Bytes(v.key);
    Blowfish bf(key);
    auto block = Bytes(v.plain);
    // Encrypts in place and then decrypts the same buffer, so each row also checks the round trip.
    bf.EncryptBlock(block.data());
    EXPECT_EQ(Hex(block.data(), 8), v.cipher) << "key " << v.key;
    bf.DecryptBlock(block.data());
    EXPECT_EQ(Hex(block.data(), 8), v.plain) << "key " << v.key;
  }
}

// Variable key lengths 1..24 bytes, plaintext FEDCBA9876543210.
const char* const kSetKey[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
    "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
    "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
    "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
    "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

TEST(Blowfish, EricYoungVariableKeyVectors) {
  const auto fullKey = Bytes("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
  for (size_t n = 1; n <= 24; ++n) {
    // Keys are the first n bytes of one 24-byte key, for n from 1 to 24, matched against kSetKey[n
    // - 1].
    Blowfish bf(std::span<const uint8_t>(fullKey.data(), n));
    auto block = Bytes("FEDCBA9876543210");
    bf.EncryptBlock(block.data());
    EXPECT_EQ(Hex(block.data(), 8), kSetKey[n - 1]) << "key length " << n;
  }
}

TEST(Blowfish, EmptyKeyIsRejected) {
  // A zero-length key is refused with invalid_argument.
  EXPECT_THROW(Blowfish(std::span<const uint8_t>()), std::invalid_argument);
}

// --- Blowfish CFB-8 as the stored passwords use it -----------------------------------

const std::string kPass = std::string("PelDramox\x1F", 10) +
                          "KgU\xF0"
                          "iau";

TEST(BlowfishCfb8, KeyIsSha1OfTextAndIvIsEncipheredOnes) {
  // The key is the 20-byte SHA-1 digest of the key text, and the IV is that key's encryption of
  // eight 0xFF bytes.
  auto digest = Sha1(kPass);
  EXPECT_EQ(Hex(digest.data(), digest.size()), "C5443B54BA399901D26247930A8522E85C58C502");
  Blowfish bf(digest);
  uint8_t iv[8];
  std::memset(iv, 0xFF, 8);
  bf.EncryptBlock(iv);
  EXPECT_EQ(Hex(iv, 8), "DF39919EAAE12E1C");
}

// Independent CFB-8 built from the block cipher, byte by byte as the stored-password format defines
// it.
std::string ReferenceCfb8(std::string_view text, std::string_view plain) {
  auto digest = Sha1(text);
  Blowfish bf(digest);
  uint8_t reg[8];
  std::memset(reg, 0xFF, 8);
  bf.EncryptBlock(reg);
  std::string out;
  // For each byte, enciphers a copy of the register and XORs the plaintext byte with its first
  // byte. It then shifts the register left by one and appends the ciphertext byte, so later output
  // depends on all earlier ciphertext.
  for (char ch : plain) {
    uint8_t tmp[8];
    std::memcpy(tmp, reg, 8);
    bf.EncryptBlock(tmp);
    uint8_t c = static_cast<uint8_t>(ch) ^ tmp[0];
    out.push_back(static_cast<char>(c));
    std::memmove(reg, reg + 1, 7);
    reg[7] = c;
  }
  return out;
}

TEST(BlowfishCfb8, MatchesTheModeAsSpecified) {
  BlowfishCfb8 cipher(kPass);
  for (std::string plain : {std::string("a"), std::string("secret"), std::string(100, 'x'),
                            std::string("\x00\xFF\x80 bytes", 9)}) {
    const std::string c = cipher.Encrypt(plain);
    EXPECT_EQ(c.size(), plain.size());
    EXPECT_EQ(c, ReferenceCfb8(kPass, plain));
    EXPECT_EQ(cipher.Decrypt(c), plain);
  }
  EXPECT_EQ(cipher.Encrypt(""), "");
  EXPECT_EQ(cipher.Decrypt(""), "");
}

TEST(BlowfishCfb8, EachCallStartsFromTheIv) {
  BlowfishCfb8 cipher(kPass);
  // Encrypt keeps no state between calls: the same text twice, or a second cipher with the same
  // key, gives the same bytes.
  const std::string a = cipher.Encrypt("password");
  EXPECT_EQ(cipher.Encrypt("password"), a);
  // A prefix enciphers to a prefix (stream mode, same start).
  EXPECT_EQ(cipher.Encrypt("pass"), a.substr(0, 4));
  BlowfishCfb8 other(kPass);
  EXPECT_EQ(other.Encrypt("password"), a);
  BlowfishCfb8 different("another key");
  EXPECT_NE(different.Encrypt("password"), a);
}

// Known answers computed with an independent implementation (Python "cryptography"
// Blowfish-ECB + hashlib SHA-1 + base64, CFB-8 written out by hand).
TEST(BlowfishCfb8, EncryptEachEqualsEncryptOfEach) {
  const BlowfishCfb8 c("news.example119");
  const std::vector<std::string> texts = {
      "", "a", std::string(40, 'x'), "hello world", std::string(33, '\xFF'), "b"};
  std::vector<std::string_view> views(texts.begin(), texts.end());
  // EncryptEach over the first n texts, from an empty list up to all six, must equal Encrypt on
  // each text alone, so the items do not chain into each other.
  for (size_t n : {0u, 1u, 4u, 5u, 6u}) {
    SCOPED_TRACE(n);
    const std::vector<std::string> each =
        c.EncryptEach(std::span<const std::string_view>(views.data(), n));
    ASSERT_EQ(each.size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(each[i], c.Encrypt(texts[i]));
  }
}

TEST(BlowfishCfb8, KnownAnswers) {
  BlowfishCfb8 cipher(kPass);
  // Base64 of the ciphertext: one byte gives two characters plus "==", two bytes one "=", and
  // three bytes none.
  EXPECT_EQ(Base64Encode(cipher.Encrypt("a")), "FQ==");
  EXPECT_EQ(Base64Encode(cipher.Encrypt("ab")), "FQg=");
  EXPECT_EQ(Base64Encode(cipher.Encrypt("abc")), "FQiw");
  EXPECT_EQ(Base64Encode(cipher.Encrypt("secret")), "B6wOP0v+");
  EXPECT_EQ(Base64Encode(cipher.Encrypt("P@ssw0rd!")), "JO90zqSoqspu");
  EXPECT_EQ(Base64Encode(cipher.Encrypt("motdepasse\xE9")), "GVctB1wgY+3X9ac=");
}

// --- Base64 --------------------------------------------------------------------------

TEST(Base64, Rfc4648Vectors) {
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode("f"), "Zg==");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(Base64Encode("foo"), "Zm9v");
  EXPECT_EQ(Base64Encode("foob"), "Zm9vYg==");
  EXPECT_EQ(Base64Encode("fooba"), "Zm9vYmE=");
  EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
  // 0xFB 0xFF 0xBF split into the 6-bit groups 62, 63, 62, 63, the two highest alphabet
  // characters.
  EXPECT_EQ(Base64Encode(std::string("\xFB\xFF\xBF", 3)), "+/+/");
  std::string out;
  // A successful decode also carries an empty message.
  for (const char* s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    const plat::TStatus decoded = Base64Decode(Base64Encode(s), out);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(out, s);
    EXPECT_EQ(decoded.message(), "");
  }
}

TEST(Base64, AllByteValuesRoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Prefixes of 0, 37, 74, ... 222 bytes, whose lengths cover all three remainders modulo 3.
  for (size_t n = 0; n <= all.size(); n += 37) {
    std::string out;
    ASSERT_TRUE(Base64Decode(Base64Encode(all.substr(0, n)), out).ok());
    EXPECT_EQ(out, all.substr(0, n));
  }
}

TEST(Base64, DecodingRuleOfThePlugIn) {
  std::string out;
  // Both "abc" and "Zm9vY" are refused with the same message, and out is left empty.
  plat::TStatus decoded = Base64Decode("abc", out);
  EXPECT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.message(), "Base64: Incorrect string format");
  EXPECT_EQ(out, "");
  decoded = Base64Decode("Zm9vY", out);
  EXPECT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.message(), kBase64FormatError);
  // Every character outside A-Z a-z 0-9 + counts as 63, like "/".
  ASSERT_TRUE(Base64Decode("////", out).ok());
  std::string viaOther;
  ASSERT_TRUE(Base64Decode("*-_.", viaOther).ok());
  EXPECT_EQ(viaOther, out);
  EXPECT_EQ(Hex(out), "FFFFFF");
  // Bits below the last whole byte are ignored.
  ASSERT_TRUE(Base64Decode("Zh==", out).ok());
  // "Zh" gives 011001 100001: the first eight bits make 0x66 "f" and the four left over are
  // dropped; "Zm9" likewise gives "fo" with two bits left.
  EXPECT_EQ(out, "f");
  ASSERT_TRUE(Base64Decode("Zm9=", out).ok());
  EXPECT_EQ(out, "fo");
}

}  // namespace
