/*
 * Feeds short sample sentences through the shared ValidatedScanner and compares its findings with
 * expected lists of category names and matched text. The scan helper reduces each finding to such
 * a pair, and expect_all runs a table of cases through it with nothing claimed. Most tables group
 * formats by jurisdiction or kind of value and include sentences that must yield nothing. Later
 * tests pass claimed ranges to show the scanner only fills gaps, and run scan_wrapped on text with
 * line breaks. The last runs every rule layer together, checking that the validated layer keeps
 * earlier findings in place and overlaps none of them.
 */
#include "pipeline/validated/validated_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "detection/pipeline.h"
#include "pipeline/regex_scanner.h"

namespace veldra::pipeline {
namespace {

using Found = std::vector<std::pair<std::string, std::string>>;  // category, text

// Passes 0 as the second argument of scan, together with the given claimed ranges. Each finding
// keeps only its category name from to_string and its original_text, in the order scan returns
// them. Offsets are dropped, so equal text in the same category compares alike wherever it sits.
Found scan(std::string_view text, const std::vector<ClaimedRange>& claimed = {}) {
  Found out;
  for (const PiiEntity& e : ValidatedScanner::shared().scan(text, 0, claimed)) {
    out.emplace_back(to_string(e.category), e.original_text);
  }
  return out;
}

// An empty want means the text must produce no finding at all.
struct Case {
  const char* text;
  Found want;
};

// Whole ordered vectors are compared, so each expected list fixes the output order as well as the
// contents. That order is not always the text's own: in the account-and-routing row, the routing
// number later in the sentence comes back first.
void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.want) << c.text;
}

// Covers US, Brazilian, Portuguese and UK layouts: parentheses around area codes, dot and dash
// separators, a leading country code, an extension, and a split mobile prefix. In the negative
// rows, a currency sign before the digits turns the first group into an amount such as "R$ 11" and
// no phone is reported. With "$312.555.0147", nothing at all is reported.
TEST(ValidatedScanner, Phones) {
  expect_all({
      {"Call (312) 555-0147 today.", {{"PhoneNumber", "(312) 555-0147"}}},
      {"Tel. 312.555.0147", {{"PhoneNumber", "312.555.0147"}}},
      {"at +1 415 555 0192.", {{"PhoneNumber", "+1 415 555 0192"}}},
      {"toll-free 1-800-555-0199", {{"PhoneNumber", "1-800-555-0199"}}},
      {"(312) 555-0147 ext. 204", {{"PhoneNumber", "(312) 555-0147 ext. 204"}}},
      {"celular (11) 98765-4321", {{"PhoneNumber", "(11) 98765-4321"}}},
      {"WhatsApp +55 11 98765-4321", {{"PhoneNumber", "+55 11 98765-4321"}}},
      {"fixo 11 3456-7890", {{"PhoneNumber", "11 3456-7890"}}},
      {"celular (11) 9 8765-4321", {{"PhoneNumber", "(11) 9 8765-4321"}}},
      {"SAC 0800 123 4567", {{"PhoneNumber", "0800 123 4567"}}},
      {"telemóvel +351 912 345 678", {{"PhoneNumber", "+351 912 345 678"}}},
      {"telefone 21 234 5678", {{"PhoneNumber", "21 234 5678"}}},
      {"London +44 20 7946 0958", {{"PhoneNumber", "+44 20 7946 0958"}}},
      // Prices, years, clause and article numbers are no phone numbers.
      {"priced at $312.555.0147 total", {}},
      {"R$ 11 3456-7890", {{"MonetaryAmount", "R$ 11"}}},
      {"R$ 0800 123 4567", {{"MonetaryAmount", "R$ 0800"}}},
      {"the years 2019 2020 2021", {}},
      {"see clause 1.2.3 and Art. 1.225", {}},
      {"area code (012) 555-0147", {}},  // no area code starts with 0 or 1
  });
}

