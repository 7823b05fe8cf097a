#include "document/pdf_true_redaction.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "document/mupdf_context.h"
#include "document/text_match.h"

// MuPDF reports failures by longjmp out of fz_try. The functions that call it below hold no
// C++ object with a destructor inside fz_try: the labels' content is composed beforehand as
// plain text, and MuPDF only copies it.

namespace veldra::document {
namespace {

using mupdf::caught;

// The name of the label font in the page's resources: one no writer of ordinary files uses,
// so it never takes over a font the page's own text refers to.
constexpr const char* kLabelFont = "VeldraLabel";

std::string failed(const std::string& reason) {
  return "The PDF could not be redacted (" + reason + ").";
}

pdf_page* load_page(fz_context* ctx, pdf_document* pdf, int number, fz_matrix& ctm,
                    std::string& error) {
  pdf_page* page = nullptr;
  fz_var(page);
  fz_try(ctx) {
    page = pdf_load_page(ctx, pdf, number);
    pdf_page_transform(ctx, page, nullptr, &ctm);
  }
  fz_catch(ctx) {
    if (page) fz_drop_page(ctx, &page->super);
    error = caught(ctx);
    return nullptr;
  }
  return page;
}

// The label as Latin-1 bytes, the single-byte characters WinAnsiEncoding shares with Unicode.
std::string latin1(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
    std::uint32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    if (c < 0x20) continue;
    out += (c < 0x7F || (c >= 0xA0 && c <= 0xFF)) ? static_cast<char>(c) : '?';
  }
  return out;
}

// The width of `text` (Latin-1) in Helvetica at a size of 1, or -1 if the font fails.
float text_width(fz_context* ctx, fz_font* font, const std::string& text) {
  const char* bytes = text.c_str();
  const std::size_t size = text.size();
  float width = 0;
  fz_var(width);
  fz_try(ctx) {
    for (std::size_t i = 0; i < size; ++i) {
      const int gid = fz_encode_character(ctx, font, static_cast<unsigned char>(bytes[i]));
      width += fz_advance_glyph(ctx, font, gid, 0);
    }
  }
  fz_catch(ctx) {
    caught(ctx);
    return -1;
  }
  return width;
}

std::string pdf_string(const std::string& text) {
  std::string out = "(";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    if (c >= 0x80) {
      out += fmt::format("\\{:03o}", c);
    } else {
      out += ch;
    }
  }
  return out + ")";
}

// Content that paints the area white with a thin black frame and centres its label in it, the
// text upright as the page is viewed whatever the page's rotation. `to_pdf` maps page-model
// space to the page's own space.
std::string label_content(const RedactionArea& area, fz_matrix to_pdf, fz_context* ctx,
                          fz_font* font) {
  const fz_rect box{area.box.x0, area.box.y0, area.box.x1, area.box.y1};
  const fz_rect r = fz_transform_rect(box, to_pdf);
  std::string content = fmt::format("q 1 g 0 G 0.5 w {:.3f} {:.3f} {:.3f} {:.3f} re B\n", r.x0,
                                    r.y0, r.x1 - r.x0, r.y1 - r.y0);
  const std::string text = latin1(area.label);
  const float unit_width = text.empty() || !font ? -1 : text_width(ctx, font, text);
  const float box_width = box.x1 - box.x0 - 2;
  const float box_height = box.y1 - box.y0;
  const float size = unit_width > 0 ? std::min(box_height * 0.75f, box_width / unit_width) : 0.0f;
  if (size >= 1) {
    // Along the line and up, as seen on the page, in the page's own space.
    const fz_point along = fz_transform_vector(fz_point{1, 0}, to_pdf);
    const fz_point up = fz_transform_vector(fz_point{0, -1}, to_pdf);
    const fz_point origin =
        fz_transform_point(fz_point{box.x0 + (box.x1 - box.x0 - unit_width * size) / 2,
                                    (box.y0 + box.y1) / 2 + size * 0.35f},
                           to_pdf);
    content += fmt::format(
        "0 g BT /{} {:.3f} Tf {:.4f} {:.4f} {:.4f} {:.4f} {:.3f} {:.3f} Tm {} Tj ET\n", kLabelFont,
        size, along.x, along.y, up.x, up.y, origin.x, origin.y, pdf_string(text));
  }
  return content + "Q\n";
}

