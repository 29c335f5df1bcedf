/*
 * Maps section [News] of the settings file to TNewsSettings and back, each time through one
 * TMyMemIniFile opened on the given path. Loading falls back, key by key, to the values of a
 * default-constructed TNewsSettings. Saving rewrites only the listed keys in the store that
 * opening already filled from the file, so keys it does not write come through UpdateFile
 * unchanged; Debug and Pipelining are among them.
 */
#include "plugin/settings/news_settings.h"

#include "platform/files.h"
#include "plugin/settings/mymemini.h"

namespace {
constexpr const char* kNews = "News";
}

TNewsSettingsLoad LoadNewsSettings(const std::string& path) {
  TNewsSettingsLoad result;
  result.fileExisted = plat::FileExists(path);
  TMyMemIniFile ini(path);
  TNewsSettings& s = result.settings;
  const TNewsSettings d;  // defaults
  s.Pop3 = ini.ReadInteger(kNews, "POP3", d.Pop3);
  s.Expire = ini.ReadInteger(kNews, "Expire", d.Expire);
  s.Timeout = ini.ReadInteger(kNews, "Timeout", d.Timeout);
  s.Category = ini.ReadInteger(kNews, "Category", d.Category);
  s.IgnoreCategory = ini.ReadString(kNews, "IgnoreCategory", d.IgnoreCategory);
  s.NoDialog = ini.ReadBool(kNews, "NoDialog", d.NoDialog);
  s.NoMsgId = ini.ReadBool(kNews, "NoMsgId", d.NoMsgId);
  s.IgnoreInReplyTo = ini.ReadBool(kNews, "IgnoreInReplyTo", d.IgnoreInReplyTo);
  s.AutoMark = ini.ReadBool(kNews, "AutoMark", d.AutoMark);
  s.AutoMarkColor = ini.ReadColor(kNews, "AutoMarkColor", d.AutoMarkColor);
  s.DownloadGroup = ini.ReadBool(kNews, "DownloadGroup", d.DownloadGroup);
  s.Online = ini.ReadBool(kNews, "Online", d.Online);
  s.MainMenu = ini.ReadBool(kNews, "MainMenu", d.MainMenu);
  // Version is read only for an existing file. An existing file without the key reads 0, so it
  // counts as pending an upgrade. A missing file leaves version at 0 and upgradePending false.
  if (result.fileExisted) {
    result.version = ini.ReadInteger(kNews, "Version", 0);
    result.upgradePending = result.version < 20000;
  }
  s.Debug = ini.ReadInteger(kNews, "Debug", d.Debug);
  s.Pipelining = ini.ReadBool(kNews, "Pipelining", d.Pipelining);
  return result;
}

plat::TStatus SaveNewsSettings(const std::string& path, const TNewsSettings& settings,
                               int32_t versionNumber, bool online) {
  // Opening reads the current file, so each write below replaces its matching entry in place.
  // Every other entry and section is written back as it was read.
  TMyMemIniFile ini(path);
  ini.WriteInteger(kNews, "POP3", settings.Pop3);
  ini.WriteInteger(kNews, "Expire", settings.Expire);
  ini.WriteInteger(kNews, "Timeout", settings.Timeout);
  ini.WriteInteger(kNews, "Category", settings.Category);
  ini.WriteString(kNews, "IgnoreCategory", settings.IgnoreCategory);
  ini.WriteBool(kNews, "NoDialog", settings.NoDialog);
  ini.WriteBool(kNews, "NoMsgId", settings.NoMsgId);
  ini.WriteBool(kNews, "IgnoreInReplyTo", settings.IgnoreInReplyTo);
  ini.WriteBool(kNews, "AutoMark", settings.AutoMark);
  ini.WriteColor(kNews, "AutoMarkColor", settings.AutoMarkColor);
  ini.WriteBool(kNews, "DownloadGroup", settings.DownloadGroup);
  ini.WriteInteger(kNews, "Version", versionNumber);
  ini.WriteBool(kNews, "Online", online);
  ini.WriteBool(kNews, "MainMenu", settings.MainMenu);
  return ini.UpdateFile();
}
