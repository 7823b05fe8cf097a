#pragma once
// The pictures of a DOCX package as files: what their media holds, and how a clean copy
// removes those marked by hand.
//
// A marked picture keeps its place and size in the layout, but its media becomes a blank
// (white) image of the same pixel size, PNG or JPEG as it was, a blank PNG for any other
// format, and its alternative text and title go. Every other picture stays byte for byte:
// where a kept picture shares the marked one's media, the marked one is given a blank file of
// its own through a new relationship instead of the shared file being blanked.

#include <cstdint>
#include <expected>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/page_text.h"
#include "document/zip_package.h"

namespace veldra::document::docx_pictures {

struct ImageFacts {
  std::string format;                   // "png", "jpeg", "gif", "bmp", "tiff", or "other"
  std::uint32_t width = 0, height = 0;  // pixels; 0 when the header does not say
};

// Read from the file's first bytes only; nothing is decoded.
ImageFacts image_facts(std::string_view bytes);

// A white image of `width` x `height` pixels as a complete PNG or JPEG file.
std::expected<std::string, std::string> blank_image(std::uint32_t width, std::uint32_t height,
                                                    bool jpeg);

// The entry a relationship of `part` leads to: "media/image1.png" from "word/document.xml"
// gives "word/media/image1.png".
std::string resolve_target(std::string_view part, std::string_view target);

// The relationship part of `part` ("word/_rels/document.xml.rels").
std::string relationships_of(std::string_view part);

// What the clean copy changes, adds and leaves out so that the marked pictures (by
// DocxPicture::index) are removed. `replaced` holds whole new contents of existing entries.
struct PictureEdits {
  std::map<std::string, std::string> replaced;
  std::vector<std::pair<std::string, std::string>> added;
  std::set<std::string> dropped;
};

// `pictures` are every picture of the package (docx_parts::pictures_of_package). A mark that
// names no picture fails: the person was shown one that the file does not hold.
std::expected<PictureEdits, std::string> blank_marked_pictures(
    ZipReader& zip, const std::vector<DocxPicture>& pictures,
    const std::set<std::uint32_t>& marked);

// The XML of one part with the marked pictures (by DocxPicture::ordinal) stripped of their
// alternative texts and titles, and each drawn through the relationship `new_rel` gives for
// its ordinal, when it gives one. Every other byte stays.
std::string strip_marked_pictures(std::string_view xml, const std::set<std::uint32_t>& ordinals,
                                  const std::map<std::uint32_t, std::string>& new_rel);

}  // namespace veldra::document::docx_pictures
