// The stored password cipher: NNTP user name and password of a server in the
// per-server state file, section = server key, keys "/UserID" (plain) and "/Password"
// (Blowfish CFB-8 under the SHA-1 of the built-in passphrase, then Base64; an empty
// password is stored as empty text).
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

// The 17 passphrase bytes: "PelDramox", 0x1F, "KgU", 0xF0, "iau".
std::string_view CredentialPassphrase();

// Enciphers a password (ANSI bytes) to its stored text; "" stays "".
std::string EncipherStoredPassword(std::string_view password);

// Deciphers a stored text; "" gives "". Fails (kInvalidArgument, the decoder's message
// "Base64: Incorrect string format", password empty) when the text is no valid Base64.
plat::TStatus DecipherStoredPassword(std::string_view stored, std::string& password);

// Stores user and password of a server text (":119" appended when it has no ":") in the
// state file StateFilePath(server), only when that file's object is exclusive; otherwise
// nothing is stored and nothing reported (status ok, *stored false). A failed write returns
// the error with the old file intact. *stored (when given) tells whether the values were
// written.
plat::TStatus SaveServerCredentials(std::string_view server, std::string_view user,
                                    std::string_view password, bool* stored = nullptr);

// Reads user and password of a server key (":119" appended when it has no ":"); missing
// values read as empty. Fails with the Base64 error text when the stored password cannot
// be decoded (user is still filled in, password empty).
plat::TStatus LoadServerCredentials(std::string_view serverKey, std::string& user,
                                    std::string& password);
