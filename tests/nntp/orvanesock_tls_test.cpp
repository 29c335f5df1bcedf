// TOrvaneSock over TLS: the faults of a server, against the scripted server,
// and the certificate checks against INN with TLS.
//
// The INN cases need the instance that scripts/inn/start-inn.sh starts with
// ORVANE_INN_TLS_PORT set; they read ORVANE_INN_TLS_PORT (TLS from the
// connect on), ORVANE_INN_STARTTLS_PORT (innd's port, which offers STARTTLS)
// and ORVANE_INN_TLS_CA (the test authority) and are skipped without them.
// The authority stands for the system's trusted certificates through
// SSL_CERT_FILE, which OpenSSL reads at every handshake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/nntp/orvanesock.h"
#include "tests/fixtures/scripted_nntp_server.h"

namespace {

using orvane::test::NntpScript;
using orvane::test::ScriptedNntpServer;

bool Has(const std::vector<std::string>& log, const std::string& part) {
  return std::any_of(log.begin(), log.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// A server that fails the client's TLS at some point: the login fails with a
// TLS error, and nothing after the failure reaches the server in plain text.
TEST(OrvaneSockTlsFaults, FailedTlsNeverFallsBackToPlainText) {
  const std::vector<std::string> kCapabilities = {"101 Capability list:", "VERSION 2", "READER",
                                                  "STARTTLS", "."};
  struct Case {
    const char* name;
    TNntpSecurity security;
    std::function<void(NntpScript&)> script;
    const char* failure;  // part of TlsFailure()
  };
  const Case cases[] = {
      {"STARTTLS not offered", TNntpSecurity::kStartTls,
       [](NntpScript& s) {
         s.Line("200 ready").Expect("CAPABILITIES").Lines({"101 Capabilities", "READER", "."});
       },
       "does not offer it"},
      {"STARTTLS refused", TNntpSecurity::kStartTls,
       [&](NntpScript& s) {
         s.Line("200 ready").Expect("CAPABILITIES").Lines(kCapabilities);
         s.On("STARTTLS", "580 Can not initiate TLS negotiation");
       },
       "answered 580"},
      {"server closes during STARTTLS", TNntpSecurity::kStartTls,
       [&](NntpScript& s) {
         s.Line("200 ready").Expect("CAPABILITIES").Lines(kCapabilities);
         s.On("STARTTLS", "382 Continue with TLS negotiation").Close();
       },
       "closed the connection during the TLS handshake"},
      {"plain text after the STARTTLS reply", TNntpSecurity::kStartTls,
       [&](NntpScript& s) {
         s.Line("200 ready").Expect("CAPABILITIES").Lines(kCapabilities);
         s.Expect("STARTTLS").Lines({"382 Continue", "281 injected"});
       },
       "plain text after the server's reply"},
      {"handshake broken midway", TNntpSecurity::kTls,
       [](NntpScript& s) { s.Pause(100).Send("200 this is no TLS record\r\n").Pause(500); },
       "TLS handshake with 127.0.0.1 failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedNntpServer server;
    c.script(server.AddConnection());
    TOrvaneSock sock;
    std::vector<std::string> log;
    sock.OnLogOutput = [&](const std::string& line) { log.push_back(line); };
    sock.Host = ScriptedNntpServer::host();
    sock.Port = server.port();
    sock.TimeOut = 3000;
    sock.Security = c.security;
    sock.UserName = "joe";
    sock.Password = "secret";
    EXPECT_FALSE(sock.Login());
    EXPECT_FALSE(sock.Connected());
    EXPECT_NE(sock.TlsFailure().find(c.failure), std::string::npos) << sock.TlsFailure();
    EXPECT_TRUE(Has(log, "!!! " + sock.TlsFailure()));
    ASSERT_TRUE(server.WaitForClosed(0, 5000));
    for (const std::string& line : server.Lines(0)) {
      EXPECT_EQ(line.find("MODE READER"), std::string::npos);
      EXPECT_EQ(line.find("AUTHINFO"), std::string::npos);
    }
  }
}

class InnTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tls = std::getenv("ORVANE_INN_TLS_PORT");
    const char* starttls = std::getenv("ORVANE_INN_STARTTLS_PORT");
    const char* ca = std::getenv("ORVANE_INN_TLS_CA");
    if (tls == nullptr || starttls == nullptr || ca == nullptr || *tls == '\0') {
      GTEST_SKIP() << "ORVANE_INN_TLS_PORT, ORVANE_INN_STARTTLS_PORT or ORVANE_INN_TLS_CA unset";
    }
    tls_port_ = std::atoi(tls);
    starttls_port_ = std::atoi(starttls);
    ca_ = ca;
    const char* old = std::getenv("SSL_CERT_FILE");
    if (old != nullptr) old_cert_file_ = old;
    had_cert_file_ = old != nullptr;
  }
  void TearDown() override {
    if (had_cert_file_) {
      setenv("SSL_CERT_FILE", old_cert_file_.c_str(), 1);
    } else {
      unsetenv("SSL_CERT_FILE");
    }
  }
  // The test authority is trusted (or not, the system's store alone).
  void TrustTestAuthority(bool trust) {
    if (trust) {
      setenv("SSL_CERT_FILE", ca_.c_str(), 1);
    } else {
      unsetenv("SSL_CERT_FILE");
    }
  }
  // A logged-in connection can select a fixture group.
  static void ExpectWorks(TOrvaneSock& sock) {
    EXPECT_TRUE(sock.Encrypted());
    EXPECT_EQ(sock.SendCommand("GROUP orvane.test.a").substr(0, 4), "211 ");
    sock.Quit();
  }
  void Prepare(TOrvaneSock& sock, const std::string& host, int port, TNntpSecurity security) {
    log_.clear();
    sock.OnLogOutput = [this](const std::string& line) { log_.push_back(line); };
    sock.Host = host;
    sock.Port = port;
    sock.TimeOut = 10000;
    sock.Security = security;
  }

  int tls_port_ = 0, starttls_port_ = 0;
  std::string ca_;
  std::string old_cert_file_;
  bool had_cert_file_ = false;
  std::vector<std::string> log_;
};

TEST_F(InnTlsTest, TrustedCertificateServesImplicitTlsAndStartTls) {
  TrustTestAuthority(true);
  for (const auto& [port, security] : {std::pair{tls_port_, TNntpSecurity::kTls},
                                       std::pair{starttls_port_, TNntpSecurity::kStartTls}}) {
    SCOPED_TRACE(port);
    TOrvaneSock sock;
    Prepare(sock, "localhost", port, security);
    ASSERT_TRUE(sock.Login()) << sock.LastFailure();
    EXPECT_TRUE(Has(log_, "--- TLS with localhost:" + std::to_string(port) +
                              ", certificate SHA-256 " + sock.CertificateFingerprint()));
    EXPECT_EQ(sock.CertificateFingerprint().size(), 32u * 3 - 1);
    EXPECT_EQ(Has(log_, "STARTTLS"), security == TNntpSecurity::kStartTls);
    ExpectWorks(sock);
  }
}

TEST_F(InnTlsTest, UntrustedCertificateIsNamedAndCanBeTrustedOnce) {
  struct Case {
    const char* name;
    bool authority_trusted;
    std::string host;  // the certificate is for "localhost"
  };
  const Case cases[] = {{"unknown authority", false, "localhost"},
                        {"wrong host name", true, "127.0.0.1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrustTestAuthority(c.authority_trusted);
    for (const TNntpSecurity security : {TNntpSecurity::kTls, TNntpSecurity::kStartTls}) {
      const int port = security == TNntpSecurity::kTls ? tls_port_ : starttls_port_;
      TOrvaneSock sock;
      Prepare(sock, c.host, port, security);
      EXPECT_FALSE(sock.Login());
      EXPECT_FALSE(sock.Connected());
      const std::string fingerprint = sock.CertificateFingerprint();
      ASSERT_FALSE(fingerprint.empty());
      EXPECT_NE(sock.TlsFailure().find("SHA-256 fingerprint " + fingerprint), std::string::npos)
          << sock.TlsFailure();
      EXPECT_TRUE(Has(log_, "!!! TLS certificate of " + c.host + " is not trusted"));
      EXPECT_FALSE(Has(log_, "MODE READER"));

      // The user trusts that certificate for the server: it works.
      Prepare(sock, c.host, port, security);
      sock.TrustedCertificate = fingerprint;
      ASSERT_TRUE(sock.Login()) << sock.LastFailure();
      ExpectWorks(sock);

      // Another certificate than the one trusted is refused again.
      std::string other = fingerprint;
      other[0] = other[0] == 'A' ? 'B' : 'A';
      Prepare(sock, c.host, port, security);
      sock.TrustedCertificate = other;
      EXPECT_FALSE(sock.Login());
      EXPECT_NE(sock.TlsFailure().find(fingerprint), std::string::npos);
    }
  }
}

}  // namespace
