/*
 * Pins PiiCategory's declaration order, its names, its replacement labels and its JSON form. It
 * also checks that make_entity cuts the entity's text from byte offsets into the source and fills
 * in the derived fields: the replacement label, the layer name and a fresh identifier.
 */
#include "pipeline/types.h"

#include <gtest/gtest.h>

namespace veldra::pipeline {
namespace {

// The table must hold exactly kPiiCategoryCount rows, and row i must be the enumerator with value
// i. A new category therefore needs a row at its declared position.
TEST(PiiCategory, NamesAndLabelsInDeclarationOrder) {
  struct Case {
    PiiCategory category;
    const char* name;
    const char* label;
  };
  const Case cases[] = {
      {PiiCategory::PersonName, "PersonName", "[REDACTED NAME]"},
      {PiiCategory::Email, "Email", "[REDACTED EMAIL]"},
      {PiiCategory::PhoneNumber, "PhoneNumber", "[REDACTED PHONE]"},
      {PiiCategory::Address, "Address", "[REDACTED ADDRESS]"},
      {PiiCategory::DateOfBirth, "DateOfBirth", "[REDACTED DOB]"},
      {PiiCategory::Date, "Date", "[REDACTED DATE]"},
      {PiiCategory::MonetaryAmount, "MonetaryAmount", "[REDACTED AMOUNT]"},
      {PiiCategory::SocialSecurityNumber, "SocialSecurityNumber", "[REDACTED SSN]"},
      {PiiCategory::NationalId, "NationalId", "[REDACTED ID]"},
      {PiiCategory::PassportNumber, "PassportNumber", "[REDACTED PASSPORT]"},
      {PiiCategory::DriversLicense, "DriversLicense", "[REDACTED LICENSE]"},
      {PiiCategory::BankAccount, "BankAccount", "[REDACTED ACCOUNT]"},
      {PiiCategory::CreditCard, "CreditCard", "[REDACTED CARD]"},
      {PiiCategory::IBAN, "IBAN", "[REDACTED IBAN]"},
      {PiiCategory::TaxId, "TaxId", "[REDACTED TAX ID]"},
      {PiiCategory::CaseNumber, "CaseNumber", "[REDACTED CASE]"},
      {PiiCategory::CourtFileNumber, "CourtFileNumber", "[REDACTED COURT FILE]"},
      {PiiCategory::ClientId, "ClientId", "[REDACTED CLIENT ID]"},
      {PiiCategory::IpAddress, "IpAddress", "[REDACTED IP]"},
      {PiiCategory::Url, "Url", "[REDACTED URL]"},
      {PiiCategory::LicensePlate, "LicensePlate", "[REDACTED PLATE]"},
      {PiiCategory::MedicalRecordNumber, "MedicalRecordNumber", "[REDACTED MRN]"},
      {PiiCategory::CompanyName, "CompanyName", "[REDACTED COMPANY]"},
  };
  ASSERT_EQ(std::size(cases), kPiiCategoryCount);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(static_cast<std::size_t>(c.category), i) << c.name;
    EXPECT_EQ(to_string(c.category), c.name);
    EXPECT_EQ(replacement_label(c.category), c.label);
    // The JSON form of a category is its name as a quoted string, not its number.
    EXPECT_EQ(nlohmann::json(c.category).dump(), std::string("\"") + c.name + "\"");
  }
}

// "é" takes two bytes, so "José Silva" spans bytes 0 to 11 although it has ten characters.
TEST(PiiEntity, OffsetsAreBytesNotCharacters) {
  const std::string text = "José Silva assinou";
  PiiEntity e = make_entity(text, 0, 11, PiiCategory::PersonName, 0.9, kLayerHeuristic, 0);
  EXPECT_EQ(e.original_text, "José Silva");
  EXPECT_EQ(e.end_offset, 11u);
  EXPECT_EQ(e.page, 0u);
  EXPECT_EQ(e.replacement, "[REDACTED NAME]");
  EXPECT_EQ(e.detection_layer, "heuristic");
  // Two calls with identical arguments must yield different ids, so the id is not derived from the
  // entity's content.
  EXPECT_EQ(e.id.size(), 36u);
  EXPECT_NE(e.id, make_entity(text, 0, 11, PiiCategory::PersonName, 0.9, kLayerHeuristic, 0).id);
}

}  // namespace
}  // namespace veldra::pipeline