// Invisible text (render mode 3) for one word, stretched over the word's box so a reader that
// selects or searches it finds it where the picture shows it.
std::string invisible_word(const SearchableWord& word, fz_matrix to_pdf, fz_context* ctx,
                           fz_font* font) {
  const std::string text = latin1(word.text);
  const float unit_width = text.empty() || !font ? -1 : text_width(ctx, font, text);
  const float width = word.box.x1 - word.box.x0;
  const float height = word.box.y1 - word.box.y0;
  if (unit_width <= 0 || width <= 0 || height <= 0) return {};
  // An OCR box holds the word's ink: capitals and ascenders fill about three quarters of the
  // font size, and the base line sits a little above the box's foot.
  const float size = height / 0.75f;
  const float stretch = 100.0f * width / (unit_width * size);
  const fz_point along = fz_transform_vector(fz_point{1, 0}, to_pdf);
  const fz_point up = fz_transform_vector(fz_point{0, -1}, to_pdf);
  const fz_point origin =
      fz_transform_point(fz_point{word.box.x0, word.box.y1 - height * 0.1f}, to_pdf);
  return fmt::format(
      "BT 3 Tr /{} {:.3f} Tf {:.2f} Tz {:.4f} {:.4f} {:.4f} {:.4f} {:.3f} {:.3f} Tm {} Tj ET\n",
      kLabelFont, size, stretch, along.x, along.y, up.x, up.y, origin.x, origin.y,
      pdf_string(text));
}

// The approved texts and each of their words, folded, for telling which OCR words may be laid
// over a page: a name approved whole takes its given name and surname with it.
class ApprovedWords {
 public:
  explicit ApprovedWords(const std::vector<std::string>& texts)
      : whole_(TextSet::of(texts, [](const std::string& t) -> const std::string& { return t; })) {
    for (const std::string& text : texts) {
      std::size_t at = 0;
      while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \t\n", at), text.size());
        if (end > at) words_.insert(fold_text(std::string_view(text).substr(at, end - at)).chars);
        at = end + 1;
      }
    }
  }
  bool holds(const std::string& word) const {
    return words_.contains(fold_text(word).chars) || whole_.holds_any(word);
  }

 private:
  TextSet whole_;
  std::set<std::u32string> words_;
};

bool touches(const PdfBox& word, const std::vector<fz_rect>& boxes) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const fz_rect& b) {
    return word.x0 < b.x1 && b.x0 < word.x1 && word.y0 < b.y1 && b.y0 < word.y1;
  });
}

pdf_obj* add_stream(fz_context* ctx, pdf_document* pdf, const char* data, std::size_t size) {
  fz_buffer* buffer =
      fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(data), size);
  pdf_obj* stream = nullptr;
  fz_var(stream);
  fz_try(ctx) { stream = pdf_add_stream(ctx, pdf, buffer, nullptr, 0); }
  fz_always(ctx) { fz_drop_buffer(ctx, buffer); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return stream;
}

