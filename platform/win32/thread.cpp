// Win32 backend: the first step on a started thread (std::thread runs on
// winpthreads; the system thread id is taken inside the thread), and detached
// threads that keep their caller's module loaded.
#include <windows.h>

#include <memory>

#include "platform/common/thread_start.h"
#include "platform/thread.h"

namespace plat {

namespace backend {

ThreadId PrepareStartedThread() {
  // The system makes a thread's message queue on its first message call.
  MSG m;
  ::PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  return ::GetCurrentThreadId();
}

}  // namespace backend

namespace {

struct DetachedStart {
  std::function<void()> body;
  HMODULE pin = nullptr;  // a reference to the caller's module, or null
};

// This backend is linked into every module that uses it, so the thread's code
// may belong to the very module that is unloaded: the last reference is
// dropped by FreeLibraryAndExitThread, which does not return into it.
DWORD WINAPI RunDetached(void* parameter) {
  HMODULE pin;
  {
    std::unique_ptr<DetachedStart> start(static_cast<DetachedStart*>(parameter));
    pin = start->pin;
    if (start->body) start->body();
  }  // the captures go while their code is still loaded
  if (pin != nullptr) ::FreeLibraryAndExitThread(pin, 0);
  return 0;
}

}  // namespace

bool StartDetachedThread(const void* moduleAddress, std::function<void()> body) {
  // A reference to the caller's module; none for the program itself, which
  // is never unloaded.
  HMODULE pin = nullptr;
  HMODULE module = nullptr;
  const auto address = static_cast<LPCSTR>(moduleAddress);
  if (address != nullptr &&
      ::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          address, &module) &&
      module != ::GetModuleHandleA(nullptr) &&
      !::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address, &pin)) {
    pin = nullptr;
  }
  auto start = std::make_unique<DetachedStart>();
  start->body = std::move(body);
  start->pin = pin;
  HANDLE thread = ::CreateThread(nullptr, 0, RunDetached, start.get(), 0, nullptr);
  if (thread == nullptr) {
    if (pin != nullptr) ::FreeLibrary(pin);
    return false;
  }
  start.release();  // the thread owns it now
  ::CloseHandle(thread);
  return true;
}

}  // namespace plat
