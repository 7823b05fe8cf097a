// The code every command error carries beside its English text.
#include "commands/error_code.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace veldra::commands {
namespace {

// Each case pairs an input text with the code and detail that code_error must return. The detail
// is the part after the known wording, so "Failed to update document: locked" gives database with
// detail "document: locked". A text that matches no wording exactly, even one off by a trailing
// "!", falls to failed with an empty detail.
TEST(ErrorCode, EachTextGetsItsCodeAndKeepsItsDetailApart) {
  struct Case {
    const char* text;
    const char* code;
    const char* detail;
  };
  const Case cases[] = {
      {"Document not found", "document_not_found", ""},
      {"Unsupported file type. Please upload a PDF or DOCX.", "unsupported_file_type", ""},
      {"The file is empty", "file_empty", ""},
      {"This PDF is protected by a password.", "pdf_password_required", ""},
      {"The password for this PDF is not correct.", "pdf_password_wrong", ""},
      {"This DOCX is protected by a password; remove the protection in your word processor and "
       "upload it again.",
       "docx_password", ""},
      {"This PDF is damaged and could not be read (no objects found).", "pdf_damaged",
       "no objects found"},
      {"Failed to read file: No such file or directory (os error 2)", "file_read_failed",
       "No such file or directory (os error 2)"},
      {"Database error: disk I/O error", "database", "disk I/O error"},
      {"DB error: locked", "database", "locked"},
      {"Failed to store the page model: No space left on device (os error 28)", "storage_failed",
       "the page model: No space left on device (os error 28)"},
      {"Vertical text on page 3 cannot be redacted yet.", "vertical_text", "3"},
      {"Page 7 does not exist", "page_missing", "7"},
      {"Failed to read page 2: a field is missing or of the wrong type", "page_unreadable",
       "2: a field is missing or of the wrong type"},
      {"Failed to update document: locked", "database", "document: locked"},
      {"Unknown status: maybe", "invalid_arguments", "maybe"},
      {"The clean copy still held approved text (EMAIL on page 1), so it was not saved.",
       "clean_copy_leaked", "EMAIL on page 1"},
      {"Cancelled.", "cancelled", ""},
      // Both start with "command" and the name, which may itself say "not found".
      {"command no_such_command not found", "unknown_command", ""},
      {"command get_history missing required key offset", "invalid_arguments", ""},
      {"command x_not_found missing required key not found", "invalid_arguments", ""},
      {"invalid args `page` for command `get_page_model`: invalid type: string \"1\", expected "
       "u32",
       "invalid_arguments",
       "`page` for command `get_page_model`: invalid type: string \"1\", expected u32"},
      // A text the table does not know, or one that only looks like a known one.
      {"Something nobody wrote down", "failed", ""},
      {"Document not found!", "failed", ""},
      {"This PDF is damaged and could not be read (", "failed", ""},
      {"", "failed", ""},
  };
  // SCOPED_TRACE tags any failure with the input text, since every case runs through the same two
  // EXPECT lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The result is checked field by field, code first and then detail.
    const CodedError coded = code_error(c.text);
    EXPECT_EQ(coded.code, c.code);
    EXPECT_EQ(coded.detail, c.detail);
  }
}

// The expected dumps set the key order as code, message, detail. A text whose detail is empty, as
// with "Document not found", carries no detail key at all.
TEST(ErrorCode, TheJsonShapeHoldsCodeMessageAndOnlyARealDetail) {
  EXPECT_EQ(error_json("Document not found").dump(),
            R"({"code":"document_not_found","message":"Document not found"})");
  EXPECT_EQ(error_json("Database error: busy").dump(),
            R"({"code":"database","message":"Database error: busy","detail":"busy"})");
}

// Drives real commands through the test app and feeds the error text they return back into
// code_error. If a command's wording drifts from the table, it shows up here as failed.
TEST(ErrorCode, ACommandsOwnFailureReachesTheCallerWithItsCode) {
  testing::TestApp app;
  // The id has the shape of a real one but names no stored document, so the lookup itself fails.
  auto r = app.call("get_document", OJson{{"id", "0b5a5c1e-0000-4000-8000-000000000000"}}.dump());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(code_error(r.error()).code, "document_not_found");
  auto upload =
      app.call("upload_document", OJson{{"filePath", "/tmp/x.txt"}, {"pageCount", 0}}.dump());
  ASSERT_FALSE(upload.has_value());
  EXPECT_EQ(code_error(upload.error()).code, "unsupported_file_type");
}

}  // namespace
}  // namespace veldra::commands
