/*
 * Writes a PdfPage to a JSON page file and reads it back. write_page_file flattens each character
 * into two parallel arrays and adds the optional fields (OCR words, blocks, pictures, part) only
 * when they hold something. read_page_file parses the file, then checks every character offset,
 * block, styled span, picture and OCR word against the text's byte size before it returns the
 * page. Each pair (blocks_json and blocks_of, pictures_json and pictures_of, ocr_words_json and
 * ocr_words_of) holds one encoding and its reverse, so a field added to one side must be added to
 * the other. Missing fields and fields of the wrong type throw nlohmann::json exceptions, which
 * read_page_file turns into one message.
 */
#include "document/page_model_file.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "util/files.h"

namespace veldra::document {
namespace {

using Json = nlohmann::json;

// Rounds in double to a hundredth: 98.4567 becomes 9845.67, rounds to 9846, and is stored as
// 98.46.
double hundredths(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

Json blocks_json(const std::vector<TextBlock>& blocks) {
  Json out = Json::array();
  for (const TextBlock& b : blocks) {
    Json styled = Json::array();
    // Each span is flattened into three numbers: start, end, style bits. The list's length is
    // therefore a multiple of 3, which blocks_of checks.
    for (const StyledSpan& s : b.styled) {
      styled.push_back(s.start);
      styled.push_back(s.end);
      styled.push_back((s.bold ? 1 : 0) | (s.italic ? 2 : 0));
    }
    // The order of these seven values must match the indices blocks_of reads: e[0] start, e[1]
    // end, e[2] to e[5] table, row, cell, box, e[6] the spans.
    out.push_back(Json::array({b.start, b.end, b.table, b.row, b.cell, b.box, std::move(styled)}));
  }
  return out;
}

// A field of the wrong type throws, as for the rest of the file.
std::expected<std::vector<TextBlock>, std::string> blocks_of(const Json& j, std::size_t size) {
  std::vector<TextBlock> out;
  if (!j.is_array()) return std::unexpected("the blocks are not a list");
  for (const Json& e : j) {
    // The shape is checked before any element is read, so the reads of e[6][k + 2] below stay
    // inside the list.
    if (!e.is_array() || e.size() != 7 || !e[6].is_array() || e[6].size() % 3 != 0) {
      return std::unexpected("a block is damaged");
    }
    // The braced list follows TextBlock's member order: start, end, styled (left empty and filled
    // below), then table, row, cell, box.
    TextBlock b{e[0].get<std::uint32_t>(), e[1].get<std::uint32_t>(), {},
                e[2].get<std::int32_t>(),  e[3].get<std::int32_t>(),  e[4].get<std::int32_t>(),
                e[5].get<std::int32_t>()};
    // `size` is the text's byte count and `end` is exclusive. For 10 bytes of text, [4, 10) passes
    // and [4, 11) fails.
    if (b.start > b.end || b.end > size) return std::unexpected("a block lies outside the text");
    for (std::size_t k = 0; k < e[6].size(); k += 3) {
      const auto style = e[6][k + 2].get<int>();
      StyledSpan s{e[6][k].get<std::uint32_t>(), e[6][k + 1].get<std::uint32_t>(), (style & 1) != 0,
                   (style & 2) != 0};
      // A span must lie within its block. For block [4, 10), the span [4, 6) passes and [2, 6)
      // fails.
      if (s.start > s.end || s.start < b.start || s.end > b.end) {
        return std::unexpected("a styled stretch lies outside its block");
      }
      b.styled.push_back(s);
    }
    out.push_back(std::move(b));
  }
  return out;
}

Json pictures_json(const std::vector<DocxPicture>& pictures) {
  Json out = Json::array();
  for (const DocxPicture& p : pictures) {
    // These key names must match the e.at lookups in pictures_of.
    out.push_back(Json{{"index", p.index},
                       {"entry", p.entry},
                       {"ordinal", p.ordinal},
                       {"rel", p.rel_id},
                       {"media", p.media},
                       {"format", p.format},
                       {"at", p.at},
                       {"block", p.block},
                       {"widthEmu", p.width_emu},
                       {"heightEmu", p.height_emu},
                       {"widthPx", p.width_px},
                       {"heightPx", p.height_px},
                       {"alt", p.alt},
                       {"title", p.title}});
  }
  return out;
}

std::expected<std::vector<DocxPicture>, std::string> pictures_of(const Json& j, std::size_t size) {
  if (!j.is_array()) return std::unexpected("the pictures are not a list");
  std::vector<DocxPicture> out;
  for (const Json& e : j) {
    // Each field is looked up with at(), so a missing key throws and ends in read_page_file's
    // catch.
    DocxPicture p{e.at("index").get<std::uint32_t>(),   e.at("entry").get<std::string>(),
                  e.at("ordinal").get<std::uint32_t>(), e.at("rel").get<std::string>(),
                  e.at("media").get<std::string>(),     e.at("format").get<std::string>(),
                  e.at("at").get<std::uint32_t>(),      e.at("block").get<std::int32_t>(),
                  e.at("widthEmu").get<std::int64_t>(), e.at("heightEmu").get<std::int64_t>(),
                  e.at("widthPx").get<std::uint32_t>(), e.at("heightPx").get<std::uint32_t>(),
                  e.at("alt").get<std::string>(),       e.at("title").get<std::string>()};
    // `at` may equal the size: a picture may stand after the last byte of the text.
    if (p.at > size) return std::unexpected("a picture lies outside the text");
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

std::expected<void, std::string> write_page_file(const std::filesystem::path& path,
                                                 const PdfPage& page) {
  Json offsets = Json::array();
  Json boxes = Json::array();
  // Each character adds one offset and four box numbers, so boxes ends four times as long as
  // offsets, which read_page_file requires.
  for (const PdfChar& c : page.chars) {
    offsets.push_back(c.offset);
    for (float v : {c.box.x0, c.box.y0, c.box.x1, c.box.y1}) boxes.push_back(hundredths(v));
  }
  Json j{{"page", page.page_number},
         {"width", hundredths(page.width)},
         {"height", hundredths(page.height)},
         {"textLayer", page.has_text_layer},
         {"ocr", page.ocr},
         {"text", page.text},
         {"offsets", std::move(offsets)},
         {"boxes", std::move(boxes)}};
  // The optional members are written only when they are set. read_page_file reads each absent one
  // as its default, so a plain PDF page file holds only the base keys.
  if (!page.ocr_words.empty()) j["ocrWords"] = ocr_words_json(page.ocr_words);
  if (page.only_pictures) j["onlyPictures"] = true;
  if (!page.part.empty()) {
    j["part"] = page.part;
    j["partNumber"] = page.part_number;
  }
  if (!page.blocks.empty()) j["blocks"] = blocks_json(page.blocks);
  if (!page.pictures.empty()) j["pictures"] = pictures_json(page.pictures);
  // The text came from the file and may hold bytes that are not UTF-8; they are replaced
  // rather than refused, so one odd character does not lose the page.
  return util::write_file(path, j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::expected<PdfPage, std::string> read_page_file(const std::filesystem::path& path) {
  auto bytes = util::read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  // With exceptions off, bad JSON parses to a discarded value that is not an object. Malformed
  // bytes therefore give "not a page file" and throw nothing.
  const Json j = Json::parse(*bytes, nullptr, false);
  if (!j.is_object()) return std::unexpected("not a page file");
  PdfPage page;
  try {
    page.page_number = j.at("page").get<std::uint32_t>();
    page.width = j.at("width").get<float>();
    page.height = j.at("height").get<float>();
    page.has_text_layer = j.at("textLayer").get<bool>();
    // value() supplies defaults for keys a file may lack, while at() is used for keys every file
    // must have and throws when one is absent.
    page.ocr = j.value("ocr", false);
    page.only_pictures = j.value("onlyPictures", false);
    page.text = j.at("text").get<std::string>();
    page.part = j.value("part", std::string());
    page.part_number = j.value("partNumber", std::uint32_t{0});
    if (j.contains("blocks")) {
      // The text is read before blocks and pictures because their ranges are checked against its
      // byte size.
      auto blocks = blocks_of(j["blocks"], page.text.size());
      if (!blocks) return std::unexpected(blocks.error());
      page.blocks = std::move(*blocks);
    }
    if (j.contains("pictures")) {
      auto pictures = pictures_of(j["pictures"], page.text.size());
      if (!pictures) return std::unexpected(pictures.error());
      page.pictures = std::move(*pictures);
    }
    const Json& offsets = j.at("offsets");
    const Json& boxes = j.at("boxes");
    // Three characters need twelve box numbers; any other count refuses the file.
    if (!offsets.is_array() || !boxes.is_array() || boxes.size() != offsets.size() * 4) {
      return std::unexpected("the boxes do not match the characters");
    }
    page.chars.reserve(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const auto offset = offsets[i].get<std::uint32_t>();
      // An offset indexes a byte of the text, so it must be strictly below the size, unlike a
      // block's exclusive end.
      if (offset >= page.text.size()) return std::unexpected("a character lies outside the text");
      page.chars.push_back({offset,
                            {boxes[4 * i].get<float>(), boxes[4 * i + 1].get<float>(),
                             boxes[4 * i + 2].get<float>(), boxes[4 * i + 3].get<float>()}});
    }
    if (const auto words = j.find("ocrWords"); words != j.end()) {
      auto read = ocr_words_of(*words);
      if (!read) return std::unexpected(read.error());
      for (const PdfOcrWord& w : *read) {
        // The sum is taken in 64 bits: offset 4000000000 plus length 400000000 gives 4400000000,
        // which is compared whole rather than wrapped into 32 bits.
        if (w.offset + std::uint64_t{w.length} > page.text.size()) {
          return std::unexpected("an OCR word lies outside the text");
        }
      }
      page.ocr_words = std::move(*read);
    }
  } catch (const Json::exception&) {
    return std::unexpected("a field is missing or of the wrong type");
  }
  return page;
}

Json ocr_words_json(const std::vector<PdfOcrWord>& words) {
  Json out = Json::array();
  for (const PdfOcrWord& w : words) {
    // The confidence is widened to uint32 so that all three values share the initializer list's
    // type.
    for (std::uint32_t v : {w.offset, w.length, std::uint32_t{w.confidence}}) out.push_back(v);
  }
  return out;
}

std::expected<std::vector<PdfOcrWord>, std::string> ocr_words_of(const Json& list) {
  const auto damaged = std::unexpected(std::string("the OCR words are damaged"));
  // Every word takes exactly three numbers, so a list whose length is not a multiple of 3 is
  // refused before any is read.
  if (!list.is_array() || list.size() % 3 != 0) return damaged;
  std::vector<PdfOcrWord> words;
  words.reserve(list.size() / 3);
  for (std::size_t i = 0; i < list.size(); i += 3) {
    for (std::size_t k = i; k < i + 3; ++k) {
      // Each value must be an unsigned JSON integer that fits in 32 bits before get<std::uint32_t>
      // reads it. A negative or oversized number is refused as damage rather than narrowed.
      if (!list[k].is_number_unsigned() || list[k].get<std::uint64_t>() > UINT32_MAX) {
        return damaged;
      }
    }
    const auto confidence = list[i + 2].get<std::uint32_t>();
    // Capping at 100 keeps the narrowing to uint8 exact.
    if (confidence > 100) return damaged;
    words.push_back({list[i].get<std::uint32_t>(), list[i + 1].get<std::uint32_t>(),
                     static_cast<std::uint8_t>(confidence)});
  }
  return words;
}

}  // namespace veldra::document
