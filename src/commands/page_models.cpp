#include "commands/page_models.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "commands/channel.h"
#include "commands/lookup.h"
#include "context/app_state.h"
#include "context/document_files.h"
#include "document/docx_parts.h"
#include "document/ocr_languages.h"
#include "document/page_model_file.h"
#include "document/pdf_parts.h"
#include "util/files.h"
#include "util/uuid.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;

// Callers check the id with is_plain_component before this, because the id becomes a path
// component.
fs::path model_dir(AppState& state, const std::string& id) {
  return state.app_data_dir / "model" / id;
}

// Page files are numbered from zero, so the first page is 0.json; error messages add one for
// people.
fs::path page_path(const fs::path& dir, std::uint32_t page) {
  return dir / fmt::format("{}.json", page);
}

// A missing file returns read_file's error. The whole text must be one number: "12" gives 12,
// while "12\n" or an empty file count as damaged.
std::expected<std::uint32_t, std::string> stored_count(const fs::path& dir) {
  auto text = util::read_file(dir / "pages");
  if (!text) return std::unexpected(text.error());
  std::uint32_t count = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), count);
  if (ec != std::errc() || end != text->data() + text->size()) {
    return std::unexpected("the stored page model is damaged");
  }
  return count;
}

// Stores one model page per text that lies outside the document's pages, after them, and the
// list of those parts by page, which get_redactions reads to say where a finding stands.
std::expected<std::uint32_t, std::string> write_parts(std::vector<document::PageText>& parts,
                                                      const fs::path& dir) {
  // Maps each part's page number, as a string key, to its part name and number; model_parts reads
  // it back.
  nlohmann::json list = nlohmann::json::object();
  for (auto& p : parts) {
    document::PdfPage page;
    page.page_number = p.page_number;
    // A part with no text is recorded as having no text layer.
    page.has_text_layer = !p.text.empty();
    page.text = std::move(p.text);
    page.part = p.part;
    page.part_number = p.part_number;
    page.only_pictures = p.only_pictures;
    page.blocks = std::move(p.blocks);
    page.pictures = std::move(p.pictures);
    auto w = document::write_page_file(page_path(dir, p.page_number), page);
    if (!w) return std::unexpected(fmt::format("Failed to store the page model: {}", w.error()));
    list[std::to_string(p.page_number)] = {{"part", p.part}, {"number", p.part_number}};
  }
  auto w = util::write_file(dir / "parts", list.dump());
  if (!w) return std::unexpected(fmt::format("Failed to store the page model: {}", w.error()));
  // Returns the number of parts, which the PDF path adds to its page count. With no parts, an
  // empty list is still written.
  return static_cast<std::uint32_t>(parts.size());
}

std::expected<std::uint32_t, std::string> write_pdf_model(const fs::path& original,
                                                          const fs::path& dir,
                                                          const ExtractProgress& progress,
                                                          const std::function<bool()>& cancelled,
                                                          const ModelReading& reading) {
  std::uint32_t pages = 0;
  nlohmann::json ocr = nlohmann::json::object();
  // Each page is written as it is delivered, and a failed write is returned from the callback as
  // an error. count is the document's page total, so after the walk pages holds it.
  auto r = document::for_each_pdf_file_page(
      original,
      [&](document::PdfPage&& page, std::uint32_t count) -> std::expected<void, std::string> {
        // progress may be empty; when set, it gets the page number and the total.
        if (progress) progress(page.page_number, count);
        pages = count;
        // Only pages that carry OCR words get an entry in the "ocr" list; model_ocr_words reads it
        // back.
        if (!page.ocr_words.empty()) {
          ocr[std::to_string(page.page_number)] = document::ocr_words_json(page.ocr_words);
        }
        auto w = document::write_page_file(page_path(dir, page.page_number), page);
        if (!w)
          return std::unexpected(fmt::format("Failed to store the page model: {}", w.error()));
        return {};
      },
      document::ReadOptions{.ocr = true,
                            .language = std::string(reading.language),
                            .cancelled = cancelled,
                            .password = std::string(reading.password)});
  if (!r) return std::unexpected(r.error());
  // model_language returns the contents of this file; the stored value is interface_language_of
  // applied to the reading language.
  if (auto w =
          util::write_file(dir / "language", document::interface_language_of(reading.language));
      !w) {
    return std::unexpected(fmt::format("Failed to store the page model: {}", w.error()));
  }
  if (auto w = util::write_file(dir / "ocr", ocr.dump()); !w) {
    return std::unexpected(fmt::format("Failed to store the page model: {}", w.error()));
  }
  // The parts are read with the page count and stored after the pages, so the total is pages plus
  // parts: 10 pages and 2 parts give 12.
  auto parts = document::read_pdf_file_parts(original, pages, reading.password);
  if (!parts) return std::unexpected(parts.error());
  auto stored = write_parts(*parts, dir);
  if (!stored) return std::unexpected(stored.error());
  return pages + *stored;
}

