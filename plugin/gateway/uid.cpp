#include "plugin/gateway/uid.h"

namespace orvane::gateway {

namespace {
// Bytes of the enciphered seed that make the UID. In 8-bit cipher feedback
// an output byte depends only on the input bytes up to it, so enciphering
// the first kUidBytes of the seed gives the same UID as enciphering all of
// it (the seed has at least 40 characters).
constexpr size_t kUidBytes = 32;
}  // namespace

std::string TEntryUid::KeyText(const std::string& host, int port) {
  return (host + std::to_string(port)).substr(0, 64);
}

TEntryUid::TEntryUid(const std::string& host, int port) : cipher_(KeyText(host, port)) {}

namespace {

// The first kUidBytes characters of the seed of an entry (see
// TEntryUid::Of), from its fields: repeating a text, or doubling it, until
// it is long enough gives the text over and over from its start.
std::string SeedPrefix(std::string_view message_id, std::string_view date, std::string_view xref,
                       std::string_view from, std::string_view group, std::string_view subject) {
  std::string unit;
  if (message_id.size() > 2) {
    unit = message_id.substr(1);
  } else if (date.size() > 2) {
    unit = date;
  } else {
    unit.append(xref).append(from).append(group).append(subject);
    if (unit.empty()) unit.assign(1, ' ');
  }
  std::string seed;
  seed.reserve(kUidBytes + unit.size());
  while (seed.size() < kUidBytes) seed += unit;
  seed.resize(kUidBytes);
  return seed;
}

std::string SeedPrefix(const TXoverStatus& e) {
  return SeedPrefix(e.message_id, e.date, e.xref, e.from, e.group, e.subject);
}

// The UID text of the enciphered seed: its first kUidBytes bytes in hex.
std::string UidText(std::string_view cipher) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char text[kUidBytes * 2];
  size_t n = 0;
  for (size_t i = 0; i < kUidBytes && i < cipher.size(); ++i) {
    auto b = static_cast<unsigned char>(cipher[i]);
    text[n++] = kHex[b >> 4];
    text[n++] = kHex[b & 15];
  }
  return std::string(text, n);
}

}  // namespace

std::string TEntryUid::Of(const TXoverStatus& entry) const {
  return UidText(cipher_.Encrypt(SeedPrefix(entry)));
}

std::vector<std::string> TEntryUid::Of(std::span<const TXoverStatus> entries) const {
  std::vector<std::string> seeds;
  seeds.reserve(entries.size());
  for (const TXoverStatus& entry : entries) seeds.push_back(SeedPrefix(entry));
  return UidsOfSeeds(seeds);
}

std::vector<std::string> TEntryUid::OfEntryLines(std::span<const std::string> lines) const {
  std::vector<std::string> seeds;
  seeds.reserve(lines.size());
  for (const std::string& line : lines) {
    const EntryFields f = SplitEntryLine(line);
    seeds.push_back(SeedPrefix(f[5], f[4], f[9], f[3], f[0], f[2]));
  }
  return UidsOfSeeds(seeds);
}

std::vector<std::string> TEntryUid::UidsOfSeeds(const std::vector<std::string>& seeds) const {
  const std::vector<std::string_view> views(seeds.begin(), seeds.end());
  std::vector<std::string> uids = cipher_.EncryptEach(views);
  for (std::string& uid : uids) uid = UidText(uid);
  return uids;
}

}  // namespace orvane::gateway
