/*
 * Collects the strings a PDF keeps outside its page content into one Lines per place: the T, Subj,
 * Contents and link URI of each non-widget annotation, the TU, V and DV of each form field down
 * its Kids, each outline title, and the Title, Author, Subject and Keywords of the Info
 * dictionary. read_places does all the dictionary walking inside one fz_try, so a MuPDF error
 * anywhere fails the whole read as damage. parts_of then turns each non-empty place into a
 * PageText, numbered on from first_page. Duplicates are dropped only within a place, so one text
 * may appear under two places.
 */
#include "document/pdf_parts.h"

#include <algorithm>

#include "document/mupdf_context.h"

namespace veldra::document {
namespace {

using mupdf::caught;

// Texts of one place, each once.
struct Lines {
  // Texts in the order first added; a text equal to one already kept is dropped.
  std::vector<std::string> texts;

  // A null text counts as empty. Spaces, CR and LF are trimmed from both ends, but tabs are not,
  // so "  Name\n" becomes "Name" and a later "Name " is skipped as a duplicate. A text that is
  // empty after trimming adds nothing.
  void add(const char* text) {
    std::string_view t = text ? text : "";
    while (!t.empty() && (t.front() == ' ' || t.front() == '\n' || t.front() == '\r')) {
      t.remove_prefix(1);
    }
    while (!t.empty() && (t.back() == ' ' || t.back() == '\n' || t.back() == '\r')) {
      t.remove_suffix(1);
    }
    if (t.empty() || std::find(texts.begin(), texts.end(), t) != texts.end()) return;
    texts.emplace_back(t);
  }
  std::string joined() const {
    std::string out;
    // Every text, the last included, ends with a line feed: texts "a" and "b" give "a\nb\n".
    for (const std::string& t : texts) out += t + "\n";
    return out;
  }
};

// A text string, or each text string of an array (the choices of a list field).
void add_strings(fz_context* ctx, pdf_obj* obj, Lines& to) {
  // Names, numbers and dictionaries add nothing, and only strings placed directly in an array are
  // read; nested arrays are not descended.
  if (pdf_is_string(ctx, obj)) {
    to.add(pdf_to_text_string(ctx, obj));
  } else if (pdf_is_array(ctx, obj)) {
    for (int i = 0; i < pdf_array_len(ctx, obj); ++i) {
      pdf_obj* item = pdf_array_get(ctx, obj, i);
      if (pdf_is_string(ctx, item)) to.add(pdf_to_text_string(ctx, item));
    }
  }
}

void read_annotations(fz_context* ctx, pdf_document* pdf, int page_count, Lines& to) {
  for (int n = 0; n < page_count; ++n) {
    pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, pdf, n), PDF_NAME(Annots));
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
      pdf_obj* annot = pdf_array_get(ctx, annots, i);
      // Widgets are form fields, whose texts are read from the AcroForm field tree instead.
      if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget))) continue;
      for (const char* key : {"T", "Subj", "Contents"}) {
        add_strings(ctx, pdf_dict_gets(ctx, annot, key), to);
      }
      // Only the URI entry of the annotation's action dictionary is read.
      add_strings(ctx, pdf_dict_getp(ctx, annot, "A/URI"), to);
    }
  }
}

void read_fields(fz_context* ctx, pdf_obj* field, Lines& to, int depth) {
  // The depth cap stops a Kids cycle from recursing without end; fields nested deeper than 32
  // levels are not read.
  if (!pdf_is_dict(ctx, field) || depth > 32) return;
  for (const char* key : {"TU", "V", "DV"}) add_strings(ctx, pdf_dict_gets(ctx, field, key), to);
  pdf_obj* kids = pdf_dict_get(ctx, field, PDF_NAME(Kids));
  for (int i = 0; i < pdf_array_len(ctx, kids); ++i) {
    read_fields(ctx, pdf_array_get(ctx, kids, i), to, depth + 1);
  }
}

// Each item's children are read before its next sibling, so titles come out depth-first in outline
// order.
void read_bookmarks(fz_context* ctx, pdf_obj* item, Lines& to, int depth) {
  // Outlines are linked lists that damaged files can make circular; the walk is bounded.
  for (int steps = 0; pdf_is_dict(ctx, item) && steps < 100000 && depth < 64; ++steps) {
    add_strings(ctx, pdf_dict_get(ctx, item, PDF_NAME(Title)), to);
    read_bookmarks(ctx, pdf_dict_get(ctx, item, PDF_NAME(First)), to, depth + 1);
    item = pdf_dict_get(ctx, item, PDF_NAME(Next));
  }
}

// Keeping one Lines per place is what limits duplicate removal to a single place.
struct Places {
  Lines annotations, fields, bookmarks, metadata;
};

// The first MuPDF error stops the reading, and the caller then discards every place, including the
// texts gathered so far.
bool read_places(fz_context* ctx, pdf_document* pdf, int page_count, Places& places,
                 std::string& error) {
  fz_try(ctx) {
    read_annotations(ctx, pdf, page_count, places.annotations);
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
    pdf_obj* fields = pdf_dict_getp(ctx, root, "AcroForm/Fields");
    for (int i = 0; i < pdf_array_len(ctx, fields); ++i) {
      read_fields(ctx, pdf_array_get(ctx, fields, i), places.fields, 0);
    }
    read_bookmarks(ctx, pdf_dict_getp(ctx, root, "Outlines/First"), places.bookmarks, 0);
    pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Info));
    for (const char* key : {"Title", "Author", "Subject", "Keywords"}) {
      add_strings(ctx, pdf_dict_gets(ctx, info, key), places.metadata);
    }
  }
  fz_catch(ctx) {
    error = caught(ctx);
    return false;
  }
  return true;
}

}  // namespace

namespace {

std::expected<std::vector<PageText>, std::string> parts_of(
    fz_context* ctx, std::expected<mupdf::Document, std::string> doc, std::uint32_t first_page) {
  // An opening failure is passed on unchanged, so password and damage messages come from the mupdf
  // helpers.
  if (!doc) return std::unexpected(doc.error());
  auto count = mupdf::count_pages(ctx, doc->get());
  if (!count) return std::unexpected(count.error());
  pdf_document* pdf = pdf_document_from_fz_document(ctx, doc->get());
  Places places;
  std::string error;
  if (!read_places(ctx, pdf, *count, places, error)) {
    return std::unexpected(mupdf::damaged(error));
  }
  std::vector<PageText> parts;
  // The places are taken in a fixed order, and only non-empty places use up a page number: if only
  // bookmarks and metadata have text and first_page is 10, they get pages 10 and 11.
  for (const auto& [name, lines] :
       {std::pair{"annotations", &places.annotations}, std::pair{"formFields", &places.fields},
        std::pair{"bookmarks", &places.bookmarks}, std::pair{"metadata", &places.metadata}}) {
    if (lines->texts.empty()) continue;
    parts.push_back(
        {first_page + static_cast<std::uint32_t>(parts.size()), lines->joined(), name, 0});
  }
  return parts;
}

}  // namespace

std::expected<std::vector<PageText>, std::string> read_pdf_parts(std::string_view bytes,
                                                                 std::uint32_t first_page) {
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  // No password is given here, so a PDF that needs a user password fails to open.
  return parts_of(ctx, mupdf::open_pdf(ctx, bytes), first_page);
}

std::expected<std::vector<PageText>, std::string> read_pdf_file_parts(
    const std::filesystem::path& path, std::uint32_t first_page, std::string_view password) {
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  return parts_of(ctx, mupdf::open_pdf_file(ctx, path, password), first_page);
}

}  // namespace veldra::document