// Wraps the page's content in q/Q so its graphics state cannot leak into `labels`, draws the
// labels after it and gives the page the label font.
void append_labels(fz_context* ctx, pdf_document* pdf, pdf_page* page, const char* labels,
                   std::size_t size) {
  pdf_obj* contents = pdf_dict_get(ctx, page->obj, PDF_NAME(Contents));
  pdf_obj* list = pdf_new_array(ctx, pdf, 3);
  fz_try(ctx) {
    pdf_array_push_drop(ctx, list, add_stream(ctx, pdf, "q\n", 2));
    if (pdf_is_array(ctx, contents)) {
      for (int i = 0; i < pdf_array_len(ctx, contents); ++i) {
        pdf_array_push(ctx, list, pdf_array_get(ctx, contents, i));
      }
    } else if (contents) {
      pdf_array_push(ctx, list, contents);
    }
    pdf_array_push_drop(ctx, list, add_stream(ctx, pdf, "Q\n", 2));
    pdf_array_push_drop(ctx, list, add_stream(ctx, pdf, labels, size));
    pdf_dict_put(ctx, page->obj, PDF_NAME(Contents), list);

    pdf_obj* resources = pdf_dict_get(ctx, page->obj, PDF_NAME(Resources));
    if (!resources) {
      pdf_obj* inherited = pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Resources));
      resources = inherited ? pdf_copy_dict(ctx, inherited) : pdf_new_dict(ctx, pdf, 1);
      pdf_dict_put_drop(ctx, page->obj, PDF_NAME(Resources), resources);
    }
    pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
    if (!fonts) fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1);
    pdf_obj* font = pdf_add_new_dict(ctx, pdf, 4);
    pdf_dict_puts_drop(ctx, fonts, kLabelFont, font);
    pdf_dict_put(ctx, font, PDF_NAME(Type), PDF_NAME(Font));
    pdf_dict_put(ctx, font, PDF_NAME(Subtype), PDF_NAME(Type1));
    pdf_dict_put_name(ctx, font, PDF_NAME(BaseFont), "Helvetica");
    pdf_dict_put(ctx, font, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
  }
  fz_always(ctx) { pdf_drop_obj(ctx, list); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// Whether any glyph of vertical writing on the page touches one of the areas (page-model space);
// -1 when the page's text cannot be read.
int touches_vertical_text(fz_context* ctx, pdf_page* page, const fz_rect* areas,
                          std::size_t count) {
  fz_stext_page* text = nullptr;
  int touches = 0;
  fz_var(text);
  fz_var(touches);
  fz_try(ctx) {
    fz_stext_options options{};
    text = fz_new_stext_page_from_page(ctx, &page->super, &options);
    for (fz_stext_block* block = text->first_block; block; block = block->next) {
      if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
      for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
        if (!line->wmode) continue;
        for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
          const fz_rect box = fz_rect_from_quad(ch->quad);
          for (std::size_t i = 0; i < count; ++i) {
            if (!fz_is_empty_rect(fz_intersect_rect(box, areas[i]))) touches = 1;
          }
        }
      }
    }
  }
  fz_always(ctx) { fz_drop_stext_page(ctx, text); }
  fz_catch(ctx) {
    caught(ctx);
    return -1;
  }
  return touches;
}

// A device that only notes whether an image is drawn over one of the boxes.
struct ImageFinder {
  fz_device super;
  const fz_rect* boxes;
  std::size_t count;
  bool found;
};

void note_image(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, float, fz_color_params) {
  auto* finder = reinterpret_cast<ImageFinder*>(dev);
  const fz_rect drawn = fz_transform_rect(fz_unit_rect, ctm);
  for (std::size_t i = 0; i < finder->count; ++i) {
    if (!fz_is_empty_rect(fz_intersect_rect(drawn, finder->boxes[i]))) finder->found = true;
  }
}

void note_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                     fz_colorspace*, const float*, float alpha, fz_color_params params) {
  note_image(ctx, dev, image, ctm, alpha, params);
}

// Whether an image lies under one of the boxes (page space). Rewriting a page's images costs
// memory the size of every image on it, so pages whose areas cover only text skip it. When the
// page cannot be read this way the answer is yes: the pixels are then cleared as usual.
bool images_under(fz_context* ctx, pdf_page* page, const fz_rect* boxes, std::size_t count) {
  ImageFinder* finder = nullptr;
  bool found = true;
  fz_var(finder);
  fz_var(found);
  fz_try(ctx) {
    finder = fz_new_derived_device(ctx, ImageFinder);
    finder->super.fill_image = note_image;
    finder->super.fill_image_mask = note_image_mask;
    finder->boxes = boxes;
    finder->count = count;
    finder->found = false;
    fz_run_page(ctx, &page->super, &finder->super, fz_identity, nullptr);
    fz_close_device(ctx, &finder->super);
    found = finder->found;
  }
  fz_always(ctx) {
    if (finder) fz_drop_device(ctx, &finder->super);
  }
  fz_catch(ctx) {
    caught(ctx);
    return true;
  }
  return found;
}

bool overlaps_any(fz_rect r, const fz_rect* boxes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!fz_is_empty_rect(fz_intersect_rect(r, boxes[i]))) return true;
  }
  return false;
}

