// The host mail client's API ("VMA_" functions) as the plug-in sees it.
//
// The host program exports 54 functions by plain name, all with the Windows
// standard calling convention and ANSI (Windows-1252) texts. The plug-in binds
// them once, at library load, into the table `TVelmoApi` (BindHostApi).
//
// Conventions shared by every entry:
// - A window handle (`VmaWindow`) is a pointer-sized integer, the same value as
//   plat::WindowHandle; 0 means "no window".
// - Texts passed *to* the host are NUL-terminated and owned by the caller; the
//   host copies what it keeps.
// - Texts the host returns come in one of two ways:
//   * into a caller buffer `(char* buf, int size)`: the host writes at most
//     size - 1 characters and a NUL (an empty text when there is nothing);
//   * as a host-owned `const char*`: valid until the next call of the same
//     function on the same thread; the plug-in copies it at once. The host
//     returns null where there is nothing (no current folder, mailbox or
//     mail), so every such call goes through orvane::HostText, which reads
//     null as the empty text.
// - Texts marked "host-allocated" were allocated with VMA_Alloc; the caller
//   releases them with VMA_Free.
// - Integer results are 0/1 booleans unless said otherwise.
//
// The host side (the stand-in host) exports exactly these declarations: use
// ORVANE_VMA_FUNCTIONS with a macro that declares
// `extern "C" PLAT_EXPORT Result PLAT_STDCALL Name Params;`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/callconv.h"
#include "platform/types.h"

// Window handle and message parameter types of the host API.
using VmaWindow = plat::WindowHandle;
using VmaMenu = std::uintptr_t;  // a menu handle of the host; 0 = none
using VmaParam = std::intptr_t;

extern "C" {

// Command callback the plug-in registers with VMA_RegisterCommand. `window`
// is the window the command came from (the composer for composer commands);
// the command identifier is the low 16 bits of `param`.
typedef void(PLAT_STDCALL* VmaCommandProc)(VmaWindow window, VmaParam param);

// Availability callback registered with VMA_RegisterUICallback; returns the
// menu item's state: 0 normal, 1 greyed, 2 checked. Same arguments as above.
typedef int(PLAT_STDCALL* VmaUpdateProc)(VmaWindow window, VmaParam param);

}  // extern "C"

