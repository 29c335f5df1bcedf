// The library's own version resource: the four texts shown to the host and
// the numeric version written to the settings file.
#pragma once

#include <string>
#include <string_view>

#include "plugin/frame/orvaneglobal.h"

namespace orvane {

// Reads "ProductName", "CompanyName", "ProductVersion" and "FileDescription"
// of the module file's version resource, in the first language and code page
// its translation table names; each trimmed, empty when missing.
TVersionTexts ReadVersionTexts(const std::string& modulePath);

// The "FileVersion" text of the module file's version resource; empty when
// missing.
std::string ReadFileVersion(const std::string& modulePath);

// major * 10000 + minor * 100 + release from a version text such as
// "2.0.0.20" (gives 20000). Each of the first three parts is the text before
// the next "."; a part with no "." after it, or that is no decimal integer,
// counts as 0; anything after the third "." is ignored.
int ParseVersionNumber(std::string_view fileVersion);

// Fills the host's 320-byte plug-in information record: four 80-byte fields
// (product name, company name, product version, file description), each
// cut to 79 characters and NUL-terminated; nothing past the record is
// touched.
void FillPlugInInfo(char* record, const TVersionTexts& texts);

}  // namespace orvane
