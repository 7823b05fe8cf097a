#include "document/ocr_languages.h"

#include <gtest/gtest.h>

#include <string>

namespace veldra::document {
namespace {

TEST(OcrLanguages, TheInterfacesLanguageIsReadFirst) {
  struct Case {
    std::string language;
    std::string tesseract;
    std::string reads_as;
  };
  const Case cases[] = {
      {"en", "eng+por", "en"},
      {"pt", "por+eng", "pt"},
      {"es", "spa+eng+por", "es"},
      // A browser's language comes with its region, and in any case.
      {"pt-BR", "por+eng", "pt"},
      {"es_MX", "spa+eng+por", "es"},
      {"ES", "spa+eng+por", "es"},
      {"en-GB", "eng+por", "en"},
      // One the interface has no texts for, or none at all, reads English first.
      {"", "eng+por", "en"},
      {"fr", "eng+por", "en"},
      {"spa", "eng+por", "en"},
      {"-es", "eng+por", "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EXPECT_EQ(ocr_languages_for(c.language), c.tesseract);
    EXPECT_EQ(interface_language_of(c.language), c.reads_as);
  }
}

TEST(OcrLanguages, OnlyTheInterfacesOwnCodesAreAccepted) {
  for (const char* language : {"en", "pt", "es"}) {
    EXPECT_TRUE(is_interface_language(language)) << language;
  }
  for (const char* language : {"", "fr", "ES", "pt-BR", "eng", "en "}) {
    EXPECT_FALSE(is_interface_language(language)) << language;
  }
}

}  // namespace
}  // namespace veldra::document
