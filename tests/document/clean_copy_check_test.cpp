/*
 * Tests the check that a clean copy holds no approved text. find_pdf_leaks and find_docx_leaks
 * search a PDF or DOCX for each ApprovedText and report one Leak per category and place, and
 * describe_leaks turns leaks into the message shown to the user. PDFs are built with QPDF from a
 * one-page base plus extra catalog, page and information keys, so each case puts the name or
 * address in exactly one place.
 */
#include "document/clean_copy_check.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "document/docx_builder.h"
#include "document/pdf_pages.h"

namespace veldra::document {
namespace {

// Each approved text carries its category, which is what a leak reports instead of the text.
const std::vector<ApprovedText> kApproved = {{"John Smith", "PersonName"},
                                             {"ana@example.com", "Email"}};

// Joins category and place so a leak list compares as plain strings.
std::vector<std::string> places(const std::vector<Leak>& leaks) {
  std::vector<std::string> out;
  for (const Leak& l : leaks) out.push_back(l.category + " @ " + l.where);
  return out;
}

// A one-page PDF saying `page_text`, with further keys in its catalog and page and an
// information dictionary.
std::string build(const std::string& page_text, const std::string& catalog_keys,
                  const std::string& page_keys, const std::string& info) {
  const std::string base =
      testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (" + page_text + ") Tj ET", page_keys}});
  QPDF pdf;
  pdf.processMemoryFile("in", base.data(), base.size());
  QPDFObjectHandle root = pdf.getRoot();
  // The extra keys are parsed as one dictionary and copied into the catalog, replacing any key of
  // the same name.
  if (!catalog_keys.empty()) {
    QPDFObjectHandle extra = QPDFObjectHandle::parse("<< " + catalog_keys + " >>");
    for (const auto& key : extra.getKeys()) root.replaceKey(key, extra.getKey(key));
  }
  if (!info.empty()) {
    // The information dictionary is made an indirect object and set as the trailer's /Info.
    pdf.getTrailer().replaceKey(
        "/Info", pdf.makeIndirectObject(QPDFObjectHandle::parse("<< " + info + " >>")));
  }
  return testing::pdf_bytes(pdf);
}

TEST(CleanCopyCheck, FindsApprovedTextWhereverAPdfHoldsIt) {
  struct Case {
    const char* name;
    std::string pdf;
    std::vector<std::string> expected;
  };
  // Each case holds approved text in one place only, so each expects one leak or none; the
  // upper-case, double-spaced name shows that matching ignores case and collapses spacing, and the
  // hex string begins with the UTF-16 byte order mark, so it must be decoded before matching.
  const std::vector<Case> cases = {
      {"clean", build("Signed by the Buyer", "", "", "/Title (Contract)"), {}},
      {"page text, other case and spacing",
       build("Signed by JOHN  SMITH", "", "", ""),
       {"PersonName @ page 1"}},
      {"document information",
       build("Signed", "", "", "/Author (John Smith)"),
       {"PersonName @ the metadata"}},
      {"bookmark",
       build("Signed", "/Outlines << /First << /Title (Letter to John Smith) >> >>", "", ""),
       {"PersonName @ the bookmarks"}},
      {"annotation contents",
       build("Signed", "",
             "/Annots [<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] "
             "/Contents (mail ana@example.com) >>]",
             ""),
       {"Email @ an annotation"}},
      {"link target",
       build("Signed", "",
             "/Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] "
             "/A << /S /URI /URI (mailto:ana@example.com) >> >>]",
             ""),
       {"Email @ a link"}},
      {"form field value",
       build("Signed", "/AcroForm << /Fields [<< /FT /Tx /T (name) /V (John Smith) >>] >>", "", ""),
       {"PersonName @ a form field"}},
      {"UTF-16 string",
       build("Signed", "", "", "/Subject <FEFF004A006F0068006E00200053006D0069007400680020>"),
       {"PersonName @ the metadata"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto leaks = find_pdf_leaks(c.pdf, kApproved);
    ASSERT_TRUE(leaks.has_value()) << leaks.error();
    EXPECT_EQ(places(*leaks), c.expected);
  }
}

TEST(CleanCopyCheck, ReadsXmlMetadataStreams) {
  const std::string base = testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Signed) Tj ET"}});
  QPDF pdf;
  pdf.processMemoryFile("in", base.data(), base.size());
  // An XMP stream under the catalog's /Metadata reports the same place as the information
  // dictionary.
  QPDFObjectHandle xmp =
      pdf.newStream("<x:xmpmeta><dc:creator>John Smith</dc:creator></x:xmpmeta>");
  xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  pdf.getRoot().replaceKey("/Metadata", xmp);
  auto leaks = find_pdf_leaks(testing::pdf_bytes(pdf), kApproved);
  ASSERT_TRUE(leaks.has_value()) << leaks.error();
  EXPECT_EQ(places(*leaks), std::vector<std::string>{"PersonName @ the metadata"});
}

TEST(CleanCopyCheck, FindsApprovedTextInEveryPartAndAttributeOfADocx) {
  // The name is split across two runs, so matching must join a part's text; an attribute and a
  // relationship target are searched too, the clean footer gives nothing, and the picture is
  // skipped.
  const std::string docx = testing::make_zip({
      {"word/document.xml",
       testing::document_xml(
           "<w:p><w:r><w:t>Jo</w:t></w:r><w:r><w:t>hn Smith signs</w:t></w:r></w:p>")},
      {"word/footer1.xml", "<w:ftr><w:p><w:r><w:t>clean</w:t></w:r></w:p></w:ftr>"},
      {"word/comments.xml", "<w:comments><w:comment w:author=\"ana@example.com\"/></w:comments>"},
      {"word/_rels/document.xml.rels",
       "<Relationships><Relationship Target=\"mailto:ana@example.com\"/></Relationships>"},
      {"word/media/image1.png", "John Smith"},  // not XML: pictures are not searched as text
  });
  auto leaks = find_docx_leaks(docx, kApproved);
  ASSERT_TRUE(leaks.has_value()) << leaks.error();
  EXPECT_EQ(places(*leaks),
            (std::vector<std::string>{"PersonName @ word/document.xml", "Email @ word/comments.xml",
                                      "Email @ word/_rels/document.xml.rels"}));
  // Bytes that are not a zip give an error, not an empty list of leaks.
  EXPECT_FALSE(find_docx_leaks("not a zip", kApproved).has_value());
}

TEST(CleanCopyCheck, TheMessageNamesCategoriesAndPlacesButNeverTheText) {
  // Duplicate leaks are merged into one, and each place takes its own preposition: "on" a page,
  // "in" the bookmarks.
  const std::string message = describe_leaks(
      {{"PersonName", "page 2"}, {"PersonName", "page 2"}, {"Email", "the bookmarks"}});
  EXPECT_EQ(message,
            "The clean copy still held approved text (PersonName on page 2; Email in the "
            "bookmarks), so it was not saved.");
}

}  // namespace
}  // namespace veldra::document
