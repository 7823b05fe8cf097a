// Reading, listing, deleting and opening stored documents through the command table.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/docx_builder.h"
#include "support/test_support.h"
#include "util/base64.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::write_all;

class DocumentAccess : public ::testing::Test {
 protected:
  // Uploads `bytes` under `name` and returns the new id.
  std::string upload(const std::string& name, const std::string& bytes) {
    const fs::path src = files_.path() / name;
    write_all(src, bytes);
    // The command replies with the new id as a JSON string.
    auto id =
        app_.call("upload_document", OJson{{"filePath", src.string()}, {"pageCount", 0}}.dump());
    EXPECT_TRUE(id.has_value()) << id.error();
    // On failure the expectation above records it, and an empty id comes back so the test goes on
    // and fails at later checks.
    return id.value_or(OJson("")).get<std::string>();
  }
  storage::DocumentRow row(const std::string& id) {
    // The first value() unwraps the database result, the second the optional row; both throw when
    // the row is absent, so this may only be used for documents that still exist.
    return app_.state().db.get_document(id).value().value();
  }
  std::string err(const std::string& cmd, const OJson& args) {
    auto r = app_.call(cmd, args.dump());
    EXPECT_FALSE(r.has_value()) << cmd << " " << args.dump();
    // Returns an empty string when the call wrongly succeeded, after the expectation has recorded
    // the failure.
    return r ? "" : r.error();
  }
  fs::path text_file(const std::string& id, int page) {
    // Page texts are named <id>_<page>.txt under data_dir/text; for example, id "doc1" and page 3
    // give text/doc1_3.txt.
    return app_.data_dir() / "text" / (id + "_" + std::to_string(page) + ".txt");
  }

  testing::TempDir files_;
  testing::TestApp app_;
};

TEST_F(DocumentAccess, BytesComeBackAsBase64UntilTheStoredCopyIsGone) {
  // The bytes include a NUL and 0xFF. Subtracting 1 from sizeof drops only the literal's closing
  // NUL and keeps the embedded one, so the base64 round trip checks that binary content survives.
  static constexpr char kRaw[] = "%PDF-1.4\n\x00\xff binary";
  const std::string bytes(kRaw, sizeof kRaw - 1);
  const std::string id = upload("a.pdf", bytes);
  auto b64 = app_.call("get_document_bytes", OJson{{"id", id}}.dump());
  ASSERT_TRUE(b64.has_value()) << b64.error();
  EXPECT_EQ(util::base64_decode(b64->get<std::string>()).value(), bytes);

  // Removing the stored copy leaves its row in place, so the read fails with the OS error text
  // instead of "Document not found".
  fs::remove(row(id).original_path);
  EXPECT_EQ(err("get_document_bytes", {{"id", id}}),
            "Failed to read file: No such file or directory (os error 2)");
  EXPECT_EQ(err("get_document_bytes", {{"id", "nope"}}), "Document not found");
}

TEST_F(DocumentAccess, PageTextComesFromTheTextFilesOnly) {
  fs::create_directories(app_.data_dir() / "text");
  write_all(text_file("doc1", 0), "Página um\n");
  // This page holds an invalid UTF-8 byte. Only the prefix of its error is checked below.
  write_all(text_file("doc1", 1), "bad \xff utf-8");
  auto text = app_.call("get_document_text", R"({"id":"doc1","page":0})");
  ASSERT_TRUE(text.has_value()) << text.error();
  EXPECT_EQ(text->get<std::string>(), "Página um\n");

  const std::string missing = "Failed to read page text: No such file or directory (os error 2)";
  EXPECT_EQ(err("get_document_text", {{"id", "doc1"}, {"page", 3}}), missing);
  EXPECT_TRUE(err("get_document_text", {{"id", "doc1"}, {"page", 1}})
                  .starts_with("Failed to read page text: "));
  // A name that walks out of the folder is treated as missing, even when the target exists.
  write_all(app_.data_dir() / "escape_0.txt", "outside");
  // "../escape" with page 0 would resolve to data_dir/escape_0.txt, which was just written, yet
  // the reply is the same as for a missing page.
  EXPECT_EQ(err("get_document_text", {{"id", "../escape"}, {"page", 0}}), missing);
  EXPECT_EQ(err("get_document_text", {{"id", ".."}, {"page", 0}}), missing);
}

