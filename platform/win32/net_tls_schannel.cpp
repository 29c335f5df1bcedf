// The Win32 TLS engine on Schannel through SSPI: the system's TLS, nothing
// shipped. The certificate is checked against the system's certificate store
// and the host name by the SSL chain policy once the handshake is over
// (manual validation), so that an untrusted certificate can still be named by
// its SHA-256 fingerprint and trusted by the user.
#define SECURITY_WIN32
// clang-format off
#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>
#include <security.h>
#include <schannel.h>
#include <sspi.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/tls_engine.h"

namespace plat::net::backend {

namespace {

constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                ISC_REQ_CONFIDENTIALITY | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                ISC_REQ_MANUAL_CRED_VALIDATION;

// SHA-256 produces 32 bytes.
constexpr ULONG kSha256Bytes = 32;

// Formats a label and a status as hex padded to eight uppercase digits; for example, status 0x1F
// with "what" gives "what (0x0000001F)". Text that does not fit the 96-byte buffer is cut short by
// snprintf.
std::string StatusText(const char* what, SECURITY_STATUS status) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (0x%08lX)", what, static_cast<unsigned long>(status));
  return text;
}

// Converts through the system's ANSI code page in two calls: the first measures how many wide
// characters are needed, the second fills a string of that size. Empty input skips both calls, and
// a failed measure also yields an empty string.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Writes uppercase hex pairs joined by colons; for example, bytes {0x0A, 0xFF} give "0A:FF". A
// 32-byte digest gives 32 × 2 + 31 = 95 characters. Each pair buffer holds two digits and the
// terminator.
std::string Hex(const unsigned char* bytes, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    if (i > 0) text += ':';
    text += pair;
  }
  return text;
}

// SHA-256 of bytes through the system's CNG; "" when it fails.
std::string Sha256Hex(const unsigned char* bytes, ULONG size) {
  // CNG returns 0 on success. Each handle is released only once it has been obtained: the hash is
  // destroyed only if it was created, and the provider is closed after any hash work. Any failure
  // along the way leaves text empty.
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
    return {};
  }
  std::string text;
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::array<unsigned char, kSha256Bytes> digest{};
  if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
    // BCryptHashData takes a non-const pointer, so the const is cast away. The finish call must be
    // given exactly the 32-byte length of a SHA-256 digest.
    if (BCryptHashData(hash, const_cast<PUCHAR>(bytes), size, 0) == 0 &&
        BCryptFinishHash(hash, digest.data(), kSha256Bytes, 0) == 0) {
      text = Hex(digest.data(), digest.size());
    }
    BCryptDestroyHash(hash);
  }
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return text;
}

// The SSL chain policy's verdict in words.
std::string ChainProblem(DWORD error) {
  // The CERT_E_ constants are HRESULTs, so the DWORD from the policy status is cast to compare
  // with them. Any other code falls to StatusText with its hex value.
  switch (static_cast<HRESULT>(error)) {
    case CERT_E_UNTRUSTEDROOT:
      return "unknown certificate authority";
    case CERT_E_CHAINING:
      return "incomplete certificate chain";
    case CERT_E_CN_NO_MATCH:
      return "certificate issued for another host name";
    case CERT_E_EXPIRED:
      return "certificate expired or not yet valid";
    case CERT_E_REVOKED:
      return "certificate revoked";
    case CERT_E_WRONG_USAGE:
      return "certificate not for a server";
    default:
      return StatusText("certificate refused", static_cast<SECURITY_STATUS>(error));
  }
}

// Frees the certificate context that PeerCertificate obtains. Wrapping it in CertPtr releases it
// on every return path of PeerFingerprint and VerifyProblem.
struct CertFree {
  void operator()(const CERT_CONTEXT* cert) const { CertFreeCertificateContext(cert); }
};
using CertPtr = std::unique_ptr<const CERT_CONTEXT, CertFree>;

// Does no socket I/O. The caller passes encrypted bytes from the socket to Feed, which queues them
// in in_. Handshake and Read consume in_. Handshake, Write and Shutdown append records to out_,
// which the caller drains with TakeOutput and sends. The order is: CreateTlsEngine (Init), then
// Handshake until kDone, then Read and Write, then Shutdown.
class SchannelEngine : public TlsEngine {
 public:
  // Each handle is released only if it was acquired. The context goes first because it was made
  // from the credentials.
  ~SchannelEngine() override {
    if (have_context_) DeleteSecurityContext(&context_);
    if (have_credentials_) FreeCredentialsHandle(&credentials_);
  }

