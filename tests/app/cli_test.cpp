/*
 * Runs the veldra binary's invoke front door in a child process against a temporary XDG data
 * directory and checks stdout, stderr and the exit status. A reply is printed as JSON on stdout
 * with status 0. An error is one line on stderr with status 1 and an empty stdout. The second test
 * checks that bytes which are not UTF-8 come out as U+FFFD, whether they arrive in the command
 * line, a stored row or an archive entry name.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "context/startup.h"
#include "support/foreign_name_docx.h"
#include "support/test_support.h"
#include "util/utf8.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using veldra::testing::run_veldra;
using veldra::testing::TempDir;

TEST(InvokeFrontDoor, UploadThenGetPrintsTheRowAndErrorsGoToStderr) {
  TempDir xdg, src;
  const fs::path pdf = src.path() / "c.pdf";
  veldra::testing::write_all(pdf, "%PDF-1.4\n");
  auto up = run_veldra({"invoke", "upload_document",
                        nlohmann::json{{"filePath", pdf.string()}, {"pageCount", 0}}.dump()},
                       xdg.path());
  ASSERT_EQ(up.status, 0) << up.err;
  // The upload replies with the new document's id as a JSON string.
  const std::string id = nlohmann::json::parse(up.out).get<std::string>();

  auto got = run_veldra({"invoke", "get_document", nlohmann::json{{"id", id}}.dump()}, xdg.path());
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_TRUE(got.out.starts_with("{\"id\":\"" + id + "\",\"filename\":\"c.pdf\",\"file_type\":"))
      << got.out;
  // No export has run, so clean_path is still null. The database lives under the app identifier
  // inside the XDG directory.
  EXPECT_NE(got.out.find("\"clean_path\":null"), std::string::npos);
  EXPECT_TRUE(fs::exists(xdg.path() / kAppIdentifier / "veldra.db"));

  auto missing = run_veldra({"invoke", "get_document", R"({"id": "nope"})"}, xdg.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Document not found\n");
  EXPECT_EQ(missing.out, "");

  // pageCount is left out, and the error names both the command and the missing key.
  auto bad = run_veldra({"invoke", "upload_document", R"({"filePath": "x.pdf"})"}, xdg.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "command upload_document missing required key pageCount\n");
}

TEST(InvokeFrontDoor, PrintsUtf8WhateverBytesTheReplyQuotes) {
  TempDir xdg, src;
  const fs::path docx = src.path() / "c.docx";
  veldra::testing::write_all(docx, veldra::testing::foreign_name_docx());
  auto up = run_veldra({"invoke", "upload_document",
                        nlohmann::json{{"filePath", docx.string()}, {"pageCount", 0}}.dump()},
                       xdg.path());
  ASSERT_EQ(up.status, 0) << up.err;
  const std::string docx_id = nlohmann::json::parse(up.out).get<std::string>();
  // A stored name from a Latin-1 file system, as a dropped file brings it.
  const std::string latin_id = "0b5a5c1e-0000-4000-8000-00000000e9e9";
  {
    // The row is written directly through the start-up state with a name holding the lone byte
    // 0xE9. The block ends the state's lifetime before the binary runs against the same directory.
    auto state = start_up_in(xdg.path() / kAppIdentifier);
    ASSERT_TRUE(state.has_value()) << state.error();
    ASSERT_TRUE((*state)->db.insert_document(latin_id, "caf\xe9.pdf", "pdf", "0", 0, "/x"));
  }

  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string quoted;
  };
  // In each quoted text the bad byte appears as EF BF BD, the UTF-8 form of U+FFFD. The export
  // error quotes an entry name from foreign_name_docx.
  const Case cases[] = {
      {"command name", {"invoke", "get_\xff"}, 1, "command get_\xef\xbf\xbd not found"},
      {"stored file name",
       {"invoke", "get_document", nlohmann::json{{"id", latin_id}}.dump()},
       0,
       "caf\xef\xbf\xbd.pdf"},
      {"entry name in an error",
       {"invoke", "export_clean",
        nlohmann::json{{"id", docx_id}, {"redactionRects", nlohmann::json::array()}}.dump()},
       1,
       "caf\xef\xbf\xbd.bin expands to more than"},
  };
  for (const Case& c : cases) {
    auto r = run_veldra(c.args, xdg.path());
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    // Both whole streams must be valid UTF-8, not only the quoted part.
    EXPECT_TRUE(util::is_valid_utf8(r.out) && util::is_valid_utf8(r.err)) << c.what;
    EXPECT_NE((r.out + r.err).find(c.quoted), std::string::npos)
        << c.what << ": " << r.out << r.err;
  }
}

}  // namespace
}  // namespace veldra
