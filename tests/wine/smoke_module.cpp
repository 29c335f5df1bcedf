// A second module for the platform smoke test: a library with its own copy of
// the backend, as the plug-in library is beside its host. The smoke test
// drives it to check what must work across modules.
#include <string>

#include "platform/callconv.h"
#include "platform/event.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/thread.h"
#include "platform/window.h"

extern "C" {

// Shows a Yes/No box from this module (the host's answerer must answer it).
PLAT_EXPORT int PLAT_STDCALL SmokeModuleBox(const char* text) {
  return plat::MessageBox(0, text, "Confirmer - Orvane", plat::kMbYesNo | plat::kMbIconQuestion);
}

PLAT_EXPORT int PLAT_STDCALL SmokeModuleSetText(plat::WindowHandle window, const char* text) {
  return plat::SetWindowText(window, text) ? 1 : 0;
}

// Subclasses a window of the host: kWmUser + 30 is answered here with 7,
// everything else goes on to the host's procedure.
PLAT_EXPORT int PLAT_STDCALL SmokeModuleSubclass(plat::WindowHandle window) {
  static plat::WindowProc old;
  old = plat::SetWindowProc(
      window, [](plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
        if (m == plat::kWmUser + 30) return plat::LResult{7};
        return old(w, m, wp, lp);
      });
  return old ? 1 : 0;
}

PLAT_EXPORT int PLAT_STDCALL SmokeModuleLiveWindows() { return plat::LiveWindowCount(); }

// Tracks a pop-up menu of the host from this module (the host's chooser must
// answer it): returns the chosen command, or with `post` 1 when the menu was
// tracked and the choice posted to `owner`.
PLAT_EXPORT int PLAT_STDCALL SmokeModuleTrackPopup(plat::MenuHandle menu, plat::WindowHandle owner,
                                                   int post) {
  if (post) return plat::TrackPopupMenu(menu, owner, 10, 20) ? 1 : 0;
  return static_cast<int>(plat::TrackPopupMenuForCommand(menu, owner, 10, 20));
}

// Starts a detached thread whose body, code of this module, sets `started`,
// waits for `release` and sets `finished`; the module may be unloaded
// meanwhile.
PLAT_EXPORT int PLAT_STDCALL SmokeModuleStartDetached(plat::Event* started, plat::Event* release,
                                                      plat::Event* finished) {
  return plat::StartDetachedThread(reinterpret_cast<const void*>(&SmokeModuleLiveWindows),
                                   [started, release, finished] {
                                     started->Set();
                                     release->Wait(-1);
                                     finished->Set();
                                   })
             ? 1
             : 0;
}

}  // extern "C"
