/*
 * Maps a detection category name to the short upper-case label shown in place of redacted text. It
 * does this by a linear search of a fixed table of 23 pairs, and a category missing from the table
 * gets the generic label.
 */
#include <array>
#include <utility>

#include "document/redactor.h"

namespace veldra::document::redactor {

std::string_view category_label(std::string_view category) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kLabels = {{
      {"PersonName", "NAME"},        {"Email", "EMAIL"},
      {"PhoneNumber", "PHONE"},      {"Address", "ADDRESS"},
      {"DateOfBirth", "DOB"},        {"Date", "DATE"},
      {"MonetaryAmount", "AMOUNT"},  {"SocialSecurityNumber", "SSN"},
      {"NationalId", "ID"},          {"PassportNumber", "PASSPORT"},
      {"DriversLicense", "LICENSE"}, {"BankAccount", "BANK"},
      {"CreditCard", "CARD"},        {"IBAN", "IBAN"},
      {"TaxId", "TAX ID"},           {"CaseNumber", "CASE"},
      {"CourtFileNumber", "COURT"},  {"ClientId", "CLIENT"},
      {"IpAddress", "IP"},           {"Url", "URL"},
      {"LicensePlate", "PLATE"},     {"MedicalRecordNumber", "MRN"},
      {"CompanyName", "COMPANY"},
  }};
  // The comparison is exact and case-sensitive, so "personname" or "Person Name" falls through to
  // "REDACTED".
  for (const auto& [name, label] : kLabels) {
    if (name == category) return label;
  }
  return "REDACTED";
}

}  // namespace veldra::document::redactor