// Cards and IBANs use the same numbers as the checks test and are accepted only while their
// checksum holds. A bare nine-digit number counts as BankAccount only beside a routing word. After
// "reference" it becomes a CaseNumber, and with no label it is dropped. Brazilian agência and
// conta numbers are reported with their dash suffix.
TEST(ValidatedScanner, CardsAndBanking) {
  expect_all({
      {"card 4111 1111 1111 1111 exp", {{"CreditCard", "4111 1111 1111 1111"}}},
      {"card 5500-0000-0000-0004.", {{"CreditCard", "5500-0000-0000-0004"}}},
      {"Amex 3782 822463 10005", {{"CreditCard", "3782 822463 10005"}}},
      {"card 4111 1111 1111 1112", {}},  // Luhn fails
      {"IBAN DE89 3704 0044 0532 0130 00 SWIFT", {{"IBAN", "DE89 3704 0044 0532 0130 00"}}},
      {"IBAN PT50000201231234567890154", {{"IBAN", "PT50000201231234567890154"}}},
      {"IBAN DE89 3704 0044 0532 0130 01", {}},  // mod 97 fails
      {"NIB 0002 0123 12345678901 54", {{"BankAccount", "0002 0123 12345678901 54"}}},
      {"ABA routing number 021000021", {{"BankAccount", "021000021"}}},
      {"routing 021000022", {}},  // checksum fails
      // Nine digits alone may be anything: without a routing word nothing is reported.
      {"reference 021000021", {{"CaseNumber", "021000021"}}},
      {"the figure 021000021 here", {}},
      {"to account number 46590807, routing 021000021",
       {{"BankAccount", "021000021"}, {"BankAccount", "46590807"}}},
      {"Acct. #: 000123456789", {{"BankAccount", "000123456789"}}},
      {"agência 1234-5, conta corrente nº 12345-6",
       {{"BankAccount", "1234-5"}, {"BankAccount", "12345-6"}}},
  });
}

// Each checksummed Brazilian identifier appears once valid and once with its last digit raised,
// and the raised one must yield nothing. The RG, CEP and plate rows have no failing twin. The RG
// is found only after its label, and accepts X as its last character. Both the ABC-1234 plate
// layout and the ABC1D23 one are found in one sentence.
TEST(ValidatedScanner, Brazil) {
  expect_all({
      {"CNPJ 12.ABC.345/01DE-35,", {{"TaxId", "12.ABC.345/01DE-35"}}},
      {"CNPJ 12.ABC.345/01DE-36,", {}},
      {"inscrita no CNPJ sob o nº 11222333000181", {{"TaxId", "11222333000181"}}},
      {"CPF/MF nº 52998224725", {{"NationalId", "52998224725"}}},
      {"CPF 52998224726", {}},
      {"RG nº 12.345.678-9", {{"NationalId", "12.345.678-9"}}},
      {"identidade 12.345.678-X emitida", {{"NationalId", "12.345.678-X"}}},
      {"o lote 12.345.678-9", {}},  // an RG needs its label
      {"CNH nº 94580730242", {{"DriversLicense", "94580730242"}}},
      {"CNH nº 94580730243", {}},
      {"cartão SUS 136 4262 1299 7229", {{"NationalId", "136 4262 1299 7229"}}},
      {"PIS/PASEP 562.24154.99-6", {{"SocialSecurityNumber", "562.24154.99-6"}}},
      {"NIT 56224154996", {{"SocialSecurityNumber", "56224154996"}}},
      {"título de eleitor 2040 5608 2607", {{"NationalId", "2040 5608 2607"}}},
      {"título de eleitor 2040 5608 2608", {}},
      {"CEP 01305100", {{"Address", "01305100"}}},
      {"CEP de residência 01305-100", {{"Address", "01305-100"}}},
      {"processo nº 0395476-75.2009.1.21.0753", {{"CourtFileNumber", "0395476-75.2009.1.21.0753"}}},
      {"autos 0395476-76.2009.1.21.0753", {}},
      {"placa ABC-1234 e ABC1D23", {{"LicensePlate", "ABC-1234"}, {"LicensePlate", "ABC1D23"}}},
  });
}

