#pragma once
// The vocabulary every detection layer shares: the closed set of categories, the record of
// one finding and the names of the layers.
//
// Offsets are byte positions in the UTF-8 text of one page, half-open, always on character
// boundaries; `original_text` is an owned copy of that slice, so findings can outlive the
// page text.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace veldra::pipeline {

// Declaration order is part of the contract: the interface and stored rows key on the names.
enum class PiiCategory : std::uint8_t {
  PersonName,
  Email,
  PhoneNumber,
  Address,
  DateOfBirth,
  Date,
  MonetaryAmount,
  SocialSecurityNumber,
  NationalId,
  PassportNumber,
  DriversLicense,
  BankAccount,
  CreditCard,
  IBAN,
  TaxId,
  CaseNumber,
  CourtFileNumber,
  ClientId,
  IpAddress,
  Url,
  LicensePlate,
  MedicalRecordNumber,
  CompanyName,
};

inline constexpr std::size_t kPiiCategoryCount = 23;

// The stored and serialized name ("TaxId", "IBAN", ...).
std::string to_string(PiiCategory c);
std::string_view category_name(PiiCategory c);
// The text that stands in for a finding in cleaned text ("[REDACTED TAX ID]", ...).
std::string_view replacement_label(PiiCategory c);

// Serializes as the category's name; there is deliberately no parser back.
void to_json(nlohmann::json& j, PiiCategory c);
void to_json(nlohmann::ordered_json& j, PiiCategory c);

// Layer names as stored in the detection_layer columns.
inline constexpr std::string_view kLayerRegex = "regex";
inline constexpr std::string_view kLayerHeuristic = "heuristic";
inline constexpr std::string_view kLayerLlm = "llm";
inline constexpr std::string_view kLayerManual = "manual";

// One finding on one page.
struct PiiEntity {
  std::string id;  // random UUID v4, made when the finding is created
  std::string original_text;
  PiiCategory category = PiiCategory::PersonName;
  std::uint64_t start_offset = 0;
  std::uint64_t end_offset = 0;
  double confidence = 0;
  std::string detection_layer;
  std::uint32_t page = 0;
  std::string replacement;
};

// A finding of `category` over text[start, end) with a fresh id and the category's label.
PiiEntity make_entity(std::string_view text, std::size_t start, std::size_t end,
                      PiiCategory category, double confidence, std::string_view layer,
                      std::uint32_t page);

}  // namespace veldra::pipeline
