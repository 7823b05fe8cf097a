/*
 * Drives the identifier check functions directly, with no scanner involved. A table pairs each
 * valid sample with a one-character variant, so every checksum is shown to both accept and reject.
 * A second test feeds inputs that fail on length, country, issuer, prefix or repeated digits
 * rather than on the check digit. A third covers the helpers mod97, date_valid, alnum_of and
 * digits_of. Samples keep their spaces, dots, dashes and slashes, because each check takes
 * formatted text.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "pipeline/validated/checks.h"

namespace veldra::pipeline::validated {
namespace {

// One row per sample: check is the function under test, and name only labels failure messages.
struct Case {
  bool (*check)(std::string_view);
  const char* name;
  std::string_view valid;
  std::string_view invalid;  // the same identifier with one character changed
};

// Published examples where they exist (bank and registry samples), otherwise numbers whose
// check digits were worked out by hand from the rules.
TEST(ValidatedChecks, ValidAndOneCharacterOff) {
  // Traced for the Visa row by the Luhn rule: doubling every second digit from the right turns the
  // leading 4 into 8 and seven 1s into 2s, so 8 + 14 + eight undoubled 1s makes 30, a multiple of
  // 10; ending in 2 makes 31. The routing number under the standard weights 3, 7, 1 gives 2·7 + 1
  // + 2·7 + 1 = 30 in the same way.
  const Case cases[] = {
      {iban_valid, "IBAN DE", "DE89 3704 0044 0532 0130 00", "DE89 3704 0044 0532 0130 01"},
      {iban_valid, "IBAN GB", "GB82WEST12345698765432", "GB82WEST12345698765433"},
      {iban_valid, "IBAN PT", "PT50 0002 0123 1234 5678 9015 4", "PT50 0002 0123 1234 5678 9015 5"},
      {iban_valid, "IBAN BR", "BR1800360305000010009795493C1", "BR1800360305000010009795493C2"},
      {iban_valid, "IBAN FR", "FR14 2004 1010 0505 0001 3M02 606",
       "FR14 2004 1010 0505 0001 3M02 607"},
      {card_valid, "Visa", "4111 1111 1111 1111", "4111 1111 1111 1112"},
      {card_valid, "Mastercard", "5500-0000-0000-0004", "5500-0000-0000-0005"},
      {card_valid, "Amex", "3782 822463 10005", "3782 822463 10006"},
      {card_valid, "Discover", "6011111111111117", "6011111111111118"},
      {aba_valid, "ABA", "021000021", "021000022"},
      {aba_valid, "ABA Boston", "011000015", "011000016"},
      {cpf_valid, "CPF", "529.982.247-25", "529.982.247-26"},
      {cnpj_valid, "CNPJ", "11.222.333/0001-81", "11.222.333/0001-82"},
      {cnpj_valid, "CNPJ letters", "12.ABC.345/01DE-35", "12.ABD.345/01DE-35"},
      {cnh_valid, "CNH", "94580730242", "94580730243"},
      {cns_valid, "CNS", "136 4262 1299 7229", "136 4262 1299 7228"},
      {pis_valid, "PIS", "562.24154.99-6", "562.24154.99-7"},
      {titulo_eleitor_valid, "Título", "2040 5608 2607", "2040 5608 2608"},
      {cnj_valid, "CNJ", "0395476-75.2009.1.21.0753", "0395476-76.2009.1.21.0753"},
      {nif_valid, "NIF", "123456789", "123456788"},
      {nif_valid, "NIPC", "500 000 000", "500 000 001"},
      {cc_valid, "Cartão de Cidadão", "37585847 4 ZZ0", "37585847 4 ZZ1"},
      {cc_valid, "Cartão de Cidadão, civil number", "95406135 7 YY5", "95406135 8 YY5"},
      {niss_valid, "NISS", "22548145428", "22548145429"},
      {nib_valid, "NIB", "0002 0123 12345678901 54", "0002 0123 12345678901 55"},
      {itin_valid, "ITIN", "912-70-1234", "912-40-1234"},
      {mbi_valid, "MBI", "1EG4-TE5-MK73", "1EG4-TS5-MK73"},
  };
  // Asserting both directions means a check that always answered true, or always false, fails
  // every row.
  for (const Case& c : cases) {
    EXPECT_TRUE(c.check(c.valid)) << c.name << ": " << c.valid;
    EXPECT_FALSE(c.check(c.invalid)) << c.name << ": " << c.invalid;
  }
}

// Each input here must be refused for something other than a wrong check digit.
TEST(ValidatedChecks, WrongLengthsAndRepeatedDigits) {
  EXPECT_FALSE(iban_valid("DE89 3704 0044 0532 0130"));  // checksum alone is not enough
  EXPECT_FALSE(iban_valid("XX89370400440532013000"));    // no such country
  EXPECT_FALSE(card_valid("0000 0000 0000 0000"));       // Luhn holds, no issuer
  EXPECT_FALSE(card_valid("4111 1111 1111 11"));
  EXPECT_FALSE(cpf_valid("111.111.111-11"));  // its check digits hold, yet it is no CPF
  EXPECT_FALSE(cnpj_valid("00.000.000/0000-00"));
  EXPECT_FALSE(cns_valid("336 4262 1299 7229"));  // starts with neither 1, 2, 7, 8 nor 9
  EXPECT_FALSE(aba_valid("421000021"));           // no Federal Reserve prefix 42
  EXPECT_FALSE(nif_valid("012345678"));
  EXPECT_FALSE(nib_valid("0002 0123 1234567890 54"));
}

// With letters counting from 10, "A" alone leaves 10; 1000 % 97 is 30, since 97 × 10 = 970. The
// dates pin the Gregorian leap rule: 1900 divides by 100 but not 400 and has no 29 February, while
// 2000 divides by 400 and does.
TEST(ValidatedChecks, Mod97AndDates) {
  EXPECT_EQ(mod97("0"), 0);
  EXPECT_EQ(mod97("97"), 0);
  EXPECT_EQ(mod97("A"), 10);  // letters count from 10
  EXPECT_EQ(mod97("1000"), 1000 % 97);
  EXPECT_TRUE(date_valid(2020, 2, 29));
  EXPECT_FALSE(date_valid(2021, 2, 29));
  EXPECT_FALSE(date_valid(1900, 2, 29));
  EXPECT_TRUE(date_valid(2000, 2, 29));
  EXPECT_FALSE(date_valid(2021, 4, 31));
  EXPECT_FALSE(date_valid(2021, 13, 1));
  EXPECT_EQ(alnum_of("ab-1 2"), "AB12");
  EXPECT_EQ(digits_of("١2-3"), "23");  // only ASCII digits belong to an identifier
}

}  // namespace
}  // namespace veldra::pipeline::validated