TEST_F(DocumentAccess, PagesAreListedByPageNumber) {
  const std::string id = upload("p.pdf", "%PDF");
  // Page 1 is inserted first, so the listing proves ordering by page number, not by insertion
  // order.
  ASSERT_TRUE(app_.state().db.insert_document_page(id, 1, "second").has_value());
  ASSERT_TRUE(app_.state().db.insert_document_page(id, 0, "first").has_value());
  auto pages = app_.call("get_document_pages", OJson{{"documentId", id}}.dump());
  ASSERT_TRUE(pages.has_value()) << pages.error();
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ((*pages)[0]["raw_text"], "first");
  EXPECT_EQ((*pages)[1]["page_number"], 1);
}

TEST_F(DocumentAccess, DocxTextIsExtractedThroughATemporaryCopy) {
  const std::string id =
      upload("c.docx", testing::make_docx(testing::paragraphs({"Contrato", "Maria &amp; Silva"})));
  auto texts = app_.call("extract_docx_text", OJson{{"id", id}}.dump());
  ASSERT_TRUE(texts.has_value()) << texts.error();
  // The XML entity &amp; comes back as &, and each paragraph ends in a newline; all of it arrives
  // as one string inside an array.
  EXPECT_EQ(*texts, OJson::array({"Contrato\nMaria & Silva\n"}));
  // The temporary copy named <id>_tmp.docx in the data folder is gone after extraction.
  EXPECT_FALSE(fs::exists(app_.data_dir() / (id + "_tmp.docx")));

  const std::string pdf = upload("d.pdf", "%PDF");
  // The type check fails before any file is read.
  EXPECT_EQ(err("extract_docx_text", {{"id", pdf}}), "Not a DOCX document");
  EXPECT_EQ(err("extract_docx_text", {{"id", "nope"}}), "Document not found");

  const std::string broken = upload("e.docx", "not a zip");
  EXPECT_EQ(err("extract_docx_text", {{"id", broken}}),
            "Failed to extract DOCX text: Failed to read DOCX zip: Not a zip archive");
  // The temporary copy is also removed when extraction fails.
  EXPECT_FALSE(fs::exists(app_.data_dir() / (broken + "_tmp.docx")));
  fs::remove(row(id).original_path);
  EXPECT_EQ(err("extract_docx_text", {{"id", id}}),
            "Failed to read file: No such file or directory (os error 2)");
}

TEST_F(DocumentAccess, DeleteRemovesFilesAndRowsButKeepsTheAuditTrail) {
  const std::string id = upload("x.pdf", "%PDF");
  const std::string other = upload("y.pdf", "%PDF");
  auto& db = app_.state().db;
  // With a page count of 2, pages 0 and 1 are the document's page texts.
  ASSERT_TRUE(db.update_document_page_count(id, 2).has_value());
  fs::create_directories(app_.data_dir() / "text");
  fs::create_directories(app_.data_dir() / "clean");
  write_all(text_file(id, 0), "p0");
  write_all(text_file(id, 1), "p1");
  write_all(text_file(other, 0), "other");
  const fs::path clean = app_.data_dir() / "clean" / "x_redacted.pdf";
  write_all(clean, "clean");
  ASSERT_TRUE(db.update_document_clean_path(id, clean.string()).has_value());
  ASSERT_TRUE(db.insert_document_page(id, 0, "p0").has_value());
  ASSERT_TRUE(
      db.insert_redaction("r1", id, 0, 0, 2, "p0", "", "PersonName", "regex", 1).has_value());
  ASSERT_TRUE(
      db.insert_entity("e1", id, "p0", "p0", "PersonName", 0, 0, 2, 1, "regex").has_value());
  // Taken before deletion, because row() throws once the row is gone.
  const fs::path original = row(id).original_path;

  auto r = app_.call("delete_document", OJson{{"id", id}}.dump());
  ASSERT_TRUE(r.has_value()) << r.error();
  // Success carries a JSON null.
  EXPECT_TRUE(r->is_null());
  for (const fs::path& p : {original, clean, text_file(id, 0), text_file(id, 1)}) {
    EXPECT_FALSE(fs::exists(p)) << p;
  }
  // The other document's files survive, so deletion matches the exact id and not a shared prefix.
  EXPECT_TRUE(fs::exists(text_file(other, 0)));
  EXPECT_TRUE(fs::exists(row(other).original_path));
  EXPECT_EQ(err("get_document", {{"id", id}}), "Document not found");
  EXPECT_TRUE(db.get_redactions(id)->empty());
  EXPECT_TRUE(db.get_entities_by_document(id)->empty());
  EXPECT_TRUE(db.get_document_pages(id)->empty());

  // Unknown ids and documents whose files are already gone delete without error.
  EXPECT_TRUE(app_.call("delete_document", R"({"id":"never-issued"})").has_value());
  // The other document loses its stored copy first; deleting it still succeeds and removes the
  // row.
  fs::remove(row(other).original_path);
  EXPECT_TRUE(app_.call("delete_document", OJson{{"id", other}}.dump()).has_value());
  EXPECT_EQ(err("get_document", {{"id", other}}), "Document not found");
}

