/*
 * Turns a DOCX package's bytes into a list of PageText parts: the body first, then headers and
 * footers in number order, footnotes, endnotes and comments, and last four gathered parts (tracked
 * changes, alternative texts, links, properties). Each XML part is read through PackageReader,
 * which adds the entry name to errors and requires valid UTF-8. It is then cut into items by
 * docx_parser::texts_of_part_xml, and its pictures are resolved to media entries through the
 * part's relationships file. Collected gathers parts and side texts across the steps and numbers
 * pictures in the order parts are kept; page numbers are assigned at the end from list position.
 */
#include "document/docx_parts.h"

#include <expat.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "document/docx_parser.h"
#include "document/docx_pictures.h"
#include "document/xml_names.h"
#include "util/utf8.h"

namespace veldra::document::docx_parts {
namespace {

using Error = std::unexpected<std::string>;
using docx_parser::PartItem;
using docx_parser::PartTexts;

// Returns a view into the same storage as `t`, so it is valid only while the caller's string
// lives.
std::string_view trimmed(std::string_view t) {
  while (!t.empty() && xml::is_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && xml::is_space(t.back())) t.remove_suffix(1);
  return t;
}

// Lines of text, each once, in the order first met.
std::string lines_of(const std::vector<std::string>& texts) {
  // The views point into `texts`, which outlives the loop, so comparing against them stays valid;
  // e.g. {" a ", "b", "a"} gives "a\nb\n", and blank entries add nothing.
  std::vector<std::string_view> seen;
  std::string out;
  for (const std::string& t : texts) {
    const std::string_view line = trimmed(t);
    if (line.empty() || std::find(seen.begin(), seen.end(), line) != seen.end()) continue;
    seen.push_back(line);
    out.append(line);
    out += '\n';
  }
  return out;
}

bool blank(std::string_view text) { return trimmed(text).empty(); }

// Runs expat over `xml`; `on_start` gets each element's local name and attributes, `on_end`
// each end with the character data met since the element's last child started or ended.
struct LeafReader {
  using Start = std::function<void(std::string_view local, const XML_Char** attributes)>;
  using End = std::function<void(std::string_view local, std::string_view text)>;

  // Parses in one call with the final flag set. The text buffer is cleared at every start and end,
  // so for `<p>x<b>y</b>z</p>` the end of b sees "y" and the end of p sees only "z".
  static std::expected<void, std::string> run(std::string_view xml, const Start& on_start,
                                              const End& on_end) {
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                        XML_ParserFree);
    if (!parser) return Error("XML parse error: out of memory");
    // The reader holds the callbacks by reference; they belong to the caller and outlive this
    // local object.
    LeafReader r{on_start, on_end, {}};
    XML_SetUserData(parser.get(), &r);
    XML_SetElementHandler(
        parser.get(),
        [](void* u, const XML_Char* name, const XML_Char** attributes) {
          auto* self = static_cast<LeafReader*>(u);
          self->text.clear();
          if (self->on_start) self->on_start(xml::local_name(name), attributes);
        },
        [](void* u, const XML_Char* name) {
          auto* self = static_cast<LeafReader*>(u);
          if (self->on_end) self->on_end(xml::local_name(name), self->text);
          self->text.clear();
        });
    XML_SetCharacterDataHandler(parser.get(), [](void* u, const XML_Char* s, int len) {
      static_cast<LeafReader*>(u)->text.append(s, static_cast<std::size_t>(len));
    });
    // expat takes an int length, so larger inputs go to the error return instead of being cast
    // down.
    if (xml.size() > static_cast<std::size_t>(INT32_MAX) ||
        XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR) {
      return Error(fmt::format("XML parse error: {} at line {}",
                               XML_ErrorString(XML_GetErrorCode(parser.get())),
                               XML_GetCurrentLineNumber(parser.get())));
    }
    return {};
  }