// Word keeps a password-protected document in an OLE compound file, not a ZIP package.
bool is_protected_docx(const fs::path& original) {
  // The first eight bytes are compared with the compound file signature. A file shorter than eight
  // bytes fails the read and counts as not protected.
  constexpr std::string_view kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  char head[8] = {};
  std::ifstream in(original, std::ios::binary);
  return in.read(head, sizeof head) && std::string_view(head, sizeof head) == kCompoundFile;
}

std::expected<std::uint32_t, std::string> write_docx_model(const fs::path& original,
                                                           const fs::path& dir) {
  if (is_protected_docx(original)) {
    return std::unexpected(
        "This DOCX is protected by a password; remove the protection in your word processor "
        "and upload it again.");
  }
  // The whole file is read into memory and its parts are extracted from those bytes.
  auto bytes = util::read_file(original);
  if (!bytes) return std::unexpected(fmt::format("Failed to extract DOCX text: {}", bytes.error()));
  auto parts = document::docx_parts::extract_docx_parts_from_bytes(*bytes);
  if (!parts) return std::unexpected(fmt::format("Failed to extract DOCX text: {}", parts.error()));
  // A DOCX has no page files of its own, so its count is the number of parts alone.
  return write_parts(*parts, dir);
}

}  // namespace

std::expected<std::uint32_t, std::string> ensure_page_model(AppState& state,
                                                            const storage::DocumentRow& document,
                                                            const ExtractProgress& progress,
                                                            const std::function<bool()>& cancelled,
                                                            const ModelReading& reading) {
  // The id names the model's folder, so it must not reach outside "model".
  if (!util::is_plain_component(document.id)) return std::unexpected("Document not found");
  // A readable "pages" file means a complete model, so later calls are only a small read.
  const fs::path dir = model_dir(state, document.id);
  if (auto count = stored_count(dir)) return *count;

  // The work goes into a hidden folder beside the final one, named from the id and work_tag(). It
  // is on the same file system, so the rename below moves it in one step and no reader of dir sees
  // a half-written model.
  const fs::path part =
      state.app_data_dir / "model" / fmt::format(".{}.part-{}", document.id, work_tag());
  if (auto r = util::create_dirs(part); !r) {
    return std::unexpected(fmt::format("Failed to create the page model folder: {}", r.error()));
  }
  // Removes the temporary folder on each failure path below; removal errors are ignored.
  auto discard = [&part] {
    std::error_code ec;
    fs::remove_all(part, ec);
  };

  std::expected<std::uint32_t, std::string> count;
  // Only "docx" takes the DOCX path; every other file type is read as a PDF.
  if (document.file_type == "docx") {
    count = write_docx_model(document.original_path, part);
  } else {
    // The file is read as pages need it; a missing one is said plainly here.
    if (std::error_code ec; !fs::is_regular_file(document.original_path, ec)) {
      discard();
      return std::unexpected(
          fmt::format("Failed to read file: {}", util::os_error_text(ec ? ec.value() : ENOENT)));
    }
    count = write_pdf_model(document.original_path, part, progress, cancelled, reading);
  }
  if (count) {
    // The count is written last inside the temporary folder, so stored_count succeeds only for a
    // folder whose pages were all stored.
    if (auto w = util::write_file(part / "pages", std::to_string(*count)); !w) {
      count = std::unexpected(fmt::format("Failed to store the page model: {}", w.error()));
    }
  }
  if (!count) {
    discard();
    return count;
  }

  std::error_code ec;
  fs::rename(part, dir, ec);
  if (ec) {
    // Another command stored the model meanwhile; theirs is as good as ours.
    discard();
    // If no readable model is there either, the rename failed for another reason, and that error
    // is returned.
    if (auto stored = stored_count(dir)) return *stored;
    return std::unexpected(fmt::format("Failed to store the page model: {}", ec.message()));
  }
  // Deleted while it was being read: the model would belong to nothing.
  if (document_deleted(state, document.id)) {
    // The renamed model is removed so a deleted document leaves no folder; removal errors are
    // ignored.
    fs::remove_all(dir, ec);
    return std::unexpected("Document not found");
  }
  return *count;
}

