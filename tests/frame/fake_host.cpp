/*
 * Stands in for the host program's exported VMA_ functions, so the plugin frame can be loaded and
 * driven in tests. Every call is answered from, or recorded into, one process-wide FakeHostState
 * reached through FakeHost(). A test sets windows, current items, headers and selected mails
 * before a call, and reads the recorded texts, sources, host commands and connect calls
 * afterwards. Registered commands get ids counting up from kFakeCommandBase, and UI callbacks
 * attach to them by id. Functions the frame does not call return empty or zero answers.
 */
#include "tests/frame/fake_host.h"

#include <algorithm>
#include <cstring>

#include "platform/callconv.h"
#include "plugin/frame/VelmoAPI.h"

#define HOST_EXPORT extern "C" PLAT_EXPORT

// A function-local static exists from its first use by any export, whatever the load order. It
// then lasts for the whole process, so values set by one test are still there in the next.
FakeHostState& FakeHost() {
  static FakeHostState state;
  return state;
}

HOST_EXPORT int PLAT_STDCALL VMA_GetVersion(void) { return 200; }
// Each out pointer is optional and a null one is skipped; the call reports success (1) either way.
HOST_EXPORT int PLAT_STDCALL VMA_GetWindowHandles(VmaWindow* mainWindow, VmaWindow* folderTree,
                                                  VmaWindow* messageList, VmaWindow* messageView) {
  if (mainWindow) *mainWindow = FakeHost().mainWindow;
  if (folderTree) *folderTree = FakeHost().folderTree;
  if (messageList) *messageList = FakeHost().messageList;
  if (messageView) *messageView = FakeHost().messageView;
  return 1;
}
HOST_EXPORT const char* PLAT_STDCALL VMA_GetDataFolder(void) {
  return FakeHost().dataFolder.c_str();
}
HOST_EXPORT const char* PLAT_STDCALL VMA_GetCurrentFolder(void) {
  // nothingCurrent makes all three current-item queries return null. Otherwise the returned
  // pointer stays valid only until the matching string in the state changes.
  return FakeHost().nothingCurrent ? nullptr : FakeHost().currentFolder.c_str();
}
HOST_EXPORT const char* PLAT_STDCALL VMA_GetCurrentMailBox(void) {
  return FakeHost().nothingCurrent ? nullptr : FakeHost().currentMailbox.c_str();
}
HOST_EXPORT const char* PLAT_STDCALL VMA_GetCurrentMail(void) {
  return FakeHost().nothingCurrent ? nullptr : FakeHost().currentMail.c_str();
}
// Records the window and text pairs in call order for later checks.
HOST_EXPORT int PLAT_STDCALL VMA_SetMessageText(VmaWindow window, const char* text) {
  FakeHost().messageTexts.emplace_back(window, text);
  return 1;
}
HOST_EXPORT int PLAT_STDCALL VMA_SetSource(const char* mail, const char* source) {
  FakeHost().setSources.emplace_back(mail, source);
  return 1;
}
namespace {

// Copies a text into a host-style buffer: at most size - 1 characters and a
// NUL. Returns the length written.
int CopyOut(const std::string& text, char* buf, int size) {
  if (buf == nullptr || size <= 0) return 0;
  const int length = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buf, text.data(), static_cast<std::size_t>(length));
  buf[length] = '\0';
  return length;
}

}  // namespace

// Returns the first command with both the caption and the menu type, or null. The pointer points
// into the vector, so a later registration may invalidate it.
const FakeHostCommand* FakeHostCommandOf(const std::string& caption, int menuType) {
  for (const FakeHostCommand& command : FakeHost().commands) {
    if (command.caption == caption && command.menuType == menuType) return &command;
  }
  return nullptr;
}

