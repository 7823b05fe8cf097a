// The clean-export commands end to end: stored rows and files in, a clean file and its
// record out.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <qpdf/QPDF.hh>
#include <set>

#include "document/docx_builder.h"
#include "document/docx_parser.h"
#include "document/docx_pictures.h"
#include "document/pdf_flatten.h"
#include "document/pdf_page_model.h"
#include "document/pdf_pages.h"
#include "document/scans.h"
#include "document/tools.h"
#include "support/test_support.h"
#include "util/base64.h"
#include "util/files.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;

// Each test gets its own TestApp. The helpers upload through the real command but approve findings
// by writing the database directly, so exports see the rows exactly as given.
class Export : public ::testing::Test {
 protected:
  // Sends the bytes base64-encoded through upload_document_bytes and returns the new id. On
  // failure it records the error and returns an empty id, so the test fails on its next call
  // rather than crashing.
  std::string upload_bytes(const std::string& name, const std::string& bytes) {
    auto id = app_.call("upload_document_bytes",
                        OJson{{"filename", name}, {"data", util::base64_encode(bytes)}}.dump());
    EXPECT_TRUE(id.has_value()) << id.error();
    return id.value_or(OJson("")).get<std::string>();
  }
  // Inserts the finding with an empty replacement and source regex, then marks it approved in a
  // second call. Page is zero-based and start/end are offsets into that page's text. An ASSERT
  // here returns from this helper only, not from the test.
  void approve(const std::string& id, const std::string& rid, int page, int start, int end,
               const std::string& text, const std::string& category) {
    auto& db = app_.state().db;
    ASSERT_TRUE(db.insert_redaction(rid, id, page, start, end, text, "", category, "regex", 1));
    ASSERT_TRUE(db.update_redaction_status(rid, storage::RedactionStatus::kApproved, std::nullopt));
  }
  // Clean copies go in one directory per document id, which is what keeps two documents with the
  // same file name apart.
  fs::path clean_dir(const std::string& id) { return app_.data_dir() / "clean" / id; }
  void expect_scan_cleaned(const std::string& scan);
  // The first value() unwraps the database result and the second the optional row; either throws
  // if the read failed or the document is gone.
  storage::DocumentRow row(const std::string& id) {
    return app_.state().db.get_document(id).value().value();
  }
  // Counts export entries in audit_log whose details match exactly. n stays 0 if the query yields
  // no row, and the with_conn result is dropped with a void cast.
  int audit_count(const std::string& details) {
    int n = 0;
    (void)app_.state().db.with_conn([&](sqlite3* db) -> storage::DbResult<void> {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM audit_log WHERE action='export' AND details=?1",
                         -1, &st, nullptr);
      // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
      sqlite3_bind_text(st, 1, details.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
      return {};
    });
    return n;
  }
  testing::TestApp app_;
};