TEST_F(DocumentAccess, DeleteFindsEveryFileByTheIdNotByThePageCount) {
  // A scan that stopped part way: page texts on disk, the page count still 0.
  const std::string id = upload("x.pdf", "%PDF");
  const std::string other = upload("y.pdf", "%PDF");
  const fs::path data = app_.data_dir();
  fs::create_directories(data / "text");
  // Page 104 lies far beyond the page count, which is still 0, so only matching names by the id
  // can find it.
  for (int page : {0, 1, 104}) write_all(text_file(id, page), "Maria Silva");
  write_all(text_file(other, 0), "other");
  // This file has the id as its prefix but is not a page text, and it must survive (checked
  // below).
  write_all(data / "text" / (id + "_notes.md"), "not a page");
  for (const char* folder : {"model", "clean"}) {
    fs::create_directories(data / folder / id);
    write_all(data / folder / id / "0.bin", "page");
    fs::create_directories(data / folder / other);
    write_all(data / folder / other / "0.bin", "other");
  }
  // Files left by a document whose row is already gone are found by its id as well.
  const std::string gone = "0b5a5c1e-0000-4000-8000-00000000dead";
  // This id has no row at all; its leftover files must still be removed.
  write_all(text_file(gone, 3), "left behind");
  fs::create_directories(data / "clean" / gone);

  ASSERT_TRUE(app_.call("delete_document", OJson{{"id", id}}.dump()).has_value());
  ASSERT_TRUE(app_.call("delete_document", OJson{{"id", gone}}.dump()).has_value());
  for (const fs::path& p :
       {text_file(id, 0), text_file(id, 1), text_file(id, 104), data / "model" / id,
        data / "clean" / id, text_file(gone, 3), data / "clean" / gone}) {
    EXPECT_FALSE(fs::exists(p)) << p;
  }
  for (const fs::path& p : {text_file(other, 0), data / "model" / other / "0.bin",
                            data / "clean" / other / "0.bin", data / "text" / (id + "_notes.md")}) {
    EXPECT_TRUE(fs::exists(p)) << p;
  }
  // An id that is not one file name reaches no folder.
  write_all(data / "keep.txt", "keep");
  // None of these ids is a single file name: "..", ".", a path with a slash, and the empty string.
  // Each call succeeds yet removes nothing.
  for (const char* bad : {"..", ".", "../clean", ""}) {
    EXPECT_TRUE(app_.call("delete_document", OJson{{"id", bad}}.dump()).has_value()) << bad;
  }
  // keep.txt at the data root, and the other document's clean files, would be lost if any bad id
  // were joined onto a folder.
  EXPECT_TRUE(fs::exists(data / "keep.txt"));
  EXPECT_TRUE(fs::exists(data / "clean" / other / "0.bin"));
}

