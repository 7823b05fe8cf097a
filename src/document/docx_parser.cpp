#include "document/docx_parser.h"

#include <expat.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "document/docx_text_rule.h"
#include "document/xml_names.h"
#include "util/files.h"
#include "util/utf8.h"

namespace veldra::document::docx_parser {
namespace {

// Follows the layout of the running text as the text rule builds it: the paragraphs with the
// cell and text box each stands in, and the stretches of bold and italic runs. It is told of
// each element's start and end with the text's length at that moment, and of each stretch of
// text appended, and makes the blocks of page_text.h.
class BlockTracker {
 public:
  // `parent` is the local name of the element the started one stands in.
  template <class Attribute>
  void start(std::string_view local, std::string_view parent, std::size_t at,
             Attribute&& attribute) {
    if (local == "p") {
      // A paragraph inside another (that of a text box) ends the outer one's block for now.
      if (!open_.empty()) close_segment(at, false);
      open_.push_back({at, {}, cell(), box_depth_ > 0 ? box_ : -1});
    } else if (local == "r") {
      runs_.push_back({});
    } else if ((local == "b" || local == "i") && parent == "rPr" && in_run_properties_) {
      const auto value = attribute("val");
      const bool on = !value || (*value != "0" && *value != "false" && *value != "off");
      (local == "b" ? runs_.back().bold : runs_.back().italic) = on;
    } else if (local == "rPr") {
      in_run_properties_ = parent == "r" && !runs_.empty();
    } else if (local == "tbl") {
      if (table_depth_++ == 0) {
        table_ = next_table_++;
        row_ = cell_ = -1;
      }
    } else if (local == "tr" && table_depth_ == 1) {
      ++row_;
      cell_ = -1;
    } else if (local == "tc" && table_depth_ == 1) {
      ++cell_;
    } else if (local == "txbxContent") {
      if (box_depth_++ == 0) box_ = next_box_++;
    }
  }

  // `before` and `after`: the text's length before and after the element's end added to it
  // (a paragraph adds its line feed). A self-closing paragraph adds nothing and is no block.
  void end(std::string_view local, bool self_closing, std::size_t before, std::size_t after) {
    if (local == "p" && !open_.empty()) {
      if (!self_closing) close_segment(before, true);
      open_.pop_back();
      if (!open_.empty()) open_.back().start = after;
    } else if (local == "r" && !runs_.empty()) {
      runs_.pop_back();
    } else if (local == "rPr") {
      in_run_properties_ = false;
    } else if (local == "tbl" && table_depth_ > 0) {
      --table_depth_;
    } else if (local == "txbxContent" && box_depth_ > 0) {
      --box_depth_;
    }
  }

  // Bytes [begin, end) of the text were appended inside the innermost open run.
  void appended(std::size_t begin, std::size_t end) {
    if (begin == end || open_.empty() || runs_.empty()) return;
    const Run& run = runs_.back();
    if (!run.bold && !run.italic) return;
    auto& styled = open_.back().styled;
    if (!styled.empty() && styled.back().end == begin && styled.back().bold == run.bold &&
        styled.back().italic == run.italic) {
      styled.back().end = static_cast<std::uint32_t>(end);
      return;
    }
    styled.push_back(
        {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), run.bold, run.italic});
  }

  std::vector<TextBlock> take() { return std::move(blocks_); }

 private:
  struct Run {
    bool bold = false, italic = false;
  };
  struct Open {
    std::size_t start;
    std::vector<StyledSpan> styled;
    std::array<std::int32_t, 3> cell;
    std::int32_t box;
    bool broken = false;  // by a text box's paragraphs
  };

  std::array<std::int32_t, 3> cell() const {
    if (table_depth_ == 0) return {-1, -1, -1};
    return {table_, row_, cell_};
  }

