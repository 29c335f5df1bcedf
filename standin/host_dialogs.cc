/*
 * Runs the host's own modal dialogs for the mailbox commands and writes each step and outcome as a
 * "hostdialog" line on the host's output. OpenHostDialog picks the dialog by command id. Each
 * dialog is built as a DialogSpec of controls, run with plat::RunModalDialog over the main window
 * and brought to the foreground when it starts. The new-mailbox dialog creates the mailbox's
 * folder and inbox, then posts the set-up command. The set-up sheet edits the mailbox's [Account]
 * values over five tab pages and saves them with UpdateIniSection, while compaction only reports
 * the chosen button and deletion removes the mailbox folder after a Yes.
 */
#include "standin/host_dialogs.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/control_messages.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "standin/file_util.h"
#include "standin/host.h"
#include "standin/ini_reader.h"
#include "standin/text_util.h"

namespace standin {

namespace {

using plat::ControlKind;
using plat::ControlSpec;
using plat::DialogEvent;
using plat::DialogEventKind;
using plat::Rect;
using plat::WindowHandle;

constexpr std::string_view kAccountSection = "Account";
constexpr std::string_view kMailboxIni = "Mailbox.ini";
constexpr std::string_view kMailboxExtension = ".mb";

constexpr int kRowHeight = 22;
constexpr int kButtonWidth = 80;
constexpr int kButtonGap = 6;
constexpr int kButtonHeight = 26;

ControlSpec Control(ControlKind kind, int id, std::string_view text, Rect rect,
                    unsigned style = plat::kCtlTabStop, int result = 0) {
  ControlSpec c;
  c.kind = kind;
  c.id = id;
  c.text = std::string(text);
  c.rect = rect;
  c.style = style;
  c.result = result;
  return c;
}

// Buttons in one row sit side by side from x = 8, 86 units apart; index 1 at top 50 gives {94, 50,
// 174, 76}.
Rect ButtonRow(int index, int top) {
  const int left = 8 + index * (kButtonWidth + kButtonGap);
  return {left, top, left + kButtonWidth, top + kButtonHeight};
}

std::string Escaped(std::string_view text) { return EscapeField(std::string(text)); }

// The host's dialogs are the window in front while they run: a plug-in's
// step acts on the foreground window.
void ComeToFront(WindowHandle dialog) { plat::SetForegroundWindow(dialog); }

// Sets keys of one section of an INI file, as the host saves its settings:
// an existing key keeps its place (the first of its name), a new one goes to
// the end of its section, a missing section to the end of the file; the rest
// of the file stays as it was. Lines end with CR LF.
Status UpdateIniSection(const std::string& path, std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text;
  std::vector<std::string> lines;
  // A missing file starts from no lines. The text is split on LF with any trailing CR dropped, so
  // the file is written back with CR LF whatever line ends it had.
  if (std::filesystem::exists(path) && ReadWholeFile(path, &text).ok()) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
  }
  const std::string header = "[" + ToLower(section) + "]";
  std::size_t first = lines.size();  // the section's first line after its header
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Headers match without regard to case or surrounding blanks, so "[ACCOUNT]" is found for
    // "Account".
    if (ToLower(Trim(lines[i])) == header) {
      first = i + 1;
      break;
    }
  }
  // first still equals the line count either when no header was found or when the header is the
  // last line. Only the first case appends the section, spelled as the caller gave it.
  if (first == lines.size() && (lines.empty() || ToLower(Trim(lines.back())) != header)) {
    lines.push_back("[" + std::string(section) + "]");
    first = lines.size();
  }
  // The section runs to the next line that starts with '[' after trimming, or to the end of the
  // file.
  std::size_t end = first;
  while (end < lines.size() && Trim(lines[end]).rfind('[', 0) != 0) ++end;
  for (const auto& [key, value] : values) {
    bool replaced = false;
    for (std::size_t i = first; i < end; ++i) {
      const std::size_t equals = lines[i].find('=');
      // Keys compare without case or blanks, and only the first match is rewritten, in the
      // caller's spelling; for example "mailaddress = a" becomes "MailAddress=b".
      if (equals != std::string::npos &&
          ToLower(Trim(lines[i].substr(0, equals))) == ToLower(key)) {
        lines[i] = key + "=" + value;
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      // A new key goes after the section's last line, before the next header. end moves past it,
      // so later new keys follow it in the order given.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), key + "=" + value);
      ++end;
    }
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return WriteWholeFile(path, out);
}

// ---------------------------------------------------------------------------
// The new-mailbox dialog.

constexpr int kNameEditId = 100;
constexpr int kNameLabelId = 101;

void NewMailbox(Host& host) {
  plat::DialogSpec spec;
  spec.caption = "New Mailbox";
  spec.width = 300;
  spec.height = 90;
  spec.controls.push_back(
      Control(ControlKind::kEdit, kNameEditId, "", {110, 10, 290, 10 + kRowHeight}));
  spec.controls.push_back(Control(ControlKind::kButton, plat::kIdOk, "OK", ButtonRow(1, 50),
                                  plat::kCtlTabStop | plat::kCtlDefault, plat::kIdOk));
  spec.controls.push_back(Control(ControlKind::kButton, plat::kIdCancel, "Cancel", ButtonRow(2, 50),
                                  plat::kCtlTabStop | plat::kCtlCancel));
  spec.controls.push_back(
      Control(ControlKind::kStatic, kNameLabelId, "Mailbox name", {8, 14, 104, 30}, 0));
  std::string name;
  host.output().Line("hostdialog newmailbox open");
  const int result = plat::RunModalDialog(
      spec, host.mainWindow().main(),
      [&](WindowHandle dialog, const DialogEvent& event) -> plat::LResult {
        if (event.kind == DialogEventKind::kInit) ComeToFront(dialog);
        if (event.kind == DialogEventKind::kCommand && event.id == plat::kIdOk &&
            event.code == plat::kBnClicked) {
          // The name is read when OK is clicked, since only the callback has the dialog's handle.
          // It is trimmed, and an empty name is later treated as cancelled.
          name = Trim(plat::GetControlText(plat::GetDlgItem(dialog, kNameEditId)));
        }
        return 0;
      });
  if (result != plat::kIdOk || name.empty()) {
    host.output().Line("hostdialog newmailbox closed result=" + std::to_string(result));
    return;
  }
  const std::string id = name + std::string(kMailboxExtension) + DataFolder::Separator();
  std::string checked;
  // The mailbox id is name + ".mb" + the separator, passed through MailboxId. An existing folder
  // is reused, and its inbox is created in either case.
  Status s = host.data().MailboxId(id, &checked);
  if (s.ok() && !host.data().FolderExists(checked)) s = host.data().CreateFolder(checked);
  if (s.ok()) s = host.data().CreateFolder(DataFolder::InboxOf(checked));
  if (!s.ok()) {
    host.output().Error("new mailbox: " + s.message());
    return;
  }
  host.output().Line("hostdialog newmailbox made " + Escaped(checked));
  host.view().SelectMailbox(checked);
  // As the host does: the new mailbox's set-up follows.
  plat::PostMessage(host.mainWindow().main(), plat::kWmCommand, kCmdMailboxSetup, 0);
}

// ---------------------------------------------------------------------------
// The mailbox set-up sheet.

constexpr int kSetupButtonCount = 7;
// The OK button is found by index and Cancel by its text. The rest get ids 200 + index with result
// 0, so "&Import" is 200 and "&Apply" is 206.
constexpr int kSetupOkIndex = 4;  // the fifth button
constexpr int kPageEdits = 6;
constexpr int kPageCount = 5;
constexpr const char* kSetupButtonTexts[kSetupButtonCount] = {
    "&Import", "&Export", "&Test", "&Default", "OK", "Cancel", "&Apply"};
constexpr const char* kPageCaptions[kPageCount] = {"Basic", "Sending", "Receiving", "Folders",
                                                   "Ports"};
// The [Account] key each edit of each page shows; empty: unused.
constexpr const char* kPageKeys[kPageCount][kPageEdits] = {
    {"YourName", "MailAddress", "MailServer", "SMTPServer", "UserID", "POP3Password"},
    {"ReplyTo", "Organization", "", "", "", ""},
    {"", "", "", "", "", ""},
    {"", "", "", "", "", ""},
    {"SMTPPort", "POP3Port", "", "", "", ""},
};
// These defaults are used when the INI file can't be loaded or lacks the key.
constexpr const char* kDefaults[][2] = {{"SMTPPort", "25"}, {"POP3Port", "110"}};

class SetupSheet {
 public:
  SetupSheet(Host& host, std::string mailbox) : host_(host), mailbox_(std::move(mailbox)) {}

  void Run() {
    const std::string path = host_.data().PathOf(mailbox_) + std::string(kMailboxIni);
    IniReader ini;
    // Every key of every page is loaded into values_ up front, so pages can switch without reading
    // the file again. Without a loadable file, each key takes its default or stays empty.
    const bool existed = ini.Load(path).ok();
    for (const auto& page : kPageKeys) {
      for (const char* key : page) {
        if (*key == '\0') continue;
        std::string fallback;
        for (const auto& d : kDefaults) {
          if (std::string_view(d[0]) == key) fallback = d[1];
        }
        values_[key] = existed ? ini.GetString(kAccountSection, key, fallback) : fallback;
      }
    }
    plat::DialogSpec spec;
    spec.caption = "Mailbox Setup";
    spec.width = 600;
    spec.height = 300;
    for (int i = 0; i < kSetupButtonCount; ++i) {
      int id = 200 + i;
      int result = 0;
      unsigned style = plat::kCtlTabStop;
      if (i == kSetupOkIndex) {
        id = plat::kIdOk;
        result = plat::kIdOk;
        style |= plat::kCtlDefault;
      } else if (std::string_view(kSetupButtonTexts[i]) == "Cancel") {
        id = plat::kIdCancel;
        style |= plat::kCtlCancel;
      }
      spec.controls.push_back(Control(ControlKind::kButton, id, kSetupButtonTexts[i],
                                      ButtonRow(i, 264), style, result));
    }
    host_.output().Line("hostdialog setup open " + Escaped(mailbox_));
    const int result = plat::RunModalDialog(
        spec, host_.mainWindow().main(),
        [this](WindowHandle dialog, const DialogEvent& event) -> plat::LResult {
          return Proc(dialog, event);
        });
    if (result != plat::kIdOk) {
      host_.output().Line("hostdialog setup closed result=" + std::to_string(result));
      return;
    }
    std::vector<std::pair<std::string, std::string>> saved;
    for (const auto& page : kPageKeys) {
      for (const char* key : page) {
        if (*key != '\0') saved.emplace_back(key, values_[key]);
      }
    }
    // Every key is saved in page order into [Account] of Mailbox.ini, including keys that were
    // never shown or changed.
    const Status s = UpdateIniSection(path, kAccountSection, saved);
    if (!s.ok()) {
      host_.output().Error("mailbox setup: " + s.message());
      return;
    }
    // Read back as a poll reads it.
    MailboxAccount account;
    // The saved values are read back through ReadAccount and reported; a failed read is marked
    // "unreadable" rather than treated as an error.
    const Status read = host_.data().ReadAccount(mailbox_, &account);
    host_.output().Line("hostdialog setup saved " + Escaped(mailbox_) + " server=" +
                        Escaped(account.server) + " port=" + std::to_string(account.port) +
                        " user=" + Escaped(account.user) + (read.ok() ? "" : " unreadable"));
  }

 private:
  plat::LResult Proc(WindowHandle dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::kInit) {
      Build(dialog);
      ComeToFront(dialog);
    } else if (event.kind == DialogEventKind::kCommand && event.id == plat::kIdOk &&
               event.code == plat::kBnClicked) {
      // OK stores the page being shown; the other pages were stored by ShowPage when they were
      // left.
      StorePage();
    }
    return 0;
  }

  // The page container, the page (its first child) and the tab control.
  void Build(WindowHandle dialog) {
    // The page is created before the tab, so it is the container's first child.
    container_ = plat::CreateWindow("#32770", dialog, {}, "", {8, 8, 592, 256});
    page_ = plat::CreateWindow("#32770", container_, {}, "", {4, 28, 580, 244});
    for (int i = 0; i < kPageEdits; ++i) {
      const int top = 8 + i * (kRowHeight + 8);
      edits_.push_back(
          plat::CreateWindow("Edit", page_, {}, "", {160, top, 560, top + kRowHeight}));
    }
    tab_ = plat::CreateWindow("SysTabControl32", container_, {}, "", {0, 0, 584, 248});
    // The tab control is wrapped: selecting or focusing a tab switches pages here, and the current
    // index and the page count of 5 are answered from current_ and kPageCount rather than from tab
    // items. Other messages go to the previous procedure when there is one.
    previousTabProc_ = plat::SetWindowProc(
        tab_,
        [this](WindowHandle window, std::uint32_t msg, plat::WParam wParam,
               plat::LParam lParam) -> plat::LResult {
          if (msg == plat::kTcmSetCurFocus || msg == plat::kTcmSetCurSel) {
            const int previous = current_;
            ShowPage(static_cast<int>(wParam));
            // SetCurSel answers with the index shown before the switch, and SetCurFocus with 0.
            return msg == plat::kTcmSetCurSel ? previous : 0;
          }
          if (msg == plat::kTcmGetCurSel) return current_;
          if (msg == plat::kTcmGetItemCount) return kPageCount;
          return previousTabProc_ ? previousTabProc_(window, msg, wParam, lParam) : 0;
        });
    LoadPage();
  }

  void StorePage() {
    for (int i = 0; i < kPageEdits; ++i) {
      const char* key = kPageKeys[current_][i];
      // Only edits with a key are stored; the unused ones on a page are never read.
      if (*key != '\0') values_[key] = plat::GetWindowText(edits_[static_cast<std::size_t>(i)]);
    }
  }

  void LoadPage() {
    for (int i = 0; i < kPageEdits; ++i) {
      const char* key = kPageKeys[current_][i];
      const WindowHandle edit = edits_[static_cast<std::size_t>(i)];
      plat::SetWindowText(edit, *key != '\0' ? values_[key] : std::string());
      // Edits without a key are emptied and disabled, so the "Receiving" and "Folders" pages show
      // six disabled edits.
      plat::EnableWindow(edit, *key != '\0');
    }
  }

  void ShowPage(int page) {
    // Out-of-range or current pages are ignored. Going from page 0 to page 4 stores the six page-0
    // values, then fills SMTPPort and POP3Port and empties the other four edits.
    if (page < 0 || page >= kPageCount || page == current_) return;
    StorePage();
    current_ = page;
    LoadPage();
    host_.output().Line("hostdialog setup page " + std::string(kPageCaptions[page]));
  }

  Host& host_;
  std::string mailbox_;
  std::map<std::string, std::string> values_;
  WindowHandle container_ = 0;
  WindowHandle page_ = 0;
  WindowHandle tab_ = 0;
  std::vector<WindowHandle> edits_;
  plat::WindowProc previousTabProc_;
  int current_ = 0;
};

// ---------------------------------------------------------------------------
// Compaction and deletion.

constexpr int kCompactId = 301;

void Compaction(Host& host) {
  plat::DialogSpec spec;
  spec.caption = "Compact Folders";
  spec.width = 460;
  spec.height = 80;
  const char* texts[] = {"Close", "&Compact", "Compact &all", "&Options", "&Help"};
  for (int i = 0; i < 5; ++i) {
    // Close carries kIdCancel and the others get ids 301 to 304. Only "&Compact" (id 301) is given
    // kCompactId as its result, so "Compact all" reports as closed.
    const int id = i == 0 ? plat::kIdCancel : 300 + i;
    spec.controls.push_back(Control(ControlKind::kButton, id, texts[i], ButtonRow(i, 40),
                                    plat::kCtlTabStop | (i == 0 ? plat::kCtlCancel : 0u),
                                    i == 1 ? kCompactId : 0));
  }
  host.output().Line("hostdialog compaction open");
  const int result =
      plat::RunModalDialog(spec, host.mainWindow().main(),
                           [](WindowHandle dialog, const DialogEvent& event) -> plat::LResult {
                             if (event.kind == DialogEventKind::kInit) ComeToFront(dialog);
                             return 0;
                           });
  host.output().Line(result == kCompactId ? "hostdialog compaction compacted"
                                          : "hostdialog compaction closed");
}

void Deletion(Host& host) {
  const std::string mailbox = host.view().CurrentMailbox();
  // Without a current mailbox, no dialog is shown.
  if (mailbox.empty()) return;
  plat::DialogSpec spec;
  spec.caption = "Delete Mailbox";
  spec.width = 300;
  spec.height = 90;
  spec.controls.push_back(
      Control(ControlKind::kStatic, 400, "Delete this mailbox?", {8, 8, 292, 30}, 0));
  spec.controls.push_back(Control(ControlKind::kButton, plat::kIdYes, "&Yes", ButtonRow(1, 50),
                                  plat::kCtlTabStop, plat::kIdYes));
  // No is both the default and the cancel button.
  spec.controls.push_back(Control(ControlKind::kButton, plat::kIdNo, "&No", ButtonRow(2, 50),
                                  plat::kCtlTabStop | plat::kCtlDefault | plat::kCtlCancel,
                                  plat::kIdNo));
  host.output().Line("hostdialog deletion open " + Escaped(mailbox));
  const int result =
      plat::RunModalDialog(spec, host.mainWindow().main(),
                           [](WindowHandle dialog, const DialogEvent& event) -> plat::LResult {
                             if (event.kind == DialogEventKind::kInit) ComeToFront(dialog);
                             return 0;
                           });
  if (result != plat::kIdYes) {
    host.output().Line("hostdialog deletion kept " + Escaped(mailbox));
    return;
  }
  std::error_code error;
  // remove_all with an error_code doesn't throw. A failure is added to the report line, and only
  // the files on disk are removed, with no call to the view.
  std::filesystem::remove_all(host.data().PathOf(mailbox), error);
  host.output().Line("hostdialog deletion deleted " + Escaped(mailbox) +
                     (error ? " error=" + Escaped(error.message()) : std::string()));
}

}  // namespace

bool OpenHostDialog(int command) {
  Host* host = Host::Instance();
  if (host == nullptr) return false;
  // Returns false when there is no host, no current mailbox for set-up, or an unknown command.
  // Both compaction commands open the same dialog.
  switch (command) {
    case kCmdNewMailbox:
      NewMailbox(*host);
      return true;
    case kCmdMailboxSetup: {
      const std::string mailbox = host->view().CurrentMailbox();
      if (mailbox.empty()) return false;
      SetupSheet(*host, mailbox).Run();
      return true;
    }
    case kCmdCompactFolder:
    case kCmdCompactAll:
      Compaction(*host);
      return true;
    case kCmdDeleteMailbox:
      Deletion(*host);
      return true;
    default:
      return false;
  }
}

}  // namespace standin
