#include "document/docx_parser.h"

#include <expat.h>
#include <fmt/format.h>

#include <cstring>
#include <memory>
#include <optional>

#include "document/docx_text_rule.h"
#include "util/files.h"
#include "util/utf8.h"

namespace veldra::document::docx_parser {
namespace {

// Hands expat's events to the text rule. Expat hands character data over in chunks and has
// already resolved references; a chunk whose source starts with "&" came from a reference.
class TextCollector {
 public:
  TextCollector(XML_Parser p, std::string_view source) : parser_(p), source_(source) {}

  void text(const XML_Char* s, int len) {
    if (in_cdata_) return;
    const XML_Index at = XML_GetCurrentByteIndex(parser_);
    const bool from_reference =
        at >= 0 && static_cast<std::size_t>(at) < source_.size() && source_[at] == '&';
    piece_.append(s, static_cast<std::size_t>(len));
    literal_.append(static_cast<std::size_t>(len), from_reference ? 0 : 1);
  }

  // Every markup event ends the current piece of text.
  void end_piece() {
    if (piece_.empty()) return;
    text_.piece(piece_, literal_);
    piece_.clear();
    literal_.clear();
  }

  void start(const XML_Char* name, const XML_Char** attributes) {
    end_piece();
    text_.markup(docx_text::start_tag_mark(name, [&]() -> std::optional<std::string_view> {
      for (const XML_Char** a = attributes; a[0]; a += 2) {
        if (std::strcmp(a[0], "xml:space") == 0) return a[1];
      }
      return std::nullopt;
    }));
  }

  void end(const XML_Char* name) {
    end_piece();
    // Expat reports a self-closing element as a start and an end with no bytes of its own.
    if (XML_GetCurrentByteCount(parser_) == 0) return;
    text_.markup(docx_text::end_tag_mark(name));
  }

  void cdata(bool open) {
    end_piece();
    in_cdata_ = open;
  }

  std::string take() { return text_.take(); }

 private:
  XML_Parser parser_;
  std::string_view source_;
  bool in_cdata_ = false;
  std::string piece_;
  std::string literal_;  // one flag per byte of piece_: 1 when it stood in the source as is
  docx_text::TextBuilder text_;
};

struct ParserDeleter {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

std::expected<std::string, std::string> text_of_document_xml(std::string_view xml) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) return std::unexpected("XML parse error: out of memory");
  XML_Parser p = parser.get();
  TextCollector c(p, xml);
  XML_SetUserData(p, &c);
  XML_SetElementHandler(
      p,
      [](void* u, const XML_Char* name, const XML_Char** attributes) {
        static_cast<TextCollector*>(u)->start(name, attributes);
      },
      [](void* u, const XML_Char* name) { static_cast<TextCollector*>(u)->end(name); });
  XML_SetCharacterDataHandler(
      p, [](void* u, const XML_Char* s, int len) { static_cast<TextCollector*>(u)->text(s, len); });
  XML_SetCommentHandler(
      p, [](void* u, const XML_Char*) { static_cast<TextCollector*>(u)->end_piece(); });
  XML_SetProcessingInstructionHandler(p, [](void* u, const XML_Char*, const XML_Char*) {
    static_cast<TextCollector*>(u)->end_piece();
  });
  XML_SetCdataSectionHandler(
      p, [](void* u) { static_cast<TextCollector*>(u)->cdata(true); },
      [](void* u) { static_cast<TextCollector*>(u)->cdata(false); });

  // Fed in slices so the length always fits expat's int.
  constexpr std::size_t kSlice = std::size_t{1} << 30;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kSlice, xml.size() - at);
    const bool last = at + n == xml.size();
    if (XML_Parse(p, xml.data() + at, static_cast<int>(n), last) == XML_STATUS_ERROR) {
      return std::unexpected(fmt::format(
          "XML parse error: {} at line {}, column {}", XML_ErrorString(XML_GetErrorCode(p)),
          XML_GetCurrentLineNumber(p), XML_GetCurrentColumnNumber(p) + 1));
    }
    at += n;
  } while (at < xml.size());
  c.end_piece();
  return c.take();
}

std::expected<std::vector<PageText>, std::string> extract_docx_text_from_bytes(
    std::string_view package, const ZipLimits& limits) {
  auto zip = ZipReader::open(package);
  if (!zip) return std::unexpected(fmt::format("Failed to read DOCX zip: {}", zip.error()));
  zip->limits = limits;
  auto index = zip->locate("word/document.xml");
  if (!index) {
    return std::unexpected(fmt::format("Failed to find document.xml: {}", index.error()));
  }
  auto xml = zip->read(*index);
  if (!xml) return std::unexpected(fmt::format("Failed to read document.xml: {}", xml.error()));
  if (!util::is_valid_utf8(*xml)) {
    return std::unexpected("Failed to read document.xml: stream did not contain valid UTF-8");
  }
  auto text = text_of_document_xml(*xml);
  if (!text) return std::unexpected(text.error());
  std::vector<PageText> pages;
  pages.push_back(PageText{0, std::move(*text)});
  return pages;
}

std::expected<std::vector<PageText>, std::string> extract_docx_text(
    const std::filesystem::path& path, const ZipLimits& limits) {
  auto bytes = util::read_file(path);
  if (!bytes) return std::unexpected(fmt::format("Failed to open DOCX: {}", bytes.error()));
  return extract_docx_text_from_bytes(*bytes, limits);
}

}  // namespace veldra::document::docx_parser