// The 54 host functions: X(Result, Name, Parameter list). Order is the order
// in which binding looks them up. Contracts:
//
// VMA_GetVersion()              host version, major * 100 + minor (200 = 2.0).
// VMA_Command(w, name)          runs the host command `name` ("Compose",
//                               "Reply", "ReceiveNew", "FilteringMgr") for the
//                               host main window `w`; 1 when the name is known.
// VMA_GetWindowHandles(m,t,l,v) stores main window, folder tree, message list
//                               and message view (each out-pointer may be
//                               null); 1 on success.
// VMA_RegisterCommand(caption, menuType, proc)
//                               registers a command; returns its identifier
//                               (1..0xFFFF), 0 on failure.
// VMA_RegisterUICallback(id, proc) availability callback for command `id`; 1.
// VMA_GetDataFolder()           host-owned: data folder, ends in the path
//                               separator.
// VMA_GetTempFolder()           host-owned: temporary folder, ends in the
//                               path separator.
// VMA_GetTempFileName(ext)      host-owned: path of a fresh, not yet existing
//                               temporary file with extension `ext` ("tmp").
// VMA_GetCurrentMailBox()       host-owned: identifier of the current mailbox
//                               (relative to the data folder, ends with the
//                               separator).
// VMA_SetCurrentMailBox(id)     selects that mailbox; 1 when it exists.
// VMA_GetCurrentFolder()        host-owned: identifier of the current folder
//                               (relative to the data folder, ends with the
//                               separator).
// VMA_SetCurrentFolder(id)      selects that folder; 1 when it exists.
// VMA_GetFolderDisplayName(id)  host-owned: the folder's display name.
// VMA_SetMessageText(w, text)   shows `text` in the host's status bar; 1.
// VMA_GetCurrentMail()          host-owned: identifier of the current mail
//                               (folder identifier + "?" + key), "" if none.
// VMA_SetCurrentMail(id)        selects that mail; 1 when it exists.
// VMA_GetNextMail(start, buf, size, selectedOnly)
//                               next mail after index `start` (-1: the first)
//                               of the current folder, only selected ones when
//                               `selectedOnly` is 1; writes its identifier
//                               into buf and returns its index, -1 at the end.
// VMA_SetSel(id, select)        selects (1) or deselects (0) a mail in the
//                               message list; 1 when it exists.
// VMA_AppendMessage(folderId, text) stores a whole message in a folder;
//                               1 on success.
// VMA_MoveSelectedMessages(folderId, copy) moves (copy 0) or copies (1) the
//                               selected mails to a folder; 1 on success.
// VMA_GetStatus(id)             status flags of a mail (host-defined bits),
//                               -1 when it does not exist.
// VMA_ComposeMail(url)          opens a compose window for a "mailto:" link;
//                               returns the compose window, 0 on failure.
// VMA_GetCharSet(id, buf, size) character set name of a mail into buf; 1.
// VMA_GetSource(id)             host-allocated: the whole stored message.
// VMA_SetSource(id, text)       replaces the stored message; 1 on success.
// VMA_GetHeader(id)             host-allocated: the header block of a mail.
// VMA_GetText(id, mimeType, size) host-allocated: the first text part of a
//                               mail; its MIME type into mimeType (size
//                               bytes, may be null).
// VMA_SetText(id, text)         replaces the text part of a mail; 1.
// VMA_GetSpecifiedHeader(field, buf, size) value of header `field` (name
//                               without ":") of the current mail; empty when
//                               absent. Returns the length written.
// VMA_SetSpecifiedHeader(field, value) sets (empty value: removes) a header
//                               of the current mail; 1.
// VMA_CompGetCharSet(w, buf, size) compose window `w`'s character set; 1.
// VMA_CompGetSource(w)          host-allocated: the message being composed.
// VMA_CompSetSource(w, text)    replaces the message being composed; 1.
// VMA_CompGetHeader(w)          host-allocated: its header block.
// VMA_CompGetSpecifiedHeader(w, field, buf, size) one header of the compose
//                               window into buf; returns the length written.
// VMA_CompSetSpecifiedHeader(w, field, value) sets a header of the compose
//                               window; the empty value removes it; 1.
// VMA_CompGetText(w, mimeType, size) host-allocated: its text part.
// VMA_CompSetText(w, mode, text) replaces (mode 0) or inserts at the cursor
//                               (mode 1) the text part; 1.
// VMA_CompAttachFile(w, path, mimeType) attaches a file; 1 on success.
// VMA_Alloc(size)               host memory block (null on failure).
// VMA_ReAlloc(block, size)      resizes a block; null on failure (the old
//                               block then stays valid).
// VMA_Free(block)               releases a block (null is allowed).
// VMA_ISO_2022_JP, VMA_ISO_2022_KR, VMA_HZ_GB2312, VMA_ISO_8859_2,
// VMA_EUC_JP, VMA_UTF_7, VMA_UTF_8 (text, encode)
//                               host-allocated: `text` converted from the
//                               host's internal form into that character set
//                               (encode 1) or back (encode 0).
// VMA_B64Convert(out, in, length, encode) Base64 encodes (1) or decodes (0)
//                               `length` bytes of `in` into `out` (large
//                               enough); returns the bytes written.
// VMA_QPConvert(out, in, encode) quoted-printable, same rules, NUL-terminated
//                               input; returns the bytes written.
// VMA_MIMEHeader(in, charset, size, encode) host-allocated: a header text
//                               encoded (1) as RFC 2047 words or decoded (0);
//                               the character set name into charset.
// VMA_SerializeRcpts(rcpts)     host-allocated: a recipient list in the
//                               host's canonical comma-separated form.
// VMA_Connect(connect)          1: make sure a network connection is up;
//                               0: allow it to close. Returns 1 when up.
#define ORVANE_VMA_FUNCTIONS(X)                                                                   \
  X(int, VMA_GetVersion, (void))                                                                  \
  X(int, VMA_Command, (VmaWindow window, const char* command))                                    \
  X(int, VMA_GetWindowHandles,                                                                    \
    (VmaWindow * mainWindow, VmaWindow * folderTree, VmaWindow * messageList,                     \
     VmaWindow * messageView))                                                                    \
  X(int, VMA_RegisterCommand, (const char* caption, int menuType, VmaCommandProc proc))           \
  X(int, VMA_RegisterUICallback, (int commandId, VmaUpdateProc proc))                             \
  X(const char*, VMA_GetDataFolder, (void))                                                       \
  X(const char*, VMA_GetTempFolder, (void))                                                       \
  X(const char*, VMA_GetTempFileName, (const char* extension))                                    \
  X(const char*, VMA_GetCurrentMailBox, (void))                                                   \
  X(int, VMA_SetCurrentMailBox, (const char* mailbox))                                            \
  X(const char*, VMA_GetCurrentFolder, (void))                                                    \
  X(int, VMA_SetCurrentFolder, (const char* folder))                                              \
  X(const char*, VMA_GetFolderDisplayName, (const char* folder))                                  \
  X(int, VMA_SetMessageText, (VmaWindow window, const char* text))                                \
  X(const char*, VMA_GetCurrentMail, (void))                                                      \
  X(int, VMA_SetCurrentMail, (const char* mail))                                                  \
  X(int, VMA_GetNextMail, (int start, char* buf, int size, int selectedOnly))                     \
  X(int, VMA_SetSel, (const char* mail, int select))                                              \
  X(int, VMA_AppendMessage, (const char* folder, const char* text))                               \
  X(int, VMA_MoveSelectedMessages, (const char* folder, int copy))                                \
  X(int, VMA_GetStatus, (const char* mail))                                                       \
  X(VmaWindow, VMA_ComposeMail, (const char* url))                                                \
  X(int, VMA_GetCharSet, (const char* mail, char* buf, int size))                                 \
  X(char*, VMA_GetSource, (const char* mail))                                                     \
  X(int, VMA_SetSource, (const char* mail, const char* source))                                   \
  X(char*, VMA_GetHeader, (const char* mail))                                                     \
  X(char*, VMA_GetText, (const char* mail, char* mimeType, int size))                             \
  X(int, VMA_SetText, (const char* mail, const char* text))                                       \
  X(int, VMA_GetSpecifiedHeader, (const char* field, char* buf, int size))                        \
  X(int, VMA_SetSpecifiedHeader, (const char* field, const char* value))                          \
  X(int, VMA_CompGetCharSet, (VmaWindow compose, char* buf, int size))                            \
  X(char*, VMA_CompGetSource, (VmaWindow compose))                                                \
  X(int, VMA_CompSetSource, (VmaWindow compose, const char* source))                              \
  X(char*, VMA_CompGetHeader, (VmaWindow compose))                                                \
  X(int, VMA_CompGetSpecifiedHeader, (VmaWindow compose, const char* field, char* buf, int size)) \
  X(int, VMA_CompSetSpecifiedHeader, (VmaWindow compose, const char* field, const char* value))   \
  X(char*, VMA_CompGetText, (VmaWindow compose, char* mimeType, int size))                        \
  X(int, VMA_CompSetText, (VmaWindow compose, int mode, const char* text))                        \
  X(int, VMA_CompAttachFile, (VmaWindow compose, const char* path, const char* mimeType))         \
  X(void*, VMA_Alloc, (int size))                                                                 \
  X(void*, VMA_ReAlloc, (void* block, int size))                                                  \
  X(void, VMA_Free, (void* block))                                                                \
  X(char*, VMA_ISO_2022_JP, (const char* text, int encode))                                       \
  X(char*, VMA_ISO_2022_KR, (const char* text, int encode))                                       \
  X(char*, VMA_HZ_GB2312, (const char* text, int encode))                                         \
  X(char*, VMA_ISO_8859_2, (const char* text, int encode))                                        \
  X(char*, VMA_EUC_JP, (const char* text, int encode))                                            \
  X(char*, VMA_UTF_7, (const char* text, int encode))                                             \
  X(char*, VMA_UTF_8, (const char* text, int encode))                                             \
  X(int, VMA_B64Convert, (char* out, const char* in, int length, int encode))                     \
  X(int, VMA_QPConvert, (char* out, const char* in, int encode))                                  \
  X(char*, VMA_MIMEHeader, (const char* in, char* charset, int size, int encode))                 \
  X(char*, VMA_SerializeRcpts, (const char* rcpts))                                               \
  X(int, VMA_Connect, (int connect))