// The NIF, NIPC and NISS values are those of the checks test. The Cartão de Cidadão failure is
// reached through the short label CC, so the scanner accepts that label too.
TEST(ValidatedScanner, Portugal) {
  expect_all({
      {"NIF 123456789", {{"TaxId", "123456789"}}},
      {"contribuinte n.º 123 456 789", {{"TaxId", "123 456 789"}}},
      {"pessoa coletiva n.º 500000000", {{"TaxId", "500000000"}}},
      {"N.º de identificação fiscal: 123 456 789", {{"TaxId", "123 456 789"}}},
      {"NIF 123456788", {}},
      {"quantidade 123456789", {}},  // nine digits need the label
      {"Cartão de Cidadão n.º 37585847 4 ZZ0", {{"NationalId", "37585847 4 ZZ0"}}},
      {"CC 37585847 4 ZZ1", {}},
      {"NISS 22548145428", {{"SocialSecurityNumber", "22548145428"}}},
      {"viatura AA-12-BC, 12-AB-34", {{"LicensePlate", "AA-12-BC"}, {"LicensePlate", "12-AB-34"}}},
  });
}

// The ITIN pair differs only in its middle group, 70 against 40, so that group alone decides
// acceptance. Plates appear both packed, as 7ABC123, and as a letter group and a digit group after
// "tag no.".
TEST(ValidatedScanner, UnitedStates) {
  expect_all({
      {"ITIN 912701234", {{"TaxId", "912701234"}}},
      {"ITIN 912401234", {}},
      {"Medicare MBI 1EG4-TE5-MK73", {{"MedicalRecordNumber", "1EG4-TE5-MK73"}}},
      {"Driver's License No. D123-4567-8901;", {{"DriversLicense", "D123-4567-8901"}}},
      {"DL# S5304617", {{"DriversLicense", "S5304617"}}},
      {"Passport No. 123456789", {{"PassportNumber", "123456789"}}},
      {"license plate 7ABC123, tag no. ACN 9083",
       {{"LicensePlate", "7ABC123"}, {"LicensePlate", "ACN 9083"}}},
  });
}

// Labels in English and Portuguese map onto four categories: CourtFileNumber, CaseNumber,
// MedicalRecordNumber and ClientId. In the contract row only the client number is taken, and
// "Contrato n.º 15/2007" before it is not.
TEST(ValidatedScanner, CourtCaseAndRecordNumbers) {
  expect_all({
      {"Case No. 3:21-cv-01977-JCS filed", {{"CourtFileNumber", "3:21-cv-01977-JCS"}}},
      {"No. CV-2019-004512 in state court", {{"CourtFileNumber", "CV-2019-004512"}}},
      {"Claim No. CLM-2021-0045123.", {{"CaseNumber", "CLM-2021-0045123"}}},
      {"Policy No.: PL88231904", {{"CaseNumber", "PL88231904"}}},
      {"Processo nº 2021/004567", {{"CaseNumber", "2021/004567"}}},
      {"Protocolo 123.456.789", {{"CaseNumber", "123.456.789"}}},
      {"Sinistro n.º SIN-2020-77", {{"CaseNumber", "SIN-2020-77"}}},
      {"MRN: 00482913", {{"MedicalRecordNumber", "00482913"}}},
      {"Prontuário nº 123456", {{"MedicalRecordNumber", "123456"}}},
      {"Patient ID PT-004512", {{"MedicalRecordNumber", "PT-004512"}}},
      {"Client ID: CL-20931", {{"ClientId", "CL-20931"}}},
      {"Nº do cliente 00012345", {{"ClientId", "00012345"}}},
      {"Contrato n.º 15/2007, Cliente n.º CLI02811930", {{"ClientId", "CLI02811930"}}},
      {"o Cliente ACME2 paga", {}},  // "Cliente" is a label only with its number sign
      {"Matrícula 123.456-7", {{"ClientId", "123.456-7"}}},
      // A label followed by a year, a clause number or a defined term is no reference.
      {"Case No. 2021", {}},
      {"Matter 4.2.1 below", {}},
      {"the Reference Rate", {}},
  });
}

