/*
 * Maps each category to its stored name and redaction label through one table indexed by the
 * enum's value, and builds findings from a slice of page text. The name and label functions all go
 * through text_of, so they hand out views of the same table row, and make_entity uses the label to
 * fill in the finding's replacement.
 */
#include "pipeline/types.h"

#include <array>

#include "util/uuid.h"

namespace veldra::pipeline {
namespace {

// Both views point at string literals, so they stay valid for the whole run and callers may keep
// what category_name and replacement_label return.
struct CategoryText {
  std::string_view name;
  std::string_view label;
};

// Labels are not derived from names ("NationalId" -> "[REDACTED ID]"), hence the table.
constexpr std::array<CategoryText, kPiiCategoryCount> kCategories = {{
    {"PersonName", "[REDACTED NAME]"},
    {"Email", "[REDACTED EMAIL]"},
    {"PhoneNumber", "[REDACTED PHONE]"},
    {"Address", "[REDACTED ADDRESS]"},
    {"DateOfBirth", "[REDACTED DOB]"},
    {"Date", "[REDACTED DATE]"},
    {"MonetaryAmount", "[REDACTED AMOUNT]"},
    {"SocialSecurityNumber", "[REDACTED SSN]"},
    {"NationalId", "[REDACTED ID]"},
    {"PassportNumber", "[REDACTED PASSPORT]"},
    {"DriversLicense", "[REDACTED LICENSE]"},
    {"BankAccount", "[REDACTED ACCOUNT]"},
    {"CreditCard", "[REDACTED CARD]"},
    {"IBAN", "[REDACTED IBAN]"},
    {"TaxId", "[REDACTED TAX ID]"},
    {"CaseNumber", "[REDACTED CASE]"},
    {"CourtFileNumber", "[REDACTED COURT FILE]"},
    {"ClientId", "[REDACTED CLIENT ID]"},
    {"IpAddress", "[REDACTED IP]"},
    {"Url", "[REDACTED URL]"},
    {"LicensePlate", "[REDACTED PLATE]"},
    {"MedicalRecordNumber", "[REDACTED MRN]"},
    {"CompanyName", "[REDACTED COMPANY]"},
}};

// Indexes by the enum's underlying value, so row k of kCategories must describe the k-th
// enumerator; reordering either side swaps names and labels without any error.
const CategoryText& text_of(PiiCategory c) { return kCategories[static_cast<std::size_t>(c)]; }

}  // namespace

std::string_view category_name(PiiCategory c) { return text_of(c).name; }
std::string to_string(PiiCategory c) { return std::string(text_of(c).name); }
std::string_view replacement_label(PiiCategory c) { return text_of(c).label; }

// Both JSON flavours write the category as a JSON string of its name, e.g. TaxId becomes "TaxId".
void to_json(nlohmann::json& j, PiiCategory c) { j = to_string(c); }
void to_json(nlohmann::ordered_json& j, PiiCategory c) { j = to_string(c); }

PiiEntity make_entity(std::string_view text, std::size_t start, std::size_t end,
                      PiiCategory category, double confidence, std::string_view layer,
                      std::uint32_t page) {
  PiiEntity e;
  e.id = util::uuid_v4();
  // Needs start <= end; a start past text.size() makes substr throw std::out_of_range.
  e.original_text = std::string(text.substr(start, end - start));
  e.category = category;
  e.start_offset = start;
  e.end_offset = end;
  e.confidence = confidence;
  e.detection_layer = std::string(layer);
  e.page = page;
  // The label is copied into the finding, so it carries everything needed to write it out without
  // looking up the category again.
  e.replacement = std::string(replacement_label(category));
  return e;
}

}  // namespace veldra::pipeline
