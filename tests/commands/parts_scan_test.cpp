// scan_document finds personal data wherever a document keeps it, not only in its pages, and
// says where each finding stands; the clean copy then holds none of it.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "document/clean_copy_check.h"
#include "document/docx_parts_fixture.h"
#include "document/pdf_pages.h"
#include "document/pdf_parts.h"
#include "document/tools.h"
#include "document/zip_package.h"
#include "support/test_support.h"
#include "util/base64.h"
#include "util/files.h"

namespace veldra::commands {
namespace {

// Checks that scan_document finds personal data in the parts of a document outside its pages (DOCX
// parts, PDF annotations, form fields, bookmarks and metadata), records which part each finding
// sits in, and that the exported clean copy holds none of it. Each test runs the same order:
// upload the bytes, scan, read the rows from get_redactions, check each expected text's part, then
// bulk_approve and export_clean before searching the exported bytes. The fixture's helpers record
// a failure and return an empty value instead of stopping, so the test's own ASSERTs decide where
// it ends.
class PartsScan : public ::testing::Test {
 protected:
  // The bytes travel base64-encoded; on failure an empty id is returned, so later calls fail
  // against that id rather than throwing.
  std::string upload(const std::string& name, const std::string& bytes) {
    auto id = app_.call("upload_document_bytes",
                        OJson{{"filename", name}, {"data", util::base64_encode(bytes)}}.dump());
    EXPECT_TRUE(id.has_value()) << id.error();
    return id.value_or(OJson("")).get<std::string>();
  }
  // A failed call yields a null OJson and a failure message naming the command.
  OJson call(const std::string& name, const OJson& args) {
    auto r = app_.call(name, args.dump());
    EXPECT_TRUE(r.has_value()) << name << ": " << r.error();
    return r.value_or(OJson());
  }
  // The row found for `text`, or null.
  OJson row_of(const OJson& rows, const std::string& text) {
    for (const auto& r : rows) {
      if (r["original_text"] == text) return r;
    }
    return OJson();
  }
  testing::TestApp app_;
};

TEST_F(PartsScan, EveryPartOfADocxIsFoundWhereItStandsAndLeavesTheCleanCopy) {
  const std::string id = upload("parts.docx", testing::docx_with_every_part());
  call("scan_document", {{"id", id}});
  const OJson rows = call("get_redactions", {{"documentId", id}});
  std::vector<document::ApprovedText> approved;
  for (const auto& placed : testing::placed_texts()) {
    SCOPED_TRACE(placed.text);
    const OJson row = row_of(rows, placed.text);
    ASSERT_FALSE(row.is_null()) << rows.dump(1);
    EXPECT_EQ(row["part"], placed.part);
    // A placed text with number 0 expects a null part_number, not 0.
    EXPECT_EQ(row["part_number"], placed.number ? OJson(placed.number) : OJson());
    // The row's page number leads to a part page, whose model carries the same part name as the
    // row.
    const OJson page = call("get_page_model", {{"id", id}, {"page", row["page"]}});
    EXPECT_EQ(page["part"], placed.part);
    approved.push_back({placed.text, row["category"].get<std::string>()});
  }
  // The parts are scanned, not counted as pages of the document.
  EXPECT_EQ(app_.state().db.get_document(id).value().value().page_count, 1);

  call("bulk_approve", {{"documentId", id}});
  auto clean =
      app_.call("export_clean", OJson{{"id", id}, {"redactionMode", "text_replace"}}.dump());
  ASSERT_TRUE(clean.has_value()) << clean.error();
  auto bytes = util::read_file(clean->get<std::string>());
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  // First the approved texts are looked for through the DOCX reader; the loop below then searches
  // every raw entry, which would also catch text the reader does not surface.
  auto leaks = document::find_docx_leaks(*bytes, approved);
  ASSERT_TRUE(leaks.has_value()) << leaks.error();
  EXPECT_TRUE(leaks->empty()) << document::describe_leaks(*leaks);
  // The raw XML of every entry too, halves of the split deletion included.
  auto zip = document::ZipReader::open(*bytes);
  ASSERT_TRUE(zip.has_value()) << zip.error();
  for (std::uint64_t i = 0; i < zip->size(); ++i) {
    const std::string xml = zip->read(i).value_or("");
    for (const auto& placed : testing::placed_texts()) {
      EXPECT_EQ(xml.find(placed.text), std::string::npos) << placed.text << " in " << zip->name(i);
    }
    EXPECT_EQ(xml.find("deleted@"), std::string::npos) << zip->name(i);
  }
}

// A one-page PDF with an annotation, a form field, a bookmark and metadata, each holding an
// address.
std::string pdf_with_hidden_places() {
  // The page text holds no address, so every finding must come from the places outside the page.
  const std::string base =
      testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Signed by the Buyer) Tj ET",
                          "/Annots [<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] "
                          "/Contents (Call annot@example.com) >>]"}});
  QPDF pdf;
  pdf.processMemoryFile("in", base.data(), base.size());
  // Each key of the parsed dictionary replaces the same key on the document root, adding AcroForm
  // and Outlines.
  QPDFObjectHandle extra = QPDFObjectHandle::parse(
      "<< /AcroForm << /Fields [<< /FT /Tx /T (mail) /V (field@example.com) >>] >> "
      "/Outlines << /First << /Title (Letter to bookmark@example.com) >> >> >>");
  for (const auto& key : extra.getKeys()) pdf.getRoot().replaceKey(key, extra.getKey(key));
  // The Info dictionary is made an indirect object before it is set on the trailer.
  pdf.getTrailer().replaceKey(
      "/Info", pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Author (meta@example.com) >>")));
  return testing::pdf_bytes(pdf);
}

TEST_F(PartsScan, APdfsTextsOutsideItsPagesAreFoundAndCleared) {
  const std::string id = upload("hidden.pdf", pdf_with_hidden_places());
  call("scan_document", {{"id", id}});
  const OJson rows = call("get_redactions", {{"documentId", id}});
  struct Case {
    const char* text;
    const char* part;
  };
  for (const Case c :
       {Case{"annot@example.com", "annotations"}, Case{"field@example.com", "formFields"},
        Case{"bookmark@example.com", "bookmarks"}, Case{"meta@example.com", "metadata"}}) {
    SCOPED_TRACE(c.text);
    const OJson row = row_of(rows, c.text);
    ASSERT_FALSE(row.is_null()) << rows.dump(1);
    EXPECT_EQ(row["part"], c.part);
    // Part findings get pages of 1 or more, past the single real page 0, while page_count below
    // stays 1.
    EXPECT_GE(row["page"], 1);
  }
  EXPECT_EQ(app_.state().db.get_document(id).value().value().page_count, 1);
  // The review gets the part page as text under its name; the page itself stays a page.
  EXPECT_TRUE(call("get_page_model", {{"id", id}, {"page", 0}})["part"].is_null());

  call("bulk_approve", {{"documentId", id}});
  auto clean = app_.call("export_clean", OJson{{"id", id}}.dump());
  ASSERT_TRUE(clean.has_value()) << clean.error();
  auto bytes = util::read_file(clean->get<std::string>());
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  // Each part's text is read back from the exported PDF and must hold no address from example.com.
  auto parts = document::read_pdf_parts(*bytes, 1);
  ASSERT_TRUE(parts.has_value()) << parts.error();
  for (const auto& p : *parts) EXPECT_EQ(p.text.find("@example.com"), std::string::npos) << p.text;
}

}  // namespace
}  // namespace veldra::commands
