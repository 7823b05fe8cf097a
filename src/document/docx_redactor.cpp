// Clean copy of a DOCX package: approved texts replaced in the character data of the main
// part and of the other parts that carry the document's text (headers, footers, notes,
// comments, properties), and in the targets of external links. Every other entry is copied
// unchanged.
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "document/docx_parts.h"
#include "document/docx_pictures.h"
#include "document/docx_text_rule.h"
#include "document/redactor.h"
#include "document/text_match.h"
#include "document/xml_names.h"
#include "document/xml_tags.h"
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

using xml::Attribute;
using xml::attributes_of;
using xml::element_name;
using xml::is_space;
using xml::local_name;
using xml::markup_end;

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
// `out` is scratch space whose capacity the next call reuses: a document sees one call per
// redaction, and fresh buffers for each would spend most of the time in page faults.
void replace_all(std::string& text, std::string_view from, std::string_view to, std::string& out) {
  std::size_t at = text.find(from);
  if (at == std::string::npos) return;
  out.clear();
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
  text.swap(out);
}

using docx_text::Mark;

// What a piece of markup means to the text the reader extracts.
Mark mark_of(std::string_view tag) {
  if (tag.size() < 3 || tag[0] != '<' || tag[1] == '!' || tag[1] == '?') return Mark::kOther;
  const std::string_view name = element_name(tag);
  if (tag[1] == '/') return docx_text::end_tag_mark(name);
  return docx_text::start_tag_mark(name, [&]() -> std::optional<std::string_view> {
    for (const Attribute& a : attributes_of(tag)) {
      if (a.name == "xml:space") return tag.substr(a.value_at, a.value_size);
    }
    return std::nullopt;
  });
}

// The same for the text of tracked deletions, which the reader lists apart, one line per
// deletion (docx_parts.h): Word splits a deleted phrase over runs as freely as any other, so
// an approved text must be found across them too, and never across a deletion's edge.
Mark deleted_mark_of(std::string_view tag) {
  if (tag.size() < 3 || tag[0] != '<' || tag[1] == '!' || tag[1] == '?') return Mark::kOther;
  const std::string_view local = local_name(element_name(tag));
  if (tag[1] == '/') {
    if (local == "delText") return Mark::kTextOff;
    return local == "del" ? Mark::kLineEnd : Mark::kOther;
  }
  if (local != "delText" || tag.ends_with("/>")) return Mark::kOther;
  return mark_of("<w:t" + std::string(tag.substr(1 + element_name(tag).size())));
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Character data with its references resolved. `literal` holds one flag per byte: 1 when
// the byte stood in the source as is (only those are trimmed, as the reader does).
struct Decoded {
  std::string text;
  std::string literal;
};

Decoded decode(std::string_view src) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  Decoded d;
  for (std::size_t i = 0; i < src.size();) {
    if (src[i] == '&') {
      std::string_view rest = src.substr(i + 1);
      bool done = false;
      for (const auto& [name, c] : kNamed) {
        if (rest.starts_with(name)) {
          d.text += c;
          d.literal += '\0';
          i += 1 + name.size();
          done = true;
          break;
        }
      }
      if (!done && rest.starts_with('#')) {
        const std::size_t semi = rest.find(';');
        const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
        std::uint32_t cp = 0;
        const char* first = rest.data() + (hex ? 2 : 1);
        const char* last = rest.data() + (semi == std::string_view::npos ? 0 : semi);
        if (semi != std::string_view::npos && first < last) {
          auto [p, ec] = std::from_chars(first, last, cp, hex ? 16 : 10);
          if (ec == std::errc() && p == last && cp <= 0x10FFFF) {
            const std::size_t before = d.text.size();
            append_utf8(d.text, cp);
            d.literal.append(d.text.size() - before, '\0');
            i += 1 + semi + 1;
            done = true;
          }
        }
      }
      if (done) continue;
    }
    d.text += src[i++];
    d.literal += '\1';
  }
  return d;
}

std::string escape_character_data(std::string_view s) {
  std::string out = escape_xml(s);
  // A raw carriage return would be read back as a line feed.
  std::string fixed;
  for (char c : out) {
    if (c == '\r') {
      fixed += "&#13;";
    } else {
      fixed += c;
    }
  }
  return fixed;
}