TEST_F(DocumentAccess, ResetEmptiesEverythingAndUploadsWorkAfterwards) {
  // Reset on a fresh installation succeeds even with nothing to delete.
  EXPECT_TRUE(app_.call("reset_app_data").has_value()) << "fresh installation";
  const std::string id = upload("z.pdf", "%PDF");
  fs::create_directories(app_.data_dir() / "text");
  write_all(text_file(id, 0), "t");
  fs::create_directories(app_.data_dir() / "model" / id);
  ASSERT_TRUE(
      app_.state().db.insert_entity("e", id, "Ana", "ana", "PersonName", 0, 0, 3, 1, "regex"));

  auto r = app_.call("reset_app_data");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->is_null());
  // These folders are removed outright, while the database file remains with its rows emptied, as
  // the history and summary below show.
  for (const char* folder : {"text", "model", "clean", "documents"}) {
    EXPECT_FALSE(fs::exists(app_.data_dir() / folder)) << folder;
  }
  EXPECT_TRUE(fs::exists(app_.data_dir() / "veldra.db"));
  EXPECT_EQ(app_.call("get_history", R"({"offset":0,"limit":50})").value(), OJson::array());
  EXPECT_EQ(app_.call("get_entity_summary").value(), OJson::array());
  const std::string again = upload("z.pdf", "%PDF");
  // A new upload after a reset starts in the "processing" status.
  EXPECT_EQ(row(again).status, "processing");
}

TEST_F(DocumentAccess, HistoryPagesSearchesAndSummarises) {
  std::vector<std::string> ids;
  for (const char* name : {"abc.pdf", "other.docx", "ABC-2.pdf"}) {
    ids.push_back(upload(name, "x"));
  }
  auto page = [&](int offset, int limit) {
    auto r = app_.call("get_history", OJson{{"offset", offset}, {"limit", limit}}.dump());
    EXPECT_TRUE(r.has_value());
    std::vector<std::string> names;
    for (const auto& d : r.value_or(OJson::array())) names.push_back(d["filename"]);
    return names;
  };
  // Newest first: the uploads were abc, other, ABC-2, so offset 0 and limit 2 give the last two in
  // reverse order. Limit 0 gives an empty page.
  EXPECT_EQ(page(0, 2), (std::vector<std::string>{"ABC-2.pdf", "other.docx"}));
  EXPECT_EQ(page(2, 2), (std::vector<std::string>{"abc.pdf"}));
  EXPECT_EQ(page(0, 0), (std::vector<std::string>{}));

  auto search = [&](const std::string& q) {
    auto r = app_.call("search_history", OJson{{"query", q}}.dump());
    EXPECT_TRUE(r.has_value());
    return r.value_or(OJson::array()).size();
  };
  // Matching ignores case: "abc" finds abc.pdf and ABC-2.pdf.
  EXPECT_EQ(search("abc"), 2u);
  // Neither name contains "a_c" literally, yet both match, so "_" acts as a one-character wildcard
  // here.
  EXPECT_EQ(search("a_c"), 2u);
  // An empty query matches all three uploads.
  EXPECT_EQ(search(""), 3u);
  EXPECT_EQ(search("zzz"), 0u);

  auto& db = app_.state().db;
  ASSERT_TRUE(db.insert_entity("e1", ids[0], "Ana", "ana", "PersonName", 0, 0, 3, 1, "regex"));
  ASSERT_TRUE(db.insert_entity("e2", ids[0], "Ana", "ana", "PersonName", 0, 9, 12, 1, "regex"));
  ASSERT_TRUE(db.insert_entity("e3", ids[1], "ANA", "ana", "PersonName", 0, 0, 3, 1, "regex"));
  ASSERT_TRUE(db.insert_entity("e4", ids[1], "a@b.c", "a@b.c", "Email", 0, 5, 10, 1, "regex"));
  auto summary = app_.call("get_entity_summary");
  ASSERT_TRUE(summary.has_value()) << summary.error();
  ASSERT_EQ(summary->size(), 2u);
  // "ana" counts 3 occurrences (e1, e2 and the upper-case e3, grouped by normalized text) across 2
  // documents, and it comes first here, ahead of the one email.
  EXPECT_EQ((*summary)[0], (OJson{{"normalized_text", "ana"},
                                  {"category", "PersonName"},
                                  {"occurrence_count", 3},
                                  {"document_count", 2}}));
  // A fractional offset fails argument decoding, and the message names the key.
  EXPECT_NE(err("get_history", {{"offset", 1.5}, {"limit", 1}}).find("`offset`"),
            std::string::npos);
}