// A null field is looked up as the empty string, and an unknown field copies out an empty string
// (length 0).
HOST_EXPORT int PLAT_STDCALL VMA_GetSpecifiedHeader(const char* field, char* buf, int size) {
  const auto found = FakeHost().mailHeaders.find(field ? field : "");
  return CopyOut(found == FakeHost().mailHeaders.end() ? "" : found->second, buf, size);
}
HOST_EXPORT int PLAT_STDCALL VMA_CompGetSpecifiedHeader(VmaWindow compose, const char* field,
                                                        char* buf, int size) {
  // Compose headers are keyed by the compose window and the field name together.
  const auto found = FakeHost().composeHeaders.find({compose, field ? field : ""});
  return CopyOut(found == FakeHost().composeHeaders.end() ? "" : found->second, buf, size);
}
HOST_EXPORT int PLAT_STDCALL VMA_Command(VmaWindow window, const char* command) {
  FakeHost().hostCommands.emplace_back(window, command ? command : "");
  return 1;
}
HOST_EXPORT int PLAT_STDCALL VMA_RegisterCommand(const char* caption, int menuType,
                                                 VmaCommandProc proc) {
  std::vector<FakeHostCommand>& commands = FakeHost().commands;
  // The id comes from the count before the push, so the first command gets kFakeCommandBase, the
  // next one base + 1, and so on. state stays null until a UI callback is registered.
  const int id = kFakeCommandBase + static_cast<int>(commands.size());
  commands.push_back(FakeHostCommand{id, caption ? caption : "", menuType, proc, nullptr});
  return id;
}
// Sets the callback on every command with this id; an unknown id changes nothing but still returns
// 1.
HOST_EXPORT int PLAT_STDCALL VMA_RegisterUICallback(int id, VmaUpdateProc proc) {
  for (FakeHostCommand& command : FakeHost().commands) {
    if (command.id == id) command.state = proc;
  }
  return 1;
}
// Walks the selected mails by index: start -1 yields index 0. With two mails, start 0 yields 1 and
// start 1 yields -1, as does any selectedOnly other than 1.
HOST_EXPORT int PLAT_STDCALL VMA_GetNextMail(int start, char* buf, int size, int selectedOnly) {
  const std::vector<std::string>& mails = FakeHost().selectedMails;
  const int next = start + 1;
  if (selectedOnly != 1 || next < 0 || next >= static_cast<int>(mails.size())) return -1;
  CopyOut(mails[static_cast<std::size_t>(next)], buf, size);
  return next;
}
// Left out by the "unbound" test program, whose host lacks one function.
#ifndef FAKE_HOST_WITHOUT_CONNECT
HOST_EXPORT int PLAT_STDCALL VMA_Connect(int connect) {
  // Each flag is kept in call order, so tests can check how often and with which value the frame
  // asked to connect.
  FakeHost().connectCalls.push_back(connect);
  return 1;
}
#endif

// Functions the frame does not use: neutral answers.
HOST_EXPORT const char* PLAT_STDCALL VMA_GetTempFolder(void) { return ""; }
HOST_EXPORT const char* PLAT_STDCALL VMA_GetTempFileName(const char*) { return ""; }
HOST_EXPORT int PLAT_STDCALL VMA_SetCurrentMailBox(const char*) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_SetCurrentFolder(const char*) { return 0; }
HOST_EXPORT const char* PLAT_STDCALL VMA_GetFolderDisplayName(const char*) { return ""; }
HOST_EXPORT int PLAT_STDCALL VMA_SetCurrentMail(const char* mail) {
  // Later GetCurrentMail calls return this mail unless nothingCurrent is set.
  FakeHost().currentMail = mail;
  return 1;
}
HOST_EXPORT int PLAT_STDCALL VMA_SetSel(const char*, int) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_AppendMessage(const char*, const char*) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_MoveSelectedMessages(const char*, int) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_GetStatus(const char*) { return 0; }
HOST_EXPORT VmaWindow PLAT_STDCALL VMA_ComposeMail(const char*) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_GetCharSet(const char*, char*, int) { return 0; }
HOST_EXPORT char* PLAT_STDCALL VMA_GetSource(const char*) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_GetHeader(const char*) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_GetText(const char*, char*, int) { return nullptr; }
HOST_EXPORT int PLAT_STDCALL VMA_SetText(const char*, const char*) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_SetSpecifiedHeader(const char*, const char*) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_CompGetCharSet(VmaWindow, char*, int) { return 0; }
HOST_EXPORT char* PLAT_STDCALL VMA_CompGetSource(VmaWindow) { return nullptr; }
HOST_EXPORT int PLAT_STDCALL VMA_CompSetSource(VmaWindow, const char*) { return 0; }
HOST_EXPORT char* PLAT_STDCALL VMA_CompGetHeader(VmaWindow) { return nullptr; }
HOST_EXPORT int PLAT_STDCALL VMA_CompSetSpecifiedHeader(VmaWindow, const char*, const char*) {
  return 0;
}
HOST_EXPORT char* PLAT_STDCALL VMA_CompGetText(VmaWindow, char*, int) { return nullptr; }
HOST_EXPORT int PLAT_STDCALL VMA_CompSetText(VmaWindow, int, const char*) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_CompAttachFile(VmaWindow, const char*, const char*) { return 0; }
HOST_EXPORT void* PLAT_STDCALL VMA_Alloc(int) { return nullptr; }
HOST_EXPORT void* PLAT_STDCALL VMA_ReAlloc(void*, int) { return nullptr; }
HOST_EXPORT void PLAT_STDCALL VMA_Free(void*) {}
HOST_EXPORT char* PLAT_STDCALL VMA_ISO_2022_JP(const char*, int) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_ISO_2022_KR(const char*, int) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_HZ_GB2312(const char*, int) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_ISO_8859_2(const char*, int) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_EUC_JP(const char*, int) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_UTF_7(const char*, int) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_UTF_8(const char*, int) { return nullptr; }
HOST_EXPORT int PLAT_STDCALL VMA_B64Convert(char*, const char*, int, int) { return 0; }
HOST_EXPORT int PLAT_STDCALL VMA_QPConvert(char*, const char*, int) { return 0; }
HOST_EXPORT char* PLAT_STDCALL VMA_MIMEHeader(const char*, char*, int, int) { return nullptr; }
HOST_EXPORT char* PLAT_STDCALL VMA_SerializeRcpts(const char*) { return nullptr; }
