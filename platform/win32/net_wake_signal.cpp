// Winsock backend: WakeSignal on a manual-reset event, which waits take
// together with the socket's event object.
#include <windows.h>

#include <system_error>

#include "platform/win32/net_internal.h"

namespace plat::net {

WakeSignal::WakeSignal() : impl_(std::make_unique<Impl>()) {
  impl_->event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (impl_->event == nullptr) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "CreateEvent");
  }
}

WakeSignal::~WakeSignal() { ::CloseHandle(impl_->event); }

void WakeSignal::Set() { ::SetEvent(impl_->event); }

void WakeSignal::Reset() { ::ResetEvent(impl_->event); }

bool WakeSignal::IsSet() const { return ::WaitForSingleObject(impl_->event, 0) == WAIT_OBJECT_0; }

}  // namespace plat::net