// Dates come in English, Portuguese and Spanish word order, with abbreviated months, ordinals as
// digits or words, ISO timestamps and dotted day-month-year. A date after a birth phrase is
// reported as DateOfBirth instead of Date. February 30, month 13 and day 45 are each rejected as
// impossible, not merely skipped for their format.
TEST(ValidatedScanner, Dates) {
  expect_all({
      {"on Mar. 7, 2021,", {{"Date", "Mar. 7, 2021"}}},
      {"this 7th of March 2021", {{"Date", "7th of March 2021"}}},
      {"the 7th day of March, 2021", {{"Date", "7th day of March, 2021"}}},
      {"as of the eighteenth day of April, 2025,", {{"Date", "eighteenth day of April, 2025"}}},
      {"this Twenty-first day of May 2020", {{"Date", "Twenty-first day of May 2020"}}},
      {"on the first day of each month", {}},
      {"em 7 de março de 2021", {{"Date", "7 de março de 2021"}}},
      {"em 1º de Janeiro de 2020", {{"Date", "1º de Janeiro de 2020"}}},
      {"el 7 de marzo de 2021", {{"Date", "7 de marzo de 2021"}}},
      {"at 2021-03-07T14:30:00Z", {{"Date", "2021-03-07T14:30:00Z"}}},
      {"on 07.03.2021", {{"Date", "07.03.2021"}}},
      {"Date of birth: 12 June 1980", {{"DateOfBirth", "12 June 1980"}}},
      {"nascido em 3 de abril de 1975", {{"DateOfBirth", "3 de abril de 1975"}}},
      // Clause numbers and impossible dates.
      {"Section 1.2.3 and 2021-02-30 and 31.13.2020", {}},
      {"May 45, 2021", {}},
  });
}

// The currency may stand before or after the figure, as a symbol, a code or a word, and either a
// comma or a dot may mark the decimals. A written-out amount ends at its currency word, and a
// figure in parentheses after it is reported as a second amount. The Portuguese words inside
// parentheses are likewise an amount of their own.
TEST(ValidatedScanner, Amounts) {
  expect_all({
      {"pay 2.375,50 € now", {{"MonetaryAmount", "2.375,50 €"}}},
      {"pay € 2.375,50 now", {{"MonetaryAmount", "€ 2.375,50"}}},
      {"US$ 1,000.00 due", {{"MonetaryAmount", "US$ 1,000.00"}}},
      {"USD 1,000 due", {{"MonetaryAmount", "USD 1,000"}}},
      {"R$ 1.000,00 (mil reais)",
       {{"MonetaryAmount", "R$ 1.000,00"}, {"MonetaryAmount", "mil reais"}}},
      {"the sum of twelve thousand five hundred dollars",
       {{"MonetaryAmount", "twelve thousand five hundred dollars"}}},
      {"Twenty-Five Thousand U.S. Dollars",
       {{"MonetaryAmount", "Twenty-Five Thousand U.S. Dollars"}}},
      {"FIFTY-NINE THOUSAND DOLLARS ($59,000.00)",
       {{"MonetaryAmount", "FIFTY-NINE THOUSAND DOLLARS"}, {"MonetaryAmount", "$59,000.00"}}},
      {"o valor de trinta e dois mil reais", {{"MonetaryAmount", "trinta e dois mil reais"}}},
      {"cento e vinte mil euros", {{"MonetaryAmount", "cento e vinte mil euros"}}},
      // Numbers in words without a currency, and percentages, stay text.
      {"within thirty (30) days at 5% interest", {}},
  });
}

// The URL keeps a balanced parenthesis of its own but drops the enclosing one and the trailing
// full stop. IPv6 addresses with a compressed zero run are found, while times and ratios written
// with colons are not.
TEST(ValidatedScanner, WebAddresses) {
  expect_all({
      {"see www.example.com/contato?id=3.", {{"Url", "www.example.com/contato?id=3"}}},
      {"(https://example.org/a_(b)) ok", {{"Url", "https://example.org/a_(b)"}}},
      {"host 2001:db8::1 and fe80::1ff:fe23:4567:890a",
       {{"IpAddress", "2001:db8::1"}, {"IpAddress", "fe80::1ff:fe23:4567:890a"}}},
      {"at 14:30:00 sharp, ratio 3:2", {}},
      {"www. is not an address", {}},
  });
}

