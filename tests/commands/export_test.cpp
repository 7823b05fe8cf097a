// The clean-export commands end to end: stored rows and files in, a clean file and its
// record out.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <qpdf/QPDF.hh>

#include "document/docx_builder.h"
#include "document/docx_parser.h"
#include "document/tools.h"
#include "support/test_support.h"
#include "util/base64.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;

std::string one_page_pdf() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper(pdf).addPage(
      QPDFPageObjectHelper(pdf.makeIndirectObject(
          QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>"))),
      false);
  return testing::pdf_bytes(pdf);
}

class Export : public ::testing::Test {
 protected:
  std::string upload_bytes(const std::string& name, const std::string& bytes) {
    auto id = app_.call("upload_document_bytes",
                        OJson{{"filename", name}, {"data", util::base64_encode(bytes)}}.dump());
    EXPECT_TRUE(id.has_value()) << id.error();
    return id.value_or(OJson("")).get<std::string>();
  }
  storage::DocumentRow row(const std::string& id) {
    return app_.state().db.get_document(id).value().value();
  }
  int audit_count(const std::string& details) {
    int n = 0;
    (void)app_.state().db.with_conn([&](sqlite3* db) -> storage::DbResult<void> {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM audit_log WHERE action='export' AND details=?1",
                         -1, &st, nullptr);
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
  auto& db = app_.state().db;
  ASSERT_TRUE(db.insert_redaction("r1", id, 0, 0, 8, "Ana Lima", "", "PersonName", "regex", 1));
  ASSERT_TRUE(db.update_redaction_status("r1", storage::RedactionStatus::kApproved, std::nullopt));
  auto path = app_.call(
      "export_clean",
      OJson{{"id", id},
            {"redactionRects", {{{"page", 0}, {"x", 1}, {"y", 1}, {"width", 1}, {"height", 1}}}},
            {"redactionMode", "text_replace"}}
          .dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  const fs::path expected = app_.data_dir() / "clean" / "Contrato.final_redacted.docx";
  EXPECT_EQ(path->get<std::string>(), expected.string());
  auto text = document::docx_parser::extract_docx_text(expected);
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_EQ((*text)[0].text, "[NAME] paga.\n");
  EXPECT_EQ(row(id).status, "complete");
  EXPECT_EQ(row(id).clean_path, expected.string());
  EXPECT_EQ(audit_count("Exported redacted version: Contrato.final_redacted.docx"), 1);
}

TEST_F(Export, PdfExportNamesAndModes) {
  struct Case {
    const char* name;
    OJson mode;  // null: key absent
    const char* file;
    bool black;
  };
  const Case cases[] = {
      {"Contract.final.PDF", nullptr, "Contract.final_redacted.pdf", true},
      {"a/b/report.pdf", "black_bar", "report_redacted.pdf", true},
      {"../../escape.pdf", "TEXT_REPLACE", "escape_redacted.pdf", true},
      {"label.pdf", "text_replace", "label_redacted.pdf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = upload_bytes(c.name, one_page_pdf());
    OJson args = {
        {"id", id},
        {"redactionRects",
         {{{"page", 0}, {"x", 10}, {"y", 10}, {"width", 50}, {"height", 12}, {"category", "Email"}},
          {{"page", 5}, {"x", 1}, {"y", 1}, {"width", 1}, {"height", 1}}}}};
    if (!c.mode.is_null()) args["redactionMode"] = c.mode;
    auto path = app_.call("export_clean", args.dump());
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(fs::path(path->get<std::string>()), app_.data_dir() / "clean" / c.file);
    const std::string bytes = testing::read_all(path->get<std::string>());
    EXPECT_EQ(bytes.find("0 0 0 rg") != std::string::npos, c.black);
    EXPECT_EQ(bytes.find("[EMAIL]") != std::string::npos, !c.black);
  }
  auto bad =
      app_.call("export_clean",
                R"({"id":"x","redactionRects":[{"page":-1,"x":0,"y":0,"width":1,"height":1}]})");
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().find("`redactionRects`"), std::string::npos) << bad.error();
}

TEST_F(Export, FlatExportKeepsTheOutputInsideClean) {
  testing::TempDir tmp;
  const std::string jpeg = testing::make_jpeg(tmp.path(), 8, 8);
  const std::string id = upload_bytes("../../x.pdf", one_page_pdf());
  OJson page = {{"jpegBase64", util::base64_encode(jpeg)},
                {"width", 8},
                {"height", 8},
                {"pageWidth", 612},
                {"pageHeight", 792}};
  auto path = app_.call("export_clean_flat", OJson{{"id", id}, {"pages", {page, page}}}.dump());
  ASSERT_TRUE(path.has_value()) << path.error();
  const fs::path expected = app_.data_dir() / "clean" / "x_redacted.pdf";
  EXPECT_EQ(path->get<std::string>(), expected.string());
  EXPECT_FALSE(fs::exists(app_.data_dir().parent_path().parent_path() / "x_redacted.pdf"));
  auto info = testing::run_tool("pdfinfo " + testing::quoted(expected));
  EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
  EXPECT_EQ(row(id).status, "complete");
  EXPECT_EQ(audit_count("Exported flattened redacted version: x_redacted.pdf"), 1);

  fs::remove(expected);
  page["jpegBase64"] = "not*base64";
  auto bad = app_.call("export_clean_flat", OJson{{"id", id}, {"pages", {page}}}.dump());
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("Failed to decode image: ")) << bad.error();
  EXPECT_FALSE(fs::exists(expected));
  for (OJson width : {OJson(-1), OJson(1.5)}) {
    page["width"] = width;
    auto r = app_.call("export_clean_flat", OJson{{"id", id}, {"pages", {page}}}.dump());
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().find("`pages`"), std::string::npos) << r.error();
  }
  auto missing = app_.call("export_clean_flat", R"({"id":"nope","pages":[]})");
  EXPECT_EQ(missing.error(), "Document not found");
  fs::remove(row(id).original_path);
  auto gone =
      app_.call("export_clean", OJson{{"id", id}, {"redactionRects", OJson::array()}}.dump());
  EXPECT_EQ(gone.error(), "Failed to read file: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace veldra::commands
