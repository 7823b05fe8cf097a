// Clean exports: the vector/DOCX export from stored rows and rectangles, and the flat PDF
// made from page images the interface rendered.
#include <fmt/format.h>

#include <filesystem>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/lookup.h"
#include "context/app_state.h"
#include "document/redactor.h"
#include "util/base64.h"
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
// directly in "clean", whatever folders the stored name carries.
std::string output_stem(const std::string& filename) {
  const auto slash = filename.rfind('/');
  std::string name = slash == std::string::npos ? filename : filename.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::expected<fs::path, std::string> clean_dir(AppState& state) {
  fs::path dir = state.app_data_dir / "clean";
  if (auto r = util::create_dirs(dir); !r) {
    return std::unexpected(fmt::format("Failed to create clean dir: {}", r.error()));
  }
  return dir;
}

// Records the written file and returns its path as text.
Result record_export(AppState& state, const std::string& id, const fs::path& out,
                     const char* details) {
  const std::string raw = out.string();
  const std::string path_text = util::is_valid_utf8(raw) ? raw : std::string();
  if (auto r = state.db.update_document_clean_path(id, path_text); !r) {
    return std::unexpected(fmt::format("Database error: {}", r.error()));
  }
  (void)state.db.insert_audit_log(
      id, "export", fmt::format("{}{}", details, util::utf8_lossy(out.filename().string())));
  return OJson(util::utf8_lossy(raw));
}

Result export_clean(Call& c) {
  const std::string id = c.args.str("id");
  const auto rects = c.args.record<std::vector<RedactionRect>>(
      "redactionRects", [](const Json& v) { return decode_list<RedactionRect>(v, decode_rect); });
  const std::optional<std::string> mode = c.args.opt_str("redactionMode");
  const bool text_replace = mode == "text_replace";

  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  auto original = util::read_file(row->original_path);
  if (!original) return std::unexpected(fmt::format("Failed to read file: {}", original.error()));
  auto dir = clean_dir(c.state);
  if (!dir) return std::unexpected(dir.error());
  const std::string stem = output_stem(row->filename);

  fs::path out;
  if (row->file_type == "docx") {
    out = *dir / fmt::format("{}_redacted.docx", stem);
    auto redactions = c.state.db.get_redactions(id);
    if (!redactions) return std::unexpected(fmt::format("Database error: {}", redactions.error()));
    if (auto r =
            document::redactor::export_redacted_docx(*original, *redactions, out, text_replace);
        !r) {
      return std::unexpected(r.error());
    }
  } else {
    out = *dir / fmt::format("{}_redacted.pdf", stem);
    if (auto r = document::redactor::export_redacted_pdf(*original, rects, out, text_replace); !r) {
      return std::unexpected(r.error());
    }
  }
  return record_export(c.state, id, out, "Exported redacted version: ");
}

Result export_clean_flat(Call& c) {
  const std::string id = c.args.str("id");
  const auto pages = c.args.record<std::vector<PageImageData>>(
      "pages", [](const Json& v) { return decode_list<PageImageData>(v, decode_page); });

  auto row = fetch_document(c.state, id);
  if (!row) return std::unexpected(row.error());
  auto dir = clean_dir(c.state);
  if (!dir) return std::unexpected(dir.error());
  const fs::path out = *dir / fmt::format("{}_redacted.pdf", output_stem(row->filename));

  std::vector<PageImage> images;
  images.reserve(pages.size());
  for (const PageImageData& p : pages) {
    auto jpeg = util::base64_decode(p.jpeg_base64);
    if (!jpeg) return std::unexpected(fmt::format("Failed to decode image: {}", jpeg.error()));
    images.push_back(PageImage{std::move(*jpeg), p.width, p.height, p.page_width, p.page_height});
  }
  if (auto r = document::redactor::create_pdf_from_images(images, out); !r) {
    return std::unexpected(r.error());
  }
  return record_export(c.state, id, out, "Exported flattened redacted version: ");
}

}  // namespace

void register_export_commands(CommandTable& t) {
  t["export_clean"] = export_clean;
  t["export_clean_flat"] = export_clean_flat;
}

}  // namespace veldra::commands
