/*
 * Blanks the pictures marked in a DOCX package and collects every entry change a clean copy needs
 * to apply. blank_marked_pictures drives the work. For each distinct marked media file it renders
 * a white PNG or JPEG through MuPDF. It then either overwrites that media in place, or adds a new
 * file, declares the new file's extension and retargets or adds relationships. After that,
 * strip_marked_pictures rewrites each part's XML. Entries is the shared state: each edited entry
 * is read from the zip once, and later calls edit the same string, so changes to content types and
 * relationship parts pile up across pictures. The XML helpers scan raw tags instead of building a
 * tree, so every byte they don't touch is copied unchanged.
 */
#include "document/docx_pictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "document/mupdf_context.h"
#include "document/xml_tags.h"

namespace veldra::document::docx_pictures {
namespace {

using Error = std::unexpected<std::string>;

// Reads `bytes` bytes starting at `at` as an unsigned big-endian number, so 0x01 0x2C gives 300.
// The caller keeps at + bytes within the buffer and bytes at most 4.
std::uint32_t big_endian(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
// Same as big_endian with the low byte first, so 0x2C 0x01 gives 300.
std::uint32_t little_endian(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The size a JPEG's frame header (any SOF marker) states.
ImageFacts jpeg_facts(std::string_view b) {
  ImageFacts f{"jpeg"};
  // Starts just after the two-byte start-of-image marker and walks the segment chain. The at + 9
  // bound keeps the frame header reads at offsets at+5 through at+8 inside the buffer.
  for (std::size_t at = 2; at + 9 < b.size();) {
    // A byte other than FF where a marker should stand ends the walk, and the format comes back
    // with no size.
    if (static_cast<unsigned char>(b[at]) != 0xFF) return f;
    const unsigned marker = static_cast<unsigned char>(b[at + 1]);
    // Extra FF bytes are fill before a marker and are stepped over one at a time.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // Within C0 to CF, the markers C4, C8 and CC do not carry a frame size, so they are skipped
    // like any other segment.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // After the marker, a frame header holds a two-byte length and a one-byte precision, then
      // the height and then the width.
      f.height = big_endian(b, at + 5, 2);
      f.width = big_endian(b, at + 7, 2);
      return f;
    }
    // The stated length counts its own two bytes but not the marker. A segment of length 16
    // therefore moves `at` forward by 18.
    at += 2 + big_endian(b, at + 2, 2);
  }
  return f;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string percent_decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded: "a%20b" becomes "a b", while a trailing
    // "%2" or "%zz" stays as written.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The part a relationship part describes: "word/_rels/document.xml.rels" gives
// "word/document.xml", "_rels/.rels" the package itself ("").
std::string part_of_relationships(std::string_view rels) {
  // Takes out "_rels/" (6 bytes) and the ".rels" suffix (5 bytes). For
  // "word/_rels/document.xml.rels", slash is 5 and the rest yields "document.xml". A name lacking
  // either piece gives "", the same as the package root.
  const std::size_t slash = rels.rfind("_rels/");
  if (slash == std::string_view::npos || !rels.ends_with(".rels")) return {};
  std::string part(rels.substr(0, slash));
  part += rels.substr(slash + 6, rels.size() - slash - 6 - 5);
  return part;
}

// The value of the attribute named `name` (its local name) in a tag, with where it lies.
std::optional<xml::Attribute> attribute_named(std::string_view tag, std::string_view name) {
  for (const xml::Attribute& a : xml::attributes_of(tag)) {
    // The prefix is ignored, and the first attribute with that local name wins.
    if (xml::local_name(a.name) == name) return a;
  }
  return std::nullopt;
}

// Calls `edit` with each start tag of `xml` named `element` (local name); the tag is replaced by
// what `edit` returns.
template <class Edit>
std::string edit_tags(std::string_view xml, std::string_view element, Edit&& edit) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t lt = xml.find('<'); lt != std::string_view::npos; lt = xml.find('<', lt + 1)) {
    const std::size_t end = xml::markup_end(xml, lt);
    const std::string_view tag = xml.substr(lt, end - lt);
    const std::size_t at = lt;
    // Moving `lt` to the tag's end means a '<' inside a quoted attribute value is never taken as
    // the start of a new tag.
    lt = end - 1;
    // End tags, comments, declarations and fragments too short to name an element are left for the
    // bulk copy.
    if (tag.size() < 3 || tag[1] == '/' || tag[1] == '!' || tag[1] == '?') continue;
    if (xml::local_name(xml::element_name(tag)) != element) continue;
    // Copies the untouched stretch since the previous edited tag, so everything between edits
    // stays byte for byte.
    out.append(xml, copied, at - copied);
    out.append(edit(tag));
    copied = end;
  }
  out.append(xml, copied);
  return out;
}

// `value_at` and `value_size` are offsets within the tag. Only the text between the quotes
// changes, and `value` goes in exactly as given, without escaping.
std::string with_value(std::string_view tag, const xml::Attribute& a, std::string_view value) {
  std::string out(tag.substr(0, a.value_at));
  out.append(value);
  out.append(tag.substr(a.value_at + a.value_size));
  return out;
}

std::string insert_before_end(std::string_view xml, std::string_view closing,
                              std::string_view element) {
  // Uses the last occurrence, so the element becomes the root's last child. Without the closing
  // tag, the XML comes back unchanged.
  const std::size_t at = xml.rfind(closing);
  std::string out(xml);
  if (at == std::string_view::npos) return out;
  out.insert(at, element);
  return out;
}

// The package's entries as the clean copy will hold them, read once and edited in place.
class Entries {
 public:
  // Holds only a reference, so the ZipReader must outlive this object.
  explicit Entries(ZipReader& zip) : zip_(zip) {}

