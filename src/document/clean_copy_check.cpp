/*
 * Checks that a clean copy of a PDF or DOCX holds none of the approved texts, and records each hit
 * as a Leak of category and place. Needles folds the approved texts once, and every search appends
 * to one leak vector. For a PDF, page texts are searched first, then every numbered object and the
 * trailer through MuPDF, with XML metadata streams read as bytes. For a DOCX, each XML-like zip
 * entry is parsed with expat, and marked pictures are compared between the original and clean
 * packages by index and media bytes. An empty approved list or marked map returns no leaks without
 * opening anything.
 */
#include "document/clean_copy_check.h"

#include <expat.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <set>

#include "document/docx_parts.h"
#include "document/mupdf_context.h"
#include "document/pdf_page_model.h"
#include "document/text_match.h"
#include "document/zip_package.h"

namespace veldra::document {
namespace {

using mupdf::caught;

// The approved texts folded once, for searching many texts.
class Needles {
 public:
  // Holds a reference to `approved`, so that vector must outlive the Needles. Hits carry the
  // needle's position in it, which is how search recovers the category.
  explicit Needles(const std::vector<ApprovedText>& approved)
      : approved_(approved),
        set_(TextSet::of(approved,
                         [](const ApprovedText& a) -> const std::string& { return a.text; })) {}

  // Adds a leak for every approved text `text` holds.
  void search(std::string_view text, const std::string& where, std::vector<Leak>& leaks) const {
    if (text.empty()) return;
    // Collecting indices in a set gives one leak per approved text per place: a name found at
    // offsets 10 and 80 of page 2 yields one leak, not two.
    std::set<std::size_t> found;
    for (const auto& hit : set_.find_all(text, fold_text(text))) found.insert(hit.needle);
    for (const std::size_t i : found) leaks.push_back({approved_[i].category, where});
  }

 private:
  const std::vector<ApprovedText>& approved_;
  TextSet set_;
};

// Where a string found under `key` in some object of the file lives, as a person would say it.
std::string place_of_key(std::string_view key) {
  // The key is the innermost dictionary key above the string, and arrays pass it down unchanged. A
  // value under "Opt" inside an array therefore still reads "a form field". Top-level values,
  // which have the empty key, fall to the last case.
  if (key == "Title") return "the bookmarks";
  if (key == "Contents" || key == "RC" || key == "T" || key == "Subj") return "an annotation";
  if (key == "V" || key == "DV" || key == "TU" || key == "Opt") return "a form field";
  if (key == "URI" || key == "F" || key == "UF" || key == "D") return "a link";
  if (key == "Author" || key == "Creator" || key == "Producer" || key == "Subject" ||
      key == "Keywords") {
    return "the metadata";
  }
  return "the file's data";
}

// State shared by one walk of the file: the MuPDF context, the needles and the caller's leak
// vector, all held by reference.
struct StringVisit {
  fz_context* ctx;
  const Needles& needles;
  std::vector<Leak>& leaks;
  std::set<pdf_obj*> seen;
};

// Searches every string held directly or in nested arrays and dictionaries of `obj`, without
// following references to other objects (each object of the file is visited on its own).
void search_strings(StringVisit& v, pdf_obj* obj, std::string_view key, int depth) {
  // The depth cap stops runaway nesting. References are skipped because search_objects already
  // visits every numbered object, so following them would search those objects again.
  if (depth > 64 || pdf_is_indirect(v.ctx, obj)) return;
  if (pdf_is_string(v.ctx, obj)) {
    v.needles.search(pdf_to_text_string(v.ctx, obj), place_of_key(key), v.leaks);
  } else if (pdf_is_name(v.ctx, obj)) {
    // Names are searched too, since a name object can spell out text such as a named destination.
    v.needles.search(pdf_to_name(v.ctx, obj), place_of_key(key), v.leaks);
  } else if (pdf_is_array(v.ctx, obj)) {
    for (int i = 0; i < pdf_array_len(v.ctx, obj); ++i) {
      search_strings(v, pdf_array_get(v.ctx, obj, i), key, depth + 1);
    }
  } else if (pdf_is_dict(v.ctx, obj)) {
    for (int i = 0; i < pdf_dict_len(v.ctx, obj); ++i) {
      // Each value is searched under its own key, and that key decides the place reported for any
      // string beneath it.
      search_strings(v, pdf_dict_get_val(v.ctx, obj, i),
                     pdf_to_name(v.ctx, pdf_dict_get_key(v.ctx, obj, i)), depth + 1);
    }
  }
}

bool is_xml_stream(fz_context* ctx, pdf_obj* dict) {
  return pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Type)), PDF_NAME(Metadata)) ||
         pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)), PDF_NAME(XML));
}