// The text the reader extracts from a part (see docx_text_rule.h), built from the character
// data joined with "<" in place of each piece of markup. Each segment is one piece's
// contribution: its trimmed text, decoded when the piece holds references.
struct ReaderText {
  struct Segment {
    std::size_t piece_at, piece_size;  // the piece's source in the joined text
    std::size_t begin, end;            // the trimmed text, in the decoded piece
    std::size_t at;                    // where that text starts in `text`
    std::size_t decoded;               // index into `decoded`, or npos when the source is plain
  };
  std::string text;
  std::vector<Segment> segments;
  std::vector<Decoded> decoded;

  // The segments an occurrence [at, end) touches: from the first that ends after its start
  // to the last that starts before its end (line feeds between pieces belong to none).
  std::pair<std::size_t, std::size_t> touched(std::size_t at, std::size_t end) const {
    auto first = std::partition_point(segments.begin(), segments.end(), [&](const Segment& s) {
      return s.at + (s.end - s.begin) <= at;
    });
    auto stop =
        std::partition_point(first, segments.end(), [&](const Segment& s) { return s.at < end; });
    return {static_cast<std::size_t>(first - segments.begin()),
            static_cast<std::size_t>(stop - segments.begin())};
  }

  // Whether the plain substitution in the source can miss an occurrence: one that spans
  // pieces, or one that a reference other than the four escapes helps to spell
  // ("Jo&#227;o").
  bool needs_reader_pass(std::string_view original) const {
    for (std::size_t at = text.find(original); at != std::string::npos;
         at = text.find(original, at + 1)) {
      auto [first, stop] = touched(at, at + original.size());
      if (stop - first >= 2) return true;
      if (stop - first == 1 && segments[first].decoded != std::string::npos) {
        const Segment& s = segments[first];
        const std::string_view literal = decoded[s.decoded].literal;
        const std::size_t from = s.begin + (at > s.at ? at - s.at : 0);
        const std::size_t to = std::min(s.end, s.begin + (at + original.size() - s.at));
        if (literal.substr(from, to - from).find('\0') != std::string_view::npos) return true;
      }
    }
    return false;
  }
};

ReaderText reader_text(const std::string& joined, std::span<const Mark> marks) {
  ReaderText rt;
  docx_text::TextBuilder builder;
  builder.reserve(joined.size() / 2);
  std::size_t start = 0;
  for (std::size_t i = 0;; ++i) {
    const std::size_t lt = std::min(joined.find('<', start), joined.size());
    if (builder.capturing() && lt > start) {
      const std::string_view src(joined.data() + start, lt - start);
      std::string_view t = src;
      std::string_view literal;
      std::size_t decoded = std::string::npos;
      if (src.find('&') != std::string_view::npos) {
        decoded = rt.decoded.size();
        rt.decoded.push_back(decode(src));
        t = rt.decoded.back().text;
        literal = rt.decoded.back().literal;
      }
      const std::size_t at = builder.text().size();
      const auto kept = builder.piece(t, literal);
      if (kept.begin < kept.end) {
        rt.segments.push_back({start, lt - start, kept.begin, kept.end, at, decoded});
      } else if (decoded != std::string::npos) {
        rt.decoded.pop_back();
      }
    }
    if (lt == joined.size() || i >= marks.size()) break;
    builder.markup(marks[i]);
    start = lt + 1;
  }
  rt.text = builder.take();
  return rt;
}

