// kestrin_driver: drives Kestrin.exe under Wine as a user would, for the
// harness run-wine-tests.sh.
//
//   kestrin_driver MODE FOLDER KESTRIN.EXE [ARGUMENTS...]
//   kestrin_driver host [stubborn]
//
// Starts KESTRIN.EXE with ARGUMENTS, then, by MODE:
//   extract      on the wizard (the dialog window of Kestrin's process; its
//                title is printed as "title: " and the text) checks that only
//                "Extract only" is available and the caution is shown,
//                chooses it, goes Next, puts FOLDER into the folder edit,
//                clears "Open the folder after extraction.", goes Next and
//                Finish;
//   data         chooses the data-folder option, goes Next and Finish;
//   data-host    the same while a stand-in host runs (this program in mode
//                "host", started first): answers OK to the "Kestrin" box
//                that asks to end the host, leaves "Run Velmo" checked,
//                prints "host: started" once the host runs again after
//                Finish (then ends it), and "host: ended" once the first
//                host has ended;
//   stubborn-host  as data-host with a host that ignores the exit command:
//                answers Cancel to the box that says it could not be ended;
//   cancel-host  with a stand-in host running, chooses the data-folder
//                option, goes Next and answers Cancel to the box that asks
//                to end the host: the wizard closes by itself; prints "host:
//                still running" when the host was left alone, then ends it;
//   uninstall    answers the "Kestrin" boxes: Yes to the question, OK to the
//                notice that follows;
//   box          answers one "Kestrin" box with OK.
// Mode "host" is the stand-in host: a window of class "Velmo2MainFrame" that
// ends its process on the application-exit command (WM_COMMAND 0xE141), or
// after 60 s; "host stubborn" ignores the command. Started as V2.exe (by "Run Velmo") the program
// is the host as well, and first writes its current folder into "started-in.txt" there.
//
// FOLDER "@file" names a UTF-8 file that holds the folder, for names that the
// command line under Wine would not carry intact. A "Kestrin" box before the
// finish page (a failed copy) is answered with OK. On the finish page the
// driver prints "result: " and the result text shown, and which options are
// enabled, then clears the check boxes (nothing is opened or started, except
// the host in mode data-host). Each box answered is printed as "box: " and
// its text. Every wait is bounded (30 s). The exit status is Kestrin's, or 90
// and up when the driver failed.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <string>
#include <utility>

#include "installer/win32/win32_handle.h"

