// Vector redaction of an existing PDF on qpdf's object model.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <vector>

#include "document/pdf_ops.h"
#include "document/redactor.h"

namespace veldra::document::redactor {
namespace {

using Obj = QPDFObjectHandle;
using Error = std::unexpected<std::string>;

// The resource key under which the label font is stored. It is the same name that labelled_group
// selects with Tf.
const std::string kFontKey = std::string("/") + kLabelFontName;

std::string kind_of(Obj o) { return fmt::format("the object is {}", o.getTypeName()); }

// Sets the label font entry in a font dictionary reached through a reference.
std::expected<void, std::string> set_in_font_ref(Obj font, Obj label_font) {
  // The font dictionary is changed in place, so every page that refers to the same object also
  // gains the label font.
  if (!font.isDictionary()) return Error(fmt::format("Font ref is not a dict: {}", kind_of(font)));
  font.replaceKey(kFontKey, label_font);
  return {};
}

// Makes a new indirect Helvetica object on each call, then adds it to the page's font resources.
// Three shapes are handled: indirect Resources, direct Resources, and Resources missing from the
// page.
std::expected<void, std::string> add_label_font(QPDF& pdf, Obj page) {
  Obj font =
      pdf.makeIndirectObject(Obj::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  if (!page.isDictionary()) return Error(fmt::format("Page is not a dict: {}", kind_of(page)));

  Obj resources = page.getKey("/Resources");
  // An indirect Resources dictionary may be shared by several pages, and the changes below reach
  // all of them.
  if (resources.isIndirect()) {
    if (!resources.isDictionary()) {
      return Error(fmt::format("Resources ref is not a dict: {}", kind_of(resources)));
    }
    Obj fonts = resources.getKey("/Font");
    if (fonts.isIndirect()) return set_in_font_ref(fonts, font);
    // A Resources dictionary without a Font entry gets an empty one, which the next line reads
    // back.
    if (!resources.hasKey("/Font")) resources.replaceKey("/Font", Obj::newDictionary());
    fonts = resources.getKey("/Font");
    if (!fonts.isDictionary()) return Error(fmt::format("Font is not a dict: {}", kind_of(fonts)));
    fonts.replaceKey(kFontKey, font);
    return {};
  }

  if (!page.hasKey("/Resources")) {
    // A page that inherits its resources from the page tree would lose every font and
    // image of its own content behind a new dictionary holding only the label font; it gets
    // a copy of what it inherits instead.
    Obj inherited = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
    if (inherited.isDictionary()) {
      // Both the inherited dictionary and a direct Font dictionary inside it are copied, so adding
      // the label font leaves the page-tree ancestor unchanged. An indirect Font dictionary stays
      // shared and is changed in place further down.
      Obj copy = inherited.shallowCopy();
      Obj fonts = copy.getKey("/Font");
      if (fonts.isDictionary() && !fonts.isIndirect())
        copy.replaceKey("/Font", fonts.shallowCopy());
      page.replaceKey("/Resources", copy);
    } else {
      page.replaceKey("/Resources", Obj::newDictionary());
    }
  }
  resources = page.getKey("/Resources");
  if (!resources.isDictionary()) {
    return Error(fmt::format("Resources is not a dict: {}", kind_of(resources)));
  }
  if (!resources.hasKey("/Font")) resources.replaceKey("/Font", Obj::newDictionary());
  Obj fonts = resources.getKey("/Font");
  if (fonts.isIndirect()) return set_in_font_ref(fonts, font);
  if (!fonts.isDictionary()) return Error(fmt::format("Font is not a dict: {}", kind_of(fonts)));
  fonts.replaceKey(kFontKey, font);
  return {};
}

// Pads each rectangle by 2 points on every side: x=100, y=200, w=50, h=10 becomes a box at 98, 198
// of size 54 by 14. The box is filled white, then black, and the q/Q pair keeps these fill colours
// from reaching later content.
void black_bars(ContentOps& ops, std::span<const RedactionRect* const> rects) {
  ops.op("q");
  for (const RedactionRect* r : rects) {
    const float x = static_cast<float>(r->x) - 2, y = static_cast<float>(r->y) - 2;
    const float w = static_cast<float>(r->width) + 4, h = static_cast<float>(r->height) + 4;
    ops.num(1).num(1).num(1).op("rg");
    ops.num(x).num(y).num(w).num(h).op("re");
    ops.op("f");
    ops.num(0).num(0).num(0).op("rg");
    ops.num(x).num(y).num(w).num(h).op("re");
    ops.op("f");
  }
  ops.op("Q");
}

// Pieces of one redaction sent as separate line fragments carry one label: a rectangle
// joins the group of the one sent just before it when both name the same category and
// replacement, sit on about the same line and touch horizontally.
bool joins(const RedactionRect& p, const RedactionRect& r) {
  // Two rectangles are on the same line when their y differs by less than the larger of 1.5 times
  // the earlier height and 5. With p.y=700 and height 10, that limit is 15. They touch when the
  // gap on either side is under 20 points. Only neighbours in the list are compared, so groups
  // form only when pieces arrive in sequence.
  return r.category == p.category && r.replacement == p.replacement &&
         std::abs(r.y - p.y) < std::max(1.5 * p.height, 5.0) &&
         (std::abs(r.x - (p.x + p.width)) < 20 || std::abs(p.x - (r.x + r.width)) < 20);
}

// The label is chosen in this order: a non-empty replacement, then the category's label in
// brackets, then "[REDACTED]".
std::string label_of(const RedactionRect& first) {
  if (first.replacement && !first.replacement->empty()) return *first.replacement;
  if (!first.category) return "[REDACTED]";
  return fmt::format("[{}]", category_label(*first.category));
}

// Fills each rectangle white with 1 point of padding and tracks the group's left, bottom, right
// and tallest height. The size starts at tallest minus 2, clamped to 4..14. It is then capped by
// width / (0.5 × label bytes). For a 60-point span, height 12 and "[EMAIL]" (7 bytes): the start
// is 10 and the cap is 60/3.5 ≈ 17.1, so the size is 10. The final floor of 4 overrides the
// fitting cap.
void labelled_group(ContentOps& ops, std::span<const RedactionRect* const> group) {
  ops.num(1).num(1).num(1).op("rg");
  float left = 0, bottom = 0, right = 0, tallest = 0;
  bool first = true;
  for (const RedactionRect* r : group) {
    const float x = static_cast<float>(r->x), y = static_cast<float>(r->y);
    const float w = static_cast<float>(r->width), h = static_cast<float>(r->height);
    ops.num(x - 1).num(y - 1).num(w + 2).num(h + 2).op("re");
    ops.op("f");
    left = first ? x : std::min(left, x);
    bottom = first ? y : std::min(bottom, y);
    right = first ? x + w : std::max(right, x + w);
    tallest = std::max(tallest, h);
    first = false;
  }
  const std::string label = label_of(*group.front());
  float size = std::clamp(tallest - 2, 4.0f, 14.0f);
  if (!label.empty()) {
    const float fitting =
        std::min((right - left) / (0.5f * static_cast<float>(label.size())), 14.0f);
    size = std::min(size, fitting);
  }
  size = std::max(size, 4.0f);
  ops.op("BT");
  ops.name(kLabelFontName).num(size).op("Tf");
  ops.num(0.4f).num(0.4f).num(0.4f).op("rg");
  ops.num(size).num(0).num(0).num(size).num(left).num(bottom + 2).op("Tm");
  ops.literal(label).op("Tj");
  ops.op("ET");
}

void labelled_boxes(ContentOps& ops, std::span<const RedactionRect* const> rects) {
  ops.op("q");
  std::size_t start = 0;
  // Running i up to rects.size() closes the last group. With A joining B and C joining neither,
  // the groups are [A,B] and [C].
  for (std::size_t i = 1; i <= rects.size(); ++i) {
    if (i == rects.size() || !joins(*rects[i - 1], *rects[i])) {
      labelled_group(ops, rects.subspan(start, i - start));
      start = i;
    }
  }
  ops.op("Q");
}

// [opening, previous content..., drawing]. A reference to an array of streams is spread
// out, since an array inside Contents is not a content stream.
Obj new_contents(Obj old, Obj opening, Obj drawing) {
  // Previous contents that are neither an array nor indirect, a missing entry included, are left
  // out, leaving just the opening and the drawing.
  Obj out = Obj::newArray();
  out.appendItem(opening);
  if (old.isArray()) {
    for (int i = 0; i < old.getArrayNItems(); ++i) out.appendItem(old.getArrayItem(i));
  } else if (old.isIndirect()) {
    out.appendItem(old);
  }
  out.appendItem(drawing);
  return out;
}

std::expected<void, std::string> redact_page(QPDF& pdf, Obj page,
                                             std::span<const RedactionRect* const> rects,
                                             bool text_replacement) {
  // The label font is added only when labels are drawn; black bars use no text.
  if (text_replacement) {
    if (auto r = add_label_font(pdf, page); !r) return r;
  }
  ContentOps ops;
  text_replacement ? labelled_boxes(ops, rects) : black_bars(ops, rects);
  if (!ops.ok()) {
    return Error("Failed to encode content: a coordinate is not a finite 32-bit number");
  }
  // The opening q and the Q that starts the drawing wrap the previous content, so the state it
  // leaves behind is restored before the redaction is drawn.
  Obj opening = pdf.newStream("q\n");
  Obj drawing = pdf.newStream("Q\n" + ops.text());
  if (!page.isDictionary()) return {};
  page.replaceKey("/Contents", new_contents(page.getKey("/Contents"), opening, drawing));
  return {};
}

}  // namespace

std::expected<void, std::string> export_redacted_pdf(std::string_view bytes,
                                                     std::span<const RedactionRect> rects,
                                                     const std::filesystem::path& output,
                                                     bool text_replacement) {
  QPDF pdf;
  std::vector<Obj> pages;
  try {
    pdf.setSuppressWarnings(true);
    // qpdf reads objects from this buffer lazily, up to the final save; `bytes` outlives it.
    pdf.processMemoryFile("document.pdf", bytes.data(), bytes.size());
    pages = pdf.getAllPages();
  } catch (const std::exception& e) {
    return Error(fmt::format("Failed to load PDF: {}", e.what()));
  }

  try {
    std::vector<const RedactionRect*> on_page;
    // Rectangles are matched to pages by zero-based index in getAllPages order; a rectangle whose
    // page is past the last page is never drawn.
    for (std::size_t i = 0; i < pages.size(); ++i) {
      on_page.clear();
      for (const RedactionRect& r : rects) {
        if (r.page == i) on_page.push_back(&r);
      }
      if (on_page.empty()) continue;
      // The first page that fails stops the export before anything is written, so no output file
      // is created.
      if (auto r = redact_page(pdf, pages[i], on_page, text_replacement); !r) return r;
    }
  } catch (const std::exception& e) {
    return Error(fmt::format("Failed to get page object: {}", e.what()));
  }

  try {
    QPDFWriter w(pdf, output.c_str());
    // The original streams go out exactly as they came in.
    w.setCompressStreams(false);
    w.setDecodeLevel(qpdf_dl_none);
    w.write();
  } catch (const std::exception& e) {
    std::error_code ec;
    // A partly written output is removed; any error from the removal is ignored through ec.
    std::filesystem::remove(output, ec);
    return Error(fmt::format("Failed to save redacted PDF: {}", e.what()));
  }
  return {};
}

}  // namespace veldra::document::redactor
