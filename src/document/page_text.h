#pragma once
// The text of one page as it leaves a document reader.

#include <cstdint>
#include <string>
#include <vector>

namespace veldra::document {

// A stretch of a paragraph set in bold or italic: bytes [start, end) of the text.
struct StyledSpan {
  std::uint32_t start = 0, end = 0;
  bool bold = false;
  bool italic = false;
};

// One paragraph of a text that has no geometry (a DOCX part), as bytes [start, end) of the text,
// its closing line feed left out, so a viewer lays the text out as the document does while every
// byte keeps the offset the findings use. A paragraph broken by a text box anchored inside it is
// two blocks, one either side of the box's paragraphs. Blocks are in text order and do not
// overlap; what lies between them is line feeds.
struct TextBlock {
  std::uint32_t start = 0, end = 0;
  std::vector<StyledSpan> styled;  // in order, not overlapping
  // The cell of the outermost table the paragraph stands in (a table nested in a cell reads as
  // paragraphs of that cell), counting tables, rows and cells from 0; -1 outside tables.
  std::int32_t table = -1, row = -1, cell = -1;
  // The text box the paragraph stands in, counting the part's text boxes from 0; -1 outside.
  std::int32_t box = -1;
};

// A picture a DOCX part shows: a DrawingML blip or VML image data, in the order the part's XML
// holds them. `index` counts every picture of the package (docx_parts.h gives the order) and is
// how a mark made on the picture names it; `ordinal` counts those of its own XML entry, which
// is how the clean copy finds it again.
struct DocxPicture {
  std::uint32_t index = 0;
  std::string entry;  // the XML entry that shows it: "word/document.xml", "word/header1.xml"
  std::uint32_t ordinal = 0;
  std::string rel_id;       // the relationship it draws through ("rId5"); empty when it names none
  std::string media;        // the entry its relationship leads to; empty for a linked picture
  std::string format;       // of the media's bytes: "png", "jpeg", "gif", "bmp", "tiff", or "other"
  std::uint32_t at = 0;     // byte offset of the part's text where it stands
  std::int32_t block = -1;  // the block (paragraph) it stands in; -1 when none holds `at`
  std::int64_t width_emu = 0, height_emu = 0;  // as laid out on the page
  std::uint32_t width_px = 0, height_px = 0;   // of the media; 0 when its header says nothing
  std::string alt, title;                      // what a reader is told it shows
};

struct PageText {
  std::uint32_t page_number = 0;  // zero-based
  std::string text;
  // Where the text stands when it is not a page a viewer draws: "body", "header", "footnote",
  // "properties", ... (see docx_parts.h and pdf_parts.h), with its number when the document
  // has several of the kind (footnote 3); empty and 0 for a page.
  std::string part;
  std::uint32_t part_number = 0;
  // The paragraphs of a DOCX part; empty for a PDF's texts and the lists made of side texts.
  std::vector<TextBlock> blocks;
  // The text is empty but the place shows pictures (a scan pasted into a DOCX): what they show
  // cannot be read, found or removed by its text, and the person must be told.
  bool only_pictures = false;
  // The pictures a DOCX part shows; none for a PDF.
  std::vector<DocxPicture> pictures;
};

}  // namespace veldra::document