  // The first call reads the entry into edits_.replaced, and later calls return that same string,
  // so successive edits stack. The pointer stays valid while other keys are inserted, because
  // std::map nodes never move, but erasing the key invalidates it.
  std::expected<std::string*, std::string> text(const std::string& name) {
    if (auto it = edits_.replaced.find(name); it != edits_.replaced.end()) return &it->second;
    auto index = zip_.locate(name);
    if (!index) return Error(fmt::format("Failed to find {}: {}", name, index.error()));
    auto bytes = zip_.read(*index);
    if (!bytes) return Error(fmt::format("Failed to read {}: {}", name, bytes.error()));
    return &(edits_.replaced[name] = std::move(*bytes));
  }

  bool exists(const std::string& name) const {
    // Checks both the original entries and the blanks already added, so a new file name never
    // collides with either.
    if (zip_.locate(name)) return true;
    return std::any_of(edits_.added.begin(), edits_.added.end(),
                       [&](const auto& e) { return e.first == name; });
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Lists only the original entries. Added blanks are never visited, for example by retarget.
    for (std::uint64_t i = 0; i < zip_.size(); ++i) out.push_back(zip_.name(i));
    return out;
  }

  PictureEdits& edits() { return edits_; }

 private:
  ZipReader& zip_;
  PictureEdits edits_;
};

// Makes sure [Content_Types].xml gives a type to files ending in `extension`.
std::expected<void, std::string> declare_extension(Entries& entries, std::string_view extension) {
  auto types = entries.text("[Content_Types].xml");
  if (!types) return Error(types.error());
  bool declared = false;
  // The rewritten text is discarded here; edit_tags only serves to visit each Default tag. The
  // comparison lowercases the file's value, so Extension="PNG" counts as declared for "png".
  edit_tags(**types, "Default", [&](std::string_view tag) {
    if (auto a = attribute_named(tag, "Extension")) {
      declared |= lower(tag.substr(a->value_at, a->value_size)) == extension;
    }
    return std::string(tag);
  });
  if (declared) return {};
  **types = insert_before_end(
      **types, "</Types>",
      fmt::format(R"(<Default Extension="{}" ContentType="image/{}"/>)", extension, extension));
  return {};
}

// Leaves out the Override that names `entry`, which the copy no longer holds.
std::expected<void, std::string> undeclare_part(Entries& entries, const std::string& entry) {
  auto types = entries.text("[Content_Types].xml");
  if (!types) return Error(types.error());
  **types = edit_tags(**types, "Override", [&](std::string_view tag) {
    // Both sides are percent-decoded and lowercased before comparing, so PartName
    // "/word/media/Image%201.PNG" names the entry "word/media/image 1.png". Returning an empty
    // string drops the matching start tag.
    auto a = attribute_named(tag, "PartName");
    const bool names_it =
        a && lower(percent_decoded(tag.substr(a->value_at, a->value_size))) == lower("/" + entry);
    return names_it ? std::string() : std::string(tag);
  });
  return {};
}

// Points every internal relationship of the package that leads to `from` at `to` instead.
std::expected<void, std::string> retarget(Entries& entries, const std::string& from,
                                          const std::string& to) {
  for (const std::string& name : entries.names()) {
    if (!name.ends_with(".rels")) continue;
    auto rels = entries.text(name);
    if (!rels) return Error(rels.error());
    // Targets are relative to the part the relationship part describes, so that part is needed to
    // resolve them.
    const std::string part = part_of_relationships(name);
    **rels = edit_tags(**rels, "Relationship", [&](std::string_view tag) {
      const auto target = attribute_named(tag, "Target");
      const auto mode = attribute_named(tag, "TargetMode");
      // External targets point outside the package and are never resolved or rewritten.
      if (!target || (mode && tag.substr(mode->value_at, mode->value_size) == "External")) {
        return std::string(tag);
      }
      if (resolve_target(part, tag.substr(target->value_at, target->value_size)) != from) {
        return std::string(tag);
      }
      // Written as an absolute path with a leading slash, so it holds wherever the relationship
      // part sits.
      return with_value(tag, *target, "/" + to);
    });
  }
  return {};
}

// A new relationship of `part` to the image `media` (an entry beside the part's folder); its id.
std::expected<std::string, std::string> add_relationship(Entries& entries, const std::string& part,
                                                         const std::string& media) {
  // A part that has no relationship part makes the read fail, and the whole blanking fails with
  // it.
  auto rels = entries.text(relationships_of(part));
  if (!rels) return Error(rels.error());
  std::string id;
  // Tries rIdBlank1, rIdBlank2 and so on, until that id in quotes appears nowhere in the
  // relationship part. The check is looser than attribute matching, but it can never return an id
  // that is already taken.
  for (int n = 1; id.empty() || (*rels)->find(fmt::format("\"{}\"", id)) != std::string::npos;
       ++n) {
    id = fmt::format("rIdBlank{}", n);
  }
  const std::size_t slash = part.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  // Media under the part's folder is written relative: part "word/document.xml" with media
  // "word/media/blank1.png" gives "media/blank1.png". Any other media gets an absolute target.
  const std::string target = media.starts_with(dir) ? media.substr(dir.size()) : "/" + media;
  **rels = insert_before_end(
      **rels, "</Relationships>",
      fmt::format(
          R"(<Relationship Id="{}" )"
          R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" )"
          R"(Target="{}"/>)",
          id, target));
  return id;
}

// The pixel size of the blank that stands for `p`: its media's, or its size on the page at
// 96 dpi when the media does not state one (a metafile).
std::pair<std::uint32_t, std::uint32_t> blank_size(const DocxPicture& p) {
  // A size stated in the media header wins only when both sides are nonzero.
  if (p.width_px > 0 && p.height_px > 0) return {p.width_px, p.height_px};
  auto px = [](std::int64_t emu) {
    // One pixel at 96 dpi is 9525 EMU (914400 per inch divided by 96), so 1905000 EMU gives 200
    // px. The clamp turns a zero extent into 1 and caps a huge one at 4096.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(emu / 9525, 1, 4096));
  };
  return {px(p.width_emu), px(p.height_emu)};
}

}  // namespace

ImageFacts image_facts(std::string_view b) {
  if (b.size() >= 24 && b.starts_with("\x89PNG\r\n\x1a\n")) {
    // A PNG's IHDR chunk follows the 8-byte signature. Its width sits at offset 16 and its height
    // at 20.
    return {"png", big_endian(b, 16, 4), big_endian(b, 20, 4)};
  }
  if (b.size() >= 4 && b.starts_with("\xFF\xD8\xFF")) return jpeg_facts(b);
  if (b.size() >= 10 && (b.starts_with("GIF87a") || b.starts_with("GIF89a"))) {
    return {"gif", little_endian(b, 6, 2), little_endian(b, 8, 2)};
  }
  if (b.size() >= 26 && b.starts_with("BM")) {
    // A negative BMP height marks top-down rows. The magnitude is taken through int64, so even the
    // most negative int32 does not overflow.
    const auto height = static_cast<std::int32_t>(little_endian(b, 22, 4));
    return {"bmp", little_endian(b, 18, 4),
            static_cast<std::uint32_t>(height < 0 ? -std::int64_t{height} : height)};
  }
  // No size is read for TIFF or unknown formats, so blank_size falls back to the size on the page.
  if (b.starts_with("II*\0") || b.starts_with("MM\0*")) return {"tiff"};
  return {"other"};
}

std::expected<std::string, std::string> blank_image(std::uint32_t width, std::uint32_t height,
                                                    bool jpeg) {
  // A header may state any size; past this no real picture goes, and the blank would take
  // gigabytes.
  constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 28;
  // The product is taken in 64 bits, so it cannot wrap. 16384 x 16384 is exactly 2^28 and passes,
  // while 16385 x 16384 fails.
  if (width == 0 || height == 0 || std::uint64_t{width} * height > kMostPixels) {
    return Error(
        fmt::format("A picture of {}x{} pixels is too large to be blanked", width, height));
  }
  mupdf::Context context;
  fz_context* ctx = context.get();
  if (!ctx) return Error(mupdf::kNoEngine);
  fz_pixmap* pixmap = nullptr;
  fz_buffer* buffer = nullptr;
  // fz_try unwinds with a long jump. fz_var keeps pointers assigned inside the try block valid in
  // fz_always and fz_catch.
  fz_var(pixmap);
  fz_var(buffer);
  std::string failure;
  fz_try(ctx) {
    pixmap = fz_new_pixmap(ctx, fz_device_gray(ctx), static_cast<int>(width),
                           static_cast<int>(height), nullptr, 0);
    // A one-channel gray pixmap with no alpha, filled with 255, is white.
    fz_clear_pixmap_with_value(ctx, pixmap, 255);
    buffer = jpeg ? fz_new_buffer_from_pixmap_as_jpeg(ctx, pixmap, fz_default_color_params, 90, 0)
                  : fz_new_buffer_from_pixmap_as_png(ctx, pixmap, fz_default_color_params);
  }
  // The pixmap is released on every path. The buffer is released only on failure, because on
  // success its bytes are copied out first.
  fz_always(ctx) { fz_drop_pixmap(ctx, pixmap); }
  fz_catch(ctx) {
    fz_drop_buffer(ctx, buffer);
    failure = mupdf::caught(ctx);
  }
  if (!failure.empty() || !buffer) {
    return Error(
        fmt::format("Failed to make a blank picture of {}x{} pixels: {}", width, height, failure));
  }
  unsigned char* data = nullptr;
  // fz_buffer_storage hands back a pointer and a length without copying. The std::string copy must
  // therefore be made before the buffer is dropped.
  const std::size_t size = fz_buffer_storage(ctx, buffer, &data);
  std::string out(reinterpret_cast<const char*>(data), size);
  fz_drop_buffer(ctx, buffer);
  return out;
}

std::string resolve_target(std::string_view part, std::string_view target) {
  const std::string decoded = percent_decoded(target);
  std::string joined;
  // A leading slash means the target is counted from the package root.
  if (decoded.starts_with('/')) {
    joined = decoded.substr(1);
  } else {
    const std::size_t slash = part.rfind('/');
    joined =
        std::string(slash == std::string_view::npos ? "" : part.substr(0, slash + 1)) + decoded;
  }
  std::vector<std::string> segments;
  // The `<=` takes the last segment after the final slash too. "word/../customXml/item1.xml"
  // yields word, then pops it at "..", giving "customXml/item1.xml". A ".." at the root is simply
  // dropped.
  for (std::size_t at = 0; at <= joined.size();) {
    const std::size_t end = std::min(joined.find('/', at), joined.size());
    const std::string segment = joined.substr(at, end - at);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

std::string relationships_of(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  const std::string_view dir = slash == std::string_view::npos ? "" : part.substr(0, slash + 1);
  // A part with no folder, "document.xml", gives "_rels/document.xml.rels", and the empty package
  // name gives "_rels/.rels".
  return fmt::format("{}_rels/{}.rels", dir, part.substr(dir.size()));
}

std::string strip_marked_pictures(std::string_view xml, const std::set<std::uint32_t>& ordinals,
                                  const std::map<std::uint32_t, std::string>& new_rel) {
  struct Tag {
    std::size_t at, end;
    std::string_view local;
  };
  // The start tags, and for each element that draws a picture the range of tags it holds.
  std::vector<Tag> tags;
  // A stack of the open drawing, pict and object elements. A closing tag of any of the three pairs
  // with the most recent one.
  std::vector<std::size_t> open_frames;
  std::vector<std::pair<std::size_t, std::size_t>> frames;     // first and last tag
  std::vector<std::pair<std::size_t, std::int64_t>> pictures;  // tag, and its frame or -1
  // mc:AlternateContent: a choice and the fallback older readers draw, the same picture twice.
  std::vector<std::size_t> open_alternates;
  std::vector<std::pair<std::size_t, std::size_t>> alternates;
  for (std::size_t lt = xml.find('<'); lt != std::string_view::npos; lt = xml.find('<', lt + 1)) {
    const std::size_t end = xml::markup_end(xml, lt);
    const std::string_view tag = xml.substr(lt, end - lt);
    const std::size_t at = lt;
    lt = end - 1;
    // End tags stay in the scan to close frames, but only start tags are stored in `tags`. A
    // frame's range therefore counts the start tags inside it.
    if (tag.size() < 3 || tag[1] == '!' || tag[1] == '?') continue;
    const std::string_view local = xml::local_name(xml::element_name(tag));
    const bool frame = local == "drawing" || local == "pict" || local == "object";
    const bool alternate = local == "AlternateContent";
    if (tag[1] == '/') {
      if (frame && !open_frames.empty()) {
        frames.push_back({open_frames.back(), tags.size()});
        open_frames.pop_back();
      }
      if (alternate && !open_alternates.empty()) {
        alternates.push_back({open_alternates.back(), tags.size()});
        open_alternates.pop_back();
      }
      continue;
    }
    // A self-closing frame holds no tags and is not tracked.
    if (frame && !tag.ends_with("/>")) open_frames.push_back(tags.size());
    if (alternate && !tag.ends_with("/>")) open_alternates.push_back(tags.size());
    // Each blip or imagedata start tag is one picture. Its position in `pictures`, in document
    // order, is the ordinal that `ordinals` and `new_rel` use.
    if (local == "blip" || local == "imagedata") {
      pictures.push_back({tags.size(), -1});
    }
    tags.push_back({at, end, local});
  }
  // The innermost frame around each picture.
  for (auto& [tag, frame] : pictures) {
    // Of all frames holding the tag, the one that starts last is the innermost. An object nested
    // in a drawing wins over the drawing.
    for (std::size_t f = 0; f < frames.size(); ++f) {
      if (frames[f].first <= tag && tag < frames[f].second &&
          (frame < 0 || frames[f].first > frames[static_cast<std::size_t>(frame)].first)) {
        frame = static_cast<std::int64_t>(f);
      }
    }
  }

  std::map<std::size_t, std::string> rel_of_tag;
  std::set<std::size_t> stripped;
  auto strip = [&](std::size_t picture, const std::string* rel) {
    const auto [tag, frame] = pictures[picture];
    stripped.insert(tag);
    if (frame >= 0) {
      // Marking every start tag of the frame is what reaches the docPr, cNvPr and shape tags whose
      // descriptions get emptied below.
      for (std::size_t t = frames[frame].first; t < frames[frame].second; ++t) stripped.insert(t);
    }
    if (rel) rel_of_tag[tag] = *rel;
  };
  for (const std::uint32_t ordinal : ordinals) {
    // Ordinals beyond this part's pictures are ignored.
    if (ordinal >= pictures.size()) continue;
    const auto it = new_rel.find(ordinal);
    const std::string* rel = it == new_rel.end() ? nullptr : &it->second;
    strip(ordinal, rel);
    // The other pictures of its alternate content show the same and go with it.
    const std::size_t tag = pictures[ordinal].first;
    for (const auto& [first, last] : alternates) {
      if (tag < first || tag >= last) continue;
      for (std::size_t k = 0; k < pictures.size(); ++k) {
        if (pictures[k].first >= first && pictures[k].first < last) strip(k, rel);
      }
    }
  }

  std::string out;
  std::size_t copied = 0;
  // `stripped` is ordered, so tags are visited by increasing offset and `copied` only moves
  // forward.
  for (const std::size_t t : stripped) {
    const std::string_view tag = xml.substr(tags[t].at, tags[t].end - tags[t].at);
    const std::string_view local = tags[t].local;
    std::string edited;
    std::size_t kept = 0;
    for (const xml::Attribute& a : xml::attributes_of(tag)) {
      const std::string_view name = xml::local_name(a.name);
      std::optional<std::string_view> value;
      if ((local == "docPr" || local == "cNvPr") && (name == "descr" || name == "title"))
        value = "";
      if ((local == "shape" || local == "rect" || local == "image" || local == "imagedata") &&
          (name == "alt" || name == "title")) {
        value = "";
      }
      // Only picture tags carry a new relationship. It replaces r:embed on a blip, and the
      // attribute with local name "id" on imagedata.
      if (auto rel = rel_of_tag.find(t);
          rel != rel_of_tag.end() && (name == (local == "blip" ? "embed" : "id"))) {
        value = rel->second;
      }
      if (!value) continue;
      edited.append(tag, kept, a.value_at - kept);
      edited.append(*value);
      kept = a.value_at + a.value_size;
    }
    // A tag with no attribute to change is left for the final bulk copy.
    if (kept == 0) continue;
    edited.append(tag, kept);
    out.append(xml, copied, tags[t].at - copied);
    out.append(edited);
    copied = tags[t].end;
  }
  out.append(xml, copied);
  return out;
}

std::expected<PictureEdits, std::string> blank_marked_pictures(
    ZipReader& zip, const std::vector<DocxPicture>& pictures,
    const std::set<std::uint32_t>& marked) {
  auto is_marked = [&](const DocxPicture& p) { return marked.contains(p.index); };
  // Every mark is checked before any edit, so a bad mark changes nothing. The message counts
  // pictures from 1.
  for (const std::uint32_t index : marked) {
    if (std::none_of(pictures.begin(), pictures.end(),
                     [&](const DocxPicture& p) { return p.index == index; })) {
      return Error(fmt::format("The marked picture {} is not in the document", index + 1));
    }
  }
  Entries entries(zip);
  // Per part, the ordinals of its marked pictures and the new relationship each is drawn by.
  std::map<std::string, std::set<std::uint32_t>> ordinals;
  std::map<std::string, std::map<std::uint32_t, std::string>> new_rels;
  // Media already handled, so a file shared by several marked pictures gets only one blank.
  std::set<std::string> done;
  for (const DocxPicture& p : pictures) {
    if (!is_marked(p)) continue;
    ordinals[p.entry].insert(p.ordinal);
    // A linked picture's bytes are not in the package; its text still goes.
    if (p.media.empty() || done.contains(p.media)) continue;
    done.insert(p.media);

    // True when some unmarked picture shows the same media. That file must then stay as it is.
    const bool kept = std::any_of(pictures.begin(), pictures.end(), [&](const DocxPicture& o) {
      return o.media == p.media && !is_marked(o);
    });
    const bool jpeg = p.format == "jpeg";
    // Only PNG and JPEG can be overwritten in place under their existing content type. Any other
    // format gets a new PNG entry.
    const bool same_format = jpeg || p.format == "png";
    // The first marked picture of this media decides the blank's size.
    const auto [width, height] = blank_size(p);
    auto blank = blank_image(width, height, jpeg);
    if (!blank) return Error(blank.error());
    // With no other user and the same format, overwriting the media keeps every relationship and
    // content type valid.
    if (!kept && same_format) {
      auto media = entries.text(p.media);
      if (!media) return Error(media.error());
      **media = std::move(*blank);
      continue;
    }
    const std::string extension = jpeg ? "jpeg" : "png";
    std::string name;
    // Tries blank1, blank2 and so on until the name is free among both the original and the added
    // entries.
    for (int n = 1; name.empty() || entries.exists(name); ++n) {
      name = fmt::format("word/media/blank{}.{}", n, extension);
    }
    entries.edits().added.emplace_back(name, std::move(*blank));
    if (auto r = declare_extension(entries, extension); !r) return Error(r.error());
    if (!kept) {
      // No picture shows the old file any longer: every relationship leads to the blank.
      if (auto r = retarget(entries, p.media, name); !r) return Error(r.error());
      if (auto r = undeclare_part(entries, p.media); !r) return Error(r.error());
      entries.edits().dropped.insert(p.media);
      entries.edits().replaced.erase(p.media);
      continue;
    }
    // The shared media stays, and only marked pictures switch to the blank. Each part gets one new
    // relationship, which all its marked pictures of this media share.
    std::map<std::string, std::string> rel_of_part;
    for (const DocxPicture& o : pictures) {
      if (o.media != p.media || !is_marked(o)) continue;
      if (!rel_of_part.contains(o.entry)) {
        auto id = add_relationship(entries, o.entry, name);
        if (!id) return Error(id.error());
        rel_of_part[o.entry] = *id;
      }
      new_rels[o.entry][o.ordinal] = rel_of_part[o.entry];
    }
  }
  // Runs after all relationship edits, so each part's XML is stripped once, with every marked
  // ordinal and new id it holds.
  for (const auto& [entry, marked_here] : ordinals) {
    auto xml = entries.text(entry);
    if (!xml) return Error(xml.error());
    **xml = strip_marked_pictures(**xml, marked_here, new_rels[entry]);
  }
  return std::move(entries.edits());
}

}  // namespace veldra::document::docx_pictures
