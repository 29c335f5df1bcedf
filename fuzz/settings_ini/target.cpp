// The INI reader behind every settings and state file: any bytes read, every
// section and key looked up, one value written, and the file written back
// must read the same.
#include "fuzz/fuzz_support.h"
#include "plugin/settings/mymemini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path =
      orvane::fuzz::ScratchFolder::Write("settings.ini", orvane::fuzz::AsText(data, size));
  std::string written;
  {
    TMyMemIniFile ini(path);
    for (const std::string& section : ini.ReadSections()) {
      for (const std::string& key : ini.ReadSection(section)) {
        ORVANE_FUZZ_CHECK(ini.ValueExists(section, key));
        ini.ReadInteger(section, key, 0);
        ini.ReadColor(section, key, 0);
      }
      ini.ReadSectionValues(section);
    }
    ini.WriteString("Fuzz", "Key", "Value");
    ORVANE_FUZZ_CHECK(ini.ReadString("Fuzz", "Key") == "Value");
    ORVANE_FUZZ_CHECK(ini.UpdateFile().ok());
    written = ini.GetText();
  }
  // What was written reads back as the same store.
  TMyMemIniFile again(path);
  ORVANE_FUZZ_CHECK(again.GetText() == written);
  ORVANE_FUZZ_CHECK(again.ReadString("Fuzz", "Key") == "Value");
  return 0;
}
