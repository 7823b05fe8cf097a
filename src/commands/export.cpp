// Clean exports. export_clean removes every approved text from a copy of the document (for a
// PDF: every occurrence of it on every page, through the page model and true redaction, plus
// any rectangles the caller sends; optionally flattened into page images), and
// export_clean_flat writes the page images the caller rendered. Every copy is written under a
// temporary name, read back and searched for the approved texts; only a copy that holds none
// is renamed into place and recorded, in a folder of its own document.
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/lookup.h"
#include "commands/page_models.h"
#include "context/app_state.h"
#include "context/document_files.h"
#include "document/clean_copy_check.h"
#include "document/pdf_flatten.h"
#include "document/pdf_true_redaction.h"
#include "document/redaction_areas.h"
#include "document/redactor.h"
#include "document/text_match.h"
#include "pipeline/types.h"
#include "storage/status.h"
#include "util/base64.h"
#include "util/cancel.h"
#include "util/files.h"
#include "util/utf8.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;
using document::redactor::PageImage;
using document::redactor::RedactionRect;

// Decoding of the array records. Errors read like the channel's own decoding errors.
std::string type_error(const Json& v, const char* expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json(v), expected);
}

std::expected<const Json*, std::string> field(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return std::unexpected(fmt::format("missing field `{}`", key));
  return &*it;
}

std::expected<double, std::string> number_field(const Json& obj, const char* key) {
  auto v = field(obj, key);
  if (!v) return std::unexpected(v.error());
  if (!(*v)->is_number()) return std::unexpected(type_error(**v, "f64"));
  return (*v)->get<double>();
}

std::expected<std::uint32_t, std::string> u32_field(const Json& obj, const char* key) {
  auto v = field(obj, key);
  if (!v) return std::unexpected(v.error());
  const Json& j = **v;
  if (j.is_number_unsigned() && j.get<std::uint64_t>() <= 0xFFFFFFFFull) {
    return static_cast<std::uint32_t>(j.get<std::uint64_t>());
  }
  if (j.is_number_integer()) {
    return std::unexpected(fmt::format("invalid value: integer `{}`, expected u32", j.dump()));
  }
  return std::unexpected(type_error(j, "u32"));
}

std::expected<std::optional<std::string>, std::string> optional_text_field(const Json& obj,
                                                                           const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return std::unexpected(type_error(*it, "a string"));
  return it->get<std::string>();
}

