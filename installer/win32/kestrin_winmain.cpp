// Kestrin.exe: the installer's Windows program. Its command line, without the
// program's own name, goes to RunKestrin with the Win32 system services and
// the property-sheet view; RunKestrin's result is the exit code.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <string_view>

#include "installer/kestrin_main.h"
#include "installer/kestrin_messages.h"
#include "installer/win32/kestrin_sheet.h"
#include "installer/win32/wide_text.h"
#include "installer/win32/win32_installer_system.h"

namespace {

// The command line after the program's name, which is either quoted or runs
// to the first blank, as the system's own start-up code takes it apart.
std::wstring_view ArgumentsOf(std::wstring_view line) {
  size_t at = 0;
  if (at < line.size() && line[at] == L'"') {
    const size_t close = line.find(L'"', 1);
    at = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (at < line.size() && line[at] > L' ') ++at;
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  return line.substr(at);
}

// COM for the shell's folder browser and ShellExecute, for the program's run.
class TComApartment {
 public:
  TComApartment()
      : initialized_(
            SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;
  ~TComApartment() {
    if (initialized_) CoUninitialize();
  }

 private:
  bool initialized_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  const TComApartment com;

  kestrin::TWin32InstallerSystem system;
  const kestrin::TKestrinMessages messages(system.UserLanguageAbbrev());
  kestrin::TKestrinSheet sheet(instance, messages.IsJapanese());
  const std::string commandLine = kestrin::Narrow(ArgumentsOf(GetCommandLineW()));
  return kestrin::RunKestrin(system, commandLine, sheet);
}