// Replaces every occurrence of `original` that the reader's text still holds after the plain
// substitution: across two or more pieces of character data, as Word leaves a word that it
// split into several runs, spelt with references, or written differently as text_match.h
// allows (another case, other spacing, broken over paragraphs), which is how the clean copy
// is checked. The replacement goes where the
// occurrence starts; the rest of it is removed from the pieces that follow.
void replace_in_reader_text(std::string& joined, std::span<const Mark> marks,
                            std::string_view original, std::string_view replacement) {
  const ReaderText rt = reader_text(joined, marks);
  struct Edit {
    std::size_t segment;
    std::size_t from, to;  // in the decoded piece
    bool first;
  };
  // Exact occurrences anywhere (inside words too, as the plain substitution does), and those
  // written otherwise on word boundaries; where the two overlap the first one found wins.
  std::vector<TextRange> ranges;
  for (std::size_t at = rt.text.find(original); at != std::string::npos;
       at = rt.text.find(original, at + original.size())) {
    ranges.push_back(
        {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + original.size())});
  }
  for (const TextRange range : find_occurrences(rt.text, fold_text(rt.text), fold_text(original))) {
    ranges.push_back(range);
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const TextRange& a, const TextRange& b) { return a.begin < b.begin; });
  std::vector<Edit> edits;
  std::size_t covered = 0;
  for (const TextRange range : ranges) {
    if (range.begin < covered) continue;
    covered = range.end;
    const std::size_t at = range.begin, end = range.end;
    auto [first, stop] = rt.touched(at, end);
    if (stop > first) {
      for (std::size_t k = first; k < stop; ++k) {
        const auto& s = rt.segments[k];
        const std::size_t from = k == first && at > s.at ? s.begin + (at - s.at) : s.begin;
        const std::size_t to = k + 1 == stop ? std::min(s.end, s.begin + (end - s.at)) : s.end;
        edits.push_back({k, from, to, k == first});
      }
    }
  }
  if (edits.empty()) return;

  const std::string escaped = escape_xml(replacement);
  std::string out;
  out.reserve(joined.size());
  std::size_t copied = 0;
  for (std::size_t e = 0; e < edits.size();) {
    const auto& s = rt.segments[edits[e].segment];
    const bool plain = s.decoded == std::string::npos;
    const std::string_view t = plain ? std::string_view(joined).substr(s.piece_at, s.piece_size)
                                     : rt.decoded[s.decoded].text;
    std::string piece;
    std::size_t done = 0;
    for (; e < edits.size() && rt.segments[edits[e].segment].piece_at == s.piece_at; ++e) {
      piece.append(t.substr(done, edits[e].from - done));
      if (edits[e].first) piece.append(plain ? escaped : replacement);
      done = edits[e].to;
    }
    piece.append(t.substr(done));
    out.append(joined, copied, s.piece_at - copied);
    out.append(plain ? piece : escape_character_data(piece));
    copied = s.piece_at + s.piece_size;
  }
  out.append(joined, copied);
  joined = std::move(out);
}

// Attributes that hold text a person wrote, not markup: the name, title and alternative
// text of pictures and shapes, the tooltip of a hyperlink, and the author of a comment or a
// tracked change. An approved text is replaced there too; every other attribute stays byte
// for byte.
bool describing_attribute(std::string_view element, std::string_view attribute) {
  const std::string_view e = local_name(element), a = local_name(attribute);
  if (a == "author") return true;
  if (e == "docPr" || e == "cNvPr") return a == "descr" || a == "title" || a == "name";
  return e == "hyperlink" && a == "tooltip";
}

// A cheap test before the attributes of a tag are read.
bool may_hold_describing_attribute(std::string_view tag) {
  if (tag.size() < 3 || tag[1] == '/' || tag[1] == '!' || tag[1] == '?') return false;
  for (std::string_view word : {"docPr", "cNvPr", "hyperlink", "author"}) {
    if (tag.find(word) != std::string_view::npos) return true;
  }
  return false;
}

std::string redact_describing_attributes(std::string_view tag,
                                         std::span<const storage::RedactionRow* const> redactions,
                                         bool text_labels, std::string& scratch) {
  const std::string_view element = element_name(tag);
  std::string out;
  std::size_t copied = 0;
  for (const Attribute& a : attributes_of(tag)) {
    if (!describing_attribute(element, a.name)) continue;
    std::string value(tag.substr(a.value_at, a.value_size));
    for (const storage::RedactionRow* r : redactions) {
      if (r->original_text.empty()) continue;
      // Escaped for either quote, since the value may sit between single quotes.
      std::string to = escape_xml(replacement_text(*r, text_labels));
      for (std::size_t q = to.find('\''); q != std::string::npos; q = to.find('\'', q)) {
        to.replace(q, 1, "&apos;");
      }
      replace_all(value, escape_xml(r->original_text), to, scratch);
    }
    out.append(tag, copied, a.value_at - copied);
    out.append(value);
    copied = a.value_at + a.value_size;
  }
  out.append(tag, copied);
  return out;
}

