// The host's exported API: the 54 VMA_ functions that the plug-in binds by
// name in the main program. Each forwards to the process's Host; without one
// every function gives its neutral result. Every text a function returns
// belongs to the host: it is kept per thread until the next call of the same
// function on the same thread (HostMemory::Keep), and VMA_Free of it is
// reported and refused.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/callconv.h"
#include "plugin/frame/VelmoAPI.h"
#include "standin/host.h"
#include "standin/host_memory.h"
#include "standin/text_util.h"

// Declares each VMA_ function from the list macro with C linkage, export and the stdcall
// convention; the definitions below must match these declarations exactly.
#define STANDIN_DECLARE_VMA(Result, Name, Params) \
  extern "C" PLAT_EXPORT Result PLAT_STDCALL Name Params;
ORVANE_VMA_FUNCTIONS(STANDIN_DECLARE_VMA)
#undef STANDIN_DECLARE_VMA

using standin::Host;

namespace {

// `text` as the host's result of `function` (its __func__), kept by the host
// until the function's next call on this thread.
char* Kept(const char* function, std::string text) {
  return standin::HostMemory::Keep(function, std::move(text));
}

// Copies `text` into a caller buffer of `size` bytes; returns the length
// written.
int CopyOut(std::string_view text, char* buf, int size) {
  // A null buffer or a size of 0 or less writes nothing. Otherwise the text is cut to size - 1
  // bytes and always terminated, so "ISO-8859-1" into 5 bytes gives "ISO-" and returns 4.
  if (buf == nullptr || size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

// A null text from the plug-in counts as empty.
std::string Str(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

bool ReadMail(Host* host, const char* mail, std::string* source) {
  // A null mail id fails without reaching the data folder.
  return mail != nullptr && host->data().ReadMessage(mail, source).ok();
}

bool WriteMail(Host* host, const std::string& mail, const std::string& source) {
  standin::Status s = host->data().ReplaceMessage(mail, source);
  // A failed write is also reported on the output; callers see only the false.
  if (!s.ok()) host->output().Error(s.message());
  return s.ok();
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  const char* p = std::strchr(kBase64, c);
  // strchr finds the table's terminator for '\0', so that case must be excluded. Any character
  // outside the alphabet, including '=' and line ends, gives -1.
  return c != '\0' && p != nullptr ? static_cast<int>(p - kBase64) : -1;
}

}  // namespace

extern "C" {

int PLAT_STDCALL VMA_GetVersion(void) { return 200; }

int PLAT_STDCALL VMA_Command(VmaWindow, const char* command) {
  Host* host = Host::Instance();
  // The window argument is ignored. Returns 1 only with a host, a name and a command the host
  // accepts.
  return host != nullptr && command != nullptr && host->RunHostCommand(command) ? 1 : 0;
}

int PLAT_STDCALL VMA_GetWindowHandles(VmaWindow* mainWindow, VmaWindow* folderTree,
                                      VmaWindow* messageList, VmaWindow* messageView) {
  Host* host = Host::Instance();
  if (host == nullptr) return 0;
  const standin::MainWindow::Handles w = host->mainWindow().handles();
  // Each out-pointer is optional; a null one is skipped.
  if (mainWindow != nullptr) *mainWindow = w.main;
  if (folderTree != nullptr) *folderTree = w.tree;
  if (messageList != nullptr) *messageList = w.list;
  if (messageView != nullptr) *messageView = w.view;
  return 1;
}

int PLAT_STDCALL VMA_RegisterCommand(const char* caption, int menuType, VmaCommandProc proc) {
  Host* host = Host::Instance();
  return host != nullptr ? host->mainWindow().RegisterCommand(Str(caption), menuType, proc) : 0;
}

int PLAT_STDCALL VMA_RegisterUICallback(int commandId, VmaUpdateProc proc) {
  Host* host = Host::Instance();
  return host != nullptr && host->mainWindow().RegisterUpdate(commandId, proc) ? 1 : 0;
}

const char* PLAT_STDCALL VMA_GetDataFolder(void) {
  Host* host = Host::Instance();
  // Without a host, each text getter returns an empty kept string rather than null.
  return Kept(__func__, host != nullptr ? host->data().root() : std::string());
}

const char* PLAT_STDCALL VMA_GetTempFolder(void) {
  Host* host = Host::Instance();
  return Kept(__func__, host != nullptr ? host->TempFolder() : std::string());
}

const char* PLAT_STDCALL VMA_GetTempFileName(const char* extension) {
  Host* host = Host::Instance();
  return Kept(__func__, host != nullptr ? host->NewTempFileName(Str(extension)) : std::string());
}

const char* PLAT_STDCALL VMA_GetCurrentMailBox(void) {
  Host* host = Host::Instance();
  return Kept(__func__, host != nullptr ? host->view().CurrentMailbox() : std::string());
}

int PLAT_STDCALL VMA_SetCurrentMailBox(const char* mailbox) {
  Host* host = Host::Instance();
  return host != nullptr && host->view().SelectMailbox(Str(mailbox)) ? 1 : 0;
}

const char* PLAT_STDCALL VMA_GetCurrentFolder(void) {
  Host* host = Host::Instance();
  return Kept(__func__, host != nullptr ? host->view().CurrentFolder() : std::string());
}

int PLAT_STDCALL VMA_SetCurrentFolder(const char* folder) {
  Host* host = Host::Instance();
  return host != nullptr && host->view().SelectFolder(Str(folder)) ? 1 : 0;
}

const char* PLAT_STDCALL VMA_GetFolderDisplayName(const char* folder) {
  // Works without a host. Trailing separators are dropped, then the part after the last '/' or
  // '\\' is taken, so "box.mb\\Inbox\\" gives "Inbox" and a name without separators comes back
  // whole.
  std::string name = Str(folder);
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  const size_t sep = name.find_last_of("/\\");
  return Kept(__func__, sep == std::string::npos ? name : name.substr(sep + 1));
}

int PLAT_STDCALL VMA_SetMessageText(VmaWindow, const char* text) {
  Host* host = Host::Instance();
  if (host == nullptr) return 0;
  host->mainWindow().ShowMessageText(Str(text));
  return 1;
}

const char* PLAT_STDCALL VMA_GetCurrentMail(void) {
  Host* host = Host::Instance();
  return Kept(__func__, host != nullptr ? host->view().CurrentMail() : std::string());
}

int PLAT_STDCALL VMA_SetCurrentMail(const char* mail) {
  Host* host = Host::Instance();
  return host != nullptr && host->view().SelectMail(Str(mail)) ? 1 : 0;
}

int PLAT_STDCALL VMA_GetNextMail(int start, char* buf, int size, int selectedOnly) {
  // The buffer is emptied first, so any -1 leaves an empty string.
  CopyOut("", buf, size);
  Host* host = Host::Instance();
  if (host == nullptr) return -1;
  const std::vector<std::string> mails = host->view().CurrentFolderMails();
  // Scanning starts after `start`, clamped to 0, so -1 begins with the first mail. The caller
  // passes the returned index back as the next start to walk the folder, and selectedOnly skips
  // mails that are not selected.
  for (int i = std::max(start + 1, 0); i < static_cast<int>(mails.size()); ++i) {
    if (selectedOnly != 0 && !host->view().IsMailSelected(mails[i])) continue;
    CopyOut(mails[i], buf, size);
    return i;
  }
  return -1;
}

int PLAT_STDCALL VMA_SetSel(const char* mail, int select) {
  Host* host = Host::Instance();
  return host != nullptr && host->view().SetMailSelected(Str(mail), select != 0) ? 1 : 0;
}

int PLAT_STDCALL VMA_AppendMessage(const char* folder, const char* text) {
  Host* host = Host::Instance();
  if (host == nullptr || folder == nullptr || text == nullptr) return 0;
  std::string mailId;
  standin::Status s = host->data().AddMessage(folder, text, &mailId);
  host->output().Line(s.ok() ? "appended " + standin::EscapeField(mailId)
                             : "error " + standin::EscapeField(s.message()));
  return s.ok() ? 1 : 0;
}

int PLAT_STDCALL VMA_MoveSelectedMessages(const char* folder, int copy) {
  Host* host = Host::Instance();
  if (host == nullptr || folder == nullptr) return 0;
  bool ok = true;
  // Every selected mail is handled even after a failure. The result is 1 only when all succeeded,
  // which includes the case where none is selected.
  for (const std::string& mail : host->view().CurrentFolderMails()) {
    if (!host->view().IsMailSelected(mail)) continue;
    std::string target, source;
    standin::Status s = copy != 0 ? host->data().ReadMessage(mail, &source) : standin::Status();
    if (s.ok()) {
      s = copy != 0 ? host->data().AddMessage(folder, source, &target)
                    : host->data().MoveMessage(mail, folder, &target);
    }
    // Only a mail that was copied or moved loses its selection. Each outcome is reported as one
    // line with the new id or the error.
    if (s.ok()) host->view().SetMailSelected(mail, false);
    host->output().Line(s.ok() ? (copy != 0 ? "copied " : "moved ") + standin::EscapeField(target)
                               : "error " + standin::EscapeField(s.message()));
    ok = ok && s.ok();
  }
  return ok ? 1 : 0;
}

int PLAT_STDCALL VMA_GetStatus(const char* mail) {
  Host* host = Host::Instance();
  std::string source;
  // Returns 0 when the mail's source can be read and -1 otherwise; no other status is given.
  return host != nullptr && ReadMail(host, mail, &source) ? 0 : -1;
}

VmaWindow PLAT_STDCALL VMA_ComposeMail(const char* url) {
  Host* host = Host::Instance();
  return host != nullptr ? host->composes().OpenForLink(Str(url)) : 0;
}

int PLAT_STDCALL VMA_GetCharSet(const char*, char* buf, int size) {
  // The charset is fixed whatever the mail, and 1 is returned even when no buffer was given.
  CopyOut("ISO-8859-1", buf, size);
  return 1;
}

char* PLAT_STDCALL VMA_GetSource(const char* mail) {
  Host* host = Host::Instance();
  std::string source;
  if (host == nullptr || !ReadMail(host, mail, &source)) source.clear();
  return Kept(__func__, std::move(source));
}

int PLAT_STDCALL VMA_SetSource(const char* mail, const char* source) {
  Host* host = Host::Instance();
  if (host == nullptr || mail == nullptr || source == nullptr) return 0;
  if (!WriteMail(host, mail, source)) return 0;
  // The change is reported only after it has been written.
  standin::MessageView::ReportSetSource(host->output(), mail, source);
  return 1;
}

char* PLAT_STDCALL VMA_GetHeader(const char* mail) {
  Host* host = Host::Instance();
  std::string source;
  if (host == nullptr || !ReadMail(host, mail, &source)) return Kept(__func__, "");
  return Kept(__func__, standin::HeaderBlock(source));
}

char* PLAT_STDCALL VMA_GetText(const char* mail, char* mimeType, int size) {
  CopyOut("text/plain", mimeType, size);
  Host* host = Host::Instance();
  std::string source;
  if (host == nullptr || !ReadMail(host, mail, &source)) return Kept(__func__, "");
  return Kept(__func__, standin::BodyOf(source));
}

int PLAT_STDCALL VMA_SetText(const char* mail, const char* text) {
  Host* host = Host::Instance();
  std::string source;
  if (host == nullptr || text == nullptr || !ReadMail(host, mail, &source)) return 0;
  std::string header = standin::HeaderBlock(source);
  // The header block is kept, and the text replaces the body after a CR LF.
  return WriteMail(host, mail, header + "\r\n" + text) ? 1 : 0;
}

int PLAT_STDCALL VMA_GetSpecifiedHeader(const char* field, char* buf, int size) {
  CopyOut("", buf, size);
  Host* host = Host::Instance();
  if (host == nullptr || field == nullptr) return 0;
  // The header functions act on the current mail, not on a mail the caller names. Without a
  // current mail they return 0 with an empty buffer.
  const std::string mail = host->view().CurrentMail();
  std::string source;
  if (mail.empty() || !ReadMail(host, mail.c_str(), &source)) return 0;
  // A missing field reads as empty. The return value is the length copied, which may be cut to fit
  // the buffer.
  return CopyOut(standin::HeaderValue(source, field).value_or(""), buf, size);
}

int PLAT_STDCALL VMA_SetSpecifiedHeader(const char* field, const char* value) {
  Host* host = Host::Instance();
  if (host == nullptr || field == nullptr) return 0;
  const std::string mail = host->view().CurrentMail();
  std::string source;
  if (mail.empty() || !ReadMail(host, mail.c_str(), &source)) return 0;
  return WriteMail(host, mail, standin::SetHeaderField(source, field, Str(value))) ? 1 : 0;
}

int PLAT_STDCALL VMA_CompGetCharSet(VmaWindow, char* buf, int size) {
  CopyOut("ISO-8859-1", buf, size);
  return 1;
}

char* PLAT_STDCALL VMA_CompGetSource(VmaWindow compose) {
  Host* host = Host::Instance();
  // Source gives the compose window's own source string, or null for a window it doesn't know; the
  // Comp setters below change that string in place.
  std::string* source = host != nullptr ? host->composes().Source(compose) : nullptr;
  return Kept(__func__, source != nullptr ? *source : std::string());
}

int PLAT_STDCALL VMA_CompSetSource(VmaWindow compose, const char* text) {
  Host* host = Host::Instance();
  std::string* source = host != nullptr ? host->composes().Source(compose) : nullptr;
  if (source == nullptr || text == nullptr) return 0;
  *source = text;
  return 1;
}

char* PLAT_STDCALL VMA_CompGetHeader(VmaWindow compose) {
  Host* host = Host::Instance();
  std::string* source = host != nullptr ? host->composes().Source(compose) : nullptr;
  return Kept(__func__, source != nullptr ? standin::HeaderBlock(*source) : std::string());
}

int PLAT_STDCALL VMA_CompGetSpecifiedHeader(VmaWindow compose, const char* field, char* buf,
                                            int size) {
  CopyOut("", buf, size);
  Host* host = Host::Instance();
  std::string* source = host != nullptr ? host->composes().Source(compose) : nullptr;
  if (source == nullptr || field == nullptr) return 0;
  return CopyOut(standin::HeaderValue(*source, field).value_or(""), buf, size);
}

int PLAT_STDCALL VMA_CompSetSpecifiedHeader(VmaWindow compose, const char* field,
                                            const char* value) {
  Host* host = Host::Instance();
  std::string* source = host != nullptr ? host->composes().Source(compose) : nullptr;
  if (source == nullptr || field == nullptr) return 0;
  *source = standin::SetHeaderField(*source, field, Str(value));
  return 1;
}

char* PLAT_STDCALL VMA_CompGetText(VmaWindow compose, char* mimeType, int size) {
  CopyOut("text/plain", mimeType, size);
  Host* host = Host::Instance();
  std::string* source = host != nullptr ? host->composes().Source(compose) : nullptr;
  return Kept(__func__, source != nullptr ? standin::BodyOf(*source) : std::string());
}

int PLAT_STDCALL VMA_CompSetText(VmaWindow compose, int mode, const char* text) {
  Host* host = Host::Instance();
  std::string* source = host != nullptr ? host->composes().Source(compose) : nullptr;
  if (source == nullptr || text == nullptr) return 0;
  // Mode 1 appends the text to the existing body and every other mode replaces the body; the
  // header block is kept either way.
  const std::string body = mode == 1 ? standin::BodyOf(*source) + text : std::string(text);
  *source = standin::HeaderBlock(*source) + "\r\n" + body;
  return 1;
}

int PLAT_STDCALL VMA_CompAttachFile(VmaWindow compose, const char* path, const char* mimeType) {
  Host* host = Host::Instance();
  if (host == nullptr || host->composes().Source(compose) == nullptr || path == nullptr) return 0;
  std::error_code ec;
  // The file must exist as a regular file. It is only reported, and the compose source is left as
  // it was.
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  host->output().Line("attach path=" + standin::EscapeField(path) +
                      " type=" + standin::EscapeField(Str(mimeType)));
  return 1;
}

void* PLAT_STDCALL VMA_Alloc(int size) {
  Host* host = Host::Instance();
  // Without a host, no block is given.
  return host != nullptr ? host->memory().Alloc(size) : nullptr;
}

void* PLAT_STDCALL VMA_ReAlloc(void* block, int size) {
  Host* host = Host::Instance();
  return host != nullptr ? host->memory().ReAlloc(block, size) : nullptr;
}

void PLAT_STDCALL VMA_Free(void* block) {
  Host* host = Host::Instance();
  if (host != nullptr) host->memory().Free(block);
}

// Character-set conversions: this host keeps texts as they are.
char* PLAT_STDCALL VMA_ISO_2022_JP(const char* text, int) { return Kept(__func__, Str(text)); }
char* PLAT_STDCALL VMA_ISO_2022_KR(const char* text, int) { return Kept(__func__, Str(text)); }
char* PLAT_STDCALL VMA_HZ_GB2312(const char* text, int) { return Kept(__func__, Str(text)); }
char* PLAT_STDCALL VMA_ISO_8859_2(const char* text, int) { return Kept(__func__, Str(text)); }
char* PLAT_STDCALL VMA_EUC_JP(const char* text, int) { return Kept(__func__, Str(text)); }
char* PLAT_STDCALL VMA_UTF_7(const char* text, int) { return Kept(__func__, Str(text)); }
char* PLAT_STDCALL VMA_UTF_8(const char* text, int) { return Kept(__func__, Str(text)); }

int PLAT_STDCALL VMA_B64Convert(char* out, const char* in, int length, int encode) {
  if (out == nullptr || in == nullptr || length < 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  int n = 0;
  // Encoding turns each 3 input bytes into 4 characters and pads a short last group with '='. For
  // example "Ma" (length 2) gives v = 0x4D6100 and then "TWE=". out must hold 4 * ceil(length / 3)
  // + 1 bytes.
  if (encode != 0) {
    for (int i = 0; i < length; i += 3) {
      const unsigned v = (bytes[i] << 16) | (i + 1 < length ? bytes[i + 1] << 8 : 0) |
                         (i + 2 < length ? bytes[i + 2] : 0);
      out[n++] = kBase64[(v >> 18) & 63];
      out[n++] = kBase64[(v >> 12) & 63];
      out[n++] = i + 1 < length ? kBase64[(v >> 6) & 63] : '=';
      out[n++] = i + 2 < length ? kBase64[v & 63] : '=';
    }
    out[n] = '\0';
    return n;
  }
  // Decoding skips any non-alphabet character and emits a byte whenever 8 bits are pending. "TWE="
  // gives 'M' after T and W and 'a' after E, the '=' adds nothing, and 2 is returned. No
  // terminator is written.
  unsigned v = 0;
  int bits = 0;
  for (int i = 0; i < length; ++i) {
    const int d = Base64Value(in[i]);
    if (d < 0) continue;  // line ends, padding
    // Bits above those still pending are shifted out of v without effect, since only (v >> bits) &
    // 0xFF is used.
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[n++] = static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return n;
}

int PLAT_STDCALL VMA_QPConvert(char* out, const char* in, int encode) {
  if (out == nullptr || in == nullptr) return 0;
  static constexpr char kHex[] = "0123456789ABCDEF";
  int n = 0;
  if (encode != 0) {
    for (const char* p = in; *p != '\0'; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      // Encoding keeps printable ASCII except '=', plus space, CR and LF. Every other byte becomes
      // '=' and two upper-case hex digits, so '=' gives "=3D" and a tab "=09". out may need three
      // times the input length plus one.
      if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\r' || c == '\n') {
        out[n++] = static_cast<char>(c);
      } else {
        out[n++] = '=';
        out[n++] = kHex[c >> 4];
        out[n++] = kHex[c & 15];
      }
    }
  } else {
    for (const char* p = in; *p != '\0'; ++p) {
      if (*p != '=') {
        out[n++] = *p;
        continue;
      }
      // In decoding, '=' before a line end is a soft line break and vanishes, and '=' with two hex
      // digits becomes that byte, so "=3D" gives '='. Any other '=' is copied as it is.
      if (p[1] == '\r' && p[2] == '\n') {
        p += 2;  // soft line break
      } else if (p[1] == '\n') {
        p += 1;
      } else if (std::isxdigit(static_cast<unsigned char>(p[1])) &&
                 std::isxdigit(static_cast<unsigned char>(p[2]))) {
        const char hex[3] = {p[1], p[2], '\0'};
        out[n++] = static_cast<char>(std::strtol(hex, nullptr, 16));
        p += 2;
      } else {
        out[n++] = '=';
      }
    }
  }
  out[n] = '\0';
  return n;
}

char* PLAT_STDCALL VMA_MIMEHeader(const char* in, char* charset, int size, int) {
  // The charset always comes back empty and the header text unchanged.
  CopyOut("", charset, size);
  return Kept(__func__, Str(in));
}

char* PLAT_STDCALL VMA_SerializeRcpts(const char* rcpts) { return Kept(__func__, Str(rcpts)); }

// Always reports success, whatever is asked.
int PLAT_STDCALL VMA_Connect(int) { return 1; }

}  // extern "C"
