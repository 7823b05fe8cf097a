// Dates with month names in English, Portuguese and Spanish ("March 7, 2021", "Mar. 7, 2021",
// "7th of March 2021", "7 de março de 2021"), ISO dates and timestamps, dotted dates; a date
// near "birth", "DOB" or "nascimento" is a date of birth.
#include <string>

#include "pipeline/validated/checks.h"
#include "pipeline/validated/rule.h"

namespace veldra::pipeline::validated {
namespace {

const std::string& english_month() {
  static const std::string m =
      "(?:January|February|March|April|May|June|July|August|September|October|November|"
      "December|JANUARY|FEBRUARY|MARCH|APRIL|MAY|JUNE|JULY|AUGUST|SEPTEMBER|OCTOBER|NOVEMBER|"
      R"re(DECEMBER|Jan\.?|Feb\.?|Mar\.?|Apr\.?|Jun\.?|Jul\.?|Aug\.?|Sept\.?|Sep\.?|Oct\.?|Nov\.?|Dec\.?))re";
  return m;
}

const std::string& iberian_month() {
  static const std::string m =
      "(?:[Jj]aneiro|[Ff]evereiro|[Mm]arço|[Aa]bril|[Mm]aio|[Jj]unho|[Jj]ulho|[Aa]gosto|"
      "[Ss]etembro|[Oo]utubro|[Nn]ovembro|[Dd]ezembro|[Ee]nero|[Ff]ebrero|[Mm]arzo|[Mm]ayo|"
      "[Jj]unio|[Jj]ulio|[Ss]eptiembre|[Ss]etiembre|[Oo]ctubre|[Nn]oviembre|[Dd]iciembre)";
  return m;
}

// The day as an ordinal word, as deeds write it: "the fifth day of May, 2022".
const std::string& ordinal_day() {
  static const std::string d = [] {
    const std::string_view units[] = {"first", "second",  "third",  "fourth", "fifth",
                                      "sixth", "seventh", "eighth", "ninth"};
    const std::string_view teens[] = {"tenth",      "eleventh",  "twelfth",   "thirteenth",
                                      "fourteenth", "fifteenth", "sixteenth", "seventeenth",
                                      "eighteenth", "nineteenth"};
    std::string out = "(?:";
    auto add = [&out](std::string_view w) {
      if (out.size() > 3) out += "|";
      out += "[" + std::string(1, w[0]) + std::string(1, static_cast<char>(w[0] - 'a' + 'A')) +
             "]" + std::string(w.substr(1));
    };
    for (std::string_view u : units) add(u);
    for (std::string_view t : teens) add(t);
    add("twentieth");
    add("thirtieth");
    for (std::string_view u : units) add("twenty-" + std::string(u));
    add("thirty-first");
    return out + ")";
  }();
  return d;
}

// Every form, as alternatives of one group.
const std::string& any_date() {
  static const std::string d =
      "(?:" + english_month() + R"re(\s+\d{1,2}(?:st|nd|rd|th)?,?\s+\d{4})re" +  //
      R"re(|\d{1,2}(?:st|nd|rd|th)?\s+(?:day\s+)?(?:of\s+)?)re" + english_month() +
      R"re(,?\s+\d{4})re" +  //
      "|" + ordinal_day() + R"re(\s+day\s+of\s+)re" + english_month() + R"re(,?\s+\d{4})re" +
      R"re(|\d{1,2}[º°]?\s+de\s+)re" + iberian_month() + R"re(,?\s+de\s+\d{4})re" +
      R"re(|\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d{1,6})?)?(?:Z|[+\-]\d{2}:?\d{2})?)?)re" +
      R"re(|\d{1,2}[./\-]\d{1,2}[./\-]\d{4})re" + ")";
  return d;
}

int number_at(std::string_view s, std::size_t* i) {
  int v = 0;
  while (*i < s.size() && s[*i] >= '0' && s[*i] <= '9') v = v * 10 + (s[(*i)++] - '0');
  return v;
}

// Day and month in range for the forms written with digits only; words need a day of 1-31.
std::optional<Span> date_check(const Candidate& c) {
  const std::string_view v = c.value_text();
  std::size_t i = 0;
  const int first = number_at(v, &i);
  if (i == 4 && i < v.size() && v[i] == '-') {  // ISO
    ++i;
    const int month = number_at(v, &i);
    ++i;
    const int day = number_at(v, &i);
    if (!date_valid(first, month, day)) return std::nullopt;
    return c.value;
  }
  if (i > 0 && i < v.size() && (v[i] == '.' || v[i] == '/' || v[i] == '-')) {
    ++i;
    const int second = number_at(v, &i);
    ++i;
    const int year = number_at(v, &i);
    if (!date_valid(year, second, first) && !date_valid(year, first, second)) return std::nullopt;
    return c.value;
  }
  if (i == 0 && v.find(" day of ") != std::string_view::npos) return c.value;  // a word's day
  int day = first;
  if (i == 0) {  // month first: the day follows the month's name
    std::size_t j = v.find_first_of("0123456789");
    day = number_at(v, &j);
  }
  if (day < 1 || day > 31) return std::nullopt;
  return c.value;
}

}  // namespace

std::vector<Rule> date_rules() {
  using C = PiiCategory;
  return {
      {C::DateOfBirth,
       R"re((?:[Bb]irth|BIRTH|DOB|D\.O\.B\.|[Bb]orn(?:\s+on)?|[Nn]ascimento|NASCIMENTO|[Nn]ascid[oa]s?(?:\s+em)?|[Nn]acimiento))re"
       R"re([^\d)re"
       "\n"
       R"re(]{0,24}?()re" +
           any_date() + ")",
       date_check, 0.9},
      {C::Date, any_date(), date_check, 0.9},
  };
}

}  // namespace veldra::pipeline::validated