// For each redaction, whether `text` holds an occurrence of its text written otherwise than
// the text itself, which the plain substitution cannot see. One pass for all of them.
std::vector<bool> inexact_occurrences(std::string_view text,
                                      std::span<const storage::RedactionRow* const> redactions) {
  const TextSet set = TextSet::of(
      redactions,
      [](const storage::RedactionRow* r) -> const std::string& { return r->original_text; });
  std::vector<bool> inexact(redactions.size(), false);
  for (const auto& hit : set.find_all(text, fold_text(text))) {
    const std::string& original = redactions[hit.needle]->original_text;
    if (text.substr(hit.range.begin, hit.range.end - hit.range.begin) != original) {
      inexact[hit.needle] = true;
    }
  }
  return inexact;
}

// What removing the approved marks on pictures changes in the package; nothing without any.
std::expected<docx_pictures::PictureEdits, std::string> picture_edits(
    std::string_view package, ZipReader& zip, std::span<const storage::RedactionRow> redactions,
    const ZipLimits& limits) {
  std::set<std::uint32_t> marked;
  for (const auto& r : redactions) {
    if (r.status == "approved" && r.picture && *r.picture >= 0) {
      marked.insert(static_cast<std::uint32_t>(*r.picture));
    }
  }
  if (marked.empty()) return docx_pictures::PictureEdits{};
  auto pictures = docx_parts::pictures_of_package(package, limits);
  if (!pictures) return Error(pictures.error());
  return docx_pictures::blank_marked_pictures(zip, *pictures, marked);
}

// The entry as the clean copy holds it before its texts are replaced.
std::expected<std::string, std::string> edited_or_read(ZipReader& zip, std::uint64_t index,
                                                       const docx_pictures::PictureEdits& edits) {
  if (auto it = edits.replaced.find(zip.name(index)); it != edits.replaced.end()) {
    return it->second;
  }
  return zip.read(index);
}

}  // namespace

bool holds_document_text(std::string_view name) {
  auto numbered = [&](std::string_view stem) {
    if (!name.starts_with(stem) || !name.ends_with(".xml")) return false;
    const std::string_view digits = name.substr(stem.size(), name.size() - stem.size() - 4);
    return std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
  };
  return numbered("word/header") || numbered("word/footer") || numbered("customXml/item") ||
         name == "word/footnotes.xml" || name == "word/endnotes.xml" ||
         name == "word/comments.xml" || name == "word/people.xml" || name == "docProps/core.xml" ||
         name == "docProps/app.xml" || name == "docProps/custom.xml";
}

bool is_relationships_part(std::string_view name) {
  return name.starts_with("word/_rels/") && name.ends_with(".rels");
}

std::string replace_in_link_targets(std::string_view rels,
                                    std::span<const storage::RedactionRow* const> redactions,
                                    bool text_labels) {
  auto percent_encoded = [](std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '.' || c == '_' || c == '~') {
        out += static_cast<char>(c);
      } else {
        out += fmt::format("%{:02X}", c);
      }
    }
    return out;
  };

  std::string out;
  out.reserve(rels.size());
  std::size_t copied = 0;
  for (std::size_t lt = rels.find('<'); lt != std::string_view::npos; lt = rels.find('<', lt + 1)) {
    const std::size_t end = markup_end(rels, lt);
    const std::string_view tag = rels.substr(lt, end - lt);
    if (!tag.starts_with("<Relationship") || tag.starts_with("<Relationships")) continue;
    const auto attributes = attributes_of(tag, lt);
    auto value = [&](std::string_view name) -> std::optional<Attribute> {
      for (const auto& a : attributes) {
        if (a.name == name) return a;
      }
      return std::nullopt;
    };
    const auto mode = value("TargetMode");
    const auto target = value("Target");
    if (!mode || !target || rels.substr(mode->value_at, mode->value_size) != "External") continue;
    std::string text(rels.substr(target->value_at, target->value_size));
    std::string scratch;
    bool changed = false;
    for (const storage::RedactionRow* r : redactions) {
      if (r->original_text.empty()) continue;
      const std::string to = percent_encoded(replacement_text(*r, text_labels));
      for (const std::string& from : {escape_xml(r->original_text), r->original_text}) {
        if (text.find(from) == std::string::npos) continue;
        replace_all(text, from, to, scratch);
        changed = true;
      }
    }
    if (!changed) continue;
    out.append(rels, copied, target->value_at - copied);
    out.append(text);
    copied = target->value_at + target->value_size;
  }
  out.append(rels, copied);
  return out;
}