  const Start& on_start;
  const End& on_end;
  std::string text;
};

// expat passes attributes as name/value pairs ending in a null name; matching is by local name, so
// any prefix is ignored, and the first match wins.
std::optional<std::string_view> attribute(const XML_Char** attributes, std::string_view local) {
  for (const XML_Char** a = attributes; a[0]; a += 2) {
    if (xml::local_name(a[0]) == local) return a[1];
  }
  return std::nullopt;
}

// The properties a person writes; dates, counters and the producing program's name are left
// out, as no person stands behind them.
bool person_written_property(std::string_view entry, std::string_view local) {
  // In core.xml every element counts except the root and the listed date and counter elements;
  // app.xml keeps only the named elements and the string values of its vectors.
  if (entry == "docProps/core.xml") {
    return local != "coreProperties" && local != "created" && local != "modified" &&
           local != "lastPrinted" && local != "revision";
  }
  if (entry == "docProps/app.xml") {
    return local == "Company" || local == "Manager" || local == "HyperlinkBase" ||
           local == "lpstr" || local == "lpwstr";
  }
  // Reached for any other entry; add_properties only passes the three docProps names.
  return local == "lpwstr" || local == "lpstr" || local == "bstr";  // custom.xml
}

// The number N of an entry named `<stem>N.xml`, if it is one.
std::optional<std::uint32_t> numbered(std::string_view name, std::string_view stem) {
  // With stem "word/header", "word/header12.xml" gives 12, while "word/header.xml" (empty digits)
  // and "word/headerA.xml" (no digits parsed) give nothing.
  if (!name.starts_with(stem) || !name.ends_with(".xml")) return std::nullopt;
  const std::string_view digits = name.substr(stem.size(), name.size() - stem.size() - 4);
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return n;
}

// Reads leading digits only; from_chars leaves n at 0 on failure, so "3" gives 3 and "x" or "-1"
// give 0.
std::uint32_t number_of(std::string_view id) {
  std::uint32_t n = 0;
  std::from_chars(id.data(), id.data() + id.size(), n);
  return n;
}

class PackageReader {
 public:
  explicit PackageReader(ZipReader& zip) : zip_(zip) {}

  // The entry's text; nothing when the package has no such entry.
  std::expected<std::optional<std::string>, std::string> read(const std::string& name) {
    // A lookup failure counts as an absent entry, not an error.
    auto index = zip_.locate(name);
    if (!index) return std::nullopt;
    auto xml = read_at(*index);
    if (!xml) return Error(xml.error());
    return std::optional<std::string>(std::move(*xml));
  }

  // The text of the entry at `index` (names() gives them in that order).
  std::expected<std::string, std::string> read_at(std::uint64_t index) {
    const std::string name = zip_.name(index);
    auto xml = zip_.read(index);
    if (!xml) return Error(fmt::format("Failed to read {}: {}", name, xml.error()));
    // The check runs before the text reaches expat, whose parser is created for UTF-8.
    if (!util::is_valid_utf8(*xml)) {
      return Error(fmt::format("Failed to read {}: stream did not contain valid UTF-8", name));
    }
    return std::move(*xml);
  }

  // The entry's bytes as they are (a picture's media); nothing when there is no such entry.
  std::expected<std::optional<std::string>, std::string> read_bytes(const std::string& name) {
    auto index = zip_.locate(name);
    if (!index) return std::nullopt;
    auto bytes = zip_.read(*index);
    if (!bytes) return Error(fmt::format("Failed to read {}: {}", name, bytes.error()));
    return std::optional<std::string>(std::move(*bytes));
  }

  // Listed in index order, so position i here matches read_at(i).
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (std::uint64_t i = 0; i < zip_.size(); ++i) out.push_back(zip_.name(i));
    return out;
  }

 private:
  ZipReader& zip_;
};

// Parts keep the order they are added in; `pictures` counts the pictures of kept parts, so each
// picture gets a package-wide index.
struct Collected {
  std::vector<PageText> parts;
  std::vector<std::string> changes, descriptions, links, properties;
  std::uint32_t pictures = 0;

  // A part that shows only pictures (a header's logo) is kept, so they can be seen and marked.
  void add(std::string part, std::uint32_t number, std::string text,
           std::vector<TextBlock> blocks = {}, std::vector<DocxPicture> shown = {}) {
    // A part with blank text and no pictures is skipped before indexing, so indices stay
    // consecutive; page number 0 is a placeholder, renumbered at the end.
    if (blank(text) && shown.empty()) return;
    for (DocxPicture& p : shown) p.index = pictures++;
    parts.push_back({0, std::move(text), std::move(part), number, std::move(blocks)});
    parts.back().pictures = std::move(shown);
  }
  void keep_side_texts(PartTexts& t) {
    // Deletion texts come before author names in `changes`; lines_of later drops repeats across
    // all parts.
    for (auto* list : {&t.deletions, &t.change_authors}) {
      changes.insert(changes.end(), list->begin(), list->end());
    }
    descriptions.insert(descriptions.end(), t.descriptions.begin(), t.descriptions.end());
    links.insert(links.end(), t.tooltips.begin(), t.tooltips.end());
  }
};

