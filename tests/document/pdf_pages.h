#pragma once
// Small hand-written PDFs for the page-model tests, and the word boxes of a page as the page
// model and as Poppler see them.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/pdf_page_model.h"
#include "document/tools.h"

namespace veldra::testing {

using document::PdfBox;
using document::PdfPage;

// One page: its content stream and any further page keys (/Rotate, /CropBox ...). Every page
// is 612 x 792 pt and has two fonts in WinAnsiEncoding, neither embedded: /F1 is Helvetica
// without more, /F2 a font of no standard name whose widths (a repeating 400 to 700 per mille)
// and ascent and descent (800 and -250) the file states, so every reader places it alike.
struct PageSpec {
  std::string content;
  std::string keys;
};

inline std::string make_pdf(const std::vector<PageSpec>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle helvetica = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  std::string widths;
  for (int code = 32; code <= 255; ++code) widths += std::to_string(400 + code % 7 * 50) + " ";
  QPDFObjectHandle described = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /DemoSans /Encoding /WinAnsiEncoding"
      " /FirstChar 32 /LastChar 255 /Widths [" +
      widths +
      "] /FontDescriptor << /Type /FontDescriptor /FontName /DemoSans /Flags 32"
      " /FontBBox [-200 -250 1100 1000] /ItalicAngle 0 /Ascent 800 /Descent -250"
      " /CapHeight 700 /StemV 80 >> >>"));
  QPDFPageDocumentHelper helper(pdf);
  for (const auto& spec : pages) {
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] " + spec.keys + " >>"));
    page.replaceKey("/Contents", pdf.newStream(spec.content));
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", helvetica);
    fonts.replaceKey("/F2", described);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    page.replaceKey("/Resources", resources);
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  return pdf_bytes(pdf);
}

// The boxes of the page's words (runs of characters other than space and line feed).
struct Word {
  std::string text;
  PdfBox box;
};

inline std::vector<Word> words_of(const PdfPage& page) {
  std::vector<Word> words;
  bool in_word = false;
  for (std::size_t i = 0; i < page.chars.size(); ++i) {
    const auto& ch = page.chars[i];
    const std::size_t end = i + 1 < page.chars.size() ? page.chars[i + 1].offset : page.text.size();
    std::string text = page.text.substr(ch.offset, end - ch.offset);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text == " " || text.empty()) {
      in_word = false;
      continue;
    }
    if (!in_word) words.push_back({"", ch.box});
    Word& w = words.back();
    w.text += text;
    w.box = {std::min(w.box.x0, ch.box.x0), std::min(w.box.y0, ch.box.y0),
             std::max(w.box.x1, ch.box.x1), std::max(w.box.y1, ch.box.y1)};
    in_word = true;
    if (page.text.compare(end - 1, 1, "\n") == 0) in_word = false;
  }
  return words;
}

inline std::string attribute(const std::string& tag, const std::string& name) {
  const auto at = tag.find(name + "=\"");
  if (at == std::string::npos) return "";
  const auto start = at + name.size() + 2;
  return tag.substr(start, tag.find('"', start) - start);
}

// The words of the first page as `pdftotext -bbox` reports them, in the crop box's frame.
inline std::vector<Word> poppler_words(const std::filesystem::path& pdf) {
  const std::filesystem::path html = std::filesystem::path(pdf).replace_extension(".html");
  auto r = run_tool("pdftotext -bbox -cropbox -f 1 -l 1 " + quoted(pdf) + " " + quoted(html));
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string out = read_all(html);
  std::vector<Word> words;
  for (auto at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
    const auto close = out.find('>', at);
    const std::string tag = out.substr(at, close - at);
    const auto end = out.find("</word>", close);
    words.push_back({out.substr(close + 1, end - close - 1),
                     {std::stof(attribute(tag, "xMin")), std::stof(attribute(tag, "yMin")),
                      std::stof(attribute(tag, "xMax")), std::stof(attribute(tag, "yMax"))}});
  }
  return words;
}

inline void expect_box_near(PdfBox a, PdfBox b, float tolerance) {
  EXPECT_NEAR(a.x0, b.x0, tolerance);
  EXPECT_NEAR(a.y0, b.y0, tolerance);
  EXPECT_NEAR(a.x1, b.x1, tolerance);
  EXPECT_NEAR(a.y1, b.y1, tolerance);
}

}  // namespace veldra::testing
