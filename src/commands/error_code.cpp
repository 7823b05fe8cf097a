/*
 * Turns a command's English error text into a stable code, plus the part of the text that varies.
 * code_error first handles the two "command …" texts by hand. It then walks the ordered kRules
 * table, where each rule either matches the whole text or matches a fixed start and an optional
 * fixed end. The first rule that matches gives the code and, for a prefix rule, the words between
 * its start and end as detail. A text that no rule matches gets "failed", and error_json packs the
 * result beside the unchanged text.
 */
#include "commands/error_code.h"

#include "document/mupdf_context.h"
#include "util/cancel.h"

namespace veldra::commands {
namespace {

// How a text is recognised: as a whole, or by the words it starts with (and, for texts that
// wrap their detail, the words it ends with).
struct Rule {
  // Points at string literals with static storage, so the code a CodedError carries stays valid
  // after code_error returns.
  std::string_view code;
  std::string_view starts;
  std::string_view ends;  // only for a prefix rule
  // When true, starts holds the entire text and ends is ignored.
  bool whole = false;
};

constexpr Rule exact(std::string_view code, std::string_view text) {
  return {code, text, {}, true};
}
constexpr Rule prefix(std::string_view code, std::string_view starts, std::string_view ends = {}) {
  return {code, starts, ends, false};
}

// First match wins, so a narrower text comes before a wider one that starts the same way.
constexpr Rule kRules[] = {
    exact("document_not_found", "Document not found"),
    exact("redaction_not_found", "Redaction not found"),
    exact("unsupported_file_type", "Unsupported file type. Please upload a PDF or DOCX."),
    exact("file_empty", "The file is empty"),
    exact("pdf_password_required", document::mupdf::kPasswordProtected),
    exact("pdf_password_wrong", document::mupdf::kWrongPassword),
    exact("docx_password",
          "This DOCX is protected by a password; remove the protection in your word processor "
          "and upload it again."),
    exact("pdf_engine", document::mupdf::kNoEngine),
    exact("cancelled", util::kCancelled),
    exact("download_in_progress", "Download already in progress"),
    exact("model_missing", "GLiNER model file not found. Please download it first."),
    exact("model_missing", "Tokenizer file not found. Please download it first."),
    exact("search_empty", "Nothing to search for: the text is empty"),
    exact("category_needed", "A category is needed"),
    exact("area_pdf_only", "An area can be marked on a PDF page only"),
    exact("picture_docx_only", "A picture can be marked by its number in a DOCX only"),
    prefix("picture_missing", "There is no picture ", "."),
    exact("not_docx", "Not a DOCX document"),
    exact("invalid_arguments", "invalid JSON arguments"),
    exact("invalid_arguments", "arguments must be a JSON object"),
    prefix("pdf_damaged", "This PDF is damaged and could not be read (", ")."),
    prefix("docx_unreadable", "Failed to extract DOCX text: "),
    prefix("file_read_failed", "Failed to read file: "),
    prefix("database", "Database error: "),
    prefix("database", "DB error: "),
    prefix("database", "DB reset failed: "),
    prefix("database", "Failed to add redaction: "),
    prefix("database", "Failed to update "),
    prefix("storage_failed", "Failed to store "),
    prefix("storage_failed", "Failed to write "),
    prefix("storage_failed", "Failed to create "),
    prefix("storage_failed", "Failed to copy file: "),
    prefix("storage_failed", "Failed to save the clean copy: "),
    prefix("open_failed", "Failed to open file: "),
    prefix("invalid_regex", "Invalid regular expression: "),
    prefix("page_missing", "There is no page ", "."),
    prefix("page_missing", "Page ", " does not exist"),
    prefix("page_unreadable", "Failed to read page "),
    prefix("vertical_text", "Vertical text on page ", " cannot be redacted yet."),
    prefix("clean_copy_unchecked", "The clean copy could not be checked: "),
    prefix("clean_copy_leaked", "The clean copy still held approved text (",
           "), so it was not saved."),
    prefix("model_load_failed", "Failed to load "),
    prefix("model_download_failed", "Failed to download "),
    prefix("invalid_arguments", "invalid args "),
    prefix("invalid_arguments", "Unknown status: "),
    prefix("invalid_arguments", "Invalid page count "),
    prefix("invalid_arguments", "Invalid file name: "),
    prefix("invalid_arguments", "Invalid file path: "),
    prefix("invalid_arguments", "Failed to decode "),
    prefix("internal", "Internal error: "),
};

bool matches(const Rule& r, std::string_view text) {
  // An exact rule compares the whole text, so a text with extra words after the fixed sentence
  // falls through to later rules.
  if (r.whole) return text == r.starts;
  // The length test keeps the start and end from overlapping. For example, "Page " and " does not
  // exist" need at least 20 bytes, so the subtraction in code_error never wraps.
  return text.size() >= r.starts.size() + r.ends.size() && text.starts_with(r.starts) &&
         text.ends_with(r.ends);
}

}  // namespace

CodedError code_error(std::string_view text) {
  // "command NAME not found" (no such command) and "command NAME missing required key KEY" (an
  // argument left out) share their first word.
  if (text.starts_with("command ")) {
    // Checking for the missing-key phrase keeps a missing-key text whose key name ends in " not
    // found" from being read as an unknown command.
    if (text.ends_with(" not found") && text.find(" missing required key ") == text.npos) {
      return {"unknown_command", {}};
    }
    // A "command " text that is neither form goes on to the table.
    if (text.find(" missing required key ") != text.npos) return {"invalid_arguments", {}};
  }
  for (const Rule& r : kRules) {
    if (!matches(r, text)) continue;
    // An exact text is fixed, so it has no detail.
    if (r.whole) return {r.code, {}};
    // For "Page 7 does not exist", starts is 5 bytes and ends is 15, so the detail is substr(5, 21
    // - 5 - 15 = 1), which is "7".
    return {r.code, std::string(text.substr(r.starts.size(),
                                            text.size() - r.starts.size() - r.ends.size()))};
  }
  // A text that no rule and neither hand check recognises.
  return {"failed", {}};
}

OJson error_json(std::string_view text) {
  const CodedError coded = code_error(text);
  // The message stays the text exactly as given; only the code is derived from it.
  OJson out{{"code", coded.code}, {"message", text}};
  // When a prefix rule's variable part is empty, the detail is empty too, so the object gets no
  // "detail" key.
  if (!coded.detail.empty()) out["detail"] = coded.detail;
  return out;
}

}  // namespace veldra::commands
