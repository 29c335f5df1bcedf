// TWin32Handle: owns one handle of the Win32 API and releases it with the
// function its kind needs (CloseHandle, RegCloseKey, FindClose, ...). Part of
// the installer's Win32 backend.
//
// The handle is released when the object is destroyed or given a new handle;
// Release() gives it up without releasing. An object holds no handle when it
// holds the kind's invalid value (nullptr, or INVALID_HANDLE_VALUE for the
// kinds that use it).
#pragma once

#include <windows.h>

#include <utility>

namespace kestrin {

// Traits: `Handle` the handle type, `Invalid()` its empty value, `Close(h)`.
template <typename Traits>
class TWin32Handle {
 public:
  using Handle = typename Traits::Handle;

  TWin32Handle() = default;
  explicit TWin32Handle(Handle handle) : handle_(handle) {}
  TWin32Handle(const TWin32Handle&) = delete;
  TWin32Handle& operator=(const TWin32Handle&) = delete;
  TWin32Handle(TWin32Handle&& other) noexcept : handle_(other.Release()) {}
  TWin32Handle& operator=(TWin32Handle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~TWin32Handle() { Reset(); }

  Handle Get() const { return handle_; }
  bool Valid() const { return handle_ != Traits::Invalid(); }
  explicit operator bool() const { return Valid(); }
  // For functions that hand out a new handle through a pointer; any handle
  // held before is released first.
  Handle* Receive() {
    Reset();
    return &handle_;
  }
  Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  void Reset(Handle handle = Traits::Invalid()) {
    if (Valid()) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

// A kernel object handle whose empty value is nullptr (processes, threads).
struct TKernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { CloseHandle(h); }
};
// A file handle: CreateFileW reports failure with INVALID_HANDLE_VALUE.
struct TFileHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { CloseHandle(h); }
};
// A search of FindFirstFileW.
struct TFindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { FindClose(h); }
};
// An opened registry key.
struct TRegKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { RegCloseKey(h); }
};

using TKernelHandle = TWin32Handle<TKernelHandleTraits>;
using TFileHandle = TWin32Handle<TFileHandleTraits>;
using TFindHandle = TWin32Handle<TFindHandleTraits>;
using TRegKey = TWin32Handle<TRegKeyTraits>;

}  // namespace kestrin