TEST_F(Export, DocxExportUsesStoredRowsAndRecordsTheCleanFile) {
  const std::string id = upload_bytes("Contrato.final.docx",
                                      testing::make_docx(testing::paragraphs({"Ana Lima paga."})));
  // Offsets 0..8 cover "Ana Lima" in the paragraph text "Ana Lima paga.".
  approve(id, "r1", 0, 0, 8, "Ana Lima", "PersonName");
  const OJson args{{"id", id}, {"redactionMode", "text_replace"}};
  auto path = app_.call("export_clean", args.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  // Only the last extension is cut: "Contrato.final.docx" gives the stem "Contrato.final" and so
  // "Contrato.final_redacted.docx".
  const fs::path expected = clean_dir(id) / "Contrato.final_redacted.docx";
  EXPECT_EQ(path->get<std::string>(), expected.string());
  auto text = document::docx_parser::extract_docx_text(expected);
  ASSERT_TRUE(text.has_value()) << text.error();
  // text_replace puts the category label in place of the text, here [NAME] for PersonName; the
  // extracted paragraph ends in a newline.
  EXPECT_EQ((*text)[0].text, "[NAME] paga.\n");
  // A successful export sets the document to complete and records the path of the new file.
  EXPECT_EQ(row(id).status, "complete");
  EXPECT_EQ(row(id).clean_path, expected.string());
  EXPECT_EQ(audit_count("Exported redacted version: Contrato.final_redacted.docx"), 1);

  // A second export gets a name of its own; the first stays whole.
  auto again = app_.call("export_clean", args.dump());
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(again->get<std::string>(),
            (clean_dir(id) / "Contrato.final_redacted (2).docx").string());
  EXPECT_TRUE(fs::exists(expected));
}

// A picture is marked by its number where the model shows it; the mark is refused elsewhere,
// and the export blanks the picture.
TEST_F(Export, APictureMarkedByHandIsBlankedInTheCleanCopy) {
  const std::string png = testing::solid_image(30, 10, 0, false);
  const std::string id =
      upload_bytes("signed.docx", testing::docx_with_picture("Signed.", png, "Signature"));
  const std::string pdf =
      upload_bytes("c.pdf", testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Hello) Tj ET", ""}}));
  // Builds an add_manual_redaction call that names a picture by page and number instead of by
  // offsets, approved at once.
  auto mark = [&](const std::string& document, int page, int picture) {
    return app_.call("add_manual_redaction", OJson{{"documentId", document},
                                                   {"page", page},
                                                   {"picture", picture},
                                                   {"replacement", ""},
                                                   {"category", "PersonName"},
                                                   {"status", "approved"}}
                                                 .dump());
  };
  struct Refused {
    std::string document;
    int page, picture;
    std::string error;
  };
  // A picture mark on a PDF is refused, as is a number past the document's pictures. Messages
  // count pages from 1, so page 0 reads as page 1.
  for (const Refused& c : {Refused{pdf, 0, 0, "by its number in a DOCX only"},
                           Refused{id, 0, 5, "There is no picture 5 on page 1."}}) {
    auto r = mark(c.document, c.page, c.picture);
    ASSERT_FALSE(r.has_value()) << c.error;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
  }
  ASSERT_TRUE(mark(id, 0, 0).has_value());
  const auto rows = app_.state().db.get_redactions(id).value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].picture, 0);
  EXPECT_EQ(rows[0].status, "approved");

  // No redactionMode is passed, so this export runs in the default mode.
  auto path = app_.call("export_clean", OJson{{"id", id}}.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  auto zip_bytes = util::read_file(path->get<std::string>()).value();
  auto zip = document::ZipReader::open(zip_bytes).value();
  // The picture keeps its entry, word/media/image1.png, in the zip, but its bytes must now equal
  // what blank_image makes from the same first two and last arguments given to solid_image.
  const std::string media = zip.read(zip.locate("word/media/image1.png").value()).value();
  EXPECT_NE(media, png);
  EXPECT_EQ(media, document::docx_pictures::blank_image(30, 10, false).value());

  // Deleting the document leaves no picture mark behind.
  ASSERT_TRUE(app_.state().db.delete_document(id).has_value());
  int left = -1;
  (void)app_.state().db.with_conn([&](sqlite3* c) -> storage::DbResult<void> {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(c, "SELECT COUNT(*) FROM redaction_pictures", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) left = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return {};
  });
  EXPECT_EQ(left, 0);
}

// Same name and same bytes: only a gets an approved finding, yet b still exports, and to a
// different path.
TEST_F(Export, DocumentsWithTheSameNameKeepTheirOwnCleanCopies) {
  const std::string docx = testing::make_docx(testing::paragraphs({"Ana Lima paga."}));
  const std::string a = upload_bytes("same.docx", docx);
  const std::string b = upload_bytes("same.docx", docx);
  approve(a, "ra", 0, 0, 8, "Ana Lima", "PersonName");
  auto pa = app_.call("export_clean", OJson{{"id", a}}.dump());
  auto pb = app_.call("export_clean", OJson{{"id", b}}.dump());
  ASSERT_TRUE(pa.has_value() && pb.has_value());
  EXPECT_NE(*pa, *pb);
  auto text = document::docx_parser::extract_docx_text(pa->get<std::string>());
  ASSERT_TRUE(text.has_value());
  // The name is gone from a's copy, so the two exports did not write over each other.
  EXPECT_EQ((*text)[0].text.find("Ana"), std::string::npos) << (*text)[0].text;
}