// Where the pictures of the part `entry` take their bytes from, and what those bytes are.
std::expected<void, std::string> resolve_pictures(PackageReader& package, const std::string& entry,
                                                  std::vector<DocxPicture>& pictures) {
  // With no pictures, the relationships file is never read.
  if (pictures.empty()) return {};
  const std::string rels_name = docx_pictures::relationships_of(entry);
  auto rels = package.read(rels_name);
  if (!rels) return Error(rels.error());
  std::map<std::string, std::string, std::less<>> media_of;  // relationship id -> entry
  if (*rels) {
    auto r = LeafReader::run(
        **rels,
        [&](std::string_view local, const XML_Char** attributes) {
          // A Relationship without TargetMode compares unequal to "External" and is kept, so only
          // explicit external targets are skipped.
          if (local != "Relationship" || attribute(attributes, "TargetMode") == "External") return;
          auto id = attribute(attributes, "Id");
          auto target = attribute(attributes, "Target");
          // If an Id repeats, the later target replaces the earlier one.
          if (id && target)
            media_of[std::string(*id)] = docx_pictures::resolve_target(entry, *target);
        },
        {});
    if (!r) return Error(fmt::format("Failed to read {}: {}", rels_name, r.error()));
  }
  // Every picture gets its part's entry. Those with no matching relationship or missing media keep
  // their default media, format and size.
  for (DocxPicture& p : pictures) {
    p.entry = entry;
    const auto it = media_of.find(p.rel_id);
    if (it == media_of.end()) continue;
    auto bytes = package.read_bytes(it->second);
    if (!bytes) return Error(bytes.error());
    // A relationship pointing at an entry the package lacks is not an error.
    if (!*bytes) continue;
    p.media = it->second;
    auto facts = docx_pictures::image_facts(**bytes);
    p.format = std::move(facts.format);
    p.width_px = facts.width;
    p.height_px = facts.height;
  }
  return {};
}

// Reads one part through the text rule, cut into `item` elements when one is named.
std::expected<std::optional<PartTexts>, std::string> part_texts(PackageReader& package,
                                                                const std::string& name,
                                                                std::string_view item = {}) {
  auto xml = package.read(name);
  if (!xml) return Error(xml.error());
  // An absent part gives nothing; callers treat that as a part to skip.
  if (!*xml) return std::nullopt;
  auto texts = docx_parser::texts_of_part_xml(**xml, item);
  if (!texts) return Error(fmt::format("Failed to read {}: {}", name, texts.error()));
  // Every item of the part resolves against the same relationships file.
  for (PartItem& i : texts->items) {
    if (auto r = resolve_pictures(package, name, i.pictures); !r) return Error(r.error());
  }
  return std::optional<PartTexts>(std::move(*texts));
}

// Headers or footers, by their number.
std::expected<void, std::string> add_numbered_parts(PackageReader& package, std::string_view stem,
                                                    std::string part, Collected& out) {
  // Sorting by number puts header2 before header10, which plain name order would reverse.
  std::vector<std::pair<std::uint32_t, std::string>> entries;
  for (const std::string& name : package.names()) {
    if (auto n = numbered(name, stem)) entries.emplace_back(*n, name);
  }
  std::sort(entries.begin(), entries.end());
  for (const auto& [n, name] : entries) {
    auto texts = part_texts(package, name);
    if (!texts) return Error(texts.error());
    out.keep_side_texts(**texts);
    // Called without an item name, so the whole part is the one item.
    PartItem& whole = (*texts)->items.front();
    out.add(part, n, std::move(whole.text), std::move(whole.blocks), std::move(whole.pictures));
  }
  return {};
}

std::expected<void, std::string> add_notes(PackageReader& package, const std::string& name,
                                           std::string_view item, Collected& out) {
  auto texts = part_texts(package, name, item);
  if (!texts) return Error(texts.error());
  if (!*texts) return {};
  out.keep_side_texts(**texts);
  // Comments are numbered by position, from 1; footnotes and endnotes by their id.
  std::uint32_t order = 0;
  for (PartItem& note : (*texts)->items) {
    ++order;
    if (item == "comment") {
      // The author's name is a line of its own before the text, so the text's blocks move down.
      std::vector<TextBlock> blocks;
      std::string text;
      if (!note.author.empty()) {
        text = note.author + "\n";
        blocks.push_back({0, static_cast<std::uint32_t>(note.author.size())});
      }
      // E.g. author "Ann" gives text "Ann\n" and a block {0,3}, so shift is 4 and a note block
      // {0,5} becomes {4,9}; without an author the shift is 0.
      const auto shift = static_cast<std::uint32_t>(text.size());
      for (TextBlock& b : note.blocks) {
        b.start += shift;
        b.end += shift;
        for (StyledSpan& span : b.styled) {
          span.start += shift;
          span.end += shift;
        }
        blocks.push_back(std::move(b));
      }
      // Picture positions move by the same shift so they still point at their place in the longer
      // text.
      for (DocxPicture& p : note.pictures) p.at += shift;
      out.add("comment", order, text + note.text, std::move(blocks), std::move(note.pictures));
    } else {
      // An id without leading digits gives number 0.
      out.add(std::string(item), number_of(note.id), std::move(note.text), std::move(note.blocks),
              std::move(note.pictures));
    }
  }
  return {};
}

