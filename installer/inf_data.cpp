/*
 * Turns the parsed profile into the installer's description data and checks it before an install.
 * ReadInfData fills TInfData from [General], [Files] and [Delete], and IsUsableForInstall gates
 * installing on that data. PackageFileNames reuses ReadInfData once per language suffix to list
 * every file a package must carry.
 */
#include "installer/inf_data.h"

#include <algorithm>

#include "installer/install_paths.h"

namespace kestrin {
namespace {

std::vector<std::string> ReadNumberedList(const TInfProfile& profile, std::string_view section) {
  std::vector<std::string> list;
  // Numbers start at "0". A gap, or an empty value (which Read treats as missing), ends the list,
  // so entries after it are never read.
  for (size_t i = 0;; ++i) {
    std::optional<std::string> value = profile.Read(section, std::to_string(i));
    if (!value) break;
    list.push_back(std::move(*value));
  }
  return list;
}

}  // namespace

bool TInfData::HasPlainUninstallKey() const {
  return !uninstallKey.empty() && uninstallKey.find_first_of("\\/") == std::string::npos;
}

bool TInfData::IsUsableForInstall() const {
  if (name.empty() || !HasPlainUninstallKey() || files.empty()) return false;
  for (const std::string& file : files) {
    if (!IsContainedRelativeName(file)) return false;
  }
  return readme.empty() || IsContainedRelativeName(readme);
}

TInfData ReadInfData(const TInfProfile& profile, std::string_view language) {
  TInfData data;
  data.name = profile.Read("General", "Name").value_or("");
  data.uninstallKey = profile.Read("General", "UninstallKey").value_or("");
  std::optional<std::string> readme = profile.Read("General", "Readme" + std::string(language));
  if (!readme) readme = profile.Read("General", "Readme");
  data.readme = readme.value_or("");
  data.files = ReadNumberedList(profile, "Files");
  data.deletes = ReadNumberedList(profile, "Delete");
  return data;
}

std::vector<std::string> PackageFileNames(const TInfProfile& profile) {
  constexpr std::string_view kReadmeKey = "Readme";
  std::vector<std::string> names = ReadInfData(profile, "").files;
  const auto add = [&names](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
  };
  add(ReadInfData(profile, "").readme);
  for (const std::string& key : profile.Keys("General")) {
    // The prefix test ignores case, so "README", "ReadmeJPN" and "readmeenu" all match. The rest
    // of the key is passed as the language, so ReadInfData falls back to plain Readme when that
    // key's value is empty.
    if (!SameAsciiText(std::string_view(key).substr(0, kReadmeKey.size()), kReadmeKey)) continue;
    add(ReadInfData(profile, key.substr(kReadmeKey.size())).readme);
  }
  return names;
}

}  // namespace kestrin
