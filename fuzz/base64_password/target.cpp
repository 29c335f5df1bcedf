// Base64 and the stored-password cipher: any stored text decodes or fails
// cleanly, and what is enciphered or encoded comes back unchanged.
#include "fuzz/fuzz_support.h"
#include "plugin/settings/base64.h"
#include "plugin/settings/password_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = orvane::fuzz::AsText(data, size);

  std::string decoded;
  if (Base64Decode(text, decoded).ok()) {
    ORVANE_FUZZ_CHECK(decoded.size() <= text.size() / 4 * 3);
  } else {
    ORVANE_FUZZ_CHECK(decoded.empty());
  }
  std::string again;
  ORVANE_FUZZ_CHECK(Base64Decode(Base64Encode(text), again).ok());
  ORVANE_FUZZ_CHECK(again == text);

  std::string password;
  if (!DecipherStoredPassword(text, password).ok()) ORVANE_FUZZ_CHECK(password.empty());
  std::string back;
  ORVANE_FUZZ_CHECK(DecipherStoredPassword(EncipherStoredPassword(text), back).ok());
  ORVANE_FUZZ_CHECK(back == text);
  return 0;
}
