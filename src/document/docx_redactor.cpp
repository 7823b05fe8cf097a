// Clean copy of a DOCX package: approved texts replaced in the main part's character data.
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "document/redactor.h"
#include "util/files.h"
#include "util/utf8.h"

namespace veldra::document::redactor {
namespace {

using Error = std::unexpected<std::string>;

std::string escape_xml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string replacement_text(const storage::RedactionRow& r, bool text_labels) {
  if (text_labels) {
    if (!r.replacement.empty()) return r.replacement;
    return fmt::format("[{}]", category_label(r.category));
  }
  std::string blocks;
  for (std::size_t i = 0; i < std::min<std::size_t>(r.original_text.size(), 20); ++i) {
    blocks += "\xE2\x96\x88";  // U+2588 FULL BLOCK
  }
  return blocks;
}

// Where markup starting at `at` (a "<") ends, one past its last byte.
std::size_t markup_end(std::string_view xml, std::size_t at) {
  auto until = [&](std::string_view close) {
    std::size_t e = xml.find(close, at + 1);
    return e == std::string_view::npos ? xml.size() : e + close.size();
  };
  std::string_view rest = xml.substr(at);
  if (rest.starts_with("<!--")) return until("-->");
  if (rest.starts_with("<![CDATA[")) return until("]]>");
  if (rest.starts_with("<?")) return until("?>");
  // Tags and declarations: a ">" inside a quoted value or a bracketed subset does not end it.
  char quote = 0;
  int brackets = 0;
  for (std::size_t i = at + 1; i < xml.size(); ++i) {
    const char c = xml[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      brackets = std::max(0, brackets - 1);
    } else if (c == '>' && brackets == 0) {
      return i + 1;
    }
  }
  return xml.size();
}

bool reference_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// True when the boundary before text[p] lies strictly inside a reference such as "&amp;".
bool inside_reference(std::string_view text, std::size_t p) {
  if (p == 0 || p >= text.size()) return false;
  if (!reference_char(text[p]) && text[p] != ';') return false;
  for (std::size_t k = p, steps = 0; k > 0 && steps < 32; --k, ++steps) {
    const char c = text[k - 1];
    if (c == '&') return true;
    if (!reference_char(c)) return false;
  }
  return false;
}

// Replaces every non-overlapping `from` in `text` by `to`, scanning from the start; a match
// that would cut through a reference is passed over.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = text.find(from);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  while (at != std::string::npos) {
    if (inside_reference(text, at) || inside_reference(text, at + from.size())) {
      at = text.find(from, at + 1);
      continue;
    }
    out.append(text, copied, at - copied);
    out.append(to);
    copied = at + from.size();
    at = text.find(from, copied);
  }
  out.append(text, copied);
  text = std::move(out);
}

}  // namespace

std::string replace_in_character_data(std::string_view xml,
                                      std::span<const storage::RedactionRow* const> redactions,
                                      bool text_labels) {
  // Character data joined with "<" between the pieces: no search or replacement text holds
  // a bare "<" (escaped forms never do and raw forms with one are not searched), so no
  // match can span two pieces and the pieces come apart again at the same places.
  std::vector<std::string_view> markup;
  std::string text;
  text.reserve(xml.size());
  for (std::size_t i = 0; i < xml.size();) {
    const std::size_t lt = std::min(xml.find('<', i), xml.size());
    text.append(xml.substr(i, lt - i));
    if (lt == xml.size()) break;
    const std::size_t end = markup_end(xml, lt);
    markup.push_back(xml.substr(lt, end - lt));
    text += '<';
    i = end;
  }

  for (const storage::RedactionRow* r : redactions) {
    if (r->original_text.empty()) continue;
    const std::string to = escape_xml(replacement_text(*r, text_labels));
    const std::string from = escape_xml(r->original_text);
    replace_all(text, from, to);
    if (from != r->original_text && r->original_text.find('<') == std::string::npos) {
      replace_all(text, r->original_text, to);
    }
  }

  std::string out;
  out.reserve(text.size() + xml.size() / 2);
  std::size_t piece = 0;
  for (const std::string_view m : markup) {
    const std::size_t lt = text.find('<', piece);
    out.append(text, piece, lt - piece);
    out.append(m);
    piece = lt + 1;
  }
  out.append(text, piece);
  return out;
}

std::expected<void, std::string> export_redacted_docx(
    std::string_view package, std::span<const storage::RedactionRow> redactions,
    const std::filesystem::path& output, bool text_labels, const ZipLimits& limits) {
  auto zip = ZipReader::open(package);
  if (!zip) return Error(fmt::format("Failed to read DOCX zip: {}", zip.error()));
  zip->limits = limits;

  std::vector<const storage::RedactionRow*> approved;
  for (const auto& r : redactions) {
    if (r.status == "approved") approved.push_back(&r);
  }
  std::stable_sort(approved.begin(), approved.end(), [](const auto* a, const auto* b) {
    return a->original_text.size() > b->original_text.size();
  });

  auto main_index = zip->locate("word/document.xml");
  if (!main_index) return Error(fmt::format("Failed to find document.xml: {}", main_index.error()));
  auto xml = zip->read(*main_index);
  if (!xml) return Error(fmt::format("Failed to read document.xml: {}", xml.error()));
  if (!util::is_valid_utf8(*xml)) {
    return Error("Failed to read document.xml: stream did not contain valid UTF-8");
  }
  const std::string changed = replace_in_character_data(*xml, approved, text_labels);
  xml->clear();
  xml->shrink_to_fit();

  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return Error(fmt::format("Failed to create output DOCX: {}", util::os_error_text(errno)));
  ::close(fd);
  // Whatever goes wrong from here on, no half-written package is left under the clean name.
  auto fail = [&](std::string text) -> std::expected<void, std::string> {
    std::error_code ec;
    std::filesystem::remove(output, ec);
    return Error(std::move(text));
  };

  auto writer = ZipWriter::create();
  if (!writer) return fail(fmt::format("Failed to create output DOCX: {}", writer.error()));
  std::vector<std::string> contents;  // must outlive finish(): libzip reads them then
  contents.reserve(zip->size());
  for (std::uint64_t i = 0; i < zip->size(); ++i) {
    const std::string name = zip->name(i);
    if (name.empty()) return fail(fmt::format("Failed to read zip entry: entry {} has no name", i));
    std::string_view content;
    if (i == *main_index) {
      content = changed;
    } else {
      auto data = zip->read(i);
      if (!data) return fail(fmt::format("Failed to read entry: {}", data.error()));
      contents.push_back(std::move(*data));
      content = contents.back();
    }
    if (auto r = writer->add(name, content, zip->compression(i)); !r) {
      return fail(fmt::format("Failed to start zip entry: {}", r.error()));
    }
  }
  auto bytes = writer->finish();
  if (!bytes) return fail(fmt::format("Failed to finalize DOCX: {}", bytes.error()));
  if (auto w = util::write_file(output, *bytes); !w) {
    return fail(fmt::format("Failed to finalize DOCX: {}", w.error()));
  }
  return {};
}

}  // namespace veldra::document::redactor