// One object of the file: its strings, and its content when it is an XML metadata stream.
// An object that fails to load is passed over: it cannot be read by anyone else either.
void search_object(StringVisit& v, pdf_document* pdf, int num) {
  fz_context* ctx = v.ctx;
  pdf_obj* ref = nullptr;
  fz_buffer* xml = nullptr;
  // fz_var keeps these pointers valid across MuPDF's setjmp-based fz_try, so fz_always can drop
  // whatever was made before a throw. Dropping a null pointer does nothing.
  fz_var(ref);
  fz_var(xml);
  fz_try(ctx) {
    ref = pdf_new_indirect(ctx, pdf, num, 0);
    pdf_obj* obj = pdf_resolve_indirect(ctx, ref);
    search_strings(v, obj, "", 0);
    // The stream test uses the reference, while the dictionary test uses the resolved object. The
    // stream's bytes are searched raw, markup included.
    if (pdf_is_stream(ctx, ref) && is_xml_stream(ctx, obj)) {
      xml = pdf_load_stream(ctx, ref);
      unsigned char* data = nullptr;
      const std::size_t size = fz_buffer_storage(ctx, xml, &data);
      v.needles.search(std::string_view(reinterpret_cast<const char*>(data), size), "the metadata",
                       v.leaks);
    }
  }
  fz_always(ctx) {
    fz_drop_buffer(ctx, xml);
    pdf_drop_obj(ctx, ref);
  }
  // The error is recorded and only this object is skipped; the caller's loop goes on to the next
  // number.
  fz_catch(ctx) { caught(ctx); }
}

std::expected<void, std::string> search_objects(const Needles& needles, fz_context* ctx,
                                                std::expected<mupdf::Document, std::string> doc,
                                                std::vector<Leak>& leaks) {
  if (!doc) return std::unexpected(doc.error());
  pdf_document* pdf = pdf_document_from_fz_document(ctx, doc->get());
  int count = 0;
  fz_var(count);
  // Reading the cross-reference length can throw on a damaged file, which ends the whole check as
  // damaged.
  fz_try(ctx) { count = pdf_xref_len(ctx, pdf); }
  fz_catch(ctx) { return std::unexpected(mupdf::damaged(caught(ctx))); }
  StringVisit visit{ctx, needles, leaks, {}};
  // Object 0 heads the free list of a PDF cross-reference table and is never a real object.
  for (int num = 1; num < count; ++num) search_object(visit, pdf, num);
  // The trailer is no numbered object but holds the document information when it is direct.
  search_strings(visit, pdf_trailer(ctx, pdf), "", 0);
  return {};
}

// Character data and attribute values of one XML part; text nodes are kept apart by a line
// feed, which matching ignores, so a word split over runs is still found.
class XmlTexts {
 public:
  // The parser is freed by the unique_ptr on every return. The handlers write into the local
  // `texts` through the user-data pointer, and it is returned only after parsing ends.
  static std::expected<XmlTexts, std::string> parse(std::string_view xml) {
    XmlTexts texts;
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                        XML_ParserFree);
    if (!parser) return std::unexpected("out of memory");
    XML_SetUserData(parser.get(), &texts);
    XML_SetElementHandler(parser.get(), &XmlTexts::on_start, nullptr);
    XML_SetCharacterDataHandler(parser.get(), &XmlTexts::on_text);
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR) {
      return std::unexpected(XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    return texts;
  }

  std::string character_data;
  std::string attributes;

 private:
  // Attribute values go to their own string, each ended by a line feed, and attribute names are
  // not kept. Each element start also adds a line feed to the character data.
  static void on_start(void* self, const XML_Char*, const XML_Char** attributes) {
    auto* t = static_cast<XmlTexts*>(self);
    for (const XML_Char** a = attributes; a[0]; a += 2) {
      t->attributes += a[1];
      t->attributes += '\n';
    }
    t->character_data += '\n';
  }
  static void on_text(void* self, const XML_Char* s, int len) {
    static_cast<XmlTexts*>(self)->character_data.append(s, static_cast<std::size_t>(len));
  }
};

