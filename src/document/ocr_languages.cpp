/*
 * Maps an interface language to a Tesseract language list. base_of cuts off any region and
 * lowercases, list_of finds the matching row of kLists or falls back to the first, and the public
 * functions read one field of that row. is_interface_language alone compares the input as given,
 * without base_of.
 */
#include "document/ocr_languages.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace veldra::document {
namespace {

struct LanguageList {
  std::string_view language;
  const char* tesseract;
};

// The first is the default.
constexpr LanguageList kLists[] = {
    {"en", "eng+por"},
    {"pt", "por+eng"},
    {"es", "spa+eng+por"},
};

// "pt-BR", "pt_BR" and "PT" read as "pt": OCR knows one Portuguese.
std::string base_of(std::string_view language) {
  // With no '-' or '_', find_first_of gives npos and substr keeps the whole string.
  std::string base(language.substr(0, language.find_first_of("-_")));
  std::ranges::transform(base, base.begin(), [](unsigned char c) { return std::tolower(c); });
  return base;
}

const LanguageList& list_of(std::string_view language) {
  const std::string base = base_of(language);
  for (const LanguageList& l : kLists) {
    if (l.language == base) return l;
  }
  return kLists[0];
}

}  // namespace

std::string_view interface_language_of(std::string_view language) {
  return list_of(language).language;
}

const char* ocr_languages_for(std::string_view language) { return list_of(language).tesseract; }

bool is_interface_language(std::string_view language) {
  return std::ranges::any_of(kLists, [&](const LanguageList& l) { return l.language == language; });
}

}  // namespace veldra::document
