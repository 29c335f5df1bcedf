// Registry access on Win32: the system registry. Keys are opened for each
// call and closed on every exit path.
#include "platform/registry.h"

#include <windows.h>

#include <vector>

namespace plat::registry {
namespace {

// A value outside the listed roots falls back to the current user.
HKEY RootKey(Root root) {
  switch (root) {
    case Root::kCurrentUser:
      return HKEY_CURRENT_USER;
    case Root::kLocalMachine:
      return HKEY_LOCAL_MACHINE;
    case Root::kClassesRoot:
      return HKEY_CLASSES_ROOT;
  }
  return HKEY_CURRENT_USER;
}

// Strips leading backslashes because the API takes paths relative to the root; for example,
// "\\Software\\X" becomes "Software\\X". A path made only of backslashes becomes empty, which
// DeleteKeyTree refuses.
std::string KeyPath(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  return std::string(key);
}

// An open key, closed when it goes out of scope.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  bool Open(Root root, std::string_view path, REGSAM access) {
    return ::RegOpenKeyExA(RootKey(root), KeyPath(path).c_str(), 0, access, &key_) == ERROR_SUCCESS;
  }
  // Opens the key if it exists and creates it, with any missing parents, if not. The key is
  // non-volatile, so it persists across restarts. Every writer goes through this, so writing to a
  // missing key creates it.
  bool Create(Root root, std::string_view path) {
    return ::RegCreateKeyExA(RootKey(root), KeyPath(path).c_str(), 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key_,
                             nullptr) == ERROR_SUCCESS;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Deletes `name` below `parent` with everything under it.
bool DeleteTree(HKEY parent, const std::string& name) {
  {
    // The names of all children are collected before any deletion, because deleting while
    // enumerating by index would shift the indices. Each child tree is then deleted depth first,
    // and the handle is closed before the now-empty key is deleted. Failures in children are not
    // checked; the final delete fails if anything is left below.
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | KEY_WRITE, &raw) != ERROR_SUCCESS) {
      return false;
    }
    std::vector<std::string> children;
    // 256 bytes hold the longest registry key name, 255 characters, plus its terminator.
    char child[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof(child);
      if (::RegEnumKeyExA(raw, i, child, &size, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      // After the call, size holds the name's length without the terminator.
      children.emplace_back(child, size);
    }
    for (const std::string& c : children) DeleteTree(raw, c);
    ::RegCloseKey(raw);
  }
  return ::RegDeleteKeyA(parent, name.c_str()) == ERROR_SUCCESS;
}

}  // namespace

// Returns nullopt when the key or value is missing, when the type is not REG_DWORD, or when the
// stored size is not four bytes.
std::optional<uint32_t> ReadDword(Root root, std::string_view key, std::string_view value) {
  Key k;
  if (!k.Open(root, key, KEY_READ)) return std::nullopt;
  const std::string name(value);
  DWORD type = 0, data = 0, size = sizeof(data);
  if (::RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data),
                         &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(data)) {
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> ReadString(Root root, std::string_view key, std::string_view value) {
  Key k;
  if (!k.Open(root, key, KEY_READ)) return std::nullopt;
  const std::string name(value);
  // Makes two queries: the first learns the type and the size in bytes, the second fills a buffer
  // of that size. REG_EXPAND_SZ text is returned without expansion.
  DWORD type = 0, size = 0;
  if (::RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  std::string data(size, '\0');
  if (size > 0 &&
      ::RegQueryValueExA(k.get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The string is trimmed to the bytes written, then stripped of trailing NULs, since a stored
  // value may end in one, several or none.
  data.resize(size);
  while (!data.empty() && data.back() == '\0') data.pop_back();
  return data;
}

// Uses the same two queries but keeps the raw bytes. An empty value skips the second query and
// gives an empty string.
std::optional<std::string> ReadBinary(Root root, std::string_view key, std::string_view value) {
  Key k;
  if (!k.Open(root, key, KEY_READ)) return std::nullopt;
  const std::string name(value);
  DWORD type = 0, size = 0;
  if (::RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_BINARY) {
    return std::nullopt;
  }
  std::string data(size, '\0');
  if (size > 0 &&
      ::RegQueryValueExA(k.get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size);
  return data;
}

bool WriteDword(Root root, std::string_view key, std::string_view value, uint32_t data) {
  Key k;
  if (!k.Create(root, key)) return false;
  const std::string name(value);
  const DWORD d = data;
  return ::RegSetValueExA(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d),
                          sizeof(d)) == ERROR_SUCCESS;
}

// The size includes the terminator, as REG_SZ expects; for example, "abc" is stored as four bytes.
// The text is copied to get that terminator.
bool WriteString(Root root, std::string_view key, std::string_view value, std::string_view data) {
  Key k;
  if (!k.Create(root, key)) return false;
  const std::string name(value);
  const std::string text(data);
  return ::RegSetValueExA(k.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// Stores the bytes exactly as given; zero bytes are allowed.
bool WriteBinary(Root root, std::string_view key, std::string_view value, std::string_view data) {
  Key k;
  if (!k.Create(root, key)) return false;
  const std::string name(value);
  return ::RegSetValueExA(k.get(), name.c_str(), 0, REG_BINARY,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

bool KeyExists(Root root, std::string_view key) {
  Key k;
  return k.Open(root, key, KEY_READ);
}

bool CreateKey(Root root, std::string_view key) {
  Key k;
  return k.Create(root, key);
}

// A key that is already absent counts as success. The result is judged by whether the key still
// exists afterwards, not by what DeleteTree returned.
bool DeleteKeyTree(Root root, std::string_view key) {
  const std::string path = KeyPath(key);
  if (path.empty()) return false;  // never the root itself
  if (!KeyExists(root, path)) return true;
  DeleteTree(RootKey(root), path);
  return !KeyExists(root, path);
}

// A missing key and a missing value both count as success.
bool DeleteValue(Root root, std::string_view key, std::string_view value) {
  Key k;
  if (!k.Open(root, key, KEY_READ | KEY_WRITE)) return true;  // no key, no value
  const std::string name(value);
  const LONG r = ::RegDeleteValueA(k.get(), name.c_str());
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

// Returns names in enumeration order, or an empty list when the key cannot be opened.
std::vector<std::string> SubKeys(Root root, std::string_view key) {
  std::vector<std::string> out;
  Key k;
  if (!k.Open(root, key, KEY_READ)) return out;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof(name);
    if (::RegEnumKeyExA(k.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    out.emplace_back(name, size);
  }
  return out;
}

void SetRegistryFile(const std::string&) {}  // the system registry needs no file

}  // namespace plat::registry