std::expected<document::PdfPage, std::string> read_model_page(AppState& state,
                                                              const std::string& document_id,
                                                              std::uint32_t page) {
  // This reads one page file without building the model, so ensure_page_model must have succeeded
  // first; otherwise the missing file becomes "Failed to read page N". Page 0 is reported as page
  // 1.
  if (!util::is_plain_component(document_id)) return std::unexpected("Document not found");
  auto p = document::read_page_file(page_path(model_dir(state, document_id), page));
  if (!p) return std::unexpected(fmt::format("Failed to read page {}: {}", page + 1, p.error()));
  return p;
}

std::string model_language(AppState& state, const std::string& document_id) {
  // An invalid id and a missing file both give an empty string.
  if (!util::is_plain_component(document_id)) return {};
  return util::read_file(model_dir(state, document_id) / "language").value_or(std::string());
}

namespace {

// Hands each entry of the model's list `name` (a JSON object keyed by page number) to `visit`;
// a missing or damaged list has none, and keys that are not page numbers are passed over.
void each_listed_page(AppState& state, const std::string& document_id, const char* name,
                      const std::function<void(std::uint32_t, const nlohmann::json&)>& visit) {
  if (!util::is_plain_component(document_id)) return;
  auto text = util::read_file(model_dir(state, document_id) / name);
  if (!text) return;
  // With exceptions off, bad JSON parses to a discarded value that is_object rejects, so damage
  // reads as an empty list.
  const auto list = nlohmann::json::parse(*text, nullptr, false);
  if (!list.is_object()) return;
  for (const auto& [page, value] : list.items()) {
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(page.data(), page.data() + page.size(), n);
    // Keys must be whole decimal numbers: "3" is visited, while "3a" and "-1" are skipped.
    if (ec == std::errc() && end == page.data() + page.size()) visit(n, value);
  }
}

}  // namespace

std::map<std::uint32_t, PagePart> model_parts(AppState& state, const std::string& document_id) {
  std::map<std::uint32_t, PagePart> parts;
  each_listed_page(state, document_id, "parts", [&](std::uint32_t n, const nlohmann::json& part) {
    if (!part.is_object()) return;
    // Missing fields default to an empty part name and number 0; an entry that is not an object is
    // skipped.
    parts[n] = PagePart{part.value("part", std::string()), part.value("number", std::uint32_t{0})};
  });
  return parts;
}

std::map<std::uint32_t, std::vector<document::PdfOcrWord>> model_ocr_words(
    AppState& state, const std::string& document_id) {
  std::map<std::uint32_t, std::vector<document::PdfOcrWord>> out;
  each_listed_page(state, document_id, "ocr", [&](std::uint32_t n, const nlohmann::json& words) {
    // Pages whose words do not parse are left out rather than failing the whole read.
    if (auto read = document::ocr_words_of(words)) out[n] = std::move(*read);
  });
  return out;
}

