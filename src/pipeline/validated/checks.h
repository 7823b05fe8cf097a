#pragma once
// The check-digit and structure tests of the identifiers the validated layer knows. Each takes
// the identifier as printed (separators allowed where the format has them) and says whether
// its check digits or structure hold. Only ASCII digits and capitals count as characters of an
// identifier; every other character is treated as a separator.

#include <string>
#include <string_view>

namespace veldra::pipeline::validated {

// The ASCII letters and digits of `s`, letters upper-cased.
std::string alnum_of(std::string_view s);
// The ASCII digits of `s`.
std::string digits_of(std::string_view s);

bool luhn_valid(std::string_view digits);
// A payment card: 13 to 19 digits, a known issuer prefix for the length, Luhn.
bool card_valid(std::string_view s);
// Length of the IBAN of a country code ("PT" -> 25), 0 when the code has none.
int iban_length(std::string_view country);
// Country, length and ISO 7064 mod 97-10 (the remainder of the rearranged number is 1).
bool iban_valid(std::string_view s);
// The remainder modulo 97 of the number written by `s` (digits; letters count 10..35).
int mod97(std::string_view s);
// US routing number: 9 digits, a Federal Reserve prefix, 3-7-1 weighted sum divisible by 10.
bool aba_valid(std::string_view s);

// Brazil.
bool cpf_valid(std::string_view s);
// Numeric or alphanumeric CNPJ: 12 characters of value (code point - 48) and 2 check digits.
bool cnpj_valid(std::string_view s);
bool cnh_valid(std::string_view s);
bool cns_valid(std::string_view s);
bool pis_valid(std::string_view s);
bool titulo_eleitor_valid(std::string_view s);
// Court case number NNNNNNN-DD.AAAA.J.TR.OOOO, check digits DD by mod 97.
bool cnj_valid(std::string_view s);

// Portugal.
bool nif_valid(std::string_view s);   // persons and companies alike (NIF and NIPC)
bool cc_valid(std::string_view s);    // Cartão de Cidadão "12345678 9 ZZ1"
bool niss_valid(std::string_view s);  // 11 digits starting with 1 or 2
bool nib_valid(std::string_view s);   // 21 digits, the last two by mod 97

// United States.
bool itin_valid(std::string_view s);
bool mbi_valid(std::string_view s);

// A calendar date (years 1800 to 2199).
bool date_valid(int year, int month, int day);

}  // namespace veldra::pipeline::validated
