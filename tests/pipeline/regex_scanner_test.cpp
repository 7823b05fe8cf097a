/*
 * Exercises RegexScanner end to end. A helper scans each sample text with every jurisdiction pack
 * and reduces the findings to category-name and text pairs, which table-driven cases compare as
 * whole vectors, so the order of findings is checked as well as their content. Further tests pin
 * how URLs shed trailing sentence punctuation, and the fields each finding carries: layer,
 * confidence, the page passed in and byte offsets. They also pin the order of pattern rows by
 * priority and then pack, and how jurisdiction codes pick packs.
 */
#include "pipeline/regex_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace veldra::pipeline {
namespace {

using Found = std::vector<std::pair<std::string, std::string>>;  // category, text

// Builds a fresh scanner for each call and always scans as page 0; the findings keep the scanner's
// own order, which the comparisons below depend on.
Found scan(std::string_view text) {
  Found out;
  for (const PiiEntity& e : RegexScanner(all_jurisdictions()).scan(text, 0)) {
    out.emplace_back(to_string(e.category), e.original_text);
  }
  return out;
}

// Each row lists every finding expected for its text, in order. An empty list means nothing may be
// found, as for "$5", "+12 345 6", the empty text or a number broken by a line break. For
// "21-888-782-3412" only "888-782-3412" is expected, without the leading "21-".
TEST(RegexScanner, Samples) {
  struct Case {
    const char* text;
    Found want;
  };
  const Case cases[] = {
      {"DE123456789", {{"IBAN", "DE123456789"}}},
      {"123-45-6789", {{"SocialSecurityNumber", "123-45-6789"}}},
      {"12-3456789", {{"TaxId", "12-3456789"}}},
      {"555-123-4567", {{"PhoneNumber", "555-123-4567"}}},
      {"555.123.4567", {{"PhoneNumber", "555.123.4567"}}},
      {"call 1-888-782-3412", {{"PhoneNumber", "1-888-782-3412"}}},
      {"21-888-782-3412", {{"PhoneNumber", "888-782-3412"}}},
      {"12345-678", {{"Address", "12345-678"}}},
      {"123.456.789-09", {{"NationalId", "123.456.789-09"}}},
      {"12.345.678/0001-95", {{"TaxId", "12.345.678/0001-95"}}},
      {"05/12/2024", {{"Date", "05/12/2024"}}},
      {"March 3rd, 2024", {{"Date", "March 3rd, 2024"}}},
      {"$1,234.56", {{"MonetaryAmount", "$1,234.56"}}},
      {"USD 1,000", {{"MonetaryAmount", "USD 1,000"}}},
      {"R$ 1.500,00", {{"MonetaryAmount", "R$ 1.500,00"}}},
      {"$5", {}},
      {"R 5", {{"MonetaryAmount", "R 5"}}},
      // A clause's comma or full stop after the sum is no part of it; a currency alone is none.
      {"de EUR 12.999,00, neste ato", {{"MonetaryAmount", "EUR 12.999,00"}}},
      {"total USD 6,399.00. Then", {{"MonetaryAmount", "USD 6,399.00"}}},
      {"paid $51,145, and", {{"MonetaryAmount", "$51,145"}}},
      {"in EUR, unless", {}},
      {"BR97 4616", {}},
      {"+12 345 6", {}},
      {"+12 345 67", {{"PhoneNumber", "+12 345 67"}}},
      {"+55 11 98765-4321", {{"PhoneNumber", "+55 11 98765-4321"}}},
      {"+1-432-346-3228.\n\n7.4 Notices", {{"PhoneNumber", "+1-432-346-3228"}}},
      {"+55 11\n98765-4321", {}},
      {"", {}},
      {"١٢٣-٤٥-٦٧٨٩", {{"SocialSecurityNumber", "١٢٣-٤٥-٦٧٨٩"}}},
      // Only ASCII digits count towards a phone number's seven.
      {"+١ ٢٣٤ ٥٦٧ ٨٩٠", {}},
      // The e-mail row runs first; the URL that overlaps it is dropped whole.
      {"see https://acme.com/?to=jane@acme.com now", {{"Email", "jane@acme.com"}}},
      {"mail jane.doe@example.org, web http://example.org/x",
       {{"Email", "jane.doe@example.org"}, {"Url", "http://example.org/x"}}},
      {"card 4111111111111111 ip 192.168.0.1",
       {{"CreditCard", "4111111111111111"}, {"IpAddress", "192.168.0.1"}}},
      {"VAT FR12345678901", {{"IBAN", "FR12345678901"}}},
  };
  // Streaming the text labels whichever row fails.
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.want) << c.text;
}

