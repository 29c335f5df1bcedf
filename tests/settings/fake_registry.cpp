// In-memory stand-in for platform/registry.h, linked into the settings tests only while
// the real backend (target orvane_platform) does not exist. Keys and value names compare
// without regard to case; a leading "\" is ignored.
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "platform/registry.h"

namespace plat::registry {
namespace {

// Drops one leading backslash and lowercases each byte with std::tolower, so "\Software\X" and
// "software\x" give the same string; a second leading backslash is kept.
std::string Norm(std::string_view text) {
  if (!text.empty() && text[0] == '\\') text.remove_prefix(1);
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

using Value = std::variant<uint32_t, std::string>;
// Keys are stored flat, one entry per (root, normalised path), each holding values by normalised
// name as either a DWORD or a string; a key's parent path need not exist.
struct Store {
  std::mutex lock;
  std::map<std::pair<int, std::string>, std::map<std::string, Value>> keys;
};
// A function-local static is built on first use and shared by every call, which takes lock before
// touching keys.
Store& S() {
  static Store store;
  return store;
}
std::pair<int, std::string> K(Root root, std::string_view key) {
  return {static_cast<int>(root), Norm(key)};
}

}  // namespace

std::optional<uint32_t> ReadDword(Root root, std::string_view key, std::string_view value) {
  std::lock_guard<std::mutex> g(S().lock);
  auto k = S().keys.find(K(root, key));
  if (k == S().keys.end()) return std::nullopt;
  auto v = k->second.find(Norm(value));
  // A value stored with the other type reads as absent, so a string "1" under a name makes
  // ReadDword return nullopt.
  if (v == k->second.end() || !std::holds_alternative<uint32_t>(v->second)) return std::nullopt;
  return std::get<uint32_t>(v->second);
}

std::optional<std::string> ReadString(Root root, std::string_view key, std::string_view value) {
  std::lock_guard<std::mutex> g(S().lock);
  auto k = S().keys.find(K(root, key));
  if (k == S().keys.end()) return std::nullopt;
  auto v = k->second.find(Norm(value));
  if (v == k->second.end() || !std::holds_alternative<std::string>(v->second)) return std::nullopt;
  return std::get<std::string>(v->second);
}

bool WriteDword(Root root, std::string_view key, std::string_view value, uint32_t data) {
  std::lock_guard<std::mutex> g(S().lock);
  // operator[] creates the key and the value on first write, so no CreateKey is needed; a value of
  // either type is replaced.
  S().keys[K(root, key)][Norm(value)] = data;
  return true;
}

bool WriteString(Root root, std::string_view key, std::string_view value, std::string_view data) {
  std::lock_guard<std::mutex> g(S().lock);
  S().keys[K(root, key)][Norm(value)] = std::string(data);
  return true;
}

bool KeyExists(Root root, std::string_view key) {
  std::lock_guard<std::mutex> g(S().lock);
  return S().keys.count(K(root, key)) > 0;
}

bool CreateKey(Root root, std::string_view key) {
  std::lock_guard<std::mutex> g(S().lock);
  S().keys[K(root, key)];
  return true;
}

bool DeleteKeyTree(Root root, std::string_view key) {
  std::lock_guard<std::mutex> g(S().lock);
  const auto base = K(root, key);
  for (auto it = S().keys.begin(); it != S().keys.end();) {
    // A key is removed when it equals base or starts with base plus a backslash; the separator
    // keeps "a\bc" out of a delete of "a\b".
    const bool below =
        it->first.first == base.first &&
        (it->first.second == base.second || it->first.second.rfind(base.second + "\\", 0) == 0);
    // erase returns the following element, so the loop stays valid while removing entries.
    it = below ? S().keys.erase(it) : std::next(it);
  }
  return true;
}

bool DeleteValue(Root root, std::string_view key, std::string_view value) {
  std::lock_guard<std::mutex> g(S().lock);
  auto k = S().keys.find(K(root, key));
  // A missing key or value is no error: nothing is erased and true is still returned.
  if (k != S().keys.end()) k->second.erase(Norm(value));
  return true;
}

std::vector<std::string> SubKeys(Root, std::string_view) { return {}; }

void SetRegistryFile(const std::string&) {}

}  // namespace plat::registry
