#pragma once
// Timestamps as stored in the database: UTC, RFC 3339, "T" separator, "+00:00" offset.
// The fraction is left out at a whole second and otherwise has 3, 6 or 9 digits, the
// fewest that show the value exactly, so text order equals time order.

#include <chrono>
#include <string>

namespace veldra::util {

using Nanos = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

std::string format_rfc3339(Nanos t);
std::string now_rfc3339();

}  // namespace veldra::util