// Two pages of Helvetica (not embedded) text; the approved name occurs on both, once broken
// over two lines and once inside a longer word that must stay.
std::string contract_pdf() {
  // On page 2 the name is in lower case and split over two lines, so only a search that ignores
  // case and line breaks finds it. No finding is approved on page 2 itself.
  return testing::make_pdf(
      {{"BT /F1 12 Tf 72 700 Td (Buyer: John Smith, Lisbon.) Tj 0 -20 Td (Paid 1234 on 2024.) Tj "
        "0 -20 Td (Ref AB123CD kept.) Tj ET"},
       {"BT /F1 12 Tf 72 700 Td (Witness john) Tj 0 -20 Td (smith signs. Johnsmithson stays.) "
        "Tj ET"}});
}

// pdftotext gets the same 1-based page as first and last and writes to stdout. The output is split
// into whitespace-separated tokens, so the counts below are of whole words.
std::vector<std::string> words_of_page(const fs::path& pdf, int page) {
  auto r =
      testing::run_tool(fmt::format("pdftotext -f {0} -l {0} {1} -", page, testing::quoted(pdf)));
  EXPECT_EQ(r.status, 0) << r.out;
  return testing::tokens(r.out);
}

TEST_F(Export, PdfExportRemovesEveryOccurrenceAndKeepsEveryOtherWord) {
  const std::string id = upload_bytes("contract.pdf", contract_pdf());
  // Offsets as the page model reads page 1: "Buyer: John Smith, Lisbon.\nPaid 1234 on 2024.\n
  // Ref AB123CD kept.\n"; the "123" inside a word is found by its offsets only.
  approve(id, "name", 0, 7, 17, "John Smith", "PersonName");
  // "Buyer: " is 7 characters, so "John Smith" spans 7..17. Line one with its newline is 27
  // characters and "Paid 1234 on 2024.\n" adds 19 more, so "Ref " ends at 50 and the "123" inside
  // "AB123CD" is 52..55.
  approve(id, "ref", 0, 52, 55, "123", "IdNumber");
  // Both modes run against the same document and approvals, each export making a new file. The
  // page 2 checks show the approved text is sought on every page.
  for (const char* mode : {"black_bar", "text_replace"}) {
    SCOPED_TRACE(mode);
    auto path = app_.call("export_clean", OJson{{"id", id}, {"redactionMode", mode}}.dump());
    ASSERT_TRUE(path.has_value()) << path.error();
    const fs::path out = path->get<std::string>();
    EXPECT_EQ(out.parent_path(), clean_dir(id));
    auto page1 = words_of_page(out, 1);
    for (const char* gone : {"John", "Smith", "Smith,", "AB123CD"}) {
      EXPECT_EQ(std::count(page1.begin(), page1.end(), gone), 0) << gone;
    }
    for (const char* kept :
         {"Buyer:", "Lisbon.", "Paid", "1234", "2024.", "Ref", "AB", "CD", "kept."}) {
      EXPECT_EQ(std::count(page1.begin(), page1.end(), kept), 1) << kept;
    }
    // The label style says what was there; the black style says nothing.
    EXPECT_EQ(std::count(page1.begin(), page1.end(), "NAME"), std::string(mode) == "text_replace");
    auto page2 = words_of_page(out, 2);
    for (const char* gone : {"john", "smith"}) {
      EXPECT_EQ(std::count(page2.begin(), page2.end(), gone), 0) << gone;
    }
    for (const char* kept : {"Witness", "signs.", "Johnsmithson", "stays."}) {
      EXPECT_EQ(std::count(page2.begin(), page2.end(), kept), 1) << kept;
    }
    // qpdf --check must exit with 0, so the rewritten file keeps a valid structure in both modes.
    EXPECT_EQ(testing::run_tool("qpdf --check " + testing::quoted(out)).status, 0);
    EXPECT_EQ(row(id).status, "complete");
  }
}