  // Manual validation keeps Schannel from rejecting an untrusted certificate during the handshake.
  // No default credentials means no client certificate is offered on its own. host_ is kept for
  // the target name of every InitializeSecurityContextA call and for the name check in
  // VerifyProblem.
  bool Init(const std::string& host, std::string& failure) {
    host_ = host;
    SCHANNEL_CRED cred{};
    cred.dwVersion = SCHANNEL_CRED_VERSION;
    cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    const SECURITY_STATUS status =
        AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND,
                                  nullptr, &cred, nullptr, nullptr, &credentials_, &expiry);
    if (status != SEC_E_OK) {
      failure = StatusText("cannot set up TLS", status);
      return false;
    }
    have_credentials_ = true;
    return true;
  }

  void Feed(std::string_view bytes) override { in_.append(bytes.data(), bytes.size()); }

  // Appends to the caller's buffer rather than replacing it, then empties out_, so each encrypted
  // byte is handed out only once.
  void TakeOutput(std::string& bytes) override {
    bytes += out_;
    out_.clear();
  }

  // The first call has no context: it passes no input and produces the first handshake message in
  // out_. Later calls pass all of in_ as the token. The second, empty input buffer comes back as
  // SECBUFFER_EXTRA when in_ held more than one step.
  Step Handshake() override {
    for (;;) {
      if (have_context_ && in_.empty()) return Step::kNeedInput;
      SecBuffer in_buffers[2] = {};
      in_buffers[0].BufferType = SECBUFFER_TOKEN;
      in_buffers[0].pvBuffer = in_.data();
      in_buffers[0].cbBuffer = static_cast<unsigned long>(in_.size());
      in_buffers[1].BufferType = SECBUFFER_EMPTY;
      SecBufferDesc in_desc{SECBUFFER_VERSION, 2, in_buffers};
      SecBuffer out_buffers[2] = {};
      out_buffers[0].BufferType = SECBUFFER_TOKEN;
      out_buffers[1].BufferType = SECBUFFER_ALERT;
      SecBufferDesc out_desc{SECBUFFER_VERSION, 2, out_buffers};
      unsigned long attributes = 0;
      TimeStamp expiry;
      const SECURITY_STATUS status = InitializeSecurityContextA(
          &credentials_, have_context_ ? &context_ : nullptr, const_cast<char*>(host_.c_str()),
          kContextFlags, 0, 0, have_context_ ? &in_desc : nullptr, 0,
          have_context_ ? nullptr : &context_, &out_desc, &attributes, &expiry);
      // The context handle becomes valid only after the first call succeeds. From then on it is
      // passed back in, and it is released by the destructor.
      if (!have_context_ && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED)) {
        have_context_ = true;
      }
      // ISC_REQ_ALLOCATE_MEMORY makes SSPI allocate these buffers, so each one is freed here. Only
      // token bytes are queued for the server; the alert buffer is freed unsent.
      for (SecBuffer& out : out_buffers) {
        if (out.pvBuffer != nullptr) {
          if (out.cbBuffer > 0 && out.BufferType == SECBUFFER_TOKEN) {
            out_.append(static_cast<const char*>(out.pvBuffer), out.cbBuffer);
          }
          FreeContextBuffer(out.pvBuffer);
        }
      }
      // in_ stays whole so that the next Feed can complete the record.
      if (status == SEC_E_INCOMPLETE_MESSAGE) return Step::kNeedInput;
      // What the server sent beyond this step stays for the next one.
      if (have_context_ && in_buffers[1].BufferType == SECBUFFER_EXTRA &&
          in_buffers[1].cbBuffer > 0) {
        // The extra bytes are the tail of in_. For example, with 1000 bytes in in_ and 200 extra,
        // the first 800 are erased and the last 200 kept.
        in_.erase(0, in_.size() - in_buffers[1].cbBuffer);
      } else if (status != SEC_E_INCOMPLETE_MESSAGE) {
        in_.clear();
      }
      // Write needs the stream sizes to lay out the header, data and trailer of each record, so a
      // handshake without them fails.
      if (status == SEC_E_OK) {
        if (QueryContextAttributesA(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK) {
          failure_ = "cannot read the TLS record sizes";
          return Step::kFailed;
        }
        handshake_done_ = true;
        return Step::kDone;
      }
      // When bytes from the server remain, the loop handles them at once instead of waiting for
      // another Feed.
      if (status == SEC_I_CONTINUE_NEEDED) {
        if (in_.empty()) return Step::kNeedInput;
        continue;
      }
      // The engine has no client certificate to offer, so a server that demands one ends the
      // handshake.
      if (status == SEC_I_INCOMPLETE_CREDENTIALS) {
        failure_ = "the server asks for a client certificate";
        return Step::kFailed;
      }
      failure_ = StatusText("the TLS handshake failed", status);
      return Step::kFailed;
    }
  }

  // Hands out what is already decrypted in plain_, then decrypts further records, stopping at
  // max_bytes. For example, with max_bytes 100 and 30 bytes in plain_, it takes those 30. If
  // DecryptOne then adds 120, it takes 70 and leaves 50 for the next call.
  Step Read(std::string& plain, std::size_t max_bytes) override {
    std::size_t total = 0;
    while (total < max_bytes) {
      if (!plain_.empty()) {
        const std::size_t take = std::min(plain_.size(), max_bytes - total);
        plain.append(plain_, 0, take);
        plain_.erase(0, take);
        total += take;
        continue;
      }
      if (closed_) break;
      const Step step = DecryptOne();
      if (step == Step::kDone) continue;
      if (total > 0) break;  // the bytes first; the end or the fault next time
      return step;
    }
    // If nothing was obtained and no fault was returned, the result is either the end of the
    // stream or a wait for more bytes.
    if (total > 0) return Step::kDone;
    return closed_ ? Step::kClosed : Step::kNeedInput;
  }

  // Splits the data into chunks of at most cbMaximumMessage and encrypts each in place as one
  // record made of header, data and trailer. For example, with a maximum of 16384, 40000 bytes
  // become records of 16384, 16384 and 7232 bytes of data.
  Step Write(std::string_view plain) override {
    if (!handshake_done_) {
      failure_ = "no TLS session";
      return Step::kFailed;
    }
    std::vector<char> record;
    while (!plain.empty()) {
      const std::size_t chunk = std::min<std::size_t>(plain.size(), sizes_.cbMaximumMessage);
      record.assign(sizes_.cbHeader + chunk + sizes_.cbTrailer, 0);
      std::memcpy(record.data() + sizes_.cbHeader, plain.data(), chunk);
      SecBuffer buffers[4] = {};
      buffers[0] = {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record.data()};
      buffers[1] = {static_cast<unsigned long>(chunk), SECBUFFER_DATA,
                    record.data() + sizes_.cbHeader};
      buffers[2] = {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER,
                    record.data() + sizes_.cbHeader + chunk};
      buffers[3].BufferType = SECBUFFER_EMPTY;
      SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
      const SECURITY_STATUS status = EncryptMessage(&context_, 0, &desc, 0);
      if (status != SEC_E_OK) {
        failure_ = StatusText("cannot encrypt", status);
        return Step::kFailed;
      }
      // The length comes from the buffer sizes after EncryptMessage rather than from the reserved
      // size, so only what the call filled in is queued.
      out_.append(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
      plain.remove_prefix(chunk);
    }
    return Step::kDone;
  }

  // Applies the shutdown control token; one more InitializeSecurityContextA call then yields the
  // closing record in out_, which the caller must still drain with TakeOutput. Clearing
  // handshake_done_ makes Write refuse and makes a second Shutdown do nothing.
  void Shutdown() override {
    if (!handshake_done_) return;
    DWORD type = SCHANNEL_SHUTDOWN;
    SecBuffer token{sizeof type, SECBUFFER_TOKEN, &type};
    SecBufferDesc token_desc{SECBUFFER_VERSION, 1, &token};
    if (ApplyControlToken(&context_, &token_desc) != SEC_E_OK) return;
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc out_desc{SECBUFFER_VERSION, 1, &out};
    unsigned long attributes = 0;
    TimeStamp expiry;
    const SECURITY_STATUS status = InitializeSecurityContextA(
        &credentials_, &context_, const_cast<char*>(host_.c_str()), kContextFlags, 0, 0, nullptr, 0,
        nullptr, &out_desc, &attributes, &expiry);
    if (out.pvBuffer != nullptr) {
      if (status == SEC_E_OK && out.cbBuffer > 0) {
        out_.append(static_cast<const char*>(out.pvBuffer), out.cbBuffer);
      }
      FreeContextBuffer(out.pvBuffer);
    }
    handshake_done_ = false;
  }

  // Hashes the encoded certificate as the server sent it. The result is empty when there is no
  // context or no certificate.
  std::string PeerFingerprint() const override {
    const CertPtr cert = PeerCertificate();
    if (!cert) return {};
    return Sha256Hex(cert->pbCertEncoded, cert->cbCertEncoded);
  }

  // Builds a chain from the peer's certificate, using the store that came with it as extra
  // certificates and asking for server-authentication usage. The SSL policy then checks the chain
  // and host_. An empty string means accepted; otherwise the problem is given in words.
  std::string VerifyProblem() const override {
    const CertPtr cert = PeerCertificate();
    if (!cert) return "the server sent no certificate";
    CERT_CHAIN_PARA chain_para{};
    chain_para.cbSize = sizeof chain_para;
    LPSTR server_auth = const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH);
    chain_para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chain_para.RequestedUsage.Usage.cUsageIdentifier = 1;
    chain_para.RequestedUsage.Usage.rgpszUsageIdentifier = &server_auth;
    const CERT_CHAIN_CONTEXT* chain = nullptr;
    if (!CertGetCertificateChain(nullptr, cert.get(), nullptr, cert->hCertStore, &chain_para, 0,
                                 nullptr, &chain)) {
      return StatusText("cannot build the certificate chain",
                        static_cast<SECURITY_STATUS>(GetLastError()));
    }
    // pwszServerName points into this string, so it must outlive the policy call below.
    std::wstring server = Wide(host_);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = server.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS verdict{};
    verdict.cbSize = sizeof verdict;
    const BOOL checked =
        CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &verdict);
    // The verdict is held in its own struct, so the chain can be freed before the verdict is read.
    CertFreeCertificateChain(chain);
    if (!checked) return "cannot check the certificate chain";
    return verdict.dwError == 0 ? std::string() : ChainProblem(verdict.dwError);
  }

  std::string Failure() const override { return failure_; }

 private:
  // The attribute hands back a certificate reference that must be freed, so it is wrapped in
  // CertPtr. The API takes a non-const handle, hence the cast in a const method.
  CertPtr PeerCertificate() const {
    if (!have_context_) return nullptr;
    const CERT_CONTEXT* cert = nullptr;
    if (QueryContextAttributesA(const_cast<CtxtHandle*>(&context_), SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                &cert) != SEC_E_OK) {
      return nullptr;
    }
    return CertPtr(cert);
  }

  // Decrypts the first whole record of in_ into plain_.
  Step DecryptOne() {
    // One data buffer covers all of in_, and three empty buffers let Schannel mark the header, the
    // plain data, the trailer and any extra bytes. Decryption happens in place.
    if (in_.empty()) return Step::kNeedInput;
    SecBuffer buffers[4] = {};
    buffers[0] = {static_cast<unsigned long>(in_.size()), SECBUFFER_DATA, in_.data()};
    for (int i = 1; i < 4; ++i) buffers[i].BufferType = SECBUFFER_EMPTY;
    SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS status = DecryptMessage(&context_, &desc, 0, nullptr);
    // The record is not whole yet, so in_ stays as it is until more bytes are fed.
    if (status == SEC_E_INCOMPLETE_MESSAGE) return Step::kNeedInput;
    if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE && status != SEC_I_CONTEXT_EXPIRED) {
      failure_ = StatusText("a TLS record is broken", status);
      return Step::kFailed;
    }
    // The buffers point into in_: copy out before in_ changes.
    std::string extra;
    for (const SecBuffer& buffer : buffers) {
      if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0) {
        plain_.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
      } else if (buffer.BufferType == SECBUFFER_EXTRA && buffer.cbBuffer > 0) {
        extra.assign(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
      }
    }
    // The extra bytes start the next record. in_ becomes empty when the record ended exactly at
    // the end of the input.
    in_ = std::move(extra);
    // The server has closed the session. closed_ stops Read from decrypting again, and bytes
    // decrypted together with the close are still handed out first.
    if (status == SEC_I_CONTEXT_EXPIRED) {
      closed_ = true;
      return plain_.empty() ? Step::kClosed : Step::kDone;
    }
    if (status == SEC_I_RENEGOTIATE) {
      // The server sent handshake messages after the handshake (TLS 1.3
      // session tickets, a key update): they go through the handshake.
      const Step step = Handshake();
      // Only a failed handshake is passed on; any other step counts as done for Read.
      if (step == Step::kFailed) return step;
    }
    return Step::kDone;
  }

  std::string host_;
  CredHandle credentials_{};
  CtxtHandle context_{};
  // Tell whether the destructor and PeerCertificate may use the two handles.
  bool have_credentials_ = false;
  bool have_context_ = false;
  // Set once the stream sizes are known. Write and Shutdown require it.
  bool handshake_done_ = false;
  bool closed_ = false;
  // Valid only after the handshake has finished.
  SecPkgContext_StreamSizes sizes_{};
  std::string in_;     // encrypted bytes from the server not yet used
  std::string out_;    // encrypted bytes for the server
  std::string plain_;  // decrypted bytes not yet handed out
  std::string failure_;
};

}  // namespace

// Returns null, with failure set, when the credentials cannot be acquired. The handshake has not
// started, so the first Handshake call produces the first bytes to send.
std::unique_ptr<TlsEngine> CreateTlsEngine(const std::string& host, std::string& failure) {
  auto engine = std::make_unique<SchannelEngine>();
  if (!engine->Init(host, failure)) return nullptr;
  return engine;
}

}  // namespace plat::net::backend
