// The time of the last group-list fetch, as stored under "/LastGetGroup" and
// sent as the argument of NEWGROUPS: "yymmdd hhnnss", in UTC (the clock of the
// server's DATE reply; NEWGROUPS says "GMT" after it).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace orvane::groups {

// The stored time for a DATE reply. A reply that begins with "1" ("111 " and
// the 14 digits yyyymmddhhnnss) gives its digits: from the text after the
// first three characters, trimmed, characters 3-8, a blank and 9-14 when it is
// longer than 12 characters (the century dropped), else characters 1-6, a
// blank and 7-12. Any other reply (also an empty one) gives the UTC time
// now. A digit part too short to fill the form also gives the UTC time, so
// that the stored value always has the form.
std::string FormatGroupTime(std::string_view dateReply);

// The same with the time taken from `now` instead of the clock.
std::string FormatGroupTime(std::string_view dateReply, std::time_t now);

// `now` in UTC as "yymmdd hhnnss".
std::string FormatUtcGroupTime(std::time_t now);

}  // namespace orvane::groups