// What annotations and form fields over an area would still show: a note, stamp or free text
// lying over it is removed, and a form field over it loses its value and the appearance that
// draws it. `boxes` are in page space, where MuPDF bounds annotations.
void clear_annotations_under(fz_context* ctx, pdf_page* page, const fz_rect* boxes,
                             std::size_t count) {
  for (pdf_annot* annot = pdf_first_annot(ctx, page); annot;) {
    pdf_annot* next = pdf_next_annot(ctx, annot);
    if (pdf_annot_type(ctx, annot) != PDF_ANNOT_REDACT &&
        overlaps_any(pdf_bound_annot(ctx, annot), boxes, count)) {
      pdf_delete_annot(ctx, page, annot);
    }
    annot = next;
  }
  for (pdf_annot* widget = pdf_first_widget(ctx, page); widget;
       widget = pdf_next_widget(ctx, widget)) {
    if (!overlaps_any(pdf_bound_annot(ctx, widget), boxes, count)) continue;
    pdf_obj* obj = pdf_annot_obj(ctx, widget);
    pdf_dict_del(ctx, obj, PDF_NAME(AP));
    pdf_dict_del(ctx, obj, PDF_NAME(V));
    pdf_dict_del(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Parent)), PDF_NAME(V));
  }
}

// Clears the annotations over the areas, marks each rectangle (in the page's own space) for
// redaction and applies the marks: glyphs
// touching one go, image pixels under one are overwritten, and black boxes are drawn when
// asked. Then the labels, if any, are drawn on top.
bool redact_page(fz_context* ctx, pdf_document* pdf, pdf_page* page, const fz_rect* rects,
                 const fz_rect* boxes, std::size_t count, bool black, const char* labels,
                 std::size_t labels_size, std::string& error) {
  pdf_annot* annot = nullptr;
  fz_var(annot);
  fz_try(ctx) {
    clear_annotations_under(ctx, page, boxes, count);
    for (std::size_t i = 0; i < count; ++i) {
      annot = pdf_create_annot(ctx, page, PDF_ANNOT_REDACT);
      pdf_dict_put_rect(ctx, pdf_annot_obj(ctx, annot), PDF_NAME(Rect), rects[i]);
      pdf_drop_annot(ctx, annot);
      annot = nullptr;
    }
    pdf_redact_options options{};
    options.black_boxes = black;
    options.image_method =
        images_under(ctx, page, boxes, count) ? PDF_REDACT_IMAGE_PIXELS : PDF_REDACT_IMAGE_NONE;
    options.line_art = PDF_REDACT_LINE_ART_NONE;
    options.text = PDF_REDACT_TEXT_REMOVE;
    pdf_redact_page(ctx, pdf, page, &options);
    if (labels_size > 0) append_labels(ctx, pdf, page, labels, labels_size);
  }
  fz_always(ctx) { pdf_drop_annot(ctx, annot); }
  fz_catch(ctx) {
    error = caught(ctx);
    return false;
  }
  return true;
}

// True when the action, or one it chains to, runs JavaScript.
bool runs_script(fz_context* ctx, pdf_obj* action, int depth = 0) {
  if (!pdf_is_dict(ctx, action) || depth > 32) return false;
  if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(JavaScript))) return true;
  pdf_obj* next = pdf_dict_get(ctx, action, PDF_NAME(Next));
  if (pdf_is_array(ctx, next)) {
    for (int i = 0; i < pdf_array_len(ctx, next); ++i) {
      if (runs_script(ctx, pdf_array_get(ctx, next, i), depth + 1)) return true;
    }
    return false;
  }
  return runs_script(ctx, next, depth + 1);
}

void strip_document(fz_context* ctx, pdf_document* pdf) {
  pdf_obj* trailer = pdf_trailer(ctx, pdf);
  pdf_dict_del(ctx, trailer, PDF_NAME(Info));
  pdf_obj* root = pdf_dict_get(ctx, trailer, PDF_NAME(Root));
  pdf_dict_del(ctx, root, PDF_NAME(Metadata));
  if (pdf_obj* names = pdf_dict_get(ctx, root, PDF_NAME(Names)); pdf_is_dict(ctx, names)) {
    pdf_dict_del(ctx, names, PDF_NAME(JavaScript));
    pdf_dict_del(ctx, names, PDF_NAME(EmbeddedFiles));
  }
  if (runs_script(ctx, pdf_dict_gets(ctx, root, "OpenAction"))) {
    pdf_dict_dels(ctx, root, "OpenAction");
  }
}