// The labels come from the caller's language; a replacement the person wrote stays as written,
// and an area drawn by hand is removed as drawn, its neighbours kept.
TEST_F(Export, LabelsOfTheCallersLanguageAndAreasDrawnByHand) {
  const std::string id = upload_bytes("labels.pdf", contract_pdf());
  approve(id, "name", 0, 7, 17, "John Smith", "PersonName");
  // "Paid 1234 on 2024." is the second line; "1234" keeps the label the person wrote.
  auto& db = app_.state().db;
  // Line two starts at offset 27, so "1234" is 32..36. Its own replacement [SUM] must survive even
  // though labels gives MonetaryAmount the label [VALOR].
  ASSERT_TRUE(
      db.insert_redaction("sum", id, 0, 32, 36, "1234", "[SUM]", "MonetaryAmount", "manual", 1));
  ASSERT_TRUE(db.update_redaction_status("sum", storage::RedactionStatus::kApproved, std::nullopt));
  // "Buyer:" on page 1 spans x 72..108 with its baseline 92 points from the top.
  auto area = app_.call("add_manual_redaction",
                        OJson{{"documentId", id},
                              {"page", 0},
                              {"area", {{"x0", 70}, {"y0", 80}, {"x1", 104}, {"y1", 95}}},
                              {"replacement", ""},
                              {"category", "PersonName"},
                              {"status", "approved"}}
                            .dump());
  ASSERT_TRUE(area.has_value()) << area.error();
  // labels maps a category to the text used in text_replace mode, in place of the built-in label
  // such as [NAME].
  const OJson labels = {{"PersonName", "[NOME]"}, {"MonetaryAmount", "[VALOR]"}};
  auto path =
      app_.call("export_clean",
                OJson{{"id", id}, {"redactionMode", "text_replace"}, {"labels", labels}}.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  auto page1 = words_of_page(path->get<std::string>(), 1);
  for (const char* gone : {"Buyer:", "John", "Smith,", "1234", "NAME", "[VALOR]"}) {
    EXPECT_EQ(std::count(page1.begin(), page1.end(), gone), 0) << gone;
  }
  for (const char* kept : {"Lisbon.", "Paid", "2024.", "[SUM]"}) {
    EXPECT_EQ(std::count(page1.begin(), page1.end(), kept), 1) << kept;
  }
  // At least one, since the hand-drawn area is also a PersonName with an empty replacement.
  EXPECT_GE(std::count(page1.begin(), page1.end(), "[NOME]"), 1);

  const std::string docx =
      upload_bytes("labels.docx", testing::make_docx(testing::paragraphs({"Ana Lima paga."})));
  approve(docx, "ana", 0, 0, 8, "Ana Lima", "PersonName");
  auto word = app_.call("export_clean", OJson{{"id", docx},
                                              {"redactionMode", "text_replace"},
                                              {"labels", {{"PersonName", "[NOMBRE]"}}}}
                                            .dump());
  ASSERT_TRUE(word.has_value()) << word.error();
  auto text = document::docx_parser::extract_docx_text(word->get<std::string>());
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_EQ((*text)[0].text, "[NOMBRE] paga.\n");

  // A non-string value, an empty string and an array in place of an object are each refused with
  // an error that names `labels`.
  for (const char* bad : {R"({"PersonName": 3})", R"({"PersonName": ""})", R"(["[NOME]"])"}) {
    auto r = app_.call("export_clean", fmt::format(R"({{"id":"{}","labels":{}}})", id, bad));
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_NE(r.error().find("`labels`"), std::string::npos) << r.error();
  }
}

TEST_F(Export, AnApprovedTextLeftInTheFileRefusesTheCopyAndLeavesNoFile) {
  // The name sits in an annotation's name (/NM), which no reader shows and the redaction
  // does not clean: only the check can catch it.
  const std::string id =
      upload_bytes("planted.pdf",
                   testing::make_pdf({{"BT /F1 12 Tf 72 700 Td (Buyer John Smith) Tj ET",
                                       "/Annots [<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] "
                                       "/NM (John Smith) >>]"}}));
  // Offsets 6..16 cover "John Smith" after "Buyer ".
  approve(id, "name", 0, 6, 16, "John Smith", "PersonName");
  auto r = app_.call("export_clean", OJson{{"id", id}}.dump());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(),
            "The clean copy still held approved text (PersonName in the file's data), so it was "
            "not saved.");
  // A refused copy leaves the clean directory empty, the status at processing and no clean path.
  EXPECT_TRUE(fs::is_empty(clean_dir(id)));
  EXPECT_EQ(row(id).status, "processing");
  EXPECT_FALSE(row(id).clean_path.has_value());
}