std::string replace_in_character_data(std::string_view xml,
                                      std::span<const storage::RedactionRow* const> redactions,
                                      bool text_labels) {
  // Character data joined with "<" between the pieces: no search or replacement text holds
  // a bare "<" (escaped forms never do and raw forms with one are not searched), so no
  // match can span two pieces and the pieces come apart again at the same places.
  std::vector<std::string_view> markup;
  std::vector<Mark> marks, deleted_marks;
  std::string text;
  text.reserve(xml.size());
  for (std::size_t i = 0; i < xml.size();) {
    const std::size_t lt = std::min(xml.find('<', i), xml.size());
    text.append(xml.substr(i, lt - i));
    if (lt == xml.size()) break;
    const std::size_t end = markup_end(xml, lt);
    markup.push_back(xml.substr(lt, end - lt));
    marks.push_back(mark_of(markup.back()));
    deleted_marks.push_back(deleted_mark_of(markup.back()));
    text += '<';
    i = end;
  }

  // Whether a text needs the reader pass is read off the source: earlier replacements add
  // labels, never text of the document, so they cannot make a text cross pieces.
  const ReaderText source_text = reader_text(text, marks);
  const std::vector<bool> inexact = inexact_occurrences(source_text.text, redactions);
  const ReaderText deleted_text = reader_text(text, deleted_marks);
  const std::vector<bool> deleted_inexact = inexact_occurrences(deleted_text.text, redactions);

  std::string scratch;
  scratch.reserve(text.size());
  for (std::size_t k = 0; k < redactions.size(); ++k) {
    const storage::RedactionRow* r = redactions[k];
    if (r->original_text.empty()) continue;
    const std::string with = replacement_text(*r, text_labels);
    const std::string to = escape_xml(with);
    const std::string from = escape_xml(r->original_text);
    replace_all(text, from, to, scratch);
    if (from != r->original_text && r->original_text.find('<') == std::string::npos) {
      replace_all(text, r->original_text, to, scratch);
    }
    if (inexact[k] || source_text.needs_reader_pass(r->original_text)) {
      replace_in_reader_text(text, marks, r->original_text, with);
    }
    if (deleted_inexact[k] || deleted_text.needs_reader_pass(r->original_text)) {
      replace_in_reader_text(text, deleted_marks, r->original_text, with);
    }
  }

  std::string out;
  out.reserve(text.size() + xml.size() / 2);
  std::size_t piece = 0;
  for (const std::string_view m : markup) {
    const std::size_t lt = text.find('<', piece);
    out.append(text, piece, lt - piece);
    if (may_hold_describing_attribute(m)) {
      out.append(redact_describing_attributes(m, redactions, text_labels, scratch));
    } else {
      out.append(m);
    }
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
  auto edits = picture_edits(package, *zip, redactions, limits);
  if (!edits) return Error(edits.error());
  auto xml = edited_or_read(*zip, *main_index, *edits);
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
    if (edits->dropped.contains(name)) continue;
    std::string_view content;
    if (i == *main_index) {
      content = changed;
    } else {
      auto data = edited_or_read(*zip, i, *edits);
      if (!data) return fail(fmt::format("Failed to read entry: {}", data.error()));
      if (holds_document_text(name)) {
        *data = replace_in_character_data(*data, approved, text_labels);
      } else if (is_relationships_part(name)) {
        *data = replace_in_link_targets(*data, approved, text_labels);
      }
      contents.push_back(std::move(*data));
      content = contents.back();
    }
    if (auto r = writer->add(name, content, zip->compression(i)); !r) {
      return fail(fmt::format("Failed to start zip entry: {}", r.error()));
    }
  }
  for (const auto& [name, content] : edits->added) {
    if (auto r = writer->add(name, content, ZIP_CM_DEFLATE); !r) {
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
