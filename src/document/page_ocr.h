#pragma once
// Reading a drawn page by Tesseract: the words it finds, line by line, each with its characters'
// boxes and the engine's confidence in the word.
//
// The image is 8-bit grey, `ppi` pixels per inch; boxes come back in its pixels (origin at the
// top-left). Tesseract finds its language data where Debian installs it (or where
// TESSDATA_PREFIX says). `cancelled` is asked while the page is read; when it says yes the
// reading stops with util::kCancelled. Tesseract keeps state of its own per call, but the page
// model serialises calls anyway (OCR takes a whole core).

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace veldra::document {

struct OcrBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct OcrSymbol {
  std::string utf8;
  OcrBox box;
};

struct OcrWord {
  std::vector<OcrSymbol> symbols;
  OcrBox box;
  int confidence = 0;  // 0 to 100
};

struct OcrLine {
  std::vector<OcrWord> words;
};

struct GreyImage {
  const unsigned char* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
  int ppi = 300;
};

std::expected<std::vector<OcrLine>, std::string> read_words(const GreyImage& image,
                                                            const char* languages,
                                                            const std::function<bool()>& cancelled);

}  // namespace veldra::document
