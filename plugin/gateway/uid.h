// The UIDL of a message: a stable 64-digit identifier derived from the NNTP
// server and the article's message-id, so that the host recognises an article
// it has already downloaded in every later poll.
#pragma once

#include <span>
#include <string>
#include <vector>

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
  // Of for each entry, in order; faster than one call per entry.
  std::vector<std::string> Of(std::span<const TXoverStatus> entries) const;
  // Of for the entry of each entry line (see ParseEntryLine), in order.
  std::vector<std::string> OfEntryLines(std::span<const std::string> lines) const;

  // The cipher key text: the first 64 characters of host + decimal port.
  static std::string KeyText(const std::string& host, int port);

 private:
  // The UIDs of seed prefixes (kUidBytes characters each).
  std::vector<std::string> UidsOfSeeds(const std::vector<std::string>& seeds) const;

  BlowfishCfb8 cipher_;
};

}  // namespace orvane::gateway
