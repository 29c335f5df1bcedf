/*
 * Checks how server credentials are kept in per-server state files beside the plug-in settings
 * file: saving, loading, the file layout and the stored password text. The Credentials fixture
 * points the global settings path into a fresh temporary folder, so each state file that
 * StateFilePath names lands there and goes away with it. The fixture restores the previous path
 * afterwards. Passwords are enciphered with a fixed passphrase and stored as Base64. The tests
 * cover round trips, padding, that the stored text is the same for every server, agreement with a
 * standard Base64 encoder, and empty, missing, held, malformed and unwritable files.
 */
#include "plugin/settings/password_cipher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>

#include "plugin/settings/base64.h"
#include "plugin/settings/blowfish_cfb8.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/settings/settings_path.h"
#include "tests/settings/test_util.h"

namespace {

// Each test works in its own plug-in folder.
class Credentials : public ::testing::Test {
 protected:
  // Saves the process-wide settings path, then points it at Orvane.ini in the temporary folder, so
  // state files are created beside it and TearDown can put the old path back.
  void SetUp() override {
    saved_ = SettingsPath();
    SetSettingsPath(dir_ / "Orvane.ini");
  }
  void TearDown() override { SetSettingsPath(saved_); }

  // Returns the raw "/Password" text of the server's state file, read under the normalised section
  // key; the "<missing>" default tells an absent key apart from an empty value.
  std::string Stored(const std::string& server) {
    TMyMemIniFile ini(StateFilePath(server));
    return ini.ReadString(ServerKey(server), "/Password", "<missing>");
  }

  // Removed after each test together with every state file written into it.
  TempDir dir_;
  std::string saved_;
};

// Pins the length and content of the built-in passphrase piece by piece, including two non-text
// bytes, so any change to it fails here.
TEST(PasswordCipher, Passphrase) {
  const std::string_view p = CredentialPassphrase();
  ASSERT_EQ(p.size(), 17u);
  EXPECT_EQ(p.substr(0, 9), "PelDramox");
  EXPECT_EQ(static_cast<uint8_t>(p[9]), 0x1F);
  EXPECT_EQ(p.substr(10, 3), "KgU");
  EXPECT_EQ(static_cast<uint8_t>(p[13]), 0xF0);
  EXPECT_EQ(p.substr(14), "iau");
}

TEST_F(Credentials, RoundTrip) {
  // Covers a one-byte password, spaces, bytes above 0x7F, a 200-byte password, characters with
  // meaning in INI syntax, and control bytes; the last string is given an explicit length of 3.
  for (std::string pw : {std::string("secret"), std::string("p"), std::string("with space"),
                         std::string("accents \xE9\xE0\xFF"), std::string(200, 'z'),
                         std::string("a=b;[c]"), std::string("\x01\x7F\x80", 3)}) {
    bool stored = false;
    // The optional out-flag reports whether the file was actually written; the explicit :119 port
    // selects the same section that the load asks for.
    ASSERT_TRUE(SaveServerCredentials("news.example.org:119", "joe", pw, &stored).ok());
    EXPECT_TRUE(stored);
    std::string user, password;
    ASSERT_TRUE(LoadServerCredentials("news.example.org:119", user, password).ok());
    EXPECT_EQ(user, "joe");
    EXPECT_EQ(password, pw);
  }
}

TEST_F(Credentials, FileSectionAndKeys) {
  ASSERT_TRUE(SaveServerCredentials("news.example.org", "joe", "secret").ok());
  // No port: section "host:119" in "Orvane_" + host + "119.ini" beside the settings file.
  const std::string file = dir_ / "Orvane_news.example.org119.ini";
  ASSERT_TRUE(Exists(file));
  // Lines end in CRLF, the section name carries the port, the keys keep their leading slash and a
  // blank line closes the section; the password appears only as Base64 text.
  EXPECT_EQ(ReadRaw(file), "[news.example.org:119]\r\n/UserID=joe\r\n/Password=B6wOP0v+\r\n\r\n");
  std::string user, password;
  ASSERT_TRUE(LoadServerCredentials("news.example.org:119", user, password).ok());
  EXPECT_EQ(password, "secret");
  // Other keys of the section (subscriptions) survive a later save.
  {
    TMyMemIniFile ini(file);
    ini.WriteString("news.example.org:119", "fr.test", "[1-10]");
    ASSERT_TRUE(ini.UpdateFile().ok());
  }
  // Saving again rewrites /UserID and /Password in place and keeps the fr.test entry written
  // above.
  ASSERT_TRUE(SaveServerCredentials("news.example.org", "ann", "x").ok());
  TMyMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("news.example.org:119", "fr.test"), "[1-10]");
  EXPECT_EQ(ini.ReadString("news.example.org:119", "/UserID"), "ann");
}

TEST_F(Credentials, EmptyPasswordStoredAsEmptyText) {
  ASSERT_TRUE(SaveServerCredentials("h:119", "", "").ok());
  // An empty password is stored as an empty value, not as Base64 of an empty ciphertext.
  EXPECT_EQ(ReadRaw(dir_ / "Orvane_h119.ini"), "[h:119]\r\n/UserID=\r\n/Password=\r\n\r\n");
  // Non-empty starting values show that the load overwrites both outputs.
  std::string user = "x", password = "y";
  ASSERT_TRUE(LoadServerCredentials("h:119", user, password).ok());
  EXPECT_EQ(user, "");
  EXPECT_EQ(password, "");
}