  // The innermost open paragraph's text up to `at` is one block; `last` when the paragraph
  // ends there. Only an empty paragraph makes an empty block (an empty line to show), not an
  // empty piece either side of a text box.
  void close_segment(std::size_t at, bool last) {
    Open& p = open_.back();
    const bool empty_piece = at == p.start && (!last || p.broken);
    if (!last) p.broken = true;
    if (empty_piece) return;
    TextBlock b;
    b.start = static_cast<std::uint32_t>(p.start);
    b.end = static_cast<std::uint32_t>(at);
    b.styled = std::move(p.styled);
    p.styled.clear();
    std::tie(b.table, b.row, b.cell) = std::tuple(p.cell[0], p.cell[1], p.cell[2]);
    b.box = p.box;
    blocks_.push_back(std::move(b));
  }

  std::vector<TextBlock> blocks_;
  std::vector<Open> open_;
  std::vector<Run> runs_;
  bool in_run_properties_ = false;
  int table_depth_ = 0;
  std::int32_t table_ = -1, row_ = -1, cell_ = -1, next_table_ = 0;
  int box_depth_ = 0;
  std::int32_t box_ = -1, next_box_ = 0;
};

// Lengths in a VML style ("width:120pt;height:1.5in") in EMU; 0 when absent or unknown.
std::int64_t vml_length_emu(std::string_view style, std::string_view property) {
  for (std::size_t at = 0; at < style.size();) {
    std::size_t end = std::min(style.find(';', at), style.size());
    std::string_view item = style.substr(at, end - at);
    at = end + 1;
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = item.substr(0, colon), value = item.substr(colon + 1);
    while (!key.empty() && xml::is_space(key.front())) key.remove_prefix(1);
    while (!key.empty() && xml::is_space(key.back())) key.remove_suffix(1);
    while (!value.empty() && xml::is_space(value.front())) value.remove_prefix(1);
    if (key != property) continue;
    double number = 0;
    const auto [rest, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // Past a few metres a length is no layout but a crafted number.
    if (ec != std::errc() || !(number > 0 && number < 1e6)) return 0;
    const std::string_view unit(rest, value.data() + value.size() - rest);
    static constexpr std::pair<std::string_view, double> kEmuPer[] = {
        {"pt", 12700}, {"in", 914400}, {"cm", 360000}, {"mm", 36000}, {"px", 9525}};
    for (const auto& [name, emu] : kEmuPer) {
      if (unit.starts_with(name)) return static_cast<std::int64_t>(number * emu);
    }
    return 0;
  }
  return 0;
}

// Each picture stands in the last block that starts at or before it: the paragraph holding it,
// or the one before a picture that stands between paragraphs.
void place_pictures(std::vector<DocxPicture>& pictures, const std::vector<TextBlock>& blocks) {
  for (DocxPicture& p : pictures) {
    const auto after = std::partition_point(blocks.begin(), blocks.end(),
                                            [&](const TextBlock& b) { return b.start <= p.at; });
    p.block = static_cast<std::int32_t>(after - blocks.begin()) - 1;
  }
}

// Hands expat's events to the text rule. Expat hands character data over in chunks and has
// already resolved references; a chunk whose source starts with "&" came from a reference.
// Along the way it keeps what the running text leaves out but a reader of the file can still
// see: the text of tracked deletions, the authors of tracked changes, the descriptions of
// pictures and shapes, and the tooltips of hyperlinks.
class TextCollector {
 public:
  TextCollector(XML_Parser p, std::string_view source, std::string_view item)
      : parser_(p), source_(source), item_(item) {}

  void text(const XML_Char* s, int len) {
    if (in_cdata_) return;
    if (in_deleted_text_) deletion_.append(s, static_cast<std::size_t>(len));
    const XML_Index at = XML_GetCurrentByteIndex(parser_);
    const bool from_reference =
        at >= 0 && static_cast<std::size_t>(at) < source_.size() && source_[at] == '&';
    piece_.append(s, static_cast<std::size_t>(len));
    literal_.append(static_cast<std::size_t>(len), from_reference ? 0 : 1);
  }

  // Every markup event ends the current piece of text.
  void end_piece() {
    if (piece_.empty()) return;
    const std::size_t before = text_.text().size();
    const auto kept = text_.piece(piece_, literal_);
    blocks_.appended(before, before + (kept.end - kept.begin));
    piece_.clear();
    literal_.clear();
  }

  void start(const XML_Char* name, const XML_Char** attributes) {
    end_piece();
    auto attribute = [&](std::string_view local) -> std::optional<std::string_view> {
      for (const XML_Char** a = attributes; a[0]; a += 2) {
        if (xml::local_name(a[0]) == local) return a[1];
      }
      return std::nullopt;
    };
    const std::string_view local = xml::local_name(name);
    if (!item_.empty() && local == item_) {
      text_ = docx_text::TextBuilder();
      pictures_.clear();
      blocks_ = BlockTracker();
      item_id_ = std::string(attribute("id").value_or(""));
      item_author_ = std::string(attribute("author").value_or(""));
    }
    if (local == "delText") in_deleted_text_ = true;
    if (local == "ins" || local == "del" || local == "moveFrom" || local == "moveTo") {
      add_once(texts_.change_authors, attribute("author").value_or(""));
    }
    if (local == "docPr" || local == "cNvPr") {
      for (std::string_view a : {"title", "descr"}) add(texts_.descriptions, attribute(a));
    }
    if (local == "hyperlink") add(texts_.tooltips, attribute("tooltip"));
    if (local == "Fallback") ++fallback_depth_;
    if (local == "blip" || local == "imagedata") {
      ++texts_.pictures;
      add_picture(local, attribute);
    } else {
      follow_frame(local, elements_.empty() ? std::string_view() : elements_.back(), attribute);
    }
    blocks_.start(local, elements_.empty() ? std::string_view() : elements_.back(),
                  text_.text().size(), attribute);
    elements_.emplace_back(local);
    text_.markup(docx_text::start_tag_mark(name, [&]() -> std::optional<std::string_view> {
      for (const XML_Char** a = attributes; a[0]; a += 2) {
        if (std::strcmp(a[0], "xml:space") == 0) return a[1];
      }
      return std::nullopt;
    }));
  }

  void end(const XML_Char* name) {
    end_piece();
    const std::string_view local = xml::local_name(name);
    if (local == "delText") in_deleted_text_ = false;
    // Each deletion is one text: Word splits a deleted phrase over runs as freely as any other.
    if (local == "del") add(texts_.deletions, std::exchange(deletion_, {}));
    // Expat reports a self-closing element as a start and an end with no bytes of its own.
    const bool self_closing = XML_GetCurrentByteCount(parser_) == 0;
    const std::size_t before = text_.text().size();
    if (!self_closing) text_.markup(docx_text::end_tag_mark(name));
    blocks_.end(local, self_closing, before, text_.text().size());
    if (!elements_.empty()) elements_.pop_back();
    if (is_frame(local) && !frames_.empty()) frames_.pop_back();
    if (local == "Fallback" && fallback_depth_ > 0) --fallback_depth_;
    if (!item_.empty() && local == item_) take_item(std::move(item_id_), std::move(item_author_));
  }

  void cdata(bool open) {
    end_piece();
    in_cdata_ = open;
  }

  PartTexts take() {
    if (item_.empty()) take_item({}, {});
    return std::move(texts_);
  }

 private:
  // What the element that draws a picture says of it: a DrawingML drawing, a VML picture or
  // an embedded object's preview.
  struct Frame {
    std::string alt, title;
    std::int64_t width_emu = 0, height_emu = 0;
  };
  static bool is_frame(std::string_view local) {
    return local == "drawing" || local == "pict" || local == "object";
  }

  template <class Attribute>
  void follow_frame(std::string_view local, std::string_view parent, Attribute&& attribute) {
    if (is_frame(local)) frames_.emplace_back();
    if (frames_.empty()) return;
    Frame& f = frames_.back();
    auto number = [&](std::string_view name) {
      std::int64_t n = 0;
      const std::string_view v = attribute(name).value_or("");
      std::from_chars(v.data(), v.data() + v.size(), n);
      return n;
    };
    if (local == "docPr") {
      f.alt = attribute("descr").value_or("");
      f.title = attribute("title").value_or("");
    } else if (local == "extent" && (parent == "inline" || parent == "anchor")) {
      f.width_emu = number("cx");
      f.height_emu = number("cy");
    } else if (local == "shape" || local == "rect" || local == "image") {
      if (auto alt = attribute("alt")) f.alt = *alt;
      const std::string_view style = attribute("style").value_or("");
      f.width_emu = vml_length_emu(style, "width");
      f.height_emu = vml_length_emu(style, "height");
    }
  }

  template <class Attribute>
  void add_picture(std::string_view local, Attribute&& attribute) {
    DocxPicture p;
    p.ordinal = ordinal_++;
    // What an older reader draws instead of the choice beside it: the same picture again, which
    // the clean copy treats with the choice (docx_pictures.h).
    if (fallback_depth_ > 0) return;
    p.at = static_cast<std::uint32_t>(text_.text().size());
    const bool blip = local == "blip";
    p.rel_id =
        attribute(blip ? "embed" : "id").value_or(attribute(blip ? "link" : "relid").value_or(""));
    if (!frames_.empty()) {
      const Frame& f = frames_.back();
      p.alt = f.alt;
      p.title = f.title;
      p.width_emu = f.width_emu;
      p.height_emu = f.height_emu;
    }
    if (!blip) {
      if (auto title = attribute("title"); title && !title->empty()) p.title = *title;
    }
    pictures_.push_back(std::move(p));
  }

  void take_item(std::string id, std::string author) {
    PartItem item{std::move(id), std::move(author), text_.take(), blocks_.take(),
                  std::exchange(pictures_, {})};
    place_pictures(item.pictures, item.blocks);
    texts_.items.push_back(std::move(item));
  }

  static void add(std::vector<std::string>& to, std::optional<std::string_view> text) {
    if (!text) return;
    std::string_view t = *text;
    while (!t.empty() && xml::is_space(t.front())) t.remove_prefix(1);
    while (!t.empty() && xml::is_space(t.back())) t.remove_suffix(1);
    if (!t.empty()) to.emplace_back(t);
  }
  static void add_once(std::vector<std::string>& to, std::string_view text) {
    if (std::find(to.begin(), to.end(), text) == to.end()) add(to, text);
  }

  XML_Parser parser_;
  std::string_view source_;
  std::string_view item_;
  bool in_cdata_ = false;
  std::string piece_;
  std::string literal_;  // one flag per byte of piece_: 1 when it stood in the source as is
  docx_text::TextBuilder text_;
  BlockTracker blocks_;
  std::vector<std::string> elements_;  // local names of the open elements, outermost first
  std::string item_id_, item_author_;
  bool in_deleted_text_ = false;
  std::string deletion_;
  std::vector<Frame> frames_;  // the open elements that draw pictures, outermost first
  std::vector<DocxPicture> pictures_;
  std::uint32_t ordinal_ = 0;
  int fallback_depth_ = 0;  // inside mc:Fallback
  PartTexts texts_;
};

struct ParserDeleter {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

std::expected<PartTexts, std::string> texts_of_part_xml(std::string_view xml,
                                                        std::string_view item) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) return std::unexpected("XML parse error: out of memory");
  XML_Parser p = parser.get();
  TextCollector c(p, xml, item);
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

std::expected<std::string, std::string> text_of_document_xml(std::string_view xml) {
  auto texts = texts_of_part_xml(xml);
  if (!texts) return std::unexpected(texts.error());
  return std::move(texts->items.front().text);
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
