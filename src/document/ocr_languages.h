#pragma once
// Which languages Tesseract reads a scanned page in, from the language of the interface the
// person uses. Tesseract tries the first language of its list before the others, so a Spanish
// contract read with English first loses its ñ and accents; the person's own language leads,
// and English and Portuguese, the languages of most contracts Veldra reads, follow.
//
// A language is given as the interface knows it: "es", or with a region, "pt-BR". One the
// interface has no texts for, or none at all, reads English first.

#include <string_view>

namespace veldra::document {

// The interface language `language` reads as: "pt" for "pt-BR", "en" for "fr" or "".
std::string_view interface_language_of(std::string_view language);

// Tesseract's list for `language`, e.g. "spa+eng+por" for "es".
const char* ocr_languages_for(std::string_view language);

// Whether `language` is exactly one the interface has texts for (en, pt, es), for front doors
// that refuse any other.
bool is_interface_language(std::string_view language);

}  // namespace veldra::document
