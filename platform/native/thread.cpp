// Native backend: the first step on a started thread, and detached threads
// that keep their caller's module loaded.
//
// This file is part of the shared platform library, which the host loads for
// its whole life: a detached thread's own code lives here, so it can drop its
// reference to the caller's module last and still return into mapped code.
#include <dlfcn.h>

#include <system_error>
#include <thread>

#include "platform/common/thread_start.h"
#include "platform/message_queue.h"
#include "platform/thread.h"

namespace plat {

namespace backend {

// The thread's context, and with it its message queue, comes with its id.
ThreadId PrepareStartedThread() { return CurrentThreadId(); }

}  // namespace backend

bool StartDetachedThread(const void* moduleAddress, std::function<void()> body) {
  // A second reference to the caller's module (null for the main program,
  // which is never unloaded).
  void* pin = nullptr;
  Dl_info info{};
  if (moduleAddress != nullptr && dladdr(moduleAddress, &info) != 0 && info.dli_fname != nullptr) {
    pin = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  }
  try {
    std::thread([body = std::move(body), pin]() mutable {
      if (body) body();
      body = nullptr;  // the captures go while their code is still loaded
      if (pin != nullptr) dlclose(pin);
    }).detach();
  } catch (const std::system_error&) {
    if (pin != nullptr) dlclose(pin);
    return false;
  }
  return true;
}

}  // namespace plat
