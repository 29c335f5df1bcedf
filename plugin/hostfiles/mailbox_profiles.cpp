/*
 * Maps a profile index to its settings file name and reads one value from a mailbox's current
 * profile. CurrProfile in Mailbox.ini picks either Mailbox.ini itself or a PRF file in the same
 * folder, and only that file is read.
 */
#include "plugin/hostfiles/mailbox_profiles.h"

#include <cstdio>

#include "plugin/hostfiles/mailbox_folders.h"
#include "plugin/settings/mymemini.h"

namespace orvane {

std::string ProfileFileName(int profile) {
  if (profile == 0) return std::string(kMailboxIniName);
  if (profile < 0 || profile > 99999) return {};
  char name[16];
  // Five digits with leading zeros, so 12 gives "PRF00012.ini". The range check above keeps every
  // result within five digits, so the 16-byte buffer always holds it.
  std::snprintf(name, sizeof name, "PRF%05d.ini", profile);
  return name;
}

std::optional<std::string> ReadCurrentProfileValue(std::string_view dataFolder,
                                                   std::string_view mailbox,
                                                   std::string_view section, std::string_view key) {
  const std::string folder = MailboxFolderPath(dataFolder, mailbox);
  if (folder.empty()) return std::nullopt;
  const TMyMemIniFile mailboxIni(folder + std::string(kMailboxIniName));
  if (!mailboxIni.FileExisted()) return std::nullopt;
  const std::string profileFile =
      ProfileFileName(mailboxIni.ReadInteger("General", "CurrProfile", 0));
  if (profileFile.empty()) return std::nullopt;
  if (profileFile == kMailboxIniName) return mailboxIni.ReadString(section, key);
  const TMyMemIniFile profileIni(folder + profileFile);
  if (!profileIni.FileExisted()) return std::nullopt;
  return profileIni.ReadString(section, key);
}

}  // namespace orvane
