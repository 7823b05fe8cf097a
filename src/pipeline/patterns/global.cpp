#include "pipeline/patterns/patterns.h"

namespace veldra::pipeline::patterns {

PatternDef row(PiiCategory category, std::uint8_t priority, std::string_view pattern) {
  return PatternDef{fixed_regex(pattern), priority, category, pattern};
}

std::vector<PatternDef> global_patterns() {
  using C = PiiCategory;
  return {
      row(C::Email, 10, R"re([a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,})re"),
      row(C::CreditCard, 10,
          R"re(\b(?:4[0-9]{12}(?:[0-9]{3})?|5[1-5][0-9]{14}|3[47][0-9]{13})\b)re"),
      row(C::IBAN, 10, R"re(\b[A-Z]{2}\d{2}[A-Z0-9]{4,30}\b)re"),
      row(C::IpAddress, 10,
          R"re(\b(?:(?:25[0-5]|2[0-4]\d|[01]?\d\d?)\.){3}(?:25[0-5]|2[0-4]\d|[01]?\d\d?)\b)re"),
      row(C::Url, 10, R"re(https?://[a-zA-Z0-9\-._~:/?#\[\]@!$&'()*+,;=%]+)re"),
      // The currency must start a word: "BR97 4616 …" (an IBAN) holds no amount "R97".
      row(C::MonetaryAmount, 8, R"re(\b(?:USD|EUR|GBP|BRL|R)\s*\$?\s*[\d,\.]+(?:\.\d{2})?)re"),
      row(C::MonetaryAmount, 8, R"re(\$\s*[\d,]+(?:\.\d{2})?)re"),
      row(C::Date, 8,
          R"re(\b(?:January|February|March|April|May|June|July|August|September|October|November|December)\s+\d{1,2}(?:st|nd|rd|th)?,?\s*\d{4}\b)re"),
      row(C::Date, 7, R"re(\b\d{1,2}[/\-]\d{1,2}[/\-]\d{2,4}\b)re"),
      // Spaces within one line only: a number at the end of a line must not take in the
      // clause number that starts the next one ("+1-432-346-3228.\n\n7.4").
      row(C::PhoneNumber, 5,
          R"re(\+\d[\d )re"
          "\t\u00A0"
          R"re(\-\.]{6,18}\d)re"),
      // With the trunk prefix of North American numbers ("1-800-555-0199") when it is there, so
      // the whole number is one finding.
      row(C::PhoneNumber, 5, R"re(\b(?:1[\-\.]\d{3}|\d{3})[\-\.]\d{3}[\-\.]\d{4}\b)re"),
  };
}

}  // namespace veldra::pipeline::patterns
