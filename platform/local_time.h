// The calendar time of the user's time zone, and of UTC.
#pragma once

#include <ctime>

namespace plat {

// `when` broken down in local time (the fields of std::tm). Safe to call from
// any thread.
std::tm LocalTime(std::time_t when);

// `when` broken down in UTC. Safe to call from any thread.
std::tm UtcTime(std::time_t when);

}  // namespace plat