// The approved texts folded once; `holds` tells whether a PDF string or name holds one.
class ApprovedTexts {
 public:
  explicit ApprovedTexts(const std::vector<std::string>& texts)
      : set_(TextSet::of(texts, [](const std::string& t) -> const std::string& { return t; })) {}
  bool empty() const { return set_.empty(); }

  bool holds(fz_context* ctx, pdf_obj* obj, int depth = 0) const {
    if (!obj || depth > 16) return false;
    if (pdf_is_string(ctx, obj)) return set_.holds_any(pdf_to_text_string(ctx, obj));
    if (pdf_is_name(ctx, obj)) return set_.holds_any(pdf_to_name(ctx, obj));
    if (pdf_is_array(ctx, obj)) {
      for (int i = 0; i < pdf_array_len(ctx, obj); ++i) {
        if (holds(ctx, pdf_array_get(ctx, obj, i), depth + 1)) return true;
      }
    }
    return false;
  }

 private:
  TextSet set_;
};

bool key_holds(fz_context* ctx, const ApprovedTexts& texts, pdf_obj* dict, const char* key) {
  return texts.holds(ctx, pdf_dict_gets(ctx, dict, key));
}

// An annotation (not a form field) whose contents, author, subject, rich text or link target
// holds an approved text.
bool annotation_holds(fz_context* ctx, const ApprovedTexts& texts, pdf_obj* annot) {
  for (const char* key : {"Contents", "T", "Subj", "RC", "TU"}) {
    if (key_holds(ctx, texts, annot, key)) return true;
  }
  pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
  for (const char* key : {"URI", "F", "D"}) {
    if (key_holds(ctx, texts, action, key)) return true;
  }
  return key_holds(ctx, texts, annot, "Dest");
}

void remove_annotations_holding(fz_context* ctx, pdf_document* pdf, int page_count,
                                const ApprovedTexts& texts) {
  for (int n = 0; n < page_count; ++n) {
    pdf_obj* page = pdf_lookup_page_obj(ctx, pdf, n);
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    for (int i = pdf_array_len(ctx, annots) - 1; i >= 0; --i) {
      pdf_obj* annot = pdf_array_get(ctx, annots, i);
      // Form fields keep their place; their values go with the fields below.
      if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget))) continue;
      if (annotation_holds(ctx, texts, annot)) pdf_array_delete(ctx, annots, i);
    }
  }
}

// Clears the value of every form field holding an approved text, and the appearance of the
// field's widgets that draws it.
void clear_fields_holding(fz_context* ctx, pdf_obj* field, const ApprovedTexts& texts, int depth) {
  if (!pdf_is_dict(ctx, field) || depth > 32) return;
  if (key_holds(ctx, texts, field, "V") || key_holds(ctx, texts, field, "DV") ||
      key_holds(ctx, texts, field, "TU")) {
    pdf_dict_dels(ctx, field, "V");
    pdf_dict_dels(ctx, field, "DV");
    pdf_dict_dels(ctx, field, "TU");
    pdf_dict_dels(ctx, field, "AP");
    pdf_obj* kids = pdf_dict_get(ctx, field, PDF_NAME(Kids));
    for (int i = 0; i < pdf_array_len(ctx, kids); ++i) {
      pdf_dict_dels(ctx, pdf_array_get(ctx, kids, i), "AP");
    }
  }
  pdf_obj* kids = pdf_dict_get(ctx, field, PDF_NAME(Kids));
  for (int i = 0; i < pdf_array_len(ctx, kids); ++i) {
    clear_fields_holding(ctx, pdf_array_get(ctx, kids, i), texts, depth + 1);
  }
}

void rename_bookmarks_holding(fz_context* ctx, pdf_obj* item, const ApprovedTexts& texts,
                              int depth) {
  // Outlines are linked lists that damaged files can make circular; the walk is bounded.
  for (int steps = 0; pdf_is_dict(ctx, item) && steps < 100000 && depth < 64; ++steps) {
    if (key_holds(ctx, texts, item, "Title")) {
      pdf_dict_put_text_string(ctx, item, PDF_NAME(Title), "[REDACTED]");
    }
    rename_bookmarks_holding(ctx, pdf_dict_get(ctx, item, PDF_NAME(First)), texts, depth + 1);
    item = pdf_dict_get(ctx, item, PDF_NAME(Next));
  }
}

