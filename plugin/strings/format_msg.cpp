/*
 * FormatMsg scans the format once. It copies plain bytes, writes "%%" as "%", and hands every
 * other "%" to ParseConversion, which fills a Conversion with the flag, width, precision, type
 * letter and the index just past the specifier. Each parsed specifier takes the next argument, is
 * rendered by its type and then padded to the width. CountFormatSpecs runs the same scan with the
 * same parser, so its count equals the number of arguments FormatMsg would consume.
 */
#include "plugin/strings/format_msg.h"

#include <cctype>
#include <cstdio>

namespace {

std::string Decimal(int64_t v) { return std::to_string(v); }

// Only the digits after a leading minus are zero-padded, so "-42" with precision 4 gives "-0042".
// A precision of zero or less, or one not above the digit count, leaves the text unchanged.
std::string WithMinDigits(std::string digits, int precision) {
  bool negative = !digits.empty() && digits[0] == '-';
  std::string body = negative ? digits.substr(1) : digits;
  if (precision > 0 && static_cast<int>(body.size()) < precision)
    body.insert(0, static_cast<size_t>(precision) - body.size(), '0');
  return negative ? "-" + body : body;
}

// Parses one specifier starting after "%". Returns false when it is not a valid one.
struct Conversion {
  bool left = false;
  int width = -1;
  // -1 means no precision was written: s is not truncated and d, u and x get no minimum digit
  // count.
  int precision = -1;
  char type = 0;
  size_t end = 0;  // index just past the type letter
};

bool ParseConversion(std::string_view fmt, size_t pos, Conversion& conversion) {
  size_t i = pos;
  if (i < fmt.size() && fmt[i] == '-') {
    conversion.left = true;
    ++i;
  }
  auto readNumber = [&](int& out) {
    size_t start = i;
    int v = 0;
    // Reading stops once six digits are in, which keeps v from overflowing. A seventh digit then
    // stands where "." or the type letter must be, so the specifier is rejected and copied as
    // written.
    while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i])) && v < 100000)
      v = v * 10 + (fmt[i++] - '0');
    // The value is overwritten only when a digit was read, so "%.s" keeps the 0 set just before
    // and yields an empty piece.
    if (i > start) out = v;
  };
  readNumber(conversion.width);
  if (i < fmt.size() && fmt[i] == '.') {
    ++i;
    conversion.precision = 0;
    readNumber(conversion.precision);
  }
  if (i >= fmt.size()) return false;
  char t = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
  if (t != 's' && t != 'd' && t != 'u' && t != 'x') return false;
  conversion.type = t;
  conversion.end = i + 1;
  return true;
}

}  // namespace

std::string FormatMsg(std::string_view fmt, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(fmt.size() + 32);
  auto next = args.begin();
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out.push_back('%');
      i += 2;
      continue;
    }
    Conversion conversion;
    // Only the "%" is copied here and scanning resumes at the next byte, so "%q" and a trailing
    // "%5" come out unchanged.
    if (!ParseConversion(fmt, i + 1, conversion)) {
      out.push_back('%');  // not a specifier: copy as written
      ++i;
      continue;
    }
    i = conversion.end;
    if (next == args.end()) continue;  // no argument left: nothing
    const FormatArg& arg = *next++;
    std::string piece;
    switch (conversion.type) {
      case 's':
        piece = arg.is_int() ? Decimal(arg.int_value()) : std::string(arg.text());
        if (conversion.precision >= 0 && piece.size() > static_cast<size_t>(conversion.precision))
          piece.resize(static_cast<size_t>(conversion.precision));
        break;
      case 'd':
        piece = arg.is_int() ? WithMinDigits(Decimal(arg.int_value()), conversion.precision)
                             : std::string(arg.text());
        break;
      case 'u':
        if (arg.is_int()) {
          int64_t v = arg.int_value();
          // A negative value that fits in 32 bits is read as unsigned 32-bit, so -1 prints as
          // 4294967295; smaller values stay signed.
          if (v < 0 && v >= INT32_MIN) v = static_cast<int64_t>(static_cast<uint32_t>(v));
          piece = WithMinDigits(Decimal(v), conversion.precision);
        } else {
          piece = std::string(arg.text());
        }
        break;
      case 'x':
        if (arg.is_int()) {
          int64_t v = arg.int_value();
          uint64_t u =
              (v < 0 && v >= INT32_MIN) ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
          char buf[32];
          std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
          piece = WithMinDigits(buf, conversion.precision);
        } else {
          piece = std::string(arg.text());
        }
        break;
    }
    // Width is applied after precision: "%-6.3s" with "abcdef" gives "abc" followed by three
    // blanks.
    if (conversion.width > 0 && piece.size() < static_cast<size_t>(conversion.width)) {
      size_t pad = static_cast<size_t>(conversion.width) - piece.size();
      if (conversion.left)
        piece.append(pad, ' ');
      else
        piece.insert(0, pad, ' ');
    }
    out += piece;
  }
  return out;
}

int CountFormatSpecs(std::string_view fmt) {
  int count = 0;
  size_t i = 0;
  while (i < fmt.size()) {
    if (fmt[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      i += 2;
      continue;
    }
    Conversion conversion;
    if (ParseConversion(fmt, i + 1, conversion)) {
      ++count;
      i = conversion.end;
    } else {
      ++i;
    }
  }
  return count;
}