TEST_F(Export, RectanglesAreRemovedAndAreasOnMissingPagesRefused) {
  const std::string id = upload_bytes("rect.pdf", contract_pdf());
  // "Buyer:" on page 1 sits at x 72..108, baseline 700 in PDF space.
  OJson rect = {{"page", 0}, {"x", 70}, {"y", 696}, {"width", 38}, {"height", 14}};
  auto path = app_.call("export_clean", OJson{{"id", id}, {"redactionRects", {rect}}}.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  auto page1 = words_of_page(path->get<std::string>(), 1);
  EXPECT_EQ(std::count(page1.begin(), page1.end(), "Buyer:"), 0);
  EXPECT_EQ(std::count(page1.begin(), page1.end(), "John"), 1);

  rect["page"] = 5;
  auto bad = app_.call("export_clean", OJson{{"id", id}, {"redactionRects", {rect}}}.dump());
  ASSERT_FALSE(bad.has_value());
  // Page 5 is zero-based and is reported as page 6, its 1-based number.
  EXPECT_EQ(bad.error(), "There is no page 6.");
  auto wrong =
      app_.call("export_clean",
                R"({"id":"x","redactionRects":[{"page":-1,"x":0,"y":0,"width":1,"height":1}]})");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_NE(wrong.error().find("`redactionRects`"), std::string::npos) << wrong.error();
}

TEST_F(Export, FlattenedCopiesArePicturesOfTheRedactedPages) {
  const std::string id = upload_bytes("flat.pdf", contract_pdf());
  approve(id, "name", 0, 7, 17, "John Smith", "PersonName");
  auto path =
      app_.call("export_clean", OJson{{"id", id}, {"flatten", true}, {"flattenDpi", 72}}.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  const fs::path out = path->get<std::string>();
  EXPECT_TRUE(words_of_page(out, 1).empty());
  auto images = testing::run_tool("pdfimages -list " + testing::quoted(out));
  EXPECT_NE(images.out.find("612   792"), std::string::npos) << images.out;
  // The audit text names the flattened kind of export.
  EXPECT_EQ(audit_count("Exported flattened redacted version: flat_redacted.pdf"), 1);
}

// A scan lying on its side, as a scanner that fed a page sideways leaves it: the picture is
// turned a quarter and the page's /Rotate turns it upright again.
std::string sideways_scan(const std::string& content) {
  // flatten_pdf renders the page under /Rotate 270 into a picture that is itself turned. Setting
  // /Rotate to 90 adds the last quarter turn, 270 + 90 = 360, so a viewer shows the page upright.
  auto turned = document::flatten_pdf(testing::make_pdf({{content, "/Rotate 270"}}), 150);
  EXPECT_TRUE(turned.has_value()) << turned.error();
  QPDF pdf;
  pdf.processMemoryFile("scan", turned->data(), turned->size());
  QPDFObjectHandle page = pdf.getAllPages().at(0);
  page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
  return testing::pdf_bytes(pdf);
}

// A scanned page, upright or on its side: found by OCR, its covered pixels removed, and the copy
// read again by OCR.
TEST_F(Export, AScannedPageLosesTheCoveredPixels) {
  const std::string content =
      "BT /F1 18 Tf 60 700 Td (Contract signed in Lisbon) Tj 0 -40 Td "
      "(Email maria.silva@example.com) Tj 0 -40 Td (CPF 123.456.789-09 office copy) Tj ET";
  auto upright = document::flatten_pdf(testing::make_pdf({{content}}), 150);
  ASSERT_TRUE(upright.has_value()) << upright.error();
  // Both scans go through one helper, each with its own upload and its own trace label.
  for (const std::string& scan : {*upright, sideways_scan(content)}) {
    SCOPED_TRACE(scan == *upright ? "upright" : "sideways");
    expect_scan_cleaned(scan);
  }
}

// scan_document finds text on the scan, bulk_approve approves every finding, and the clean copy is
// read back with read_pdf_page_model. If something is missed, the stored page text is printed. The
// CPF is expected under NationalId. ASSERTs here end this helper only, so the next scan still
// runs.
void Export::expect_scan_cleaned(const std::string& scan) {
  const std::string id = upload_bytes("scan.pdf", scan);
  auto found = app_.call("scan_document", OJson{{"id", id}}.dump());
  ASSERT_TRUE(found.has_value()) << found.error();
  ASSERT_TRUE(app_.call("bulk_approve", OJson{{"documentId", id}}.dump()).has_value());
  std::set<std::string> categories;
  const auto redactions = app_.state().db.get_redactions(id).value();
  for (const auto& r : redactions) categories.insert(r.category);
  EXPECT_TRUE(categories.contains("Email") && categories.contains("NationalId"))
      << testing::read_all(app_.data_dir() / "text" / (id + "_0.txt"));

  auto path = app_.call("export_clean", OJson{{"id", id}}.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  auto again = document::read_pdf_page_model(path->get<std::string>());
  ASSERT_TRUE(again.has_value()) << again.error();
  const std::string read = again->pages.at(0).text;
  EXPECT_EQ(read.find("maria.silva"), std::string::npos) << read;
  EXPECT_EQ(read.find("123.456"), std::string::npos) << read;
  for (const char* kept : {"Contract", "Lisbon", "office"}) {
    EXPECT_NE(read.find(kept), std::string::npos) << kept << " in " << read;
  }
}

// The same layout as the upright contract, but with a person's name, so PersonName must also be
// found.
const char* kSignedContract =
    "BT /F1 18 Tf 60 700 Td (Contract signed by Maria Silva) Tj 0 -40 Td "
    "(Email maria.silva@example.com) Tj 0 -40 Td (CPF 123.456.789-09 Lisbon office) Tj ET";

// Scans, approves everything found and exports; the categories found are returned.
std::set<std::string> found_and_exported(testing::TestApp& app, const std::string& id,
                                         OJson export_args, fs::path& out) {
  // It uses EXPECT rather than ASSERT because ASSERT needs a void function. out is written only
  // when the export succeeds, so callers check that it is not empty.
  auto found = app.call("scan_document", OJson{{"id", id}}.dump());
  EXPECT_TRUE(found.has_value()) << found.error();
  EXPECT_TRUE(app.call("bulk_approve", OJson{{"documentId", id}}.dump()).has_value());
  std::set<std::string> categories;
  const auto redactions = app.state().db.get_redactions(id).value();
  for (const auto& r : redactions) categories.insert(r.category);
  // The id is set here, so callers pass only the extra export options.
  export_args["id"] = id;
  auto path = app.call("export_clean", export_args.dump());
  EXPECT_TRUE(path.has_value()) << path.error();
  if (path) out = path->get<std::string>();
  return categories;
}

// A scan at 150 dpi with speckle and grain: OCR finds the name, the e-mail address and the CPF,
// and OCR of the clean copy reads none of them but still the other words.
TEST_F(Export, ANoisyScanLosesItsNameEmailAndCpf) {
  const std::string id = upload_bytes(
      "noisy.pdf", testing::noisy_scan(testing::make_pdf({{kSignedContract}}), 150, 16));
  fs::path out;
  const auto categories = found_and_exported(app_, id, OJson::object(), out);
  for (const char* category : {"PersonName", "Email", "NationalId"}) {
    EXPECT_TRUE(categories.contains(category))
        << category << " in " << testing::read_all(app_.data_dir() / "model" / id / "0.json");
  }
  // Each finding was read from the picture, and the review is told how sure the engine was.
  auto rows = app_.call("get_redactions", OJson{{"documentId", id}}.dump());
  ASSERT_TRUE(rows.has_value()) << rows.error();
  ASSERT_FALSE(rows->empty());
  for (const auto& row : *rows) {
    ASSERT_TRUE(row.contains("ocrConfidence")) << row.dump();
    EXPECT_GE(row["ocrConfidence"].get<int>(), 0) << row.dump();
    EXPECT_LE(row["ocrConfidence"].get<int>(), 100) << row.dump();
  }
  ASSERT_FALSE(out.empty());
  auto again = document::read_pdf_page_model(out);
  ASSERT_TRUE(again.has_value()) << again.error();
  const std::string read = again->pages.at(0).text;
  // The clean copy's page is read by OCR, so no text layer survives the export.
  EXPECT_TRUE(again->pages.at(0).ocr);
  for (const char* gone : {"Maria", "Silva", "maria.silva", "123.456"}) {
    EXPECT_EQ(read.find(gone), std::string::npos) << gone << " in " << read;
  }
  for (const char* kept : {"Contract", "Lisbon", "office"}) {
    EXPECT_NE(read.find(kept), std::string::npos) << kept << " in " << read;
  }
}

// A searchable copy of a scan carries the words OCR read that were not removed as invisible
// text a reader finds, and never an approved one; the plain copy of a scan carries no text.
TEST_F(Export, ASearchableCopyOfAScanHoldsTheKeptWordsOnly) {
  // One scan, uploaded afresh in each pass so each run has its own document and findings.
  auto scan = document::flatten_pdf(testing::make_pdf({{kSignedContract}}), 150);
  ASSERT_TRUE(scan.has_value()) << scan.error();
  for (const bool searchable : {true, false}) {
    SCOPED_TRACE(searchable ? "searchable" : "plain");
    const std::string id = upload_bytes("scan.pdf", *scan);
    fs::path out;
    OJson args = OJson::object();
    // The plain pass omits the key, so it runs with the default.
    if (searchable) args["searchable"] = true;
    found_and_exported(app_, id, args, out);
    ASSERT_FALSE(out.empty());
    const auto words = words_of_page(out, 1);
    std::string all;
    for (const auto& w : words) all += w + " ";
    // Removed words are sought inside the joined text, so even part of a token counts as a leak.
    for (const char* gone : {"Maria", "Silva", "maria.silva", "123.456", "789-09"}) {
      EXPECT_EQ(all.find(gone), std::string::npos) << gone << " in " << all;
    }
    if (!searchable) {
      // A plain copy of a scan must carry no text at all, so the kept-word checks are skipped.
      EXPECT_TRUE(words.empty()) << all;
      continue;
    }
    for (const char* kept : {"Contract", "signed", "Email", "CPF", "Lisbon", "office"}) {
      EXPECT_NE(std::find(words.begin(), words.end(), kept), words.end()) << kept << " in " << all;
    }
  }
}

TEST_F(Export, FlatExportKeepsTheOutputInsideClean) {
  testing::TempDir tmp;
  const std::string jpeg = testing::make_jpeg(tmp.path(), 8, 8);
  // The upload name climbs out with "../", yet the copy is still named from its last part,
  // x_redacted.pdf, inside clean/<id>.
  const std::string id = upload_bytes("../../x.pdf", testing::make_pdf({{""}}));
  OJson page = {{"jpegBase64", util::base64_encode(jpeg)},
                {"width", 8},
                {"height", 8},
                {"pageWidth", 612},
                {"pageHeight", 792}};
  // The same page entry given twice yields a two-page PDF, which pdfinfo confirms.
  auto path = app_.call("export_clean_flat", OJson{{"id", id}, {"pages", {page, page}}}.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  const fs::path expected = clean_dir(id) / "x_redacted.pdf";
  EXPECT_EQ(path->get<std::string>(), expected.string());
  auto info = testing::run_tool("pdfinfo " + testing::quoted(expected));
  EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
  EXPECT_EQ(row(id).status, "complete");
  EXPECT_EQ(audit_count("Exported flattened redacted version: x_redacted.pdf"), 1);

  page["jpegBase64"] = "not*base64";
  auto bad = app_.call("export_clean_flat", OJson{{"id", id}, {"pages", {page}}}.dump());
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("Failed to decode image: ")) << bad.error();
  // page still holds the bad data, yet a negative or fractional width is refused with an error
  // naming `pages`: arguments are checked before any image is decoded.
  for (OJson width : {OJson(-1), OJson(1.5)}) {
    page["width"] = width;
    auto r = app_.call("export_clean_flat", OJson{{"id", id}, {"pages", {page}}}.dump());
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("`pages`"), std::string::npos) << r.error();
  }
  // An unknown id fails with the plain not-found text, even with no pages.
  auto missing = app_.call("export_clean_flat", R"({"id":"nope","pages":[]})");
  EXPECT_EQ(missing.error(), "Document not found");
  // With the stored original removed, export_clean fails while reading it; the error_code test
  // maps this text to file_read_failed.
  fs::remove(row(id).original_path);
  auto gone = app_.call("export_clean", OJson{{"id", id}}.dump());
  EXPECT_EQ(gone.error(), "Failed to read file: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace veldra::commands
