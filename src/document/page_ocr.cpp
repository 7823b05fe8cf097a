/*
 * Runs Tesseract on one grey image and turns its result into lines of words of symbols. read_words
 * sets up a TessBaseAPI for the given language list and hands it the caller's pixels and
 * resolution. It recognises the page with a monitor whose cancel hook reaches the caller's
 * function through ask_cancelled. It then walks the result symbol by symbol, opening a new line or
 * word where the iterator says one begins, and at the end drops words and lines that got no
 * symbol.
 */
#include "document/page_ocr.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "util/cancel.h"

namespace veldra::document {
namespace {

// Tesseract passes cancel_this back as `arg`; an empty function counts as never cancelled.
bool ask_cancelled(void* arg, int) {
  const auto* cancelled = static_cast<const std::function<bool()>*>(arg);
  return *cancelled && (*cancelled)();
}

std::string text_at(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
  // The returned array is owned here and freed on return; null gives an empty string.
  std::unique_ptr<char[]> text(it.GetUTF8Text(level));
  return text ? std::string(text.get()) : std::string();
}

OcrBox box_at(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
  OcrBox b;
  it.BoundingBox(level, &b.x0, &b.y0, &b.x1, &b.y1);
  return b;
}

}  // namespace

std::expected<std::vector<OcrLine>, std::string> read_words(
    const GreyImage& image, const char* languages, const std::function<bool()>& cancelled) {
  tesseract::TessBaseAPI api;
  // Tesseract's own chatter (resolution guesses, warnings) would land on the standard streams.
  api.SetVariable("debug_file", "/dev/null");
  if (api.Init(nullptr, languages) != 0) {
    return std::unexpected(std::string("the OCR language data could not be loaded"));
  }
  // A whole page: columns, headers and stamps are found as blocks of their own.
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetImage(image.pixels, image.width, image.height, 1, image.stride);
  api.SetSourceResolution(image.ppi);
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = ask_cancelled;
  monitor.cancel_this = const_cast<std::function<bool()>*>(&cancelled);
  const int failed = api.Recognize(&monitor);
  // Cancellation is checked before the failure code, so a stop reports kCancelled even when
  // Recognize also returned an error.
  if (cancelled && cancelled()) return std::unexpected(std::string(util::kCancelled));
  if (failed != 0) return std::unexpected(std::string("Tesseract could not read the page"));

  std::vector<OcrLine> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return lines;
  constexpr auto kLine = tesseract::RIL_TEXTLINE;
  constexpr auto kWord = tesseract::RIL_WORD;
  constexpr auto kSymbol = tesseract::RIL_SYMBOL;
  // A page with no symbol has nothing to walk, and the do loop below needs a current symbol.
  if (it->Empty(kSymbol)) return lines;
  do {
    // lines.empty() and words.empty() make sure back() has a line and a word to append to, even
    // for the first symbol.
    if (it->IsAtBeginningOf(kLine) || lines.empty()) lines.emplace_back();
    if (it->IsAtBeginningOf(kWord) || lines.back().words.empty()) {
      // The confidence is clamped to 0..100 and rounded, so 87.6 becomes 88.
      const float confidence = std::clamp(it->Confidence(kWord), 0.0f, 100.0f);
      lines.back().words.push_back(
          {{}, box_at(*it, kWord), static_cast<int>(std::lround(confidence))});
    }
    std::string utf8 = text_at(*it, kSymbol);
    if (!utf8.empty())
      lines.back().words.back().symbols.push_back({std::move(utf8), box_at(*it, kSymbol)});
  } while (it->Next(kSymbol));
  // A line or word Tesseract found no character in says nothing.
  for (auto& line : lines) {
    std::erase_if(line.words, [](const OcrWord& w) { return w.symbols.empty(); });
  }
  std::erase_if(lines, [](const OcrLine& l) { return l.words.empty(); });
  return lines;
}

}  // namespace veldra::document
