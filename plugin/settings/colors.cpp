/*
 * Maps colour values to and from their identifier names using one ordered table. Values without a
 * name fall back to "$"-prefixed hexadecimal text. Reading also accepts any integer that
 * ParseIniInteger does.
 */
#include "plugin/settings/colors.h"

#include <cstdio>

#include "plugin/settings/mymemini.h"

namespace {

// One table row: a colour value and the identifier written for it.
struct NamedColor {
  TColor value;
  const char* name;
};

// Delphi's colour map, in its order: the first name of a value is the one written.
constexpr NamedColor kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    // Aliases: read, never written.
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

}  // namespace

// Name matching ignores case through AnsiSameText, so "CLRED" finds clRed; an unknown name gives
// nullopt.
std::optional<TColor> IdentToColor(std::string_view name) {
  for (const NamedColor& c : kColors) {
    if (AnsiSameText(name, c.name)) return c.value;
  }
  return std::nullopt;
}

// The first row with an equal value wins, so a value listed under several names always yields its
// earliest one.
std::optional<std::string> ColorToIdent(TColor color) {
  for (const NamedColor& c : kColors) {
    if (c.value == color) return std::string(c.name);
  }
  return std::nullopt;
}

std::string ColorToString(TColor color) {
  if (auto name = ColorToIdent(color)) return *name;
  char buf[16];
  // A value with no name prints as "$" plus eight upper-case hex digits: an unnamed 0x123456 would
  // become "$00123456", which StringToColor reads back through ParseIniInteger.
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(static_cast<uint32_t>(color)));
  return buf;
}

std::optional<TColor> StringToColor(std::string_view text) {
  // Names are tried before numbers; text that is neither gives nullopt.
  if (auto c = IdentToColor(text)) return c;
  return ParseIniInteger(text);
}
