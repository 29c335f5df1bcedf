// A module for the platform tests: a version resource, one function, and a
// detached thread running code of this module.
#include "platform/event.h"
#include "platform/thread.h"

extern "C" __attribute__((visibility("default"))) const char OrvaneVersionResource[] =
    "\\VarFileInfo\\Translation=040C04E4\0"
    "\\StringFileInfo\\040C04E4\\ProductName=Test Module\0"
    "\\StringFileInfo\\040C04E4\\FileVersion=2.0.0.20\0";  // the literal's own NUL ends the list

extern "C" __attribute__((visibility("default"))) int PlatformTestModuleAnswer() { return 42; }

// Starts a detached thread whose body sets `started`, waits for `release`
// and then sets `finished`. The module may be unloaded meanwhile.
extern "C" __attribute__((visibility("default"))) bool PlatformTestModuleStartDetached(
    plat::Event* started, plat::Event* release, plat::Event* finished) {
  return plat::StartDetachedThread(reinterpret_cast<const void*>(&PlatformTestModuleAnswer),
                                   [started, release, finished] {
                                     started->Set();
                                     release->Wait(-1);
                                     finished->Set();
                                   });
}