TEST_F(DocumentAccess, OpenFileGoesThroughTheShellsOpener) {
  const fs::path clean = app_.data_dir() / "clean";
  fs::create_directories(clean);
  write_all(clean / "a_redacted.pdf", "clean");
  write_all(clean / "fail.pdf", "clean");
  std::vector<std::string> opened;
  AppHandle handle;
  // Records every path handed to the opener. A fail.pdf path makes the launcher fail, and its text
  // is appended to "Failed to open file: ".
  handle.open_path = [&](const std::string& path) -> std::expected<void, std::string> {
    opened.push_back(path);
    if (path.ends_with("/fail.pdf")) return std::unexpected("no launcher");
    return {};
  };
  // A dispatcher of its own is needed so that this handle's open_path is the opener.
  Dispatcher d(app_.state(), handle, 1, 1);
  auto ok = d.call("open_file", Json{{"path", (clean / "a_redacted.pdf").string()}});
  ASSERT_TRUE(ok.has_value()) << ok.error();
  EXPECT_TRUE(ok->is_null());
  auto bad = d.call("open_file", Json{{"path", (clean / "fail.pdf").string()}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "Failed to open file: no launcher");
  // Both paths reach the opener in canonical form, so fail.pdf passed the folder check and only
  // the launcher failed.
  EXPECT_EQ(opened, (std::vector<std::string>{fs::canonical(clean / "a_redacted.pdf").string(),
                                              fs::canonical(clean / "fail.pdf").string()}));
}

TEST_F(DocumentAccess, OpenFileOpensOnlyFilesInTheCleanAndDocumentsFolders) {
  const fs::path data = app_.data_dir();
  const std::string id = upload("c.pdf", "%PDF-1.4\n");
  fs::create_directories(data / "clean");
  fs::create_directories(data / "text");
  write_all(data / "clean" / "c_redacted.pdf", "clean");
  write_all(files_.path() / "outside.pdf", "outside");
  // link.pdf lies inside clean but points outside, while in.pdf lies outside but points into
  // clean. Together they show links are resolved before the folder check.
  fs::create_symlink(files_.path() / "outside.pdf", data / "clean" / "link.pdf");
  fs::create_symlink(data / "clean" / "c_redacted.pdf", files_.path() / "in.pdf");

  std::vector<std::string> opened;
  AppHandle handle;
  handle.open_path = [&](const std::string& path) -> std::expected<void, std::string> {
    opened.push_back(path);
    return {};
  };
  Dispatcher d(app_.state(), handle, 1, 1);
  const std::string refused =
      "Failed to open file: only files in the clean and documents folders can be opened";
  struct Case {
    std::string path;
    std::string error;  // empty: opened
  };
  // An empty error means the path opens. The ".." path resolves to the data root, outside clean.
  // Folders themselves are refused. A URL or an option-like string is treated as a path that does
  // not exist. An embedded NUL is rejected with a message of its own.
  const Case cases[] = {
      {(data / "clean" / "c_redacted.pdf").string(), ""},
      {row(id).original_path, ""},
      {(files_.path() / "in.pdf").string(), ""},  // a link to a clean copy is that copy
      {(files_.path() / "outside.pdf").string(), refused},
      {(data / "clean" / "link.pdf").string(), refused},
      {(data / "clean" / ".." / "veldra.db").string(), refused},
      {(data / "clean").string(), refused},
      {(data / "text").string(), refused},
      {"https://example.com/c.pdf", "Failed to open file: No such file or directory (os error 2)"},
      {"--help", "Failed to open file: No such file or directory (os error 2)"},
      {(data / "clean" / "c_redacted.pdf").string() + std::string("\0x", 2),
       "Failed to open file: the path contains a NUL byte"},
  };
  for (const Case& c : cases) {
    auto r = d.call("open_file", Json{{"path", c.path}});
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << c.path << ": " << r.error();
    } else {
      ASSERT_FALSE(r.has_value()) << c.path;
      EXPECT_EQ(r.error(), c.error) << c.path;
    }
  }
  // Three opens in all: the clean copy, the original in documents, and the clean copy again
  // through in.pdf, each by its canonical path. No refused path reached the opener.
  const std::string copy = fs::canonical(data / "clean" / "c_redacted.pdf").string();
  EXPECT_EQ(opened,
            (std::vector<std::string>{copy, fs::canonical(row(id).original_path).string(), copy}));
}

}  // namespace
}  // namespace veldra::commands
