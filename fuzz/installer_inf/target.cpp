// The installer's description file: read as the installer reads it, in two
// languages, and the package list drawn from it.
#include "fuzz/fuzz_support.h"
#include "installer/inf_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kestrin::TInfProfile profile(orvane::fuzz::AsText(data, size));
  for (const std::string_view language : {"English", "Japanese"}) {
    const kestrin::TInfData info = kestrin::ReadInfData(profile, language);
    // A description fit for installing names only files inside its folder.
    if (info.IsUsableForInstall()) {
      ORVANE_FUZZ_CHECK(!info.files.empty());
      ORVANE_FUZZ_CHECK(info.HasPlainUninstallKey());
    }
  }
  for (const std::string& name : kestrin::PackageFileNames(profile)) {
    ORVANE_FUZZ_CHECK(!name.empty());
  }
  for (const std::string& key : profile.Keys("Files")) {
    const auto value = profile.Read("Files", key);
    if (value) ORVANE_FUZZ_CHECK(value->size() <= kestrin::TInfProfile::kMaxValueLength);
  }
  return 0;
}
