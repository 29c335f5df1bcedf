// The per-server state file keys that say how the plug-in protects its
// connections to a server. Older versions ignore them.
//   "/Security"            "TLS" (encrypted from the connect on), "STARTTLS"
//                          (plain connect, then encrypted), anything else or
//                          missing: plain; a server on port 563 always uses TLS
//   "/TrustedCertificate"  the SHA-256 fingerprint of a certificate that the
//                          user trusts for this server although the system does
//                          not (written by the user after a refused connection)
#pragma once

#include <string>
#include <string_view>

class TOrvaneSock;

inline constexpr std::string_view kSecurityKey = "/Security";
inline constexpr std::string_view kTrustedCertificateKey = "/TrustedCertificate";

struct TServerSecurity {
  std::string security;             // the "/Security" value
  std::string trusted_certificate;  // the "/TrustedCertificate" value
};

// Reads both keys from the section `server_key` of the state file at
// `state_file` (empty values when the file or the keys are missing).
TServerSecurity ReadServerSecurity(const std::string& state_file, const std::string& server_key);

// Sets sock.Security and sock.TrustedCertificate from the keys of the
// server sock.Host ":" sock.Port in its per-server state file (StateFilePath).
void ApplyServerSecurity(TOrvaneSock& sock);