// One function pointer type per host function: VMA_GetVersion_t and so on.
#define ORVANE_VMA_DECLARE_TYPE(Result, Name, Params) \
  extern "C" {                                        \
  typedef Result(PLAT_STDCALL* Name##_t) Params;      \
  }
ORVANE_VMA_FUNCTIONS(ORVANE_VMA_DECLARE_TYPE)
#undef ORVANE_VMA_DECLARE_TYPE

// Number of host functions in the table.
inline constexpr int kVmaFunctionCount = 54;

// The bound host functions; a member is null while unbound.
struct TVelmoApi {
#define ORVANE_VMA_DECLARE_MEMBER(Result, Name, Params) Name##_t Name = nullptr;
  ORVANE_VMA_FUNCTIONS(ORVANE_VMA_DECLARE_MEMBER)
#undef ORVANE_VMA_DECLARE_MEMBER
};

// The plug-in's exports, called by the host (and NewsProtocolHandler, called
// by the system for news: links). All return the host's neutral value when
// the plug-in is not started or its host binding failed.
//
// VMC_OnStart()                               start-up; 0.
// VMC_OnExit()                                shutdown; 0.
// VMC_OnMenuInit(window, menu, menuType)      fills a menu of that type; 0.
// VMC_OnOpenFolder(folderId)                  0.
// VMC_OnOpenMail(mailId)                      0.
// VMC_OnEveryMinute()                         0.
// VMC_OnOpenCompose(compose, composeMode)     compose set-up; 0.
// VMC_OnOutgoing(compose, mode)               outbox check; 0.
// VMC_OnKeyDispatch(window, key, shift)       0.
// VMC_OnRetrieve(mailText, mailId)            0.
// VMC_OnSend(mailText)                        0: not news, send it as mail;
//                                             -2: posted as news; -1: news,
//                                             posting failed.
// VMC_OnFinishRetrieve(count)                 0.
// VMC_OnPlugInSetup(window)                   preferences; always 1.
// VMC_OnPlugInInfo(record)                    fills the 320-byte record: four
//                                             80-byte NUL-terminated texts
//                                             (product, company, version,
//                                             description); 0.
// VMC_OnDragDrop(target, source, count, effect) 0.
// NewsProtocolHandler(window, instance, commandLine, show) news: link entry.
#define ORVANE_VMC_FUNCTIONS(X)                                                           \
  X(int, VMC_OnStart, (void))                                                             \
  X(int, VMC_OnExit, (void))                                                              \
  X(int, VMC_OnMenuInit, (VmaWindow window, VmaMenu menu, int menuType))                  \
  X(int, VMC_OnOpenFolder, (const char* folder))                                          \
  X(int, VMC_OnOpenMail, (const char* mail))                                              \
  X(int, VMC_OnEveryMinute, (void))                                                       \
  X(int, VMC_OnOpenCompose, (VmaWindow compose, int composeMode))                         \
  X(int, VMC_OnOutgoing, (VmaWindow compose, int mode))                                   \
  X(int, VMC_OnKeyDispatch, (VmaWindow window, int key, int shift))                       \
  X(int, VMC_OnRetrieve, (const char* mailText, const char* mail))                        \
  X(int, VMC_OnSend, (const char* mailText))                                              \
  X(int, VMC_OnFinishRetrieve, (int count))                                               \
  X(int, VMC_OnPlugInSetup, (VmaWindow window))                                           \
  X(int, VMC_OnPlugInInfo, (char* record))                                                \
  X(int, VMC_OnDragDrop, (const char* target, const char* source, int count, int effect)) \
  X(void, NewsProtocolHandler,                                                            \
    (VmaWindow window, std::uintptr_t instance, const char* commandLine, int show))

#define ORVANE_VMC_DECLARE_TYPE(Result, Name, Params) \
  extern "C" {                                        \
  typedef Result(PLAT_STDCALL* Name##_t) Params;      \
  }
ORVANE_VMC_FUNCTIONS(ORVANE_VMC_DECLARE_TYPE)
#undef ORVANE_VMC_DECLARE_TYPE

// Size of the record VMC_OnPlugInInfo fills, and of each of its texts.
inline constexpr int kPlugInInfoSize = 320;
inline constexpr int kPlugInInfoField = 80;

namespace orvane {

// The process-wide table of bound host functions (all null while unbound).
// Read it only after BindHostApi succeeded; it is written only at library
// load and never changes afterwards.
const TVelmoApi& HostApi();

// True when every host function is bound.
bool HostApiBound();

// Looks up all 54 functions by name in the process's main program. Returns
// true when all were found (at once when already bound). When one is
// missing every entry is cleared and the result is false.
bool BindHostApi();

// Calls a host function that returns a host-owned text and copies the text
// at once: "" when the function is not bound or returns null. Every call of a
// VMA_ function that returns `const char*` goes through this, e.g.
// HostText(HostApi().VMA_GetCurrentFolder).
template <typename Function, typename... Args>
std::string HostText(Function function, Args&&... args) {
  if (function == nullptr) return std::string();
  const char* text = function(std::forward<Args>(args)...);
  return text != nullptr ? std::string(text) : std::string();
}

// A header field (name without ":") of the host's current mail, or of the
// message in compose window `compose`, read into a buffer of `bufferSize`
// bytes, so at most bufferSize - 1 characters; "" when the field is absent
// or the function is not bound. Not trimmed.
std::string CurrentMailHeader(const char* field, int bufferSize);
std::string ComposeHeader(VmaWindow compose, const char* field, int bufferSize);

// The names of the host functions in binding order (kVmaFunctionCount of
// them); for diagnostics and tests.
const char* const* VmaFunctionNames();

}  // namespace orvane
