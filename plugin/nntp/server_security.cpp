#include "plugin/nntp/server_security.h"

#include "plugin/nntp/orvanesock.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"

TServerSecurity ReadServerSecurity(const std::string& state_file, const std::string& server_key) {
  const TMyMemIniFile file(state_file);
  TServerSecurity security;
  security.security = file.ReadString(server_key, kSecurityKey, "");
  security.trusted_certificate = file.ReadString(server_key, kTrustedCertificateKey, "");
  return security;
}

void ApplyServerSecurity(TOrvaneSock& sock) {
  const std::string key = sock.Host + ":" + std::to_string(sock.Port);
  const TServerSecurity security = ReadServerSecurity(StateFilePath(key), key);
  sock.Security = ParseNntpSecurity(security.security);
  sock.TrustedCertificate = security.trusted_certificate;
}
