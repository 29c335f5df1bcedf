/*
 * Registers the plug-in as the local machine's news client, or removes that registration, from a
 * single toggle. RegistrationTable builds the keys and values from the library's own path, and
 * Write stores one entry below kNewsClientKey. ToggleNewsClientRegistration chooses between
 * registering and removing by whether that key exists, asks the user first, and reports the
 * outcome in message boxes. The key's existence is the only state, and the button caption is
 * derived from it after every toggle.
 */
#include "plugin/frame/news_client.h"

#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/strings/orvanestrings.h"

namespace orvane {

namespace {

namespace reg = plat::registry;

constexpr reg::Root kRoot = reg::Root::kLocalMachine;
constexpr std::string_view kClientsKey = "\\SOFTWARE\\Clients\\News";
constexpr std::string_view kClientName = "Velmo Ver.2 with Orvane";
constexpr std::string_view kHandlerExport = ",NewsProtocolHandler %1";
// The shell's flag that lets the protocol be used without asking (0x2, as
// four little-endian bytes).
constexpr char kEditFlags[] = {0x02, 0x00, 0x00, 0x00};
// The system's Internet settings at their programs page.
constexpr std::string_view kInternetSettings =
    "rundll32.exe shell32.dll,Control_RunDLL inetcpl.cpl,@0,4";

// Selects how Write stores an entry: it creates the key alone, or sets a string value or a binary
// value in it.
enum class TValueKind { kKeyOnly, kString, kBinary };

struct TRegistryEntry {
  std::string key;   // below the registration key ("" = itself)
  std::string name;  // "" = the default value
  TValueKind kind;
  std::string data;
};

// An address inside the plug-in library, to find its own file.
void LibraryAnchor() {}

// Builds the whole registration in write order, with parents before children, because each entry
// names its full path below the registration key. For example, the "news" open command lands at
// "\Protocols\news\shell\open\command".
std::vector<TRegistryEntry> RegistrationTable() {
  // The library's file is found from the address of a function inside it, so the table follows
  // wherever the library was loaded from.
  const std::string library = plat::ModulePathOf(reinterpret_cast<const void*>(&LibraryAnchor));
  const std::string icon = "\"" + library + "\",0";
  // The command runs the library's handler export through rundll32, with the link passed in place
  // of %1.
  const std::string command =
      "rundll32.exe " + plat::ShortPath(library) + std::string(kHandlerExport);
  std::vector<TRegistryEntry> table = {
      {"", "", TValueKind::kString, std::string(kClientName)},
      {"", "DLLPath", TValueKind::kString, library},
      {"\\Protocols", "", TValueKind::kKeyOnly, ""},
  };
  // Both schemes get the same seven entries, so the table holds 3 + 2 × 7 = 17 entries.
  for (const auto& [scheme, title] :
       {std::pair<std::string, std::string>{"news", "URL:News Protocol"},
        {"nntp", "URL:NNTP Protocol"}}) {
    const std::string base = "\\Protocols\\" + scheme;
    table.push_back({base, "", TValueKind::kString, title});
    table.push_back({base, "URL Protocol", TValueKind::kString, ""});
    table.push_back(
        {base, "EditFlags", TValueKind::kBinary, std::string(kEditFlags, sizeof kEditFlags)});
    table.push_back({base + "\\DefaultIcon", "", TValueKind::kString, icon});
    table.push_back({base + "\\shell", "", TValueKind::kKeyOnly, ""});
    table.push_back({base + "\\shell\\open", "", TValueKind::kKeyOnly, ""});
    table.push_back({base + "\\shell\\open\\command", "", TValueKind::kString, command});
  }
  return table;
}

// Returns the store's result so that the caller's loop can stop at the first failure; an unknown
// kind counts as a failure.
bool Write(const TRegistryEntry& entry) {
  const std::string key = std::string(kNewsClientKey) + entry.key;
  switch (entry.kind) {
    case TValueKind::kKeyOnly:
      return reg::CreateKey(kRoot, key);
    case TValueKind::kString:
      return reg::WriteString(kRoot, key, entry.name, entry.data);
    case TValueKind::kBinary:
      return reg::WriteBinary(kRoot, key, entry.name, entry.data);
  }
  return false;
}

// True only when the user answers Yes.
bool Ask(plat::WindowHandle owner, int text) {
  return plat::MessageBox(owner, LoadStr(text), LoadStr(kCaptionConfirm),
                          plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
}

// The change is done; the user sets the default news program in the
// system's Internet settings.
void ShowInternetSettings(plat::WindowHandle owner) {
  plat::MessageBox(owner, LoadStr(kMsgChangeIeSettings), LoadStr(kCaptionInformation),
                   plat::kMbOk | plat::kMbIconInformation);
  plat::ShellOpen(owner, kInternetSettings);
}

void Refused(plat::WindowHandle owner) {
  plat::MessageBox(owner, LoadStr(kMsgRegistrationRefused), LoadStr(kCaptionError),
                   plat::kMbOk | plat::kMbIconExclamation);
}

}  // namespace

bool NewsClientRegistered() { return reg::KeyExists(kRoot, kNewsClientKey); }

std::string NewsClientButtonCaption() {
  return LoadStr(NewsClientRegistered() ? kStrRemoveUrlAssociation : kStrAssociateUrl);
}

// Removal deletes the whole key tree, whose path built from kClientsKey and kClientName equals
// kNewsClientKey. Declining either question changes nothing, but the caption is still returned.
std::string ToggleNewsClientRegistration(plat::WindowHandle owner) {
  if (NewsClientRegistered()) {
    if (Ask(owner, kMsgRemoveUrlAssociation)) {
      if (reg::DeleteKeyTree(kRoot, std::string(kClientsKey) + "\\" + std::string(kClientName))) {
        ShowInternetSettings(owner);
      } else {
        Refused(owner);
      }
    }
  } else if (Ask(owner, kMsgAssociateUrl)) {
    // Writing stops at the first refused entry, and the tree is then deleted so that no partial
    // registration remains.
    bool written = true;
    for (const TRegistryEntry& entry : RegistrationTable()) {
      if (!Write(entry)) {
        written = false;
        break;
      }
    }
    if (written) {
      ShowInternetSettings(owner);
    } else {
      // Half a registration would send links nowhere.
      reg::DeleteKeyTree(kRoot, kNewsClientKey);
      Refused(owner);
    }
  }
  // Brings the owner back to the front after the message boxes and the settings window; a zero
  // owner is skipped.
  if (owner != 0) plat::SetForegroundWindow(owner);
  // Checks the registry again, so the caption reflects what was actually stored, even after a
  // refusal.
  return NewsClientButtonCaption();
}

}  // namespace orvane
