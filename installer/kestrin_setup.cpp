/*
 * Gathers what one run needs before it acts: the description's path and folder, the messages for
 * the user's language, the parsed description and the host's locations. It also shows message
 * boxes under the installer's caption.
 */
#include "installer/kestrin_setup.h"

#include "installer/install_paths.h"

namespace kestrin {

TKestrinSetup LoadSetup(const TInstallerSystem& system, const std::string& infFullPath) {
  TKestrinSetup setup;
  setup.infPath = infFullPath;
  setup.infFolder = FolderPart(infFullPath);
  // The language is read once and used both for the message texts and for reading the description.
  const std::string language = system.UserLanguageAbbrev();
  setup.messages = TKestrinMessages(language);
  std::string text;
  // A failed read clears any partial contents, so parsing sees an empty text.
  if (!system.ReadFile(infFullPath, text).ok()) text.clear();
  setup.inf = ReadInfData(TInfProfile(text), language);
  setup.host = FindHostLocations(system);
  return setup;
}

int ShowMessage(TInstallerSystem& system, std::string_view text, unsigned flags) {
  return system.ShowMessageBox(text, TKestrinMessages::kCaption, flags);
}

}  // namespace kestrin