// This is a case-sensitive suffix test: "word/document.xml" counts, but "IMAGE.XML" and media
// entries are not searched.
bool is_xml_part(std::string_view name) {
  for (std::string_view ext : {".xml", ".rels", ".vml"}) {
    if (name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext) return true;
  }
  return false;
}

}  // namespace

// The leaks of one PDF, read by `each_page` (every page's text) and `open` (the document, for
// what lies outside the pages).
template <class EachPage, class Open>
std::expected<std::vector<Leak>, std::string> pdf_leaks(const std::vector<ApprovedText>& approved,
                                                        const EachPage& each_page,
                                                        const Open& open) {
  // Pages are read before the file's objects. Places use 1-based numbers, so page_number 2 becomes
  // "page 3".
  std::vector<Leak> leaks;
  if (approved.empty()) return leaks;
  const Needles needles(approved);
  // The visitor always reports success, so every page is read. The page index argument goes
  // unused.
  auto pages = each_page([&](PdfPage&& page, std::uint32_t) {
    needles.search(page.text, "page " + std::to_string(page.page_number + 1), leaks);
    return std::expected<void, std::string>{};
  });
  if (!pages) return std::unexpected(pages.error());
  // A separate MuPDF context is created for the object walk. If it cannot be made, the check fails
  // with kNoEngine.
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return std::unexpected(mupdf::kNoEngine);
  // A failure to open the document reaches search_objects as its `doc` argument and is returned
  // from there.
  if (auto r = search_objects(needles, ctx, open(ctx), leaks); !r)
    return std::unexpected(r.error());
  return leaks;
}

std::expected<std::vector<Leak>, std::string> find_pdf_leaks(
    std::string_view pdf, const std::vector<ApprovedText>& approved, const ReadOptions& options) {
  return pdf_leaks(
      approved, [&](const PageVisitor& visit) { return for_each_pdf_page(pdf, visit, options); },
      [&](fz_context* ctx) { return mupdf::open_pdf(ctx, pdf); });
}

std::expected<std::vector<Leak>, std::string> find_pdf_file_leaks(
    const std::filesystem::path& pdf, const std::vector<ApprovedText>& approved,
    const ReadOptions& options) {
  return pdf_leaks(
      approved,
      [&](const PageVisitor& visit) { return for_each_pdf_file_page(pdf, visit, options); },
      [&](fz_context* ctx) { return mupdf::open_pdf_file(ctx, pdf); });
}

std::expected<std::vector<Leak>, std::string> find_docx_leaks(
    std::string_view docx, const std::vector<ApprovedText>& approved, const ZipLimits& limits) {
  // Any entry that cannot be read fails the whole check; it is not skipped.
  std::vector<Leak> leaks;
  if (approved.empty()) return leaks;
  const Needles needles(approved);
  auto zip = ZipReader::open(docx);
  if (!zip) return std::unexpected(zip.error());
  zip->limits = limits;
  for (std::uint64_t i = 0; i < zip->size(); ++i) {
    const std::string name = zip->name(i);
    if (!is_xml_part(name)) continue;
    auto content = zip->read(i);
    if (!content) return std::unexpected(content.error());
    auto texts = XmlTexts::parse(*content);
    // A part that is not well-formed XML is searched as it stands: whatever program reads it
    // would find the text in its bytes all the same.
    if (!texts) {
      needles.search(*content, name, leaks);
      continue;
    }
    // Character data and attribute values are searched apart, so no match can run from one into
    // the other.
    needles.search(texts->character_data, name, leaks);
    needles.search(texts->attributes, name, leaks);
  }
  return leaks;
}