// An address runs from the street type or house number through the city, state and postal code,
// and stops before following prose such as "(the Premises)" or "neste ato". Expected texts with
// newlines show that an address over several lines is reported as one finding that spans the
// breaks. A name and title before it, as in the attention line, stay outside.
TEST(ValidatedScanner, Addresses) {
  expect_all({
      {"located at 1200 Market Street, Suite 400, Philadelphia, PA 19107-1234 (the Premises)",
       {{"Address", "1200 Market Street, Suite 400, Philadelphia, PA 19107-1234"}}},
      {"at 55 W. Monroe St., Apt. 12B, Chicago, IL 60603.",
       {{"Address", "55 W. Monroe St., Apt. 12B, Chicago, IL 60603"}}},
      {"com sede na Rua Augusta, nº 1.500, apto. 52, Consolação, São Paulo – SP, CEP 01305-100, "
       "neste ato",
       {{"Address", "Rua Augusta, nº 1.500, apto. 52, Consolação, São Paulo – SP, CEP 01305-100"}}},
      {"na Av. Paulista, 1000, conj. 101, Bela Vista, São Paulo/SP, CEP 01310100.",
       {{"Address", "Av. Paulista, 1000, conj. 101, Bela Vista, São Paulo/SP, CEP 01310100"}}},
      {"sita na Rua Augusta, n.º 27, 2.º Esq., 1100-048 Lisboa, pelo prazo",
       {{"Address", "Rua Augusta, n.º 27, 2.º Esq., 1100-048 Lisboa"}}},
      {"na Avenida da Liberdade, 110, 1269-046 Lisboa.",
       {{"Address", "Avenida da Liberdade, 110, 1269-046 Lisboa"}}},
      {"a street line alone: 4 Oak Lane, then text", {{"Address", "4 Oak Lane"}}},
      // "R." abbreviates "Rua" only where a whole address follows, not a middle initial.
      {"Attention: David R. Campbell, 3278 S. Franklin Drive, Unit 73, Springfield, IL 62758",
       {{"Address", "3278 S. Franklin Drive, Unit 73, Springfield, IL 62758"}}},
      {"na R. Augusta, 100, Centro, São Paulo/SP, CEP 01305-100",
       {{"Address", "R. Augusta, 100, Centro, São Paulo/SP, CEP 01305-100"}}},
      {"within 30 Business Days of Notice", {}},
      // Streets named by their ordinal, floors, and the city line on the next line.
      {"at 1132 East 70th Street, 25th Floor, Ann Arbor, MI 48144.",
       {{"Address", "1132 East 70th Street, 25th Floor, Ann Arbor, MI 48144"}}},
      {"the dwelling located at\n16436 88th Street, Apt. 13C\nHartford, CT 06148\ntogether",
       {{"Address", "16436 88th Street, Apt. 13C\nHartford, CT 06148"}}},
      {"Home Address: P.O. Box 21022\nColumbus, OH 43267\nCell",
       {{"Address", "P.O. Box 21022\nColumbus, OH 43267"}}},
      {"on the 2nd Floor of the building", {}},
      // A house number after its sign without a comma, "CEP nº", lines of an envelope.
      {"na Travessa Haddock Lobo nº 3200, apartamento 194, Itaim Bibi, São Paulo/SP, CEP nº "
       "08253-903.",
       {{"Address",
         "Travessa Haddock Lobo nº 3200, apartamento 194, Itaim Bibi, São Paulo/SP, CEP nº "
         "08253-903"}}},
      {"situado na\nAvenida dos Bandeirantes, n.º 2482, casa 3\nBairro Aldeota – Fortaleza – CE – "
       "CEP: 91965-120\ncom as benfeitorias",
       {{"Address",
         "Avenida dos Bandeirantes, n.º 2482, casa 3\nBairro Aldeota – Fortaleza – CE – CEP: "
         "91965-120"}}},
      {"residente na Praceta de São Bento, nº 180, 2.º Dto.\n1250-068 Lisboa\ndoravante",
       {{"Address", "Praceta de São Bento, nº 180, 2.º Dto.\n1250-068 Lisboa"}}},
      {"Largo da Boavista n.º 448, 4050-107 Porto",
       {{"Address", "Largo da Boavista n.º 448, 4050-107 Porto"}}},
  });
}