// Each text must give exactly one Url finding. Trailing full stops, commas, semicolons, colons,
// quotes and an unmatched closing bracket are cut off, while the balanced pair in "a_(b)" stays.
TEST(RegexScanner, UrlsLeaveTheSentencePunctuationOut) {
  struct Case {
    const char* text;
    const char* url;
  };
  const Case cases[] = {
      {"See https://x.org/terms.", "https://x.org/terms"},
      {"(see https://x.org/a/b)", "https://x.org/a/b"},
      {"at https://x.org/;", "https://x.org/"},
      {"go to http://x.org/a?b=1, then", "http://x.org/a?b=1"},
      {"\"http://x.org/q?\" she said!", "http://x.org/q"},
      {"https://x.org/a_(b)).", "https://x.org/a_(b)"},
      {"https://x.org/a_(b)", "https://x.org/a_(b)"},
      {"https://x.org/p#section-4:", "https://x.org/p#section-4"},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.text), (Found{{"Url", c.url}})) << c.text;
}

// Page 7 is passed in to show it is copied onto every finding rather than fixed at 0.
TEST(RegexScanner, FindingsCarryLayerConfidenceAndByteOffsets) {
  const std::string text = "Preço: R$ 1.500,00 até 05/12/2024";
  auto found = RegexScanner(all_jurisdictions()).scan(text, 7);
  ASSERT_EQ(found.size(), 2u);
  for (const PiiEntity& e : found) {
    EXPECT_EQ(e.detection_layer, "regex");
    EXPECT_DOUBLE_EQ(e.confidence, 0.95);
    EXPECT_EQ(e.page, 7u);
    // Ties the offsets to original_text: they are byte positions into the UTF-8 input.
    EXPECT_EQ(text.substr(e.start_offset, e.end_offset - e.start_offset), e.original_text);
  }
  // "Preço" takes six bytes and ": " two more, so the amount starts at byte 8, not character 7.
  EXPECT_EQ(found[0].start_offset, 8u);  // "Preço" takes six bytes
  EXPECT_EQ(found[1].original_text, "05/12/2024");
  // Findings come back sorted by start offset.
  EXPECT_LT(found[0].start_offset, found[1].start_offset);
}

// With all five packs there are 18 rows, in descending priority (10, 8, 7, 5); rows of equal
// priority keep the order in which their packs were appended. The two Date rows differ in
// priority, 8 and 7.
TEST(RegexScanner, PackOrderFollowsPriorityThenAppendOrder) {
  using C = PiiCategory;
  const std::vector<std::pair<C, int>> want = {
      {C::Email, 10},         {C::CreditCard, 10}, {C::IBAN, 10},
      {C::IpAddress, 10},     {C::Url, 10},        {C::SocialSecurityNumber, 10},
      {C::TaxId, 10},         {C::TaxId, 10},      {C::NationalId, 10},
      {C::TaxId, 10},         {C::TaxId, 10},      {C::MonetaryAmount, 8},
      {C::MonetaryAmount, 8}, {C::Date, 8},        {C::Date, 7},
      {C::Address, 7},        {C::PhoneNumber, 5}, {C::PhoneNumber, 5},
  };
  const RegexScanner scanner(all_jurisdictions());
  std::vector<std::pair<C, int>> got;
  // patterns() exposes the rows in the order the scanner tries them.
  for (const PatternDef& row : scanner.patterns()) {
    got.emplace_back(row.category, row.priority);
  }
  EXPECT_EQ(got, want);
  // The eu row comes before the br rows: its TaxId sits between the us and br rows.
  EXPECT_EQ(scanner.patterns()[7].source, R"(\b[A-Z]{2}\d{8,12}\b)");
}

// The empty list and "global" give only the 11 global rows. Codes must match exactly, so "US" and
// "us " add nothing. A repeated code adds its pack again: "us" twice gives 11 + 2 + 2 = 15. All
// five codes give 11 + 2 + 1 + 3 + 1 = 18.
TEST(RegexScanner, JurisdictionCodesAreExactAndRepeatable) {
  struct Case {
    std::vector<std::string> codes;
    std::size_t rows;
  };
  const Case cases[] = {
      {{}, 11},     {{"global"}, 11},
      {{"US"}, 11}, {{"us "}, 11},
      {{"us"}, 13}, {{"us", "us"}, 15},
      {{"eu"}, 12}, {{"br"}, 14},
      {{"de"}, 12}, {{"global", "us", "eu", "br", "de"}, 18},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegexScanner(c.codes).patterns().size(), c.rows) << ::testing::PrintToString(c.codes);
  }
  // Without the us pack an SSN-shaped number is no SSN.
  auto found = RegexScanner({}).scan("123-45-6789", 0);
  // Other categories may still claim the number; only the SSN category must be absent.
  for (const PiiEntity& e : found) EXPECT_NE(e.category, PiiCategory::SocialSecurityNumber);
}

}  // namespace
}  // namespace veldra::pipeline
