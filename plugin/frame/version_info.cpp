/*
 * Reads the module's version resource as a map from query paths to texts. The first translation
 * entry picks the string-table prefix, and each named text is looked up under it and trimmed;
 * without a translation entry every lookup comes back empty. FillPlugInInfo copies the four texts
 * into the host record's fixed fields. ParseVersionNumber packs a dotted version into one integer.
 */
#include "plugin/frame/version_info.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

#include "platform/module.h"
#include "plugin/frame/VelmoAPI.h"
#include "plugin/strings/text_util.h"

namespace orvane {

using strings::Trim;

namespace {

// "\StringFileInfo\" + language and code page of the first translation + "\".
std::string StringInfoPrefix(const std::map<std::string, std::string>& resource) {
  // The first 8 characters of the translation value name the language and code page. A shorter or
  // missing value gives an empty prefix, which Query treats as nothing found.
  auto it = resource.find("\\VarFileInfo\\Translation");
  if (it == resource.end() || it->second.size() < 8) return {};
  return "\\StringFileInfo\\" + it->second.substr(0, 8) + "\\";
}

std::string Query(const std::map<std::string, std::string>& resource, const std::string& prefix,
                  const char* name) {
  if (prefix.empty()) return {};
  auto it = resource.find(prefix + name);
  return it == resource.end() ? std::string() : std::string(Trim(it->second));
}

void CopyField(char* field, const std::string& text) {
  // Clearing the whole field first leaves its unused tail zero. Copying at most kPlugInInfoField -
  // 1 characters keeps the last byte NUL.
  std::memset(field, 0, kPlugInInfoField);
  const size_t length = std::min(text.size(), static_cast<size_t>(kPlugInInfoField - 1));
  std::memcpy(field, text.data(), length);
}

}  // namespace

void FillPlugInInfo(char* record, const TVersionTexts& texts) {
  CopyField(record, texts.productName);
  CopyField(record + kPlugInInfoField, texts.companyName);
  CopyField(record + 2 * kPlugInInfoField, texts.productVersion);
  CopyField(record + 3 * kPlugInInfoField, texts.fileDescription);
}

TVersionTexts ReadVersionTexts(const std::string& modulePath) {
  const auto resource = plat::ReadVersionResource(modulePath);
  const std::string prefix = StringInfoPrefix(resource);
  TVersionTexts texts;
  texts.productName = Query(resource, prefix, "ProductName");
  texts.companyName = Query(resource, prefix, "CompanyName");
  texts.productVersion = Query(resource, prefix, "ProductVersion");
  texts.fileDescription = Query(resource, prefix, "FileDescription");
  return texts;
}

std::string ReadFileVersion(const std::string& modulePath) {
  const auto resource = plat::ReadVersionResource(modulePath);
  return Query(resource, StringInfoPrefix(resource), "FileVersion");
}

int ParseVersionNumber(std::string_view fileVersion) {
  int parts[3] = {0, 0, 0};
  std::string_view rest = fileVersion;
  for (int& part : parts) {
    const size_t dot = rest.find('.');
    // For "1.5", part 0 becomes 1 and rest becomes "5"; then no dot is found, so the result is
    // 10000.
    if (dot == std::string_view::npos) break;  // this part and the ones after count as 0
    const std::string_view text = rest.substr(0, dot);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A part that is not a whole decimal integer keeps 0, but the loop still moves past its dot.
    if (error == std::errc() && end == text.data() + text.size()) part = value;
    rest = rest.substr(dot + 1);
  }
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

}  // namespace orvane
