// The installer's command line: Kestrin ["/u"] inf-file.
//
// `arguments` is the text after the program's name (what the system hands a
// program's entry point). Leading blanks are skipped. An optional first
// argument "/u" or "/U", ended by a character below "!" or by the end,
// selects uninstalling; the characters below "!" after it are skipped. The
// inf-file argument is either enclosed in double quotes (the quotes are
// dropped; an unclosed quote runs to the end) or runs up to the first
// character below "!" (blank or control character). Bytes of 0x80 and above
// belong to names.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

struct TKestrinCommandLine {
  bool uninstall = false;
  std::string infFile;  // as given, not yet made a full path; may be empty
};

TKestrinCommandLine ParseCommandLine(std::string_view arguments);

}  // namespace kestrin
