// The plug-in library's exports: the host's VMC_ callbacks, the news-link
// entry, and (natively) the version resource. Also what runs when the
// library is loaded and unloaded.
//
// No exception leaves an export: the host is not C++ and would end the
// process. A callback that fails, that finds no main object, or that runs
// while the host binding is missing, returns the host's neutral value.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/callconv.h"
#include "platform/module.h"
#include "platform/window.h"
#include "plugin/frame/body_requests.h"
#include "plugin/frame/hooks.h"
#include "plugin/frame/later_parts.h"
#include "plugin/frame/menu_commands.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvane_version.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/unsubscribe.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/frame/version_info.h"
#include "plugin/settings/settings_path.h"
#include "plugin/strings/text_util.h"

namespace {

using namespace orvane;

// An address inside this library, to find the library's own file.
void LibraryAnchor() {}

std::string LibraryPath() {
  return plat::ModulePathOf(reinterpret_cast<const void*>(&LibraryAnchor));
}

// Runs `body` and returns its result; `neutral` when it throws.
template <typename Body>
int Guarded(int neutral, Body body) {
  try {
    return body();
  } catch (...) {
    return neutral;
  }
}

bool Started() { return HostApiBound() && MainObject() != nullptr; }

// Library load: bind the host, then find the settings file and the version
// texts beside the library. Without a host there is nothing to configure.
// The texts are freed with the library's other statics when it unloads.
struct TLibraryLoad {
  TLibraryLoad() {
    try {
      if (!BindHostApi()) return;
      const std::string path = LibraryPath();
      SetSettingsPath(SettingsPathForLibrary(path));
      SetVersionTexts(ReadVersionTexts(path));
    } catch (...) {
      SetVersionTexts({});
    }
  }
};

const TLibraryLoad g_libraryLoad;

}  // namespace

extern "C" {

PLAT_EXPORT int PLAT_STDCALL VMC_OnStart(void) {
  return Guarded(0, [] {
    if (!HostApiBound() || MainObject() != nullptr) return 0;
    THostWindows host;
    HostApi().VMA_GetWindowHandles(&host.main, &host.folderTree, &host.messageList,
                                   &host.messageView);
    SetHostWindows(host);
    SetGroupPopupAnchor(FindGroupPopupAnchor(host));
    const plat::ThreadId uiThread = host.main != 0 ? plat::GetWindowThread(host.main) : 0;
    if (uiThread != 0) InstallHooks(uiThread);
    const int versionNumber = ParseVersionNumber(ReadFileVersion(LibraryPath()));
    SetMainObject(std::make_unique<TOrvaneMain>(host, versionNumber));
    MainObject()->SetVersionText(std::string(strings::Trim(VersionTexts().productVersion)));
    BuildPluginMenu();
    return 0;
  });
}

PLAT_EXPORT int PLAT_STDCALL VMC_OnExit(void) {
  return Guarded(0, [] {
    RemoveHooks();
    ReleasePluginMenus();
    DestroyMainObject();
    return 0;
  });
}

// The host may build its main menu before or after VMC_OnStart: the
// commands are registered whenever it does, and the plug-in menu is built by
// whichever of the two comes last.
PLAT_EXPORT int PLAT_STDCALL VMC_OnMenuInit(VmaWindow window, VmaMenu menu, int menuType) {
  return Guarded(0, [&] {
    if (HostApiBound()) FillHostMenu(window, menu, menuType);
    return 0;
  });
}

PLAT_EXPORT int PLAT_STDCALL VMC_OnOpenFolder(const char*) { return 0; }

PLAT_EXPORT int PLAT_STDCALL VMC_OnOpenMail(const char* mail) {
  return Guarded(0, [&] {
    if (Started() && mail != nullptr) RequestOpenedBody(mail);
    return 0;
  });
}

PLAT_EXPORT int PLAT_STDCALL VMC_OnEveryMinute(void) { return 0; }

PLAT_EXPORT int PLAT_STDCALL VMC_OnOpenCompose(VmaWindow compose, int composeMode) {
  return Guarded(0, [&] {
    if (Started()) SetUpCompose(compose, composeMode);
    return 0;
  });
}

PLAT_EXPORT int PLAT_STDCALL VMC_OnOutgoing(VmaWindow compose, int mode) {
  return Guarded(0, [&] {
    if (Started()) CheckOutgoing(compose, mode);
    return 0;
  });
}

PLAT_EXPORT int PLAT_STDCALL VMC_OnKeyDispatch(VmaWindow, int, int) { return 0; }

PLAT_EXPORT int PLAT_STDCALL VMC_OnRetrieve(const char*, const char*) { return 0; }

PLAT_EXPORT int PLAT_STDCALL VMC_OnSend(const char* mailText) {
  if (!Started() || mailText == nullptr) return 0;
  // The message was recognised as news once posting began: an error while
  // posting is a failed post, not a mail.
  return Guarded(-1, [&] { return PostIfNews(mailText); });
}

PLAT_EXPORT int PLAT_STDCALL VMC_OnFinishRetrieve(int) { return 0; }

PLAT_EXPORT int PLAT_STDCALL VMC_OnPlugInSetup(VmaWindow window) {
  Guarded(1, [&] {
    if (Started()) OpenPreferences(window);
    return 1;
  });
  return 1;
}

PLAT_EXPORT int PLAT_STDCALL VMC_OnPlugInInfo(char* record) {
  if (record == nullptr || !HostApiBound()) return 0;
  FillPlugInInfo(record, VersionTexts());
  return 0;
}

PLAT_EXPORT int PLAT_STDCALL VMC_OnDragDrop(const char* target, const char* source, int,
                                            int effect) {
  return Guarded(0, [&] {
    if (!Started() || target == nullptr || source == nullptr) return 0;
    // Only a folder (messages carry "?") moved into the trash.
    if (std::strchr(source, '?') != nullptr || effect != 2) return 0;
    std::string lowerTarget = target;
    std::transform(lowerTarget.begin(), lowerTarget.end(), lowerTarget.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lowerTarget.find("!trash") == std::string::npos) return 0;
    OfferUnsubscribe(source);
    return 0;
  });
}

// Called by the system in a process of its own, where no host is bound.
PLAT_EXPORT void PLAT_STDCALL NewsProtocolHandler(VmaWindow window, std::uintptr_t,
                                                  const char* commandLine, int show) {
  Guarded(0, [&] {
    HandleNewsProtocolCommand(window, commandLine ? commandLine : "", show);
    return 0;
  });
}

#if !defined(_WIN32)
// Native stand-in for the version resource (see platform/module.h); the
// Windows build has a real resource instead.
PLAT_EXPORT extern const char OrvaneVersionResource[];
const char OrvaneVersionResource[] =
    "\\VarFileInfo\\Translation=040C04E4\0"
    "\\StringFileInfo\\040C04E4\\CompanyName=Orvane Project\0"
    "\\StringFileInfo\\040C04E4\\FileDescription=Plug-in lecteur de News pour V2\0"
    "\\StringFileInfo\\040C04E4\\FileVersion=" ORVANE_FILE_VERSION_TEXT
    "\0"
    "\\StringFileInfo\\040C04E4\\ProductName=Orvane\0"
    "\\StringFileInfo\\040C04E4\\ProductVersion=" ORVANE_PRODUCT_VERSION_TEXT "\0";
#endif

}  // extern "C"
