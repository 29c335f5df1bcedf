// The UIDL of a message: a stable 64-digit identifier derived from the NNTP
// server and the article's message-id, so that the host recognises an article
// it has already downloaded in every later poll.
#pragma once

#include <string>

#include "plugin/gateway/xover_status.h"
#include "plugin/settings/blowfish_cfb8.h"

namespace orvane::gateway {

// Computes UIDs for the entries of one NNTP server. The cipher key schedule
// is computed once, in the constructor.
class TEntryUid {
 public:
  TEntryUid(const std::string& host, int port);

  // 64 upper-case hexadecimal digits. The seed is the message-id without its
  // first character (when longer than 2 characters), else the date (when
  // longer than 2), else xref + from + group + subject, repeated to at least
  // 40 characters; it is enciphered with Blowfish in 8-bit cipher feedback
  // keyed by host + port, and the first 32 bytes are written out.
  std::string Of(const TXoverStatus& entry) const;

  // The cipher key text: the first 64 characters of host + decimal port.
  static std::string KeyText(const std::string& host, int port);

 private:
  BlowfishCfb8 cipher_;
};

}  // namespace orvane::gateway
