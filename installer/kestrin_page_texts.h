// The texts of the wizard's page controls in English and Japanese, for a view
// that sets them at run time (the Japanese set when the user's language
// abbreviation is "JPN", as for the messages). UTF-8; "&" marks the access
// key.
#pragma once

#include <string_view>

namespace kestrin {

enum class TPageTextId {
  // Page 1, operation.
  kSelectOperation,
  kInstallToProgramFolder,  // [1004]
  kInstallToDataFolder,     // [1005]
  kExtractOnly,             // [1007]
  kCaution,                 // [1013]
  // Page 2, extract.
  kExtractIntro,
  kSpecifyFolder,
  kBrowse,            // [1009]
  kOpenAfterExtract,  // [1010]
  // Page 3, finish.
  kFinished,    // [1016]
  kFailed,      // [1017]
  kRunHost,     // [1018]
  kOpenReadme,  // [1011]
};

std::string_view PageText(TPageTextId id, bool japanese);

}  // namespace kestrin
