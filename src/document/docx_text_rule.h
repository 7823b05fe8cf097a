#pragma once
// The rule that makes the running text of a DOCX part out of its XML, kept in one place for
// the reader (docx_parser), which extracts that text, and the writer (docx_redactor), which
// must reach every text the reader shows. Each side lexes the XML its own way (the reader
// with expat, which also checks that the part is well-formed; the writer by hand, so that
// every byte it does not change stays as it was) and hands the rule what it meets, in
// document order: each piece of markup, and each piece of character data between two pieces
// of markup with its references resolved.
//
// Only character data of elements whose local name is `t` is taken (w:t, a:t, m:t); each
// piece is trimmed of XML white space at both ends and dropped when nothing is left. White
// space that a reference produced is never trimmed, nor is any inside a `t` that declares it
// significant (xml:space="preserve"): Word writes that on every run whose text begins or ends
// with a space, and trimming it would glue the words on either side of a run boundary
// together ("Maria" + " Silva" read as "MariaSilva"). The end tag of every `p` element adds a
// line feed. A self-closing element counts as its start tag only: a self-closing `t` switches
// capture on until the next end tag of a `t`, and a self-closing `p` adds nothing. Anything
// else (tabs, breaks, field instructions, deleted text, comments, processing instructions,
// the content of CDATA sections) adds nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/xml_names.h"

namespace veldra::document::docx_text {

// What one piece of markup means to the text.
enum class Mark { kOther, kTextOn, kTextOnPreserved, kTextOff, kLineEnd };

// A start or self-closing tag of the element `name` (qualified). `xml_space` is asked, only
// for a text element, for the value of its xml:space attribute (std::nullopt without one).
template <class XmlSpace>
Mark start_tag_mark(std::string_view name, XmlSpace&& xml_space) {
  if (xml::local_name(name) != "t") return Mark::kOther;
  const std::optional<std::string_view> space = xml_space();
  return space && *space == "preserve" ? Mark::kTextOnPreserved : Mark::kTextOn;
}

// The end tag of the element `name` (qualified); never called for a self-closing tag.
Mark end_tag_mark(std::string_view name);

// Applies the rule to what a lexer meets and builds the text.
class TextBuilder {
 public:
  void markup(Mark mark);

  // Whether a piece of character data met now is taken; when not, a caller may skip
  // resolving its references.
  bool capturing() const { return capture_; }

  // Where the part of a piece that the text takes lies in the piece; empty when none.
  struct Kept {
    std::size_t begin = 0, end = 0;
  };
  // Appends what the text takes of `piece`, references already resolved. `literal` holds one
  // flag per byte of `piece`, zero where the byte came from a reference; empty when none did.
  Kept piece(std::string_view piece, std::string_view literal = {});

  void reserve(std::size_t size) { text_.reserve(size); }
  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  bool capture_ = false;
  bool preserve_ = false;  // the last text element opened keeps its white space
  std::string text_;
};

}  // namespace veldra::document::docx_text
