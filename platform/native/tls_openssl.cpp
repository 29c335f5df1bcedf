// The native TLS engine on OpenSSL (Debian's maintained libssl): memory
// buffers in both directions, the system's trust store
// (SSL_CTX_set_default_verify_paths), and OpenSSL's host-name check, which
// refuses names with an embedded NUL.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/common/tls_engine.h"

namespace plat::net::backend {

namespace {

struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};

// The first queued OpenSSL error in words (and the queue emptied).
std::string LastSslError(const char* fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  std::array<char, 256> text{};
  ERR_error_string_n(code, text.data(), text.size());
  return text.data();
}

// True when host is a numeric IPv4 or IPv6 address.
bool IsAddress(const std::string& host) {
  ASN1_OCTET_STRING* ip = a2i_IPADDRESS(host.c_str());
  if (ip == nullptr) return false;
  ASN1_OCTET_STRING_free(ip);
  return true;
}

class OpenSslEngine : public TlsEngine {
 public:
  bool Init(const std::string& host, std::string& failure) {
    ERR_clear_error();
    ctx_.reset(SSL_CTX_new(TLS_client_method()));
    if (!ctx_) {
      failure = LastSslError("cannot set up TLS");
      return false;
    }
    SSL_CTX_set_min_proto_version(ctx_.get(), TLS1_2_VERSION);
    if (SSL_CTX_set_default_verify_paths(ctx_.get()) != 1) {
      failure = LastSslError("cannot load the system's trusted certificates");
      return false;
    }
    // The chain is checked during the handshake, but the decision is taken
    // after it (VerifyProblem), so that an untrusted certificate can still
    // be named by its fingerprint and trusted by the user.
    SSL_CTX_set_verify(ctx_.get(), SSL_VERIFY_NONE, nullptr);
    ssl_.reset(SSL_new(ctx_.get()));
    if (!ssl_) {
      failure = LastSslError("cannot set up TLS");
      return false;
    }
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (in == nullptr || out == nullptr) {
      BIO_free(in);
      BIO_free(out);
      failure = "cannot set up TLS buffers";
      return false;
    }
    // An empty input buffer means "more to come", not the end of the stream.
    BIO_set_mem_eof_return(in, -1);
    SSL_set_bio(ssl_.get(), in, out);  // the SSL object owns both now
    in_ = in;
    out_ = out;
    bool named;
    if (IsAddress(host)) {
      named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_.get()), host.c_str()) == 1;
    } else {
      named = SSL_set1_host(ssl_.get(), host.c_str()) == 1 &&
              SSL_set_tlsext_host_name(ssl_.get(), host.c_str()) == 1;
    }
    if (!named) {
      failure = "cannot check certificates for the host name " + host;
      return false;
    }
    SSL_set_connect_state(ssl_.get());
    return true;
  }

  void Feed(std::string_view bytes) override {
    if (!bytes.empty()) BIO_write(in_, bytes.data(), static_cast<int>(bytes.size()));
  }

  void TakeOutput(std::string& bytes) override {
    char* data = nullptr;
    const long size = BIO_get_mem_data(out_, &data);
    if (size <= 0) return;
    bytes.append(data, static_cast<std::size_t>(size));
    (void)BIO_reset(out_);
  }

  Step Handshake() override {
    ERR_clear_error();
    const int result = SSL_do_handshake(ssl_.get());
    if (result == 1) return Step::kDone;
    return Judge(result, "the TLS handshake failed");
  }

  Step Read(std::string& plain, std::size_t max_bytes) override {
    std::size_t total = 0;
    std::array<char, 16384> buffer;
    while (total < max_bytes) {
      ERR_clear_error();
      std::size_t got = 0;
      const std::size_t want = std::min(buffer.size(), max_bytes - total);
      const int result = SSL_read_ex(ssl_.get(), buffer.data(), want, &got);
      if (result != 1) {
        const Step step = Judge(result, "a TLS record is broken");
        if (total > 0) break;  // the bytes first; the end or the fault next time
        return step;
      }
      plain.append(buffer.data(), got);
      total += got;
    }
    return Step::kDone;
  }

  Step Write(std::string_view plain) override {
    while (!plain.empty()) {
      ERR_clear_error();
      std::size_t written = 0;
      if (SSL_write_ex(ssl_.get(), plain.data(), plain.size(), &written) != 1) {
        failure_ = LastSslError("cannot encrypt");
        return Step::kFailed;
      }
      plain.remove_prefix(written);
    }
    return Step::kDone;
  }

  void Shutdown() override {
    ERR_clear_error();
    SSL_shutdown(ssl_.get());
    ERR_clear_error();
  }

  std::string PeerFingerprint() const override {
    std::unique_ptr<X509, X509Free> cert(SSL_get1_peer_certificate(ssl_.get()));
    if (!cert) return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (X509_digest(cert.get(), EVP_sha256(), digest.data(), &size) != 1) return {};
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02X", digest[i]);
      if (i > 0) text += ':';
      text += pair;
    }
    return text;
  }

  std::string VerifyProblem() const override {
    std::unique_ptr<X509, X509Free> cert(SSL_get1_peer_certificate(ssl_.get()));
    if (!cert) return "the server sent no certificate";
    const long result = SSL_get_verify_result(ssl_.get());
    if (result == X509_V_OK) return {};
    return X509_verify_cert_error_string(result);
  }

  std::string Failure() const override { return failure_; }

 private:
  Step Judge(int result, const char* what) {
    switch (SSL_get_error(ssl_.get(), result)) {
      case SSL_ERROR_WANT_READ:
      case SSL_ERROR_WANT_WRITE:
        return Step::kNeedInput;
      case SSL_ERROR_ZERO_RETURN:
        return Step::kClosed;
      default:
        failure_ = LastSslError(what);
        return Step::kFailed;
    }
  }

  std::unique_ptr<SSL_CTX, CtxFree> ctx_;
  std::unique_ptr<SSL, SslFree> ssl_;
  BIO* in_ = nullptr;   // owned by ssl_
  BIO* out_ = nullptr;  // owned by ssl_
  std::string failure_;
};

}  // namespace

std::unique_ptr<TlsEngine> CreateTlsEngine(const std::string& host, std::string& failure) {
  auto engine = std::make_unique<OpenSslEngine>();
  if (!engine->Init(host, failure)) return nullptr;
  return engine;
}

}  // namespace plat::net::backend
