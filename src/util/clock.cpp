/*
 * Formats a UTC time point as RFC 3339 text by splitting it into a calendar day and a time of day.
 * Only as many fraction digits as the value needs are appended.
 */
#include "util/clock.h"

#include <fmt/format.h>

namespace veldra::util {

std::string format_rfc3339(Nanos t) {
  using namespace std::chrono;
  // floor rather than truncation, so a time before the epoch lands on the previous day with a
  // non-negative time of day.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<nanoseconds> tod{t - day};
  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  tod.hours().count(), tod.minutes().count(), tod.seconds().count());
  const long long ns = tod.subseconds().count();
  if (ns != 0) {
    // 1,500,000 ns is not whole milliseconds but is whole microseconds, so it prints as ".001500".
    if (ns % 1'000'000 == 0) {
      out += fmt::format(".{:03}", ns / 1'000'000);
    } else if (ns % 1'000 == 0) {
      out += fmt::format(".{:06}", ns / 1'000);
    } else {
      out += fmt::format(".{:09}", ns);
    }
  }
  out += "+00:00";
  return out;
}

std::string now_rfc3339() {
  return format_rfc3339(
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

}  // namespace veldra::util
