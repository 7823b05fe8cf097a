/*
 * Implements the check-digit and structure tests declared in checks.h. Each public test first
 * reduces its input with digits_of or alnum_of, so separators and spacing never matter. It then
 * checks the length and any fixed prefix or character classes before it computes check digits. The
 * helpers weighted, mod11_digit, mod97 and value_of hold the arithmetic that the Brazilian,
 * Portuguese, IBAN and US routing checks share. The only shared data are read-only tables.
 */
#include "pipeline/validated/checks.h"

#include <array>
#include <map>

namespace veldra::pipeline::validated {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
// Digits map to 0-9 and capitals to 10-35 ('A' is 10, 'Z' is 35); callers pass only characters
// that alnum_of or digits_of kept.
int value_of(char c) { return is_digit(c) ? c - '0' : c - 'A' + 10; }

// Sum of the first weights.size() digits times their weights.
template <std::size_t N>
int weighted(std::string_view digits, const std::array<int, N>& weights) {
  int sum = 0;
  // Only the first N characters are read, so callers test the length before weighting.
  for (std::size_t i = 0; i < N; ++i) sum += (digits[i] - '0') * weights[i];
  return sum;
}

// The usual "11 minus the remainder, 0 when that is 10 or 11" check digit.
int mod11_digit(int sum) {
  const int r = sum % 11;
  // Remainders 0 and 1 both give 0: a sum of 100 leaves 1 and gives 0, while a sum of 105 leaves 6
  // and gives 5.
  return r < 2 ? 0 : 11 - r;
}

}  // namespace

std::string alnum_of(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (is_digit(c) || is_upper(c)) out += c;
    // Small letters are upper-cased so "pt50" and "PT50" reduce alike; every other character is
    // dropped.
    if (c >= 'a' && c <= 'z') out += static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string digits_of(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (is_digit(c)) out += c;
  }
  return out;
}