std::expected<void, std::string> add_link_targets(PackageReader& package, Collected& out) {
  // Read by index: a name stored in another code page may not be found again by lookup.
  const std::vector<std::string> names = package.names();
  for (std::uint64_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // Only relationship files under word/_rels/ are read, and only their External targets
    // (hyperlink addresses and the like) become links.
    if (!name.starts_with("word/_rels/") || !name.ends_with(".rels")) continue;
    auto xml = package.read_at(i);
    if (!xml) return Error(xml.error());
    auto r = LeafReader::run(
        *xml,
        [&](std::string_view local, const XML_Char** attributes) {
          if (local != "Relationship" || attribute(attributes, "TargetMode") != "External") return;
          if (auto target = attribute(attributes, "Target")) out.links.emplace_back(*target);
        },
        {});
    if (!r) return Error(fmt::format("Failed to read {}: {}", name, r.error()));
  }
  return {};
}

std::expected<void, std::string> add_properties(PackageReader& package, Collected& out) {
  // Each literal becomes a std::string, since read takes a string reference.
  for (const std::string name : {"docProps/core.xml", "docProps/app.xml", "docProps/custom.xml"}) {
    auto xml = package.read(name);
    if (!xml) return Error(xml.error());
    if (!*xml) continue;
    // Only end events are used: each element's text since its last child; container elements
    // mostly yield whitespace, which lines_of drops.
    auto r = LeafReader::run(**xml, {}, [&](std::string_view local, std::string_view text) {
      if (person_written_property(name, local)) out.properties.emplace_back(text);
    });
    if (!r) return Error(fmt::format("Failed to read {}: {}", name, r.error()));
  }
  return {};
}

}  // namespace

std::expected<std::vector<PageText>, std::string> extract_docx_parts_from_bytes(
    std::string_view bytes, const ZipLimits& limits) {
  auto zip = ZipReader::open(bytes);
  if (!zip) return Error(fmt::format("Failed to read DOCX zip: {}", zip.error()));
  // The limits are set after opening, so they apply to the entry reads that follow.
  zip->limits = limits;
  // The main part is required; without it the package is rejected before anything else is read.
  if (auto index = zip->locate("word/document.xml"); !index) {
    return Error(fmt::format("Failed to find document.xml: {}", index.error()));
  }
  PackageReader package(*zip);
  Collected out;

  // The entry was found above, so this gives a value unless reading or parsing fails.
  auto body = part_texts(package, "word/document.xml");
  if (!body) return Error(body.error());
  out.keep_side_texts(**body);
  // The body is a page even when empty: the review always has one to show.
  PartItem& body_text = (*body)->items.front();
  // Body pictures are numbered first, from 0, before any other part adds its own.
  for (DocxPicture& p : body_text.pictures) p.index = out.pictures++;
  out.parts.push_back({0, std::move(body_text.text), "body", 0, std::move(body_text.blocks)});
  // Marks a body that draws pictures but has no text beyond whitespace.
  out.parts.back().only_pictures = (*body)->pictures > 0 && blank(out.parts.back().text);
  out.parts.back().pictures = std::move(body_text.pictures);

  // The steps run in this order, which becomes the order of parts in the result; the first failure
  // ends the extraction.
  for (auto step : {
           std::function([&] { return add_numbered_parts(package, "word/header", "header", out); }),
           std::function([&] { return add_numbered_parts(package, "word/footer", "footer", out); }),
           std::function([&] { return add_notes(package, "word/footnotes.xml", "footnote", out); }),
           std::function([&] { return add_notes(package, "word/endnotes.xml", "endnote", out); }),
           std::function([&] { return add_notes(package, "word/comments.xml", "comment", out); }),
           std::function([&] { return add_link_targets(package, out); }),
           std::function([&] { return add_properties(package, out); }),
       }) {
    if (auto r = step(); !r) return Error(r.error());
  }
  // The gathered side texts go last; each is skipped when it has no lines.
  out.add("trackedChanges", 0, lines_of(out.changes));
  out.add("altText", 0, lines_of(out.descriptions));
  out.add("links", 0, lines_of(out.links));
  out.add("properties", 0, lines_of(out.properties));

  std::uint32_t n = 0;
  // The page number is the part's position, so the body is always page 0.
  for (PageText& p : out.parts) p.page_number = n++;
  return std::move(out.parts);
}

std::expected<std::vector<DocxPicture>, std::string> pictures_of_package(std::string_view package,
                                                                         const ZipLimits& limits) {
  // Pictures are numbered in the order parts are kept and flattened in that same order, so the
  // picture at position i in the result has index i.
  auto parts = extract_docx_parts_from_bytes(package, limits);
  if (!parts) return Error(parts.error());
  std::vector<DocxPicture> out;
  for (PageText& p : *parts) {
    std::move(p.pictures.begin(), p.pictures.end(), std::back_inserter(out));
  }
  return out;
}

}  // namespace veldra::document::docx_parts
