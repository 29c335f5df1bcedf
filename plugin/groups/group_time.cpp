/*
 * Turns a server's DATE reply into the "yymmdd hhnnss" text that NEWGROUPS takes. When the reply
 * is not a 1xx code followed by a usable digit string, the current UTC time is used instead.
 */
#include "plugin/groups/group_time.h"

#include <algorithm>
#include <cstdio>

#include "platform/local_time.h"
#include "plugin/strings/text_util.h"

namespace orvane::groups {

using strings::Trim;

namespace {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string FormatUtcGroupTime(std::time_t now) {
  const std::tm utc = plat::UtcTime(now);
  // The tm_year field counts from 1900, so % 100 gives the two-digit year; the month is 0-based,
  // hence + 1.
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d %02d%02d%02d", utc.tm_year % 100, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::string FormatGroupTime(std::string_view dateReply, std::time_t now) {
  if (!dateReply.empty() && dateReply[0] == '1') {
    const std::string_view digits =
        Trim(dateReply.substr(std::min<std::size_t>(3, dateReply.size())));
    // yyyymmddhhnnss: the century is dropped.
    if (digits.size() >= 14 && AllDigits(digits.substr(0, 14))) {
      // The digits "12345678901234" give "345678 901234"; characters after the 14th are ignored.
      return std::string(digits.substr(2, 6)) + ' ' + std::string(digits.substr(8, 6));
    }
    // yymmddhhnnss as it is.
    if (digits.size() == 12 && AllDigits(digits)) {
      // The digits "123456789012" give "123456 789012"; any other length falls through to the
      // current time.
      return std::string(digits.substr(0, 6)) + ' ' + std::string(digits.substr(6, 6));
    }
  }
  return FormatUtcGroupTime(now);
}

std::string FormatGroupTime(std::string_view dateReply) {
  return FormatGroupTime(dateReply, std::time(nullptr));
}

}  // namespace orvane::groups