bool luhn_valid(std::string_view digits) {
  if (digits.empty()) return false;
  int sum = 0;
  bool twice = false;
  // Walks from the rightmost digit and doubles every second one: for "18", 8 stays and 1 doubles
  // to 2, giving a sum of 10, which is valid. Any non-digit rejects the whole string.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (!is_digit(*it)) return false;
    int d = *it - '0';
    if (twice && (d *= 2) > 9) d -= 9;
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

bool card_valid(std::string_view s) {
  const std::string d = digits_of(s);
  const std::size_t n = d.size();
  // The stoi calls below are reached only with at least 13 digits, so the two- and four-digit
  // prefixes exist.
  if (n < 13 || n > 19 || !luhn_valid(d)) return false;
  const int two = std::stoi(d.substr(0, 2)), four = std::stoi(d.substr(0, 4));
  // Prefixes are tried in order and the first family that fits decides the allowed length, so a
  // 15-digit number starting with 4 is rejected without trying the other families.
  if (d[0] == '4') return n == 13 || n == 16 || n == 19;                           // Visa
  if ((two >= 51 && two <= 55) || (four >= 2221 && four <= 2720)) return n == 16;  // Mastercard
  if (two == 34 || two == 37) return n == 15;                                      // Amex
  if (d.starts_with("6011") || two == 65 || (four >= 6440 && four <= 6499)) {
    return n >= 16;  // Discover
  }
  if (four >= 3528 && four <= 3589) return n >= 16;         // JCB
  if (two == 36 || two == 38 || two == 30) return n >= 14;  // Diners
  if (d[0] == '6' && n >= 16) return true;                  // Maestro, UnionPay and friends
  return false;
}

int iban_length(std::string_view country) {
  static const std::map<std::string_view, int> lengths = {
      {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16},
      {"BG", 22}, {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22},
      {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20},
      {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22},
      {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28},
      {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30},
      {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21},
      {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20}, {"MR", 27},
      {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23}, {"PK", 24},
      {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33},
      {"SA", 24}, {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27},
      {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29},
      {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
  };
  auto it = lengths.find(country);
  // An unknown code gives 0, which no string of 15 or more characters can equal in iban_valid.
  return it == lengths.end() ? 0 : it->second;
}

int mod97(std::string_view s) {
  int r = 0;
  for (char c : s) {
    const int v = value_of(c);
    // A letter stands for two decimal digits, so the running remainder shifts by 100 instead of
    // 10: "A1" gives 10, then (10*10+1)%97 = 4. Reducing at each step keeps r below 97, so long
    // inputs cannot overflow.
    r = (r * (v >= 10 ? 100 : 10) + v) % 97;
  }
  return r;
}

bool iban_valid(std::string_view s) {
  const std::string a = alnum_of(s);
  if (a.size() < 15 || !is_upper(a[0]) || !is_upper(a[1]) || !is_digit(a[2]) || !is_digit(a[3])) {
    return false;
  }
  if (static_cast<int>(a.size()) != iban_length(std::string_view(a).substr(0, 2))) return false;
  // The country code and check digits move to the end before the remainder is taken, and only a
  // remainder of exactly 1 passes.
  return mod97(a.substr(4) + a.substr(0, 4)) == 1;
}

bool aba_valid(std::string_view s) {
  const std::string d = digits_of(s);
  if (d.size() != 9) return false;
  const int prefix = std::stoi(d.substr(0, 2));
  // Only these leading two-digit ranges are accepted before the 3-7-1 weighted sum is tested.
  const bool known = prefix <= 12 || (prefix >= 21 && prefix <= 32) ||
                     (prefix >= 61 && prefix <= 72) || prefix == 80;
  if (!known) return false;
  return weighted(d, std::array{3, 7, 1, 3, 7, 1, 3, 7, 1}) % 10 == 0;
}

bool cpf_valid(std::string_view s) {
  const std::string d = digits_of(s);
  // Eleven copies of one digit would pass the arithmetic, so they are rejected first.
  if (d.size() != 11 || d.find_first_not_of(d[0]) == std::string::npos) return false;
  const int d1 = mod11_digit(weighted(d, std::array{10, 9, 8, 7, 6, 5, 4, 3, 2}));
  // The second weighting covers the tenth digit as printed, so it uses the printed first check
  // digit, not d1.
  const int d2 = mod11_digit(weighted(d, std::array{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  return d[9] - '0' == d1 && d[10] - '0' == d2;
}

bool cnpj_valid(std::string_view s) {
  const std::string a = alnum_of(s);
  if (a.size() != 14 || !is_digit(a[12]) || !is_digit(a[13])) return false;
  if (a.find_first_not_of(a[0]) == std::string::npos) return false;
  // From 2026 the first twelve characters may be letters; each counts as its code point - 48.
  auto sum = [&](std::size_t count, int first_weight) {
    int total = 0, w = first_weight;
    for (std::size_t i = 0; i < count; ++i) {
      total += (a[i] - '0') * w;
      w = w == 2 ? 9 : w - 1;
    }
    return total;
  };
  return a[12] - '0' == mod11_digit(sum(12, 5)) && a[13] - '0' == mod11_digit(sum(13, 6));
}

bool cnh_valid(std::string_view s) {
  const std::string d = digits_of(s);
  if (d.size() != 11 || d.find_first_not_of(d[0]) == std::string::npos) return false;
  int dv1 = weighted(d, std::array{9, 8, 7, 6, 5, 4, 3, 2, 1}) % 11, discount = 0;
  // A first remainder of 10 becomes check digit 0 and also lowers the second check digit by 2.
  if (dv1 >= 10) dv1 = 0, discount = 2;
  const int x = weighted(d, std::array{1, 2, 3, 4, 5, 6, 7, 8, 9}) % 11;
  const int dv2 = x >= 10 ? 0 : x - discount;
  return d[9] - '0' == dv1 && d[10] - '0' == dv2;
}

bool cns_valid(std::string_view s) {
  const std::string d = digits_of(s);
  // Only numbers opening with 1, 2, 7, 8 or 9 are accepted. All fifteen digits, the check digit
  // included, are weighted 15 down to 1 and must sum to a multiple of 11.
  if (d.size() != 15 || std::string_view("12789").find(d[0]) == std::string_view::npos) {
    return false;
  }
  return weighted(d, std::array{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}) % 11 == 0;
}

bool pis_valid(std::string_view s) {
  const std::string d = digits_of(s);
  if (d.size() != 11 || d.find_first_not_of(d[0]) == std::string::npos) return false;
  // Remainders 0 and 1 give 11 and 10, and both are stored as 0.
  int dv = 11 - weighted(d, std::array{3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
  if (dv >= 10) dv = 0;
  return d[10] - '0' == dv;
}

bool titulo_eleitor_valid(std::string_view s) {
  const std::string d = digits_of(s);
  if (d.size() != 12) return false;
  // The ninth and tenth digits hold a state code, which is accepted only from 01 to 28.
  const int uf = std::stoi(d.substr(8, 2));
  if (uf < 1 || uf > 28) return false;
  const bool sp_or_mg = uf == 1 || uf == 2;  // these states write 1 where others write 0
  const int r1 = weighted(d, std::array{2, 3, 4, 5, 6, 7, 8, 9}) % 11;
  int d1 = r1 == 10 ? 0 : r1;
  // The second check digit weighs the two state digits and the computed first check digit, before
  // the substitution below for codes 01 and 02 changes d1.
  const int r2 = ((d[8] - '0') * 7 + (d[9] - '0') * 8 + d1 * 9) % 11;
  int d2 = r2 == 10 ? 0 : r2;
  if (sp_or_mg && r1 == 0) d1 = 1;
  if (sp_or_mg && r2 == 0) d2 = 1;
  return d[10] - '0' == d1 && d[11] - '0' == d2;
}

bool cnj_valid(std::string_view s) {
  const std::string d = digits_of(s);
  if (d.size() != 20) return false;
  // The check digits (positions 7-8) sit in front of year, segment, court and origin.
  const std::string rearranged = d.substr(0, 7) + d.substr(9) + d.substr(7, 2);
  return mod97(rearranged) == 1;
}

bool nif_valid(std::string_view s) {
  const std::string d = digits_of(s);
  if (d.size() != 9) return false;
  // First digits in use: persons 1-3, companies 5, 6 (public), 8 (sole traders), 9; the 4x
  // and 7x series belong to special registrations.
  if (d[0] == '0' || d.starts_with("73") || d.starts_with("76") || d.starts_with("78")) {
    return false;
  }
  return d[8] - '0' == mod11_digit(weighted(d, std::array{9, 8, 7, 6, 5, 4, 3, 2}));
}

bool cc_valid(std::string_view s) {
  const std::string a = alnum_of(s);
  if (a.size() != 12) return false;
  for (std::size_t i = 0; i < 9; ++i) {
    if (!is_digit(a[i])) return false;
  }
  if (!is_upper(a[9]) || !is_upper(a[10]) || !is_digit(a[11])) return false;
  // The ninth digit checks the civil number; the last one checks everything before it.
  int bi = 11 - weighted(a, std::array{9, 8, 7, 6, 5, 4, 3, 2}) % 11;
  if (bi >= 10) bi = 0;
  if (a[8] - '0' != bi) return false;
  int sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Every second character from the right is doubled, with letters valued by value_of: an 'A' in
    // such a place counts 10, doubles to 20 and becomes 11.
    int v = value_of(a[a.size() - 1 - i]);
    if (i % 2 == 1 && (v *= 2) > 9) v -= 9;
    sum += v;
  }
  return sum % 10 == 0;
}

bool niss_valid(std::string_view s) {
  const std::string d = digits_of(s);
  if (d.size() != 11 || (d[0] != '1' && d[0] != '2')) return false;
  const int sum = weighted(d, std::array{29, 23, 19, 17, 13, 11, 7, 5, 3, 2});
  // The weights are the primes 29 down to 2; a sum ending in 3 needs a check digit of 6.
  return d[10] - '0' == 9 - sum % 10;
}

bool nib_valid(std::string_view s) {
  const std::string d = digits_of(s);
  // The whole 21-digit number, its last two check digits included, must leave a remainder of 1.
  return d.size() == 21 && mod97(d) == 1;
}

bool itin_valid(std::string_view s) {
  const std::string d = digits_of(s);
  if (d.size() != 9 || d[0] != '9') return false;
  // Only the fourth and fifth digits are tested against the group ranges; no check digit is
  // involved.
  const int group = std::stoi(d.substr(3, 2));
  return (group >= 50 && group <= 65) || (group >= 70 && group <= 88) ||
         (group >= 90 && group <= 92) || (group >= 94 && group <= 99);
}

bool mbi_valid(std::string_view s) {
  const std::string a = alnum_of(s);
  if (a.size() != 11) return false;
  auto letter = [](char c) {
    // Six capitals are excluded from letter positions; each position takes a letter, a digit or
    // either, as the pattern below shows.
    return is_upper(c) && std::string_view("SLOIBZ").find(c) == std::string_view::npos;
  };
  auto either = [&](char c) { return letter(c) || is_digit(c); };
  // C A AN N A AN N A A N N
  return a[0] >= '1' && a[0] <= '9' && letter(a[1]) && either(a[2]) && is_digit(a[3]) &&
         letter(a[4]) && either(a[5]) && is_digit(a[6]) && letter(a[7]) && letter(a[8]) &&
         is_digit(a[9]) && is_digit(a[10]);
}

bool date_valid(int year, int month, int day) {
  if (year < 1800 || year > 2199 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table allows 29 February, and the leap rule below limits it: 1900 is not a leap year, but
  // 2000 is.
  if (day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

}  // namespace veldra::pipeline::validated