// A company is reported only with a legal form at its end, in English, Brazilian or Portuguese
// style, dotted or not, in any letter case. Its start stops before words such as "between",
// "Entre", "by" or "AGREEMENT OF". In a list, each company ends at its own form, so "and", "e" and
// "&" separate the findings.
TEST(ValidatedScanner, Companies) {
  expect_all({
      {"between Acme Holdings, Inc. and", {{"CompanyName", "Acme Holdings, Inc."}}},
      {"BLUE-HARBOR SOFTWARE INC. shall", {{"CompanyName", "BLUE-HARBOR SOFTWARE INC."}}},
      {"Brightwater Co. and Northwind Corp.",
       {{"CompanyName", "Brightwater Co."}, {"CompanyName", "Northwind Corp."}}},
      {"Fairmont Corporation agrees", {{"CompanyName", "Fairmont Corporation"}}},
      {"Blue Harbor L.L.C. agrees", {{"CompanyName", "Blue Harbor L.L.C."}}},
      {"Comércio de Alimentos Tejo Ltda., CNPJ",
       {{"CompanyName", "Comércio de Alimentos Tejo Ltda."}}},
      {"Construtora Alfa S/A e Beta Tecnologia EIRELI",
       {{"CompanyName", "Construtora Alfa S/A"}, {"CompanyName", "Beta Tecnologia EIRELI"}}},
      {"Gama Doces - ME, inscrita", {{"CompanyName", "Gama Doces - ME"}}},
      {"Tejo Serviços, Lda., com sede", {{"CompanyName", "Tejo Serviços, Lda."}}},
      {"LIMITED LIABILITY COMPANY AGREEMENT OF ACME HOLDINGS LLC",
       {{"CompanyName", "ACME HOLDINGS LLC"}}},
      // Professional forms, a name that is also a word of forms ("Title"), a dash inside.
      {"by Foxhollow Staffing Solutions PLLC, then Trident Title, P.C.",
       {{"CompanyName", "Foxhollow Staffing Solutions PLLC"},
        {"CompanyName", "Trident Title, P.C."}}},
      {"HALVORSEN TITLE, CORP. shall", {{"CompanyName", "HALVORSEN TITLE, CORP."}}},
      {"Entre Cerrado – Mediação Imobiliária, S.A., e",
       {{"CompanyName", "Cerrado – Mediação Imobiliária, S.A."}}},
      {"CARAVELA – ADMINISTRAÇÃO DE BENS, UNIPESSOAL, LDA., NIPC",
       {{"CompanyName", "CARAVELA – ADMINISTRAÇÃO DE BENS, UNIPESSOAL, LDA."}}},
      // Companies in a list, each with its own legal form.
      {"between Acme LLC and Beta Inc. today",
       {{"CompanyName", "Acme LLC"}, {"CompanyName", "Beta Inc."}}},
      {"ENTRE ALFA LTDA E BETA LTDA, CNPJ",
       {{"CompanyName", "ALFA LTDA"}, {"CompanyName", "BETA LTDA"}}},
      {"by Acme LLC, Beta LLC and Gamma Corp & Delta Co., jointly",
       {{"CompanyName", "Acme LLC"},
        {"CompanyName", "Beta LLC"},
        {"CompanyName", "Gamma Corp"},
        {"CompanyName", "Delta Co."}}},
      // Defined terms and legal forms without a name.
      {"The Company shall, as a limited liability company, and each LLC", {}},
      {"Schedule A – Members and Title – President", {}},
  });
}

// The layer adds to earlier layers and never reports over what they claimed; where a candidate
// straddles claimed ranges it reports the pieces in between.
TEST(ValidatedScanner, OnlyFillsWhatEarlierLayersLeft) {
  // The text holds multi-byte UTF-8 characters, so the byte offsets from find differ from
  // character counts once past "Consolação".
  const std::string text = "na Rua Augusta, 1500, Consolação, São Paulo – SP, CEP 01305-100.";
  const std::size_t street = text.find("Rua"), cep = text.find("01305");
  // The first claimed range runs from "Rua" to the comma before "Consolação"; the second covers
  // the nine bytes of "01305-100". Only the stretch between them is left, and the text from
  // "Consolação" up to "CEP" is reported as the Address piece.
  EXPECT_EQ(scan(text, {{street, text.find(", Consolação")}, {cep, cep + 9}}),
            (Found{{"Address", "Consolação, São Paulo – SP, CEP"}}));
  // "card " is 5 bytes, so claiming bytes 5 to 9 takes the group "4111". The remaining three
  // groups are still reported, as a CreditCard piece.
  EXPECT_EQ(scan("card 4111 1111 1111 1111", {{5, 9}}), (Found{{"CreditCard", "1111 1111 1111"}}));
  // Bytes 0 to 24 are the whole string, so no gap is left to fill.
  EXPECT_TRUE(scan("card 4111 1111 1111 1111", {{0, 24}}).empty());
  // A stub beside what an earlier layer took is no finding of its own.
  EXPECT_TRUE(scan("toll-free 1-800-555-0199", {{12, 24}}).empty());
}