template <class T>
std::expected<std::vector<T>, std::string> decode_list(
    const Json& v, const std::function<std::expected<T, std::string>(const Json&)>& one) {
  if (!v.is_array()) return std::unexpected(type_error(v, "a sequence"));
  std::vector<T> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    if (!e.is_object()) return std::unexpected(type_error(e, "a map"));
    auto r = one(e);
    if (!r) return std::unexpected(r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

std::expected<RedactionRect, std::string> decode_rect(const Json& o) {
  RedactionRect r;
  auto page = u32_field(o, "page");
  if (!page) return std::unexpected(page.error());
  r.page = *page;
  for (auto [key, dst] : {std::pair{"x", &r.x}, std::pair{"y", &r.y}, std::pair{"width", &r.width},
                          std::pair{"height", &r.height}}) {
    auto v = number_field(o, key);
    if (!v) return std::unexpected(v.error());
    *dst = *v;
  }
  auto replacement = optional_text_field(o, "replacement");
  if (!replacement) return std::unexpected(replacement.error());
  auto category = optional_text_field(o, "category");
  if (!category) return std::unexpected(category.error());
  r.replacement = std::move(*replacement);
  r.category = std::move(*category);
  return r;
}

struct PageImageData {
  std::string jpeg_base64;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double page_width = 0;
  double page_height = 0;
};

std::expected<PageImageData, std::string> decode_page(const Json& o) {
  PageImageData p;
  auto b64 = field(o, "jpegBase64");
  if (!b64) return std::unexpected(b64.error());
  if (!(*b64)->is_string()) return std::unexpected(type_error(**b64, "a string"));
  p.jpeg_base64 = (*b64)->get<std::string>();
  auto w = u32_field(o, "width");
  if (!w) return std::unexpected(w.error());
  auto h = u32_field(o, "height");
  if (!h) return std::unexpected(h.error());
  auto pw = number_field(o, "pageWidth");
  if (!pw) return std::unexpected(pw.error());
  auto ph = number_field(o, "pageHeight");
  if (!ph) return std::unexpected(ph.error());
  p.width = *w;
  p.height = *h;
  p.page_width = *pw;
  p.page_height = *ph;
  return p;
}

// The stored name's final component cut before its last ".": the output always lands
// directly in the document's clean folder, whatever folders the stored name carries.
std::string output_stem(const std::string& filename) {
  const auto slash = filename.rfind('/');
  std::string name = slash == std::string::npos ? filename : filename.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// `clean/<id>/`: each document's copies apart from every other's, so two documents with the
// same file name never share a clean copy.
std::expected<fs::path, std::string> clean_dir(AppState& state, const std::string& id) {
  if (!util::is_plain_component(id)) return std::unexpected("Document not found");
  fs::path dir = state.app_data_dir / "clean" / id;
  if (auto r = util::create_dirs(dir); !r) {
    return std::unexpected(fmt::format("Failed to create clean dir: {}", r.error()));
  }
  return dir;
}

// `<stem>_redacted.<ext>`, or `<stem>_redacted (2).<ext>` and so on when an earlier export
// already has that name.
fs::path fresh_name(const fs::path& dir, const std::string& stem, const char* ext) {
  fs::path path = dir / fmt::format("{}_redacted.{}", stem, ext);
  for (int n = 2; fs::exists(path); ++n) {
    path = dir / fmt::format("{}_redacted ({}).{}", stem, n, ext);
  }
  return path;
}

// Records the written file and returns its path as text.
Result record_export(AppState& state, const std::string& id, const fs::path& out,
                     const char* details) {
  const std::string raw = out.string();
  const std::string path_text = util::is_valid_utf8(raw) ? raw : std::string();
  if (auto r = state.db.update_document_clean_path(id, path_text); !r) {
    std::error_code ec;
    fs::remove(out, ec);
    return std::unexpected(fmt::format("Database error: {}", r.error()));
  }
  // Deleted while it was being exported: the copy would belong to nothing.
  if (document_deleted(state, id)) {
    remove_document_files(state.app_data_dir, id);
    return std::unexpected("Document not found");
  }
  (void)state.db.insert_audit_log(
      id, "export", fmt::format("{}{}", details, util::utf8_lossy(out.filename().string())));
  return OJson(util::utf8_lossy(raw));
}

// Nothing when the check found no approved text in the copy; otherwise the person's message.
std::expected<void, std::string> refuse_unclean(
    const std::expected<std::vector<document::Leak>, std::string>& leaks) {
  if (!leaks && leaks.error() == util::kCancelled) return std::unexpected(leaks.error());
  if (!leaks) {
    return std::unexpected(fmt::format("The clean copy could not be checked: {}", leaks.error()));
  }
  if (!leaks->empty()) return std::unexpected(document::describe_leaks(*leaks));
  return {};
}

using Check =
    std::function<std::expected<std::vector<document::Leak>, std::string>(const fs::path& written)>;
using Writer = std::function<std::expected<void, std::string>(const fs::path& temporary)>;

// Removes a work file however its function ends.
struct Discard {
  fs::path path;
  ~Discard() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

// Writes the copy under a temporary name and checks the file written; only a clean copy gets
// its final name. Anything else leaves no file behind.
Result publish_checked(AppState& state, const storage::DocumentRow& row, const char* ext,
                       const Writer& write, const Check& check, const char* details) {
  auto dir = clean_dir(state, row.id);
  if (!dir) return std::unexpected(dir.error());
  const fs::path temporary = *dir / fmt::format(".export-{}.part", work_tag());
  const Discard discard{temporary};

  if (auto w = write(temporary); !w) return std::unexpected(w.error());
  if (auto clean = refuse_unclean(check(temporary)); !clean) return std::unexpected(clean.error());

  const fs::path out = fresh_name(*dir, output_stem(row.filename), ext);
  std::error_code ec;
  fs::rename(temporary, out, ec);
  if (ec) return std::unexpected(fmt::format("Failed to save the clean copy: {}", ec.message()));
  return record_export(state, row.id, out, details);
}

// The approved texts, each once (as matching sees them), with the label its boxes show.
struct ApprovedNeedles {
  document::TextSet set{{}};
  std::vector<std::string> labels;
};

std::string label_of(const storage::RedactionRow& r) {
  return r.replacement.empty() ? std::string(document::redactor::category_label(r.category))
                               : r.replacement;
}

// The pictures of a DOCX marked by approved rows, with their categories.
std::map<std::uint32_t, std::string> marked_pictures(
    const std::vector<const storage::RedactionRow*>& approved) {
  std::map<std::uint32_t, std::string> out;
  for (const storage::RedactionRow* r : approved) {
    if (r->picture && *r->picture >= 0) out[static_cast<std::uint32_t>(*r->picture)] = r->category;
  }
  return out;
}

// An area drawn by hand holds no text of its own to search for: it is removed as drawn.
std::vector<document::ApprovedText> approved_texts(
    const std::vector<const storage::RedactionRow*>& approved) {
  std::vector<document::ApprovedText> texts;
  for (const auto* r : approved) {
    if (!r->area && !r->original_text.empty()) texts.push_back({r->original_text, r->category});
  }
  return texts;
}

// The labels of the caller's language by category ("PersonName" -> "[NOME]").
using Labels = std::map<std::string, std::string, std::less<>>;

// A label longer than this is no label, and it is printed into a box of one word's size.
constexpr std::size_t kMaxLabelBytes = 64;

std::expected<Labels, std::string> decode_labels(const Json& v) {
  if (!v.is_object()) return std::unexpected(type_error(v, "a map"));
  Labels labels;
  for (const auto& [category, label] : v.items()) {
    if (!label.is_string()) return std::unexpected(type_error(label, "a string"));
    const auto text = label.get<std::string>();
    if (text.empty() || text.size() > kMaxLabelBytes || !util::is_valid_utf8(text)) {
      return std::unexpected(
          fmt::format("the label of {} must be 1 to {} bytes of text", category, kMaxLabelBytes));
    }
    labels.emplace(category, text);
  }
  return labels;
}

// A replacement nobody wrote: the one a finding got from its category when it was found, marked
// or decided with its occurrences. Those take the label of the person's language; one the person
// edited stays as written.
bool is_default_replacement(const storage::RedactionRow& r) {
  if (r.replacement.empty() || r.replacement == "[REDACTED]") return true;
  if (r.replacement ==
      fmt::format("[REDACTED {}]", document::redactor::category_label(r.category))) {
    return true;
  }
  for (std::size_t i = 0; i < pipeline::kPiiCategoryCount; ++i) {
    const auto c = static_cast<pipeline::PiiCategory>(i);
    if (pipeline::category_name(c) == r.category) {
      return r.replacement == pipeline::replacement_label(c);
    }
  }
  return false;
}

void apply_labels(std::vector<storage::RedactionRow>& rows, const Labels& labels) {
  for (auto& r : rows) {
    auto label = labels.find(r.category);
    if (label != labels.end() && is_default_replacement(r)) r.replacement = label->second;
  }
}

ApprovedNeedles needles_of(const std::vector<const storage::RedactionRow*>& approved) {
  std::vector<document::FoldedText> folded;
  std::vector<std::string> labels;
  std::set<std::u32string> seen;
  for (const auto* r : approved) {
    document::FoldedText f = document::fold_text(r->original_text);
    if (f.chars.empty() || !seen.insert(f.chars).second) continue;
    folded.push_back(std::move(f));
    labels.push_back(label_of(*r));
  }
  return {document::TextSet(std::move(folded)), std::move(labels)};
}

// The areas of one page: every occurrence of every approved text, and each approved finding
// of the page at its own offsets when the page's text there still reads as the finding (a
// finding marked inside a word is found by no search).
void add_page_areas(const document::PdfPage& page, const ApprovedNeedles& needles,
                    const std::vector<const storage::RedactionRow*>& on_page,
                    std::vector<document::RedactionArea>& areas) {
  // A part page (bookmarks, metadata) has no place on any page: redact_pdf clears those
  // texts where they are kept.
  if (!page.has_text_layer || !page.part.empty()) return;
  for (const auto& hit : needles.set.find_all(page.text, document::fold_text(page.text))) {
    auto found =
        document::areas_of_range(page, hit.range.begin, hit.range.end, needles.labels[hit.needle]);
    areas.insert(areas.end(), found.begin(), found.end());
  }
  for (const auto* r : on_page) {
    if (r->start_offset < 0 || r->end_offset <= r->start_offset ||
        static_cast<std::size_t>(r->end_offset) > page.text.size()) {
      continue;
    }
    const auto begin = static_cast<std::uint32_t>(r->start_offset);
    const auto end = static_cast<std::uint32_t>(r->end_offset);
    if (document::fold_text(std::string_view(page.text).substr(begin, end - begin)).chars !=
        document::fold_text(r->original_text).chars) {
      continue;
    }
    auto found = document::areas_of_range(page, begin, end, label_of(*r));
    areas.insert(areas.end(), found.begin(), found.end());
  }
}

// The words of the page read by OCR, each with the box of its characters, to be laid over the
// clean copy; the redaction leaves out those under an area or holding an approved text.
void add_searchable_words(const document::PdfPage& page,
                          std::vector<document::SearchableWord>& words) {
  for (const document::PdfOcrWord& w : page.ocr_words) {
    const auto first = std::lower_bound(
        page.chars.begin(), page.chars.end(), w.offset,
        [](const document::PdfChar& c, std::uint32_t at) { return c.offset < at; });
    std::optional<document::PdfBox> box;
    for (auto it = first; it != page.chars.end() && it->offset < w.offset + w.length; ++it) {
      box = box ? document::PdfBox{std::min(box->x0, it->box.x0), std::min(box->y0, it->box.y0),
                                   std::max(box->x1, it->box.x1), std::max(box->y1, it->box.y1)}
                : it->box;
    }
    if (box) words.push_back({page.page_number, *box, page.text.substr(w.offset, w.length)});
  }
}

document::RedactionArea area_of_rect(const RedactionRect& r) {
  const auto x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
  const auto x1 = static_cast<float>(r.x + r.width), y1 = static_cast<float>(r.y + r.height);
  std::string label = r.replacement ? *r.replacement
                                    : std::string(document::redactor::category_label(
                                          r.category ? *r.category : std::string()));
  return {r.page,
          {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)},
          std::move(label),
          true};
}

// How a clean copy is read back: pictures of pages are read by OCR even under a text layer, so
// invisible words laid over a scan cannot stand in for what the scan shows; and in the language
// the original was read in, so a name read with its accents there is looked for with them.
document::ReadOptions check_options(bool ocr, std::string language,
                                    const std::function<bool()>& cancelled) {
  return {.ocr = ocr,
          .ocr_pictures_under_text = ocr,
          .language = std::move(language),
          .cancelled = cancelled};
}

struct PdfExport {
  // Opens an original that needs one; used for this export only, never kept.
  std::string password;
  bool labels = false;
  bool flatten = false;
  bool searchable = false;  // OCR words left standing go back in as invisible text
  int dpi = document::kDefaultFlattenDpi;
};

// Writes the redacted copy of the document's PDF to `out`, reading the original from its file.
std::expected<void, std::string> write_redacted_pdf(
    AppState& state, const storage::DocumentRow& row, const fs::path& out,
    const std::vector<const storage::RedactionRow*>& approved,
    const std::vector<document::ApprovedText>& checked, const std::vector<RedactionRect>& rects,
    const PdfExport& options, const std::function<bool()>& cancelled) {
  auto count = ensure_page_model(state, row, {}, cancelled, {.password = options.password});
  if (!count) return std::unexpected(count.error());
  const ApprovedNeedles needles = needles_of(approved);
  std::map<std::int32_t, std::vector<const storage::RedactionRow*>> by_page;
  for (const auto* r : approved) by_page[r->page].push_back(r);

  std::vector<document::RedactionArea> areas;
  std::vector<document::SearchableWord> searchable;
  for (std::uint32_t n = 0; n < *count; ++n) {
    if (cancelled()) return std::unexpected(std::string(util::kCancelled));
    auto page = read_model_page(state, row.id, n);
    if (!page) return std::unexpected(page.error());
    if (options.searchable && !options.flatten) add_searchable_words(*page, searchable);
    auto on_page = by_page.find(static_cast<std::int32_t>(n));
    add_page_areas(
        *page, needles,
        on_page == by_page.end() ? std::vector<const storage::RedactionRow*>{} : on_page->second,
        areas);
  }
  for (const auto* r : approved) {
    if (!r->area) continue;
    areas.push_back({static_cast<std::uint32_t>(r->page),
                     {static_cast<float>(r->area->x0), static_cast<float>(r->area->y0),
                      static_cast<float>(r->area->x1), static_cast<float>(r->area->y1)},
                     label_of(*r),
                     false});
  }
  for (const RedactionRect& r : rects) areas.push_back(area_of_rect(r));

  std::vector<std::string> texts;
  for (const auto& a : checked) texts.push_back(a.text);
  const auto style = options.labels ? document::RedactionStyle::kLabelledWhiteBoxes
                                    : document::RedactionStyle::kBlackBoxes;
  if (!options.flatten) {
    return document::redact_pdf_file(row.original_path, out, areas, style, texts, searchable,
                                     options.password);
  }

  // A flattened copy is only pictures: the redacted PDF it is drawn from is checked here, text
  // and OCR alike, and the pictures need no second reading.
  const Discard redacted{out.string() + ".text"};
  if (auto r = document::redact_pdf_file(row.original_path, redacted.path, areas, style, texts, {},
                                         options.password);
      !r) {
    return r;
  }
  if (auto clean = refuse_unclean(document::find_pdf_file_leaks(
          redacted.path, checked, check_options(true, model_language(state, row.id), cancelled)));
      !clean) {
    return std::unexpected(clean.error());
  }
  auto bytes = util::read_file(redacted.path);
  if (!bytes)
    return std::unexpected(fmt::format("Failed to read the clean copy back: {}", bytes.error()));
  auto flat = document::flatten_pdf(*bytes, options.dpi);
  if (!flat) return std::unexpected(flat.error());
  return util::write_file(out, *flat);
}

Result export_document(Call& c);

// A document deleted while its copy was being made fails as not found, whatever step noticed.
Result export_clean(Call& c) {
  Result r = export_document(c);
  if (r) return r;
  if (document_deleted(c.state, c.args.str("id"))) {
    return std::unexpected("Document not found");
  }
  return r;
}

Result export_document(Call& c) {
  const std::string id = c.args.str("id");
  // Rectangles are what callers that measured the page themselves still send; they are
  // removed like any other area.
  const auto rects =
      c.args.has("redactionRects")
          ? c.args.record<std::vector<RedactionRect>>(
                "redactionRects",
                [](const Json& v) { return decode_list<RedactionRect>(v, decode_rect); })
          : std::vector<RedactionRect>{};
  const std::optional<std::string> mode = c.args.opt_str("redactionMode");
  PdfExport options;
  options.labels = mode == "text_replace";
  options.flatten = c.args.has("flatten") && c.args.boolean("flatten");
  options.searchable = c.args.has("searchable") && c.args.boolean("searchable");
  options.password = c.args.opt_str("password").value_or("");
  if (c.args.has("flattenDpi"))
    options.dpi = static_cast<int>(std::min(c.args.u32("flattenDpi"), 10000u));

  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  // The original is read as the work needs it; a missing one is said plainly here.
  if (std::error_code ec; !fs::is_regular_file(row->original_path, ec)) {
    return std::unexpected(
        fmt::format("Failed to read file: {}", util::os_error_text(ec ? ec.value() : ENOENT)));
  }
  auto redactions = c.state.db.get_redactions(id);
  if (!redactions) return std::unexpected(fmt::format("Database error: {}", redactions.error()));
  if (c.args.has("labels")) {
    apply_labels(*redactions, c.args.record<Labels>("labels", decode_labels));
  }
  std::vector<const storage::RedactionRow*> approved;
  for (const auto& r : *redactions) {
    if (r.status == storage::to_text(storage::RedactionStatus::kApproved)) approved.push_back(&r);
  }
  const std::vector<document::ApprovedText> texts = approved_texts(approved);

  if (row->file_type == "docx") {
    // A DOCX package is read whole; it holds text and the pictures the author put in.
    auto original = util::read_file(row->original_path);
    if (!original) return std::unexpected(fmt::format("Failed to read file: {}", original.error()));
    return publish_checked(
        c.state, *row, "docx",
        [&](const fs::path& temporary) {
          return document::redactor::export_redacted_docx(*original, *redactions, temporary,
                                                          options.labels);
        },
        [&](const fs::path& written) -> std::expected<std::vector<document::Leak>, std::string> {
          auto bytes = util::read_file(written);
          if (!bytes) return std::unexpected(bytes.error());
          auto leaks = document::find_docx_leaks(*bytes, texts);
          if (!leaks) return leaks;
          auto pictures =
              document::find_docx_picture_leaks(*original, *bytes, marked_pictures(approved));
          if (!pictures) return pictures;
          leaks->insert(leaks->end(), pictures->begin(), pictures->end());
          return leaks;
        },
        "Exported redacted version: ");
  }
  const auto ticket = c.state.work->enter(id);
  const std::function<bool()> cancelled = [&ticket] { return ticket.cancelled(); };
  return publish_checked(
      c.state, *row, "pdf",
      [&](const fs::path& temporary) {
        return write_redacted_pdf(c.state, *row, temporary, approved, texts, rects, options,
                                  cancelled);
      },
      [&](const fs::path& written) {
        return document::find_pdf_file_leaks(
            written, texts,
            check_options(!options.flatten, model_language(c.state, row->id), cancelled));
      },
      options.flatten ? "Exported flattened redacted version: " : "Exported redacted version: ");
}

Result export_clean_flat(Call& c) {
  const std::string id = c.args.str("id");
  const auto pages = c.args.record<std::vector<PageImageData>>(
      "pages", [](const Json& v) { return decode_list<PageImageData>(v, decode_page); });

  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());

  std::vector<PageImage> images;
  images.reserve(pages.size());
  for (const PageImageData& p : pages) {
    auto jpeg = util::base64_decode(p.jpeg_base64);
    if (!jpeg) return std::unexpected(fmt::format("Failed to decode image: {}", jpeg.error()));
    images.push_back(PageImage{std::move(*jpeg), p.width, p.height, p.page_width, p.page_height});
  }
  // Pictures hold no text to search; what the caller painted over is its own to prove.
  return publish_checked(
      c.state, *row, "pdf",
      [&](const fs::path& temporary) {
        return document::redactor::create_pdf_from_images(images, temporary);
      },
      [](const fs::path&) { return std::expected<std::vector<document::Leak>, std::string>{}; },
      "Exported flattened redacted version: ");
}

}  // namespace

void register_export_commands(CommandTable& t) {
  t["export_clean"] = export_clean;
  t["export_clean_flat"] = export_clean_flat;
}

}  // namespace veldra::commands