std::expected<std::vector<Leak>, std::string> find_docx_picture_leaks(
    std::string_view original, std::string_view clean,
    const std::map<std::uint32_t, std::string>& marked, const ZipLimits& limits) {
  std::vector<Leak> leaks;
  if (marked.empty()) return leaks;
  auto before = docx_parts::pictures_of_package(original, limits);
  if (!before) return std::unexpected(before.error());
  auto after = docx_parts::pictures_of_package(clean, limits);
  if (!after) return std::unexpected(after.error());
  auto original_zip = ZipReader::open(original);
  auto clean_zip = ZipReader::open(clean);
  if (!original_zip) return std::unexpected(original_zip.error());
  if (!clean_zip) return std::unexpected(clean_zip.error());
  // Both readers get the limits before any entry is read.
  original_zip->limits = clean_zip->limits = limits;
  // A media name not found in the package yields empty bytes rather than an error. A missing media
  // therefore never matches anything.
  auto media_bytes = [](ZipReader& zip,
                        const std::string& name) -> std::expected<std::string, std::string> {
    auto index = zip.locate(name);
    if (!index) return std::string();
    return zip.read(*index);
  };

  std::vector<std::pair<std::string, std::string>> only_marked;  // media bytes, category
  for (const auto& [index, category] : marked) {
    const auto was = std::find_if(before->begin(), before->end(),
                                  [&](const DocxPicture& p) { return p.index == index; });
    const auto is = std::find_if(after->begin(), after->end(),
                                 [&](const DocxPicture& p) { return p.index == index; });
    // A marked index that is absent from the original is ignored, and one whose picture is gone
    // from the clean copy leaves nothing to check.
    if (was == before->end()) continue;
    const std::string where = fmt::format("a picture of {}", was->entry);
    if (is == after->end()) continue;  // the picture itself is gone
    // Any alternative text or title left on the clean copy's picture is a leak.
    if (!is->alt.empty() || !is->title.empty()) leaks.push_back({category, where});
    if (was->media.empty()) continue;
    auto old_bytes = media_bytes(*original_zip, was->media);
    if (!old_bytes) return std::unexpected(old_bytes.error());
    auto new_bytes = media_bytes(*clean_zip, is->media);
    if (!new_bytes) return std::unexpected(new_bytes.error());
    // Empty original bytes never count, so two missing media cannot compare equal.
    if (!old_bytes->empty() && *new_bytes == *old_bytes) leaks.push_back({category, where});
    // If an unmarked picture in the original shows the same media, those bytes may stay, so they
    // are not searched for. For example, a logo marked at index 2 but also shown unmarked at index
    // 5 is not searched.
    const bool kept = std::any_of(before->begin(), before->end(), [&](const DocxPicture& p) {
      return p.media == was->media && !marked.contains(p.index);
    });
    if (!kept && !old_bytes->empty()) only_marked.emplace_back(std::move(*old_bytes), category);
  }
  if (only_marked.empty()) return leaks;
  // Every entry of the clean copy is compared whole against each only-marked media, so a copy
  // stored under a new name is still found and reported by that entry's name.
  for (std::uint64_t i = 0; i < clean_zip->size(); ++i) {
    auto content = clean_zip->read(i);
    if (!content) return std::unexpected(content.error());
    for (const auto& [bytes, category] : only_marked) {
      if (*content == bytes) leaks.push_back({category, clean_zip->name(i)});
    }
  }
  return leaks;
}

// Duplicate category and place pairs are dropped while first-seen order is kept. A place starting
// "page " takes "on" and any other takes "in", giving for example "PersonName on page 2; Email in
// the bookmarks".
std::string describe_leaks(const std::vector<Leak>& leaks) {
  std::string list;
  std::set<std::pair<std::string, std::string>> said;
  for (const Leak& leak : leaks) {
    if (!said.insert({leak.category, leak.where}).second) continue;
    if (!list.empty()) list += "; ";
    list += leak.category + (leak.where.starts_with("page ") ? " on " : " in ") + leak.where;
  }
  return "The clean copy still held approved text (" + list + "), so it was not saved.";
}

}  // namespace veldra::document
