/*
 * Turns a server's password into stored text and back, and keeps the user name and stored password
 * in the per-server state file. Enciphering runs the bytes through a BlowfishCfb8 keyed by
 * CredentialPassphrase, then through Base64; deciphering reverses the two steps. The intermediate
 * cipher bytes are wiped before each function returns.
 */
#include "plugin/settings/password_cipher.h"

#include "plugin/settings/base64.h"
#include "plugin/settings/blowfish_cfb8.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/secure_wipe.h"
#include "plugin/settings/server_paths.h"

namespace {
constexpr char kPassphrase[] =
    "PelDramox\x1F"
    "KgU\xF0"
    "iau";
static_assert(sizeof kPassphrase - 1 == 17, "the passphrase has 17 bytes");

// Zeroes the bytes through SecureWipe before clearing, so the string's buffer does not keep the
// cipher bytes. An empty string needs no wipe.
void Wipe(std::string& s) {
  if (!s.empty()) SecureWipe(s.data(), s.size());
  s.clear();
}
}  // namespace

std::string_view CredentialPassphrase() {
  return std::string_view(kPassphrase, sizeof kPassphrase - 1);
}

std::string EncipherStoredPassword(std::string_view password) {
  // An empty password maps to empty stored text, so a missing key and an empty password read back
  // the same way.
  if (password.empty()) return {};
  BlowfishCfb8 cipher(CredentialPassphrase());
  std::string bytes = cipher.Encrypt(password);
  std::string stored = Base64Encode(bytes);
  Wipe(bytes);
  return stored;
}

plat::TStatus DecipherStoredPassword(std::string_view stored, std::string& password) {
  password.clear();
  if (stored.empty()) return plat::TStatus::Ok();
  std::string bytes;
  if (plat::TStatus decoded = Base64Decode(stored, bytes); !decoded.ok()) return decoded;
  BlowfishCfb8 cipher(CredentialPassphrase());
  password = cipher.Decrypt(bytes);
  Wipe(bytes);
  return plat::TStatus::Ok();
}

plat::TStatus SaveServerCredentials(std::string_view server, std::string_view user,
                                    std::string_view password, bool* stored) {
  if (stored) *stored = false;
  const std::string key = ServerKey(server);
  std::string value = EncipherStoredPassword(password);
  TMyMemIniFile ini(StateFilePath(key));
  if (!ini.IsExclusive()) return plat::TStatus::Ok();  // open elsewhere: store nothing, say nothing
  ini.WriteString(key, "/UserID", user);
  ini.WriteString(key, "/Password", value);
  plat::TStatus status = ini.UpdateFile();
  if (stored) *stored = status.ok();
  return status;
}

plat::TStatus LoadServerCredentials(std::string_view serverKey, std::string& user,
                                    std::string& password) {
  const std::string key = ServerKey(serverKey);
  std::string value;
  {
    TMyMemIniFile ini(StateFilePath(key));
    user = ini.ReadString(key, "/UserID");
    value = ini.ReadString(key, "/Password");
  }
  return DecipherStoredPassword(value, password);
}
