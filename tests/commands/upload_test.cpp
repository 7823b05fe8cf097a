/*
 * Tests the upload_document and upload_document_bytes commands end to end through a TestApp, which
 * owns the data directory and database, while a TempDir holds the source files each test writes.
 * Each test calls a command with JSON arguments through app_.call, then reads the result back with
 * get_document or find_same_file and checks the stored copy under documents/, the row's hash and
 * type, and the history rows. Failing cases check the exact error text and check that nothing
 * reached the documents folder or the history, so a rejected upload must fail before any file or
 * row is written.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "support/test_support.h"
#include "util/base64.h"
#include "util/sha256.h"

namespace veldra::commands {
namespace {

namespace fs = std::filesystem;
using veldra::testing::read_all;
using veldra::testing::TempDir;
using veldra::testing::TestApp;
using veldra::testing::write_all;

class UploadTest : public ::testing::Test {
 protected:
  // Returns the new document's id; a failed call records a test failure with its error and returns
  // an empty string instead of an id.
  std::string upload(const fs::path& p, int pages = 0) {
    auto r =
        app_.call("upload_document", Json{{"filePath", p.string()}, {"pageCount", pages}}.dump());
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    return r ? r->get<std::string>() : "";
  }
  // The documents folder does not exist before the first stored upload, so that case counts as
  // zero instead of reaching directory_iterator, which would throw on a missing folder.
  size_t stored_files() {
    const fs::path dir = app_.data_dir() / "documents";
    if (!fs::exists(dir)) return 0;
    // The distance from the iterator to a default-constructed one, which is the end iterator, is
    // the number of entries.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
  // Counts the rows get_history(0, -1) returns; a failed query also counts as zero, so this cannot
  // tell an error from an empty history.
  size_t audit_uploads() {
    auto h = app_.state().db.get_history(0, -1);
    return h ? h->size() : 0;
  }

  TestApp app_;
  // Source files live here, apart from the app's data directory, so the stored copy is a separate
  // file from the one uploaded.
  TempDir src_;
};

TEST_F(UploadTest, PathUploadStoresACopyWithItsHashAndReadsBackAsProcessing) {
  // The upper-case extension checks that the stored file_type is lower-cased, ".PDF" giving "pdf",
  // while the filename keeps its case.
  const fs::path file = src_.path() / "Report.PDF";
  write_all(file, "%PDF-1.4 contract");
  const std::string id = upload(file, 3);

  auto row = app_.call("get_document", Json{{"id", id}}.dump());
  ASSERT_TRUE(row.has_value()) << row.error();
  EXPECT_EQ((*row)["filename"], "Report.PDF");
  EXPECT_EQ((*row)["file_type"], "pdf");
  // A fresh upload has no clean copy and no completion time yet.
  EXPECT_EQ((*row)["status"], "processing");
  EXPECT_EQ((*row)["page_count"], 3);
  EXPECT_TRUE((*row)["clean_path"].is_null());
  EXPECT_TRUE((*row)["completed_at"].is_null());
  const fs::path stored = (*row)["original_path"].get<std::string>();
  // The stored copy is named by the id with an .enc suffix, yet it reads back byte for byte as the
  // source.
  EXPECT_EQ(stored, app_.data_dir() / "documents" / (id + ".enc"));
  EXPECT_EQ(read_all(stored), "%PDF-1.4 contract");
  EXPECT_EQ((*row)["file_hash"], util::sha256_hex("%PDF-1.4 contract"));
}

// Uploads are not deduplicated: the same bytes give two ids, two stored files and one shared hash.
TEST_F(UploadTest, SameFileTwiceGivesTwoDocumentsWithOneHash) {
  const fs::path file = src_.path() / "a.docx";
  write_all(file, "PK fake docx");
  const std::string a = upload(file), b = upload(file);
  EXPECT_NE(a, b);
  auto ra = app_.call("get_document", Json{{"id", a}}.dump());
  auto rb = app_.call("get_document", Json{{"id", b}}.dump());
  EXPECT_EQ((*ra)["file_hash"], (*rb)["file_hash"]);
  EXPECT_EQ((*ra)["file_type"], "docx");
  EXPECT_EQ(stored_files(), 2u);
}

TEST_F(UploadTest, RejectedUploadsStoreNothing) {
  struct Case {
    std::string name;
    std::string error_prefix;
  };
  // The name made only of ".pdf" counts as having no extension, so it is rejected like "noext".
  for (const auto& c : {Case{"notes.doc", "Unsupported file type. Please upload a PDF or DOCX."},
                        Case{"scan.png", "Unsupported file type. Please upload a PDF or DOCX."},
                        Case{"noext", "Unsupported file type. Please upload a PDF or DOCX."},
                        Case{".pdf", "Unsupported file type. Please upload a PDF or DOCX."}}) {
    const fs::path file = src_.path() / c.name;
    write_all(file, "x");
    auto r =
        app_.call("upload_document", Json{{"filePath", file.string()}, {"pageCount", 0}}.dump());
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error(), c.error_prefix) << c.name;
  }
  auto missing =
      app_.call("upload_document",
                Json{{"filePath", (src_.path() / "gone.pdf").string()}, {"pageCount", 0}}.dump());
  ASSERT_FALSE(missing.has_value());
  // The missing-file message carries the OS error text and number.
  EXPECT_EQ(missing.error(), "Failed to read file: No such file or directory (os error 2)");
  // Each rejection happens before the documents folder is even created.
  EXPECT_FALSE(fs::exists(app_.data_dir() / "documents"));
  EXPECT_EQ(audit_uploads(), 0u);
}

// Each case fails on one property only: a pipe, a link to a pipe, a link to a character device, a
// directory, an empty file, a NUL in the path, or a page count one step outside 0 to 100000.
TEST_F(UploadTest, OnlyNonEmptyRegularFilesAreTaken) {
  const fs::path real = src_.path() / "real.pdf";
  write_all(real, "%PDF-1.4 contract");
  const fs::path plain = src_.path() / "hostname";
  write_all(plain, "a host name");
  const fs::path fifo = src_.path() / "pipe.pdf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", src_.path() / "null.pdf");
  fs::create_symlink(fifo, src_.path() / "to-pipe.pdf");
  write_all(src_.path() / "empty.pdf", "");
  fs::create_directory(src_.path() / "folder.pdf");
  fs::create_symlink(real, src_.path() / "to-real.pdf");

  struct Case {
    std::string path;
    int pages;
    std::string error;
  };
  const std::string not_regular = "Failed to read file: not a regular file";
  // The NUL case builds "\0.pdf" with an explicit length of 5 so the string really holds the NUL;
  // the text before it names an existing file with no .pdf extension, so only the NUL check can
  // give the expected error.
  const Case cases[] = {
      {fifo.string(), 0, not_regular},
      {(src_.path() / "to-pipe.pdf").string(), 0, not_regular},
      {(src_.path() / "null.pdf").string(), 0, not_regular},
      {(src_.path() / "folder.pdf").string(), 0,
       "Failed to read file: Is a directory (os error 21)"},
      {(src_.path() / "empty.pdf").string(), 0, "The file is empty"},
      {plain.string() + std::string("\0.pdf", 5), 0, "Invalid file path: it contains a NUL byte"},
      {real.string(), -1, "Invalid page count -1: it must be from 0 to 100000"},
      {real.string(), 100001, "Invalid page count 100001: it must be from 0 to 100000"},
  };
  for (const Case& c : cases) {
    // Each call runs on its own thread so this thread can keep opening the pipe while the upload
    // waits on it.
    std::promise<Result> result;
    std::thread call([&] {
      result.set_value(
          app_.call("upload_document", Json{{"filePath", c.path}, {"pageCount", c.pages}}.dump()));
    });
    auto done = result.get_future();
    // An upload that reads the pipe would wait for a writer for ever: be one, with nothing to
    // say, until the call returns.
    while (done.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
      // With O_NONBLOCK the open fails while no reader has the pipe open, so this loop never
      // blocks; once the upload opens it for reading, the open succeeds and the close at once
      // gives that reader end of file.
      if (const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) close(writer);
    }
    // Joining before the iteration ends is required: destroying a joinable std::thread terminates
    // the program, and the lambda refers to this iteration's promise and case.
    call.join();
    const Result r = done.get();
    ASSERT_FALSE(r.has_value()) << c.path;
    EXPECT_EQ(r.error(), c.error) << c.path;
  }
  // The filename's length of 6 is given so the embedded NUL stays in the string.
  auto bytes = app_.call("upload_document_bytes",
                         Json{{"filename", std::string("a\0.pdf", 6)}, {"data", "Zm8="}}.dump());
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error(), "Invalid file name: it contains a NUL byte");
  EXPECT_EQ(stored_files(), 0u);
  EXPECT_EQ(audit_uploads(), 0u);

  // A link to a regular file is that file.
  const std::string id = upload(src_.path() / "to-real.pdf");
  auto row = app_.call("get_document", Json{{"id", id}}.dump());
  ASSERT_TRUE(row.has_value()) << row.error();
  // The hash is that of the target's contents, so the link was followed, not read as a link.
  EXPECT_EQ((*row)["file_hash"], util::sha256_hex("%PDF-1.4 contract"));
}

// 2147483648 is one more than the largest i32, 2147483647, so it fails as a value, while 1.5 fails
// as a type; the messages quote the argument name, command and expected type.
TEST_F(UploadTest, ArgumentErrorsStopBeforeAnythingIsStored) {
  const fs::path file = src_.path() / "a.pdf";
  write_all(file, "x");
  struct Case {
    Json args;
    std::string error;
  };
  for (const auto& c :
       {Case{Json{{"filePath", file.string()}, {"pageCount", 1.5}},
             "invalid args `pageCount` for command `upload_document`: invalid type: floating "
             "point `1.5`, expected i32"},
        Case{Json{{"filePath", file.string()}, {"pageCount", 2147483648LL}},
             "invalid args `pageCount` for command `upload_document`: invalid value: integer "
             "`2147483648`, expected i32"},
        Case{Json{{"filePath", file.string()}},
             "command upload_document missing required key pageCount"}}) {
    auto r = app_.call("upload_document", c.args.dump());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(stored_files(), 0u);
  EXPECT_EQ(audit_uploads(), 0u);
}

TEST_F(UploadTest, ByteUploadMatchesPathUploadAndLeavesNoTemporaryFile) {
  // The content holds a NUL and a 0xff byte, so both the base64 round trip and the hash must treat
  // it as binary.
  static constexpr char kBytes[] = "%PDF-1.7\n\x00\xff binary";
  // sizeof kBytes - 1 drops only the literal's final terminator; a string built from the pointer
  // alone would stop at the embedded NUL.
  const std::string content(kBytes, sizeof kBytes - 1);
  const fs::path file = src_.path() / "same.pdf";
  write_all(file, content);
  const std::string by_path = upload(file);
  auto by_bytes = app_.call("upload_document_bytes",
                            Json{{"filename", "../../dir/same.pdf"},
                                 {"data", util::base64_encode(std::string_view(content))}}
                                .dump());
  ASSERT_TRUE(by_bytes.has_value()) << by_bytes.error();
  auto a = app_.call("get_document", Json{{"id", by_path}}.dump());
  auto b = app_.call("get_document", Json{{"id", by_bytes->get<std::string>()}}.dump());
  EXPECT_EQ((*a)["file_hash"], (*b)["file_hash"]);
  // The byte upload keeps the given filename as it was sent, parent steps included.
  EXPECT_EQ((*b)["filename"], "../../dir/same.pdf");
  // The byte upload goes through a temporary file whose name starts with "upload_"; none may
  // remain afterwards.
  for (auto& e : fs::directory_iterator(app_.data_dir())) {
    EXPECT_FALSE(e.path().filename().string().starts_with("upload_")) << e.path();
  }
  // Nothing was written outside the data directory.
  EXPECT_FALSE(fs::exists(app_.xdg_home() / "dir"));
}

// The first two data strings are ones the base64 decoder rejects, while "Zm8=" is accepted, so the
// last two cases get past decoding.
TEST_F(UploadTest, ByteUploadErrors) {
  struct Case {
    std::string filename;
    std::string data;
    std::string error_start;
  };
  for (const auto& c :
       {Case{"a.pdf", "Zm8", "Failed to decode base64 data: "},
        Case{"a.pdf", "Zm9=", "Failed to decode base64 data: "},
        Case{"a.png", "Zm8=", "Unsupported file type. Please upload a PDF or DOCX."},
        // The type check looks at the temporary name, where ".pdf" is an extension.
        Case{".pdf", "Zm8=", ""}}) {
    auto r =
        app_.call("upload_document_bytes", Json{{"filename", c.filename}, {"data", c.data}}.dump());
    // An empty error_start marks a case that is expected to succeed.
    if (c.error_start.empty()) {
      EXPECT_TRUE(r.has_value()) << c.filename;
      continue;
    }
    ASSERT_FALSE(r.has_value()) << c.filename << " " << c.data;
    EXPECT_TRUE(r.error().starts_with(c.error_start)) << r.error();
  }
  // Failed decodes and type rejections must also leave no temporary file behind.
  for (auto& e : fs::directory_iterator(app_.data_dir())) {
    EXPECT_FALSE(e.path().filename().string().starts_with("upload_")) << e.path();
  }
}

// Two files with equal bytes under different names, one with other bytes, and one file uploaded
// twice give four documents, three of them sharing a hash.
TEST_F(UploadTest, AFileUploadedAgainFindsTheDocumentsStoredFromItBefore) {
  const fs::path a = src_.path() / "a.pdf", renamed = src_.path() / "renamed.pdf",
                 other = src_.path() / "other.pdf";
  write_all(a, "%PDF-1.4 contract");
  write_all(renamed, "%PDF-1.4 contract");
  write_all(other, "%PDF-1.4 another contract");
  const std::string first = upload(a);
  const std::string unrelated = upload(other);
  const std::string second = upload(renamed);
  const std::string third = upload(a);
  auto same = [&](const std::string& id) {
    auto r = app_.call("find_same_file", Json{{"id", id}}.dump());
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    std::vector<std::string> ids;
    // value_or gives an empty array when the call fails, so a failure shows as an empty list
    // besides the recorded error.
    for (const auto& row : r.value_or(OJson::array())) ids.push_back(row["id"]);
    return ids;
  };
  // The same bytes under another name count; the document itself and other files do not.
  EXPECT_EQ(same(third), (std::vector<std::string>{first, second}));
  // The expected lists are in upload order, so the order of the results is checked as well.
  EXPECT_EQ(same(first), (std::vector<std::string>{second, third}));
  EXPECT_EQ(same(unrelated), std::vector<std::string>{});

  ASSERT_TRUE(app_.call("delete_document", Json{{"id", first}}.dump()).has_value());
  // Once a document is deleted, it drops out of the others' matches, and asking about it fails.
  EXPECT_EQ(same(third), std::vector<std::string>{second});
  auto gone = app_.call("find_same_file", Json{{"id", first}}.dump());
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), "Document not found");
}

}  // namespace
}  // namespace veldra::commands