bool remove_carriers(fz_context* ctx, pdf_document* pdf, int page_count, const ApprovedTexts& texts,
                     std::string& error) {
  if (texts.empty()) return true;
  fz_try(ctx) {
    remove_annotations_holding(ctx, pdf, page_count, texts);
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
    pdf_obj* fields = pdf_dict_getp(ctx, root, "AcroForm/Fields");
    for (int i = 0; i < pdf_array_len(ctx, fields); ++i) {
      clear_fields_holding(ctx, pdf_array_get(ctx, fields, i), texts, 0);
    }
    rename_bookmarks_holding(ctx, pdf_dict_getp(ctx, root, "Outlines/First"), texts, 0);
  }
  fz_catch(ctx) {
    error = caught(ctx);
    return false;
  }
  return true;
}

// Strips the document and writes it whole, into a new buffer (the caller drops it) or, when
// `path` is given, into that file (the buffer returned is then empty).
fz_buffer* write_clean(fz_context* ctx, pdf_document* pdf, const char* path, std::string& error) {
  fz_buffer* buffer = nullptr;
  fz_output* out = nullptr;
  fz_var(buffer);
  fz_var(out);
  fz_try(ctx) {
    strip_document(ctx, pdf);
    buffer = fz_new_buffer(ctx, 0);
    out = path ? fz_new_output_with_path(ctx, path, 0) : fz_new_output_with_buffer(ctx, buffer);
    pdf_write_options options = pdf_default_write_options;
    options.do_incremental = 0;
    options.do_garbage = 2;  // drop unreferenced objects and renumber
    options.do_compress = 1;
    options.do_encrypt = PDF_ENCRYPT_NONE;  // an original's password does not pass to its copy
    pdf_write_document(ctx, pdf, out, &options);
    fz_close_output(ctx, out);
  }
  fz_always(ctx) { fz_drop_output(ctx, out); }
  fz_catch(ctx) {
    fz_drop_buffer(ctx, buffer);
    error = caught(ctx);
    return nullptr;
  }
  return buffer;
}

fz_font* label_font(fz_context* ctx) {
  fz_font* font = nullptr;
  fz_var(font);
  fz_try(ctx) { font = fz_new_base14_font(ctx, "Helvetica"); }
  fz_catch(ctx) {
    caught(ctx);
    return nullptr;
  }
  return font;
}

using Font = std::unique_ptr<fz_font, mupdf::Dropper<fz_font, fz_drop_font>>;
using Buffer = std::unique_ptr<fz_buffer, mupdf::Dropper<fz_buffer, fz_drop_buffer>>;

void drop_pdf_page(fz_context* ctx, pdf_page* page) { fz_drop_page(ctx, &page->super); }
using Page = std::unique_ptr<pdf_page, mupdf::Dropper<pdf_page, drop_pdf_page>>;

// Lays the words over a page that needs no redaction: its content wrapped, the words after it.
bool add_words(fz_context* ctx, pdf_document* pdf, pdf_page* page, const std::string& content,
               std::string& error) {
  fz_try(ctx) { append_labels(ctx, pdf, page, content.data(), content.size()); }
  fz_catch(ctx) {
    error = caught(ctx);
    return false;
  }
  return true;
}