namespace {

// [[width, height, has text, read by OCR, part, part number, only pictures], ...] in page order.
std::expected<std::vector<PageOutline>, std::string> parse_outline(const std::string& text) {
  const auto j = Json::parse(text, nullptr, false);
  if (!j.is_array()) return std::unexpected("the stored outline is damaged");
  std::vector<PageOutline> out;
  for (const auto& e : j) {
    // Any entry that lacks one of the seven fields or has a field of the wrong type makes the
    // whole outline damaged, and read_outline then rebuilds it.
    if (!e.is_array() || e.size() != 7 || !e[0].is_number() || !e[1].is_number() ||
        !e[2].is_boolean() || !e[3].is_boolean() || !e[4].is_string() ||
        !e[5].is_number_unsigned() || !e[6].is_boolean()) {
      return std::unexpected("the stored outline is damaged");
    }
    out.push_back({e[0].get<float>(), e[1].get<float>(), e[2].get<bool>(), e[3].get<bool>(),
                   e[4].get<std::string>(), e[5].get<std::uint32_t>(), e[6].get<bool>()});
  }
  return out;
}

}  // namespace

std::expected<std::vector<PageOutline>, std::string> read_outline(
    AppState& state, const storage::DocumentRow& document) {
  auto count = ensure_page_model(state, document);
  if (!count) return std::unexpected(count.error());
  const fs::path file = model_dir(state, document.id) / "outline";
  if (auto text = util::read_file(file)) {
    // A stored outline is used only if it parses and has exactly one entry per model page;
    // otherwise it is rebuilt from the pages.
    if (auto stored = parse_outline(*text); stored && stored->size() == *count) return stored;
  }
  // Made from the pages the first time it is asked for, then kept: the model never changes.
  std::vector<PageOutline> out;
  Json stored = Json::array();
  // Rebuilding reads every page file, so this call costs a full pass over the model.
  for (std::uint32_t n = 0; n < *count; ++n) {
    auto page = read_model_page(state, document.id, n);
    if (!page) return std::unexpected(page.error());
    out.push_back({page->width, page->height, page->has_text_layer, page->ocr, page->part,
                   page->part_number, page->only_pictures});
    stored.push_back(Json::array({page->width, page->height, page->has_text_layer, page->ocr,
                                  page->part, page->part_number, page->only_pictures}));
  }
  // Written under a name of its own and renamed, so a reader never sees half of it; a failure
  // only means it is made again next time.
  const fs::path part = file.string() + "." + util::uuid_v4();
  if (util::write_file(part, stored.dump())) {
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) fs::remove(part, ec);
  }
  return out;
}

namespace {

bool model_stored(AppState& state, const storage::DocumentRow& document) {
  return util::is_plain_component(document.id) &&
         stored_count(model_dir(state, document.id)).has_value();
}

}  // namespace

std::expected<document::PdfPage, std::string> read_page_early(AppState& state,
                                                              const storage::DocumentRow& document,
                                                              std::uint32_t page,
                                                              std::string_view language) {
  // A DOCX is always read through its model, having no pages to read directly, and so is a PDF
  // whose model is already stored.
  if (document.file_type == "docx" || model_stored(state, document)) {
    auto count = ensure_page_model(state, document);
    if (!count) return std::unexpected(count.error());
    if (page >= *count) return std::unexpected(fmt::format("There is no page {}.", page + 1));
    return read_model_page(state, document.id, page);
  }
  std::optional<document::PdfPage> read;
  // Otherwise only the requested page is read from the original PDF, with OCR in the given
  // language, and nothing is stored.
  auto r = document::for_each_pdf_file_page(
      document.original_path,
      [&read](document::PdfPage&& p, std::uint32_t) -> std::expected<void, std::string> {
        read = std::move(p);
        return {};
      },
      document::ReadOptions{.ocr = true, .language = std::string(language), .only_page = page});
  if (!r) return std::unexpected(r.error());
  return std::move(*read);
}

std::expected<EarlyOutline, std::string> read_outline_early(AppState& state,
                                                            const storage::DocumentRow& document) {
  if (document.file_type == "docx" || model_stored(state, document)) {
    auto outline = read_outline(state, document);
    if (!outline) return std::unexpected(outline.error());
    return EarlyOutline{std::move(*outline), true};
  }
  // Without a model, the outline comes from the PDF's page sizes alone. Each page is marked as
  // having text, not read by OCR, with an empty part and part number 0.
  auto sizes = document::pdf_file_page_sizes(document.original_path);
  if (!sizes) return std::unexpected(sizes.error());
  EarlyOutline out;
  for (const auto& size : *sizes)
    out.pages.push_back({size.width, size.height, true, false, {}, 0});
  return out;
}

}  // namespace veldra::commands
