#include "plugin/gateway/uid.h"

namespace orvane::gateway {

namespace {
constexpr size_t kSeedMin = 40;
constexpr size_t kUidBytes = 32;

// Repeats `unit` until the text has at least kSeedMin characters.
std::string RepeatToMin(const std::string& unit) {
  std::string seed;
  while (seed.size() < kSeedMin) seed += unit;
  return seed;
}
}  // namespace

std::string TEntryUid::KeyText(const std::string& host, int port) {
  return (host + std::to_string(port)).substr(0, 64);
}

TEntryUid::TEntryUid(const std::string& host, int port) : cipher_(KeyText(host, port)) {}

std::string TEntryUid::Of(const TXoverStatus& entry) const {
  std::string seed;
  if (entry.message_id.size() > 2) {
    seed = RepeatToMin(entry.message_id.substr(1));
  } else if (entry.date.size() > 2) {
    seed = RepeatToMin(entry.date);
  } else {
    seed = entry.xref + entry.from + entry.group + entry.subject;
    if (seed.empty()) {
      seed.assign(kSeedMin, ' ');
    } else {
      while (seed.size() < kSeedMin) seed += seed;
    }
  }
  std::string cipher = cipher_.Encrypt(seed);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uid;
  uid.reserve(kUidBytes * 2);
  for (size_t i = 0; i < kUidBytes && i < cipher.size(); ++i) {
    auto b = static_cast<unsigned char>(cipher[i]);
    uid += kHex[b >> 4];
    uid += kHex[b & 15];
  }
  return uid;
}

}  // namespace orvane::gateway