// Redacts the opened document and writes it (see write_clean).
std::expected<Buffer, std::string> redact_and_write(fz_context* ctx,
                                                    std::expected<mupdf::Document, std::string> doc,
                                                    const std::vector<RedactionArea>& areas,
                                                    RedactionStyle style,
                                                    const std::vector<std::string>& approved_texts,
                                                    const std::vector<SearchableWord>& searchable,
                                                    const char* out_path) {
  if (!doc) return std::unexpected(doc.error());
  pdf_document* pdf = pdf_document_from_fz_document(ctx, doc->get());
  auto count = mupdf::count_pages(ctx, doc->get());
  if (!count) return std::unexpected(count.error());

  struct PageWork {
    std::vector<const RedactionArea*> areas;
    std::vector<const SearchableWord*> words;
  };
  std::map<std::uint32_t, PageWork> by_page;
  auto no_page = [](std::uint32_t n) {
    return std::unexpected("There is no page " + std::to_string(n + 1) + ".");
  };
  for (const auto& area : areas) {
    if (area.page_number >= static_cast<std::uint32_t>(*count)) return no_page(area.page_number);
    by_page[area.page_number].areas.push_back(&area);
  }
  for (const auto& word : searchable) {
    if (word.page_number >= static_cast<std::uint32_t>(*count)) return no_page(word.page_number);
    by_page[word.page_number].words.push_back(&word);
  }
  const bool black = style == RedactionStyle::kBlackBoxes;
  Font font(black && searchable.empty() ? nullptr : label_font(ctx), {ctx});
  const ApprovedWords approved_words(searchable.empty() ? std::vector<std::string>{}
                                                        : approved_texts);

  for (const auto& [number, work] : by_page) {
    fz_matrix ctm;
    std::string error;
    Page page(load_page(ctx, pdf, static_cast<int>(number), ctm, error), {ctx});
    if (!page) return std::unexpected(failed("page " + std::to_string(number + 1) + ": " + error));
    const fz_matrix to_pdf = fz_invert_matrix(ctm);
    std::vector<fz_rect> boxes, rects;
    std::string labels;
    for (const RedactionArea* area : work.areas) {
      const fz_rect given{area->box.x0, area->box.y0, area->box.x1, area->box.y1};
      boxes.push_back(area->in_pdf_space ? fz_transform_rect(given, ctm) : given);
      rects.push_back(area->in_pdf_space ? given : fz_transform_rect(given, to_pdf));
      if (!black) {
        RedactionArea shown = *area;
        shown.box = {boxes.back().x0, boxes.back().y0, boxes.back().x1, boxes.back().y1};
        labels += label_content(shown, to_pdf, ctx, font.get());
      }
    }
    for (const SearchableWord* word : work.words) {
      if (touches(word->box, boxes) || approved_words.holds(word->text)) continue;
      labels += invisible_word(*word, to_pdf, ctx, font.get());
    }
    if (work.areas.empty()) {
      if (!labels.empty() && !add_words(ctx, pdf, page.get(), labels, error)) {
        return std::unexpected(failed("page " + std::to_string(number + 1) + ": " + error));
      }
      continue;
    }
    // MuPDF misplaces the glyphs of vertical writing by one when redacting: it would keep the
    // text under the area and remove its neighbour, so such an area is refused rather than
    // left readable.
    const int vertical = touches_vertical_text(ctx, page.get(), boxes.data(), boxes.size());
    if (vertical != 0) {
      return std::unexpected(
          vertical > 0
              ? "Vertical text on page " + std::to_string(number + 1) + " cannot be redacted yet."
              : failed("page " + std::to_string(number + 1) + ": its text is unreadable"));
    }
    if (!redact_page(ctx, pdf, page.get(), rects.data(), boxes.data(), rects.size(), black,
                     labels.data(), labels.size(), error)) {
      return std::unexpected(failed("page " + std::to_string(number + 1) + ": " + error));
    }
  }

  std::string error;
  if (!remove_carriers(ctx, pdf, *count, ApprovedTexts(approved_texts), error)) {
    return std::unexpected(failed(error));
  }
  Buffer buffer(write_clean(ctx, pdf, out_path, error), {ctx});
  if (!buffer) return std::unexpected(failed(error));
  return buffer;
}

}  // namespace

std::expected<std::string, std::string> redact_pdf(std::string_view bytes,
                                                   const std::vector<RedactionArea>& areas,
                                                   RedactionStyle style,
                                                   const std::vector<std::string>& approved_texts,
                                                   const std::vector<SearchableWord>& searchable) {
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  auto buffer = redact_and_write(ctx, mupdf::open_pdf(ctx, bytes), areas, style, approved_texts,
                                 searchable, nullptr);
  if (!buffer) return std::unexpected(buffer.error());
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, buffer->get(), &data);
  return std::string(reinterpret_cast<const char*>(data), size);
}

std::expected<void, std::string> redact_pdf_file(const std::filesystem::path& in,
                                                 const std::filesystem::path& out,
                                                 const std::vector<RedactionArea>& areas,
                                                 RedactionStyle style,
                                                 const std::vector<std::string>& approved_texts,
                                                 const std::vector<SearchableWord>& searchable,
                                                 std::string_view password) {
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  auto written = redact_and_write(ctx, mupdf::open_pdf_file(ctx, in, password), areas, style,
                                  approved_texts, searchable, out.c_str());
  if (!written) return std::unexpected(written.error());
  return {};
}

}  // namespace veldra::document