// What only reads across a line break, as scan_wrapped reports it in the page's own text.
TEST(ValidatedScanner, ReadsAcrossBreaks) {
  // Expected texts keep their newlines, so findings are cut from the page text as given rather
  // than from a copy with the breaks joined.
  const std::vector<Case> cases = {
      {"card 4111 1111\n1111 1111 expires", {{"CreditCard", "4111 1111\n1111 1111"}}},
      {"see 4111 1111 1111 1111 and\n(312) 555-0147 or 4111\n1111 1111 1111",
       {{"CreditCard", "4111\n1111 1111 1111"}}},
      // The match that comes first takes its digits, though it stands on one line: read from
      // the line's start, the digits after its first group would pass for a card that runs on.
      {"5500 4111 1111 1111\n1111 end", {}},
      {"wire to DE89 3704 0044\n0532 0130 00 today", {{"IBAN", "DE89 3704 0044\n0532 0130 00"}}},
      // Dates and amounts wrapped in the same way.
      {"signed on March\n7, 2021 by", {{"Date", "March\n7, 2021"}}},
      {"the sum of US$\n1,000.00 and twelve thousand\ndollars",
       {{"MonetaryAmount", "US$\n1,000.00"}, {"MonetaryAmount", "twelve thousand\ndollars"}}},
      // Where every line holds a break, the break of a value's stretch is found among them.
      {"one\ntwo\nthree\nfour 4111 1111\n1111 1111\nfive\nsix",
       {{"CreditCard", "4111 1111\n1111 1111"}}},
      // Values that fill their stretch from the page's first byte to its last; the only "+"
      // of an international number is its stretch's first byte.
      {"4111 1111\n1111 1111", {{"CreditCard", "4111 1111\n1111 1111"}}},
      {"+44 20\n7946 0958", {{"PhoneNumber", "+44 20\n7946 0958"}}},
      {"IBAN:\nDE89 3704 0044 0532\n0130 00", {{"IBAN", "DE89 3704 0044 0532\n0130 00"}}},
  };
  for (const Case& c : cases) {
    Found got;
    // Built from the same text that is scanned, so both arguments to scan_wrapped describe one
    // page.
    const SoftBreaks breaks(c.text);
    for (const PiiEntity& e : ValidatedScanner::shared().scan_wrapped(breaks, c.text, 0, {})) {
      got.emplace_back(to_string(e.category), e.original_text);
    }
    EXPECT_EQ(got, c.want) << c.text;
  }
}

// Runs the full rule stack and compares it with the same list minus the validated layer's entries.
TEST(ValidatedScanner, LeavesEarlierLayersUnchanged) {
  const std::string text =
      "Maria da Silva – 25%, CPF 123.456.789-09, Rua Augusta, 1500, São Paulo – SP, CEP "
      "01305-100, tel. (11) 98765-4321, IBAN PT50 0002 0123 1234 5678 9015 4.";
  // One sentence mixes a percentage, a CPF, a street address, a phone number and an IBAN, so
  // several layers find something in it.
  const std::vector<PiiEntity> all = detection::run_rule_layers(text, 0, all_jurisdictions());
  std::vector<PiiEntity> earlier;
  for (const PiiEntity& e : all) {
    if (e.detection_layer != kLayerValidated) earlier.push_back(e);
  }
  // At least one finding must come from the validated layer; otherwise the prefix check below
  // would compare a list with itself.
  ASSERT_LT(earlier.size(), all.size());
  // Earlier findings must form a prefix of the combined list in unchanged order, so the validated
  // layer only appends.
  for (std::size_t i = 0; i < earlier.size(); ++i) {  // the earlier layers come first, as before
    EXPECT_EQ(all[i].original_text, earlier[i].original_text);
    EXPECT_NE(all[i].detection_layer, kLayerValidated);
  }
  // Checked pairwise with exclusive end offsets: spans 10–20 and 20–30 only touch and pass, but
  // any shared byte fails.
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_TRUE(all[i].end_offset <= all[j].start_offset ||
                  all[j].end_offset <= all[i].start_offset)
          << all[i].original_text << " / " << all[j].original_text;
    }
  }
}

}  // namespace
}  // namespace veldra::pipeline
