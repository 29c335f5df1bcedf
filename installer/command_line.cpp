/*
 * Splits the installer's argument text into an uninstall flag and one inf-file name, scanning left
 * to right. Only the first argument after the optional "/u" is kept.
 */
#include "installer/command_line.h"

namespace kestrin {
namespace {

// The cast to unsigned keeps bytes of 0x80 and above from counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) < '!'; }

}  // namespace

TKestrinCommandLine ParseCommandLine(std::string_view arguments) {
  TKestrinCommandLine result;
  size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < arguments.size() && IsBlank(arguments[pos])) ++pos;
  };
  skipBlanks();
  // "/u" counts only when a blank or the end follows it, so "/uninstall" is taken as the inf-file
  // name.
  if (arguments.size() - pos >= 2 && arguments[pos] == '/' &&
      (arguments[pos + 1] == 'u' || arguments[pos + 1] == 'U') &&
      (arguments.size() - pos == 2 || IsBlank(arguments[pos + 2]))) {
    result.uninstall = true;
    pos += 2;
    skipBlanks();
  }
  if (pos < arguments.size() && arguments[pos] == '"') {
    const size_t close = arguments.find('"', pos + 1);
    const size_t end = close == std::string_view::npos ? arguments.size() : close;
    // Text after the closing quote is ignored. With no quote, end is the text's size, so the name
    // runs to the end.
    result.infFile = std::string(arguments.substr(pos + 1, end - pos - 1));
  } else {
    size_t end = pos;
    while (end < arguments.size() && !IsBlank(arguments[end])) ++end;
    // With only blanks left, end equals pos and infFile is empty.
    result.infFile = std::string(arguments.substr(pos, end - pos));
  }
  return result;
}

}  // namespace kestrin