namespace {

constexpr DWORD kWaitMs = 30000;
constexpr DWORD kPollMs = 100;

int Failed(const char* what) {
  std::printf("driver: %s\n", what);
  std::fflush(stdout);
  return 91;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::wstring WindowText(HWND window) {
  wchar_t buffer[1024] = {};
  GetWindowTextW(window, buffer, 1024);
  return buffer;
}

// Polls `found` until it gives a window or the time is up (nullptr).
template <typename Find>
HWND WaitFor(Find found) {
  for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
    if (HWND window = found()) return window;
    Sleep(kPollMs);
  }
  return nullptr;
}

// The sheet's current page once it holds control `id`.
HWND WaitForPage(HWND sheet, int id) {
  return WaitFor([&]() -> HWND {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    return page != nullptr && GetDlgItem(page, id) != nullptr ? page : nullptr;
  });
}

bool Visible(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

void Click(HWND page, int id) { SendMessageW(GetDlgItem(page, id), BM_CLICK, 0, 0); }

// Clears a check box through the user's road (a click), when it is checked.
void Uncheck(HWND page, int id) {
  HWND box = GetDlgItem(page, id);
  if (IsWindowEnabled(box) && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    SendMessageW(box, BM_CLICK, 0, 0);
  }
}

// Answers the next "Kestrin" message box with `button`.
bool AnswerBox(int button) {
  HWND box = WaitFor([] { return FindWindowW(L"#32770", L"Kestrin"); });
  if (box == nullptr) return false;
  std::printf("box: %s\n", Narrow(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
  std::fflush(stdout);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  // The box is gone before the next one is looked for.
  return WaitFor([box]() -> HWND { return IsWindow(box) ? nullptr : box; }) != nullptr;
}

constexpr UINT kHostExitCommand = 0xE141;
constexpr UINT_PTR kHostTimer = 1;

// The search of DialogOf: a visible dialog window of one process.
struct TDialogSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TDialogSearch*>(data);
  DWORD owner = 0;
  wchar_t className[64] = {};
  GetWindowThreadProcessId(window, &owner);
  GetClassNameW(window, className, 64);
  if (owner != search->processId || !IsWindowVisible(window) ||
      std::wstring(className) != L"#32770") {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// A visible dialog window of process `processId`.
HWND DialogOf(DWORD processId) {
  TDialogSearch search{processId, nullptr};
  EnumWindows(&FindDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// FOLDER as given, or read from the UTF-8 file that "@file" names.
std::wstring FolderArgument(const std::wstring& argument) {
  if (argument.empty() || argument[0] != L'@') return argument;
  std::FILE* file = _wfopen(argument.c_str() + 1, L"rb");
  if (file == nullptr) return {};
  char buffer[2048] = {};
  const size_t read = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  std::string text(buffer, read);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::wstring wide(text.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(n > 0 ? n : 0));
  return wide;
}

int DriveWizard(const std::wstring& mode, DWORD processId, const std::wstring& folder) {
  HWND sheet = WaitFor([&] { return DialogOf(processId); });
  if (sheet == nullptr) return Failed("no wizard window");
  std::printf("title: %s\n", Narrow(WindowText(sheet)).c_str());
  HWND page = WaitForPage(sheet, 1007);
  if (page == nullptr) return Failed("no operation page");
  if (mode == L"extract") {
    if (Enabled(page, 1004) || Enabled(page, 1005) || !Visible(page, 1013)) {
      return Failed("operation page: only extracting should be offered, with the caution");
    }
    Click(page, 1007);
    PropSheet_PressButton(sheet, PSBTN_NEXT);
    page = WaitForPage(sheet, 1008);
    if (page == nullptr) return Failed("no extract page");
    SetWindowTextW(GetDlgItem(page, 1008), folder.c_str());
    Uncheck(page, 1010);
  } else {
    if (!Enabled(page, 1005) || Visible(page, 1013)) {
      return Failed("operation page: the data-folder option should be offered, no caution");
    }
    Click(page, 1005);
  }
  PropSheet_PressButton(sheet, PSBTN_NEXT);
  if (mode == L"cancel-host")
    return AnswerBox(IDCANCEL) ? 0 : Failed("no question to end the host");
  if ((mode == L"data-host" || mode == L"stubborn-host") && !AnswerBox(IDOK)) {
    return Failed("no question to end the host");
  }
  // The finish page, after any "Kestrin" box the install shows (a failed
  // copy: OK; a host that does not end: Cancel).
  const int laterAnswer = mode == L"stubborn-host" ? IDCANCEL : IDOK;
  page = WaitFor([&]() -> HWND {
    if (HWND box = FindWindowW(L"#32770", L"Kestrin")) {
      std::printf("box: %s\n", Narrow(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(laterAnswer, BN_CLICKED), 0);
      WaitFor([box]() -> HWND { return IsWindow(box) ? nullptr : box; });
    }
    HWND current = PropSheet_GetCurrentPageHwnd(sheet);
    return current != nullptr && GetDlgItem(current, 1016) != nullptr ? current : nullptr;
  });
  if (page == nullptr) return Failed("no finish page");
  const int shown = Visible(page, 1016) ? 1016 : 1017;
  std::printf("result: %s\n", Narrow(WindowText(GetDlgItem(page, shown))).c_str());
  std::printf("options: readme %s, run host %s\n", Enabled(page, 1011) ? "enabled" : "disabled",
              Enabled(page, 1018) ? "enabled" : "disabled");
  std::fflush(stdout);
  Uncheck(page, 1011);
  if (mode != L"data-host") Uncheck(page, 1018);
  const bool runHost =
      Enabled(page, 1018) && SendDlgItemMessageW(page, 1018, BM_GETCHECK, 0, 0) == BST_CHECKED;
  PropSheet_PressButton(sheet, PSBTN_FINISH);
  if (mode == L"data-host" && runHost) {
    // "Run Velmo" starts the host again: this program as V2.exe.
    HWND restarted = WaitFor([] { return FindWindowW(L"Velmo2MainFrame", nullptr); });
    std::printf("host: %s\n", restarted != nullptr ? "started" : "not started");
    std::fflush(stdout);
    if (restarted != nullptr) PostMessageW(restarted, WM_COMMAND, kHostExitCommand, 0);
  }
  return 0;
}

std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

// A stubborn host (window data 1) ignores the exit command.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool stubborn = GetWindowLongPtrW(window, GWLP_USERDATA) != 0;
  if ((message == WM_COMMAND && LOWORD(wParam) == kHostExitCommand && !stubborn) ||
      message == WM_TIMER) {
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The stand-in host: its main window until the exit command (unless
// stubborn) or 60 s.
int RunHost(bool stubborn) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &HostProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Velmo2MainFrame";
  if (RegisterClassW(&windowClass) == 0) return 92;
  HWND window = CreateWindowW(L"Velmo2MainFrame", L"Velmo", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 93;
  SetWindowLongPtrW(window, GWLP_USERDATA, stubborn ? 1 : 0);
  SetTimer(window, kHostTimer, 60000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

// A started process: its handle and identifier.
struct TStarted {
  kestrin::TKernelHandle process;
  DWORD id = 0;
};

TStarted Start(const std::wstring& program, std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return {};
  }
  const kestrin::TKernelHandle thread(info.hThread);
  return TStarted{kestrin::TKernelHandle(info.hProcess), info.dwProcessId};
}

// Ends a process that is still running, and waits until it is gone.
void EndProcess(const kestrin::TKernelHandle& process) {
  TerminateProcess(process.Get(), 99);
  WaitForSingleObject(process.Get(), kWaitMs);
}

// Starts this program as the stand-in host and waits for its window.
kestrin::TKernelHandle StartHost(const std::wstring& self, bool stubborn) {
  TStarted host = Start(self, Quoted(self) + (stubborn ? L" host stubborn" : L" host"));
  if (host.process && WaitFor([] { return FindWindowW(L"Velmo2MainFrame", nullptr); }) == nullptr) {
    EndProcess(host.process);
    return {};
  }
  return std::move(host.process);
}

}  // namespace

// Started as V2.exe (by Kestrin's "Run Velmo"): the stand-in host, which
// first notes its current folder in "started-in.txt" there.
bool StartedAsHostProgram() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring path = self;
  const size_t cut = path.find_last_of(L"\\/");
  if (lstrcmpiW(path.substr(cut + 1).c_str(), L"V2.exe") != 0) return false;
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  if (std::FILE* note = _wfopen(L"started-in.txt", L"wb")) {
    std::fputs(Narrow(folder).c_str(), note);
    std::fclose(note);
  }
  return true;
}

int wmain(int argc, wchar_t** argv) {
  if (StartedAsHostProgram()) return RunHost(false);
  if (argc >= 2 && std::wstring(argv[1]) == L"host") {
    return RunHost(argc >= 3 && std::wstring(argv[2]) == L"stubborn");
  }
  if (argc < 4) {
    std::printf("usage: kestrin_driver MODE FOLDER KESTRIN.EXE [ARGUMENTS...]\n");
    return 90;
  }
  const std::wstring mode = argv[1];
  kestrin::TKernelHandle host;
  const bool stubborn = mode == L"stubborn-host";
  const bool withHost = mode == L"data-host" || mode == L"cancel-host" || stubborn;
  if (withHost) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    host = StartHost(self, stubborn);
    if (!host) return Failed("the stand-in host did not start");
  }
  std::wstring commandLine = Quoted(argv[3]);
  for (int i = 4; i < argc; ++i) {
    commandLine += L" ";
    commandLine += argv[i][0] == L'/' ? std::wstring(argv[i]) : Quoted(argv[i]);
  }
  const TStarted kestrin = Start(argv[3], commandLine);
  if (!kestrin.process) return Failed("Kestrin.exe could not be started");
  int status = 0;
  if (mode == L"uninstall") {
    if (!AnswerBox(IDYES)) status = Failed("no uninstall question");
    if (status == 0 && !AnswerBox(IDOK)) status = Failed("no uninstall notice");
  } else if (mode == L"box") {
    if (!AnswerBox(IDOK)) status = Failed("no message box");
  } else {
    status = DriveWizard(mode, kestrin.id, FolderArgument(argv[2]));
  }
  const bool kestrinEnded = WaitForSingleObject(kestrin.process.Get(), kWaitMs) == WAIT_OBJECT_0;
  if (host) {
    // After a cancel the host is not waited for: it should still run.
    const DWORD wait = mode == L"cancel-host" || stubborn ? 0 : kWaitMs;
    const bool ended = WaitForSingleObject(host.Get(), wait) == WAIT_OBJECT_0;
    // Gone before the next check looks for a host window.
    if (!ended) EndProcess(host);
    std::printf("host: %s\n", ended ? "ended" : "still running");
    std::fflush(stdout);
  }
  if (!kestrinEnded) {
    EndProcess(kestrin.process);
    return Failed("Kestrin.exe did not end");
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(kestrin.process.Get(), &exitCode);
  return status != 0 ? status : static_cast<int>(exitCode);
}
