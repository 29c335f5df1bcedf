// Delphi "Format"-style formatting for the string table's texts.
//
//   FormatMsg(LoadStr(kMsgCannotListen), {port})
//   FormatMsg(LoadStr(kMsgArticleNotOnServer), {key, host})
//
// Format specifiers: "%" ["-"] [width] ["." precision] type, with type (either case)
//   s  the argument as text (an integer argument is written in decimal); precision is the
//      maximum number of bytes taken;
//   d  the argument as a decimal integer (a text argument is copied unchanged); precision
//      is the minimum number of digits (zero-padded);
//   u  as d, for an unsigned view of a negative 32-bit value;
//   x  upper-case hexadecimal (precision: minimum digits);
// width pads with blanks on the left, or on the right with "-". "%%" is a literal "%".
// Arguments are taken in order. Where Delphi raises, this function does not: a specifier
// without an argument left produces nothing, an unknown specifier is copied as written,
// and unused arguments are ignored. Texts are bytes (ANSI): widths count bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

class FormatArg {
 public:
  FormatArg(std::string_view text) : is_int_(false), text_(text) {}
  FormatArg(const std::string& text) : is_int_(false), text_(text) {}
  FormatArg(const char* text) : is_int_(false), text_(text ? std::string_view(text) : "") {}
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  FormatArg(T value) : is_int_(true), int_(static_cast<int64_t>(value)) {}

  bool is_int() const { return is_int_; }
  int64_t int_value() const { return int_; }
  std::string_view text() const { return text_; }

 private:
  bool is_int_;
  int64_t int_ = 0;
  std::string_view text_;
};

std::string FormatMsg(std::string_view fmt, std::initializer_list<FormatArg> args);

// Number of argument-taking specifiers (everything but "%%") in a format text.
int CountFormatSpecs(std::string_view fmt);
