#include "plugin/nntp/server_security.h"

#include <string_view>
#include <vector>

#include "platform/files.h"
#include "plugin/nntp/orvanesock.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/text_util.h"

namespace {

using orvane::strings::EqualsNoCase;

// The lines of a file's text; CR LF, LF and CR all end a line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

TServerSecurity ReadServerSecurity(const std::string& state_file, const std::string& server_key) {
  // The file is read as it is on disk, without opening it as a TMyMemIniFile:
  // the connection must not take the exclusive hold that the poll or a
  // change of subscriptions needs at the same time. The reading follows the
  // same rules: section and key names without case, the first entry counts.
  TServerSecurity security;
  std::string text;
  if (!plat::ReadWholeFile(state_file, text).ok()) return security;
  bool in_section = false;
  bool have_security = false;
  bool have_trusted = false;
  for (const std::string_view line : Lines(text)) {
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      in_section = EqualsNoCase(line.substr(1, line.size() - 2), server_key);
      continue;
    }
    if (!in_section) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (!have_security && EqualsNoCase(name, kSecurityKey)) {
      security.security = std::string(value);
      have_security = true;
    } else if (!have_trusted && EqualsNoCase(name, kTrustedCertificateKey)) {
      security.trusted_certificate = std::string(value);
      have_trusted = true;
    }
  }
  return security;
}

void ApplyServerSecurity(TOrvaneSock& sock) {
  const std::string key = sock.Host + ":" + std::to_string(sock.Port);
  const TServerSecurity security = ReadServerSecurity(StateFilePath(key), key);
  sock.Security = ParseNntpSecurity(security.security);
  sock.TrustedCertificate = security.trusted_certificate;
}
