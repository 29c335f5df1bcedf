// Modules and version resources on Win32.
#include "platform/module.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/internal.h"

namespace plat {

namespace win32 {

// The module holding this code, found from this function's own address and looked up once; the
// reference count is not raised, and it stays null if the lookup failed.
void* BackendModule() {
  static HMODULE module = [] {
    HMODULE m = nullptr;
    ::GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&BackendModule), &m);
    return m;
  }();
  return module;
}

}  // namespace win32

// Empty when the address lies in no module; a longer path comes back cut to MAX_PATH characters.
std::string ModulePathOf(const void* address) {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &module)) {
    return {};
  }
  char path[MAX_PATH + 1] = {};
  DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
  return std::string(path, n);
}

void* FindInMainProgram(std::string_view name) {
  const std::string n(name);
  // The named export of the program's executable, or null when it has none.
  return reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA(nullptr), n.c_str()));
}

Library::~Library() { Unload(); }

// Any earlier module is freed first, so a failed Load leaves the Library empty. The error reads
// like "path: error 126: text", with trailing CR, LF and spaces trimmed and the text part omitted
// when the system has none.
bool Library::Load(const std::string& path, std::string& error) {
  Unload();
  HMODULE module = ::LoadLibraryA(path.c_str());
  if (module == nullptr) {
    const DWORD code = ::GetLastError();
    char text[512] = {};
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               code, 0, text, sizeof(text), nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "error %lu", static_cast<unsigned long>(code));
    error = path + ": " + prefix + (n > 0 ? ": " + std::string(text, n) : std::string());
    return false;
  }
  handle_ = module;
  return true;
}

void* Library::Find(std::string_view name) const {
  if (handle_ == nullptr) return nullptr;
  const std::string n(name);
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), n.c_str()));
}

void Library::Unload() {
  if (handle_ != nullptr) {
    ::FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
}

namespace {

// One node of the version-information tree as the resource stores it:
// length, value length, type, a UTF-16 key, padding to 32 bits, the value,
// padding, then the child nodes.
struct VersionNode {
  const BYTE* begin = nullptr;
  const BYTE* end = nullptr;  // end of the node (begin + length, clamped)
  std::wstring key;
  const BYTE* children = nullptr;
};

// Rounds the offset from base, not the address, up to a multiple of 4: offset 6 gives 8, offset 8
// stays 8.
const BYTE* AlignUp(const BYTE* base, const BYTE* p) {
  return base + ((p - base + 3) & ~static_cast<std::ptrdiff_t>(3));
}

// Reads the node at `p`; false when it does not fit into [base, limit).
bool ReadNode(const BYTE* base, const BYTE* p, const BYTE* limit, VersionNode& node) {
  if (limit - p < 6) return false;
  WORD length, valueLength, type;
  std::memcpy(&length, p, 2);
  std::memcpy(&valueLength, p + 2, 2);
  std::memcpy(&type, p + 4, 2);
  // The length must cover the three header words and fit before limit, so node.end never passes
  // limit.
  if (length < 6 || length > limit - p) return false;
  node.begin = p;
  node.end = p + length;
  node.key.clear();
  const BYTE* q = p + 6;
  // The key ends at its NUL or at the node's end, whichever comes first.
  while (q + 2 <= node.end) {
    wchar_t c;
    std::memcpy(&c, q, 2);
    q += 2;
    if (c == 0) break;
    node.key.push_back(c);
  }
  q = AlignUp(base, q);
  // Text values count UTF-16 units, binary values bytes.
  const std::size_t valueBytes = type == 1 ? valueLength * 2u : valueLength;
  q = AlignUp(base, q + valueBytes);
  // A value that claims more than the node holds leaves no room for children.
  node.children = q > node.end ? node.end : q;
  return true;
}

template <typename Fn>
void ForEachChild(const BYTE* base, const VersionNode& parent, Fn fn) {
  const BYTE* p = parent.children;
  VersionNode child;
  // Each child must fit inside its parent; the walk stops at the first one that does not.
  while (p < parent.end && ReadNode(base, p, parent.end, child)) {
    fn(child);
    p = AlignUp(base, child.end);
  }
}

// Converts to the ANSI code page; characters it cannot hold become the system's default character.
std::string Narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(n, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

}  // namespace

// Keys are the query paths; the map is empty when the file has no version resource or it cannot be
// read.
std::map<std::string, std::string> ReadVersionResource(const std::string& modulePath) {
  std::map<std::string, std::string> out;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(modulePath.c_str(), &ignored);
  if (size == 0) return out;
  std::vector<BYTE> block(size);
  if (!::GetFileVersionInfoA(modulePath.c_str(), 0, size, block.data())) return out;

  // The translation: first language and code page pair.
  void* value = nullptr;
  UINT length = 0;
  if (::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) &&
      length >= 4) {
    WORD pair[2];
    std::memcpy(pair, value, 4);
    char text[16];
    // Language then code page, four hex digits each: 0x0409 and 0x04E4 give "040904E4".
    std::snprintf(text, sizeof(text), "%04X%04X", pair[0], pair[1]);
    out["\\VarFileInfo\\Translation"] = text;
  }

  // Every string of every string table. The names come from walking the
  // block; the values from VerQueryValueA, so they are the system's ANSI form.
  const BYTE* base = block.data();
  VersionNode root;
  // Only the translation is returned when the root node does not fit the block.
  if (!ReadNode(base, base, base + size, root)) return out;
  ForEachChild(base, root, [&](const VersionNode& info) {
    if (info.key != L"StringFileInfo") return;
    ForEachChild(base, info, [&](const VersionNode& table) {
      const std::string tableKey = Narrow(table.key);
      ForEachChild(base, table, [&](const VersionNode& entry) {
        const std::string path = "\\StringFileInfo\\" + tableKey + "\\" + Narrow(entry.key);
        void* text = nullptr;
        UINT chars = 0;
        if (::VerQueryValueA(block.data(), path.c_str(), &text, &chars) && text != nullptr) {
          const char* s = static_cast<const char*>(text);
          // strnlen keeps the copy within the length reported; a string the query cannot find
          // still gets its key, with an empty value.
          out[path] = std::string(s, ::strnlen(s, chars));
        } else {
          out[path] = std::string();
        }
      });
    });
  });
  return out;
}

}  // namespace plat