TEST_F(Credentials, MissingFileReadsEmpty) {
  std::string user = "x", password = "y";
  // A server without a state file loads as success, with an empty user and an empty password.
  ASSERT_TRUE(LoadServerCredentials("nowhere:119", user, password).ok());
  EXPECT_EQ(user, "");
  EXPECT_EQ(password, "");
  // Loading does not create the file.
  EXPECT_FALSE(Exists(dir_ / "Orvane_nowhere119.ini"));
}

TEST_F(Credentials, PaddingOfShortPasswords) {
  // The stored length matches Base64 of a ciphertext as long as the password: one byte gives 4
  // characters ending in "==", two bytes give 4 characters with one "=", and three bytes give 4
  // characters with no padding.
  ASSERT_TRUE(SaveServerCredentials("h", "u", "a").ok());
  std::string s = Stored("h");
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(s.substr(2), "==");
  ASSERT_TRUE(SaveServerCredentials("h", "u", "ab").ok());
  s = Stored("h");
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(s[3], '=');
  EXPECT_NE(s[2], '=');
  ASSERT_TRUE(SaveServerCredentials("h", "u", "abc").ok());
  s = Stored("h");
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(s.find('='), std::string::npos);
  // Each padded form decodes back to the exact password.
  for (const char* pw : {"a", "ab", "abc"}) {
    ASSERT_TRUE(SaveServerCredentials("h", "u", pw).ok());
    std::string user, password;
    ASSERT_TRUE(LoadServerCredentials("h:119", user, password).ok());
    EXPECT_EQ(password, pw);
  }
}

TEST_F(Credentials, DeterministicForEveryServer) {
  ASSERT_TRUE(SaveServerCredentials("one.example", "u", "same password").ok());
  ASSERT_TRUE(SaveServerCredentials("two.example:563", "v", "same password").ok());
  EXPECT_EQ(Stored("one.example"), Stored("two.example:563"));
  // The stored text depends only on the password: two different servers and EncipherStoredPassword
  // all give the same text.
  EXPECT_EQ(Stored("one.example"), EncipherStoredPassword("same password"));
}

TEST_F(Credentials, NotExclusiveStoresNothing) {
  const std::string file = StateFilePath("busy.example");
  // A second TMyMemIniFile on the state file stands for another holder; the save then declines
  // quietly, with success status, stored set to false and no file created.
  TMyMemIniFile holder(file);  // the gateway holds the file open
  bool stored = true;
  plat::TStatus st = SaveServerCredentials("busy.example", "u", "p", &stored);
  EXPECT_TRUE(st.ok());  // nothing reported
  EXPECT_FALSE(stored);
  EXPECT_FALSE(Exists(file));
}

TEST_F(Credentials, BadStoredLengthIsRejected) {
  // Five Base64 characters cannot be a valid encoding, because 5 is not a multiple of 4 (5 % 4 =
  // 1).
  WriteRaw(dir_ / "Orvane_h119.ini", "[h:119]\r\n/UserID=joe\r\n/Password=abcde\r\n");
  std::string user, password = "stale";
  plat::TStatus st = LoadServerCredentials("h:119", user, password);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.message(), "Base64: Incorrect string format");
  // The user name is still read, and the stale password is cleared even though the load fails.
  EXPECT_EQ(user, "joe");
  EXPECT_EQ(password, "");
}

TEST_F(Credentials, WriteFailureIsReported) {
  // The state file's name is taken by a folder: the write fails, the folder stays.
  const std::string file = StateFilePath("dir.example");
  // A folder at the state file's path makes the write fail; the status then carries a message and
  // stored is false.
  ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
  bool stored = true;
  plat::TStatus st = SaveServerCredentials("dir.example", "u", "p", &stored);
  EXPECT_FALSE(st.ok());
  EXPECT_FALSE(stored);
  EXPECT_FALSE(st.message().empty());
}

// A "/Password" written by a standard Base64 encoder (the system's "base64" command) from
// the ciphertext bytes reads back as the same password.
TEST_F(Credentials, StandardBase64EncoderOutputReadsBack) {
  const std::string passwords[] = {"a", "ab", "abc", "abcd", "secret", "P@ss w\xF6rd+/=", "x"};
  // Enciphers with the same passphrase as the plug-in, so the raw bytes can be fed to the system
  // encoder.
  BlowfishCfb8 cipher(CredentialPassphrase());
  for (const std::string& pw : passwords) {
    const std::string bytes = cipher.Encrypt(pw);
    const std::string raw = dir_ / "cipher.bin";
    WriteRaw(raw, bytes);
    std::string encoded;
    {
      // -w0 keeps the output on one line; pclose returning 0 means the command exited with status
      // 0.
      FILE* p = popen(("base64 -w0 '" + raw + "'").c_str(), "r");
      ASSERT_NE(p, nullptr);
      char buf[256];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) encoded.append(buf, n);
      ASSERT_EQ(pclose(p), 0);
    }
    // Drops any line ending that the command adds, so the text can be compared with Base64Encode.
    while (!encoded.empty() && (encoded.back() == '\n' || encoded.back() == '\r'))
      encoded.pop_back();
    ASSERT_FALSE(encoded.empty());
    EXPECT_EQ(encoded, Base64Encode(bytes));
    // The externally encoded text is written as /Password and must decode and decipher back to the
    // password.
    WriteRaw(dir_ / "Orvane_std119.ini", "[std:119]\r\n/UserID=u\r\n/Password=" + encoded + "\r\n");
    std::string user, password;
    ASSERT_TRUE(LoadServerCredentials("std:119", user, password).ok());
    EXPECT_EQ(password, pw);
  }
}

}  // namespace
