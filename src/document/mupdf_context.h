#pragma once
// What every use of MuPDF in this folder shares: one context per call, MuPDF's messages routed
// to spdlog, and opening a PDF from bytes with the same failures the page model states (a user
// password refuses, a damaged file is repaired or refused with the reason).
//
// MuPDF reports failures by longjmp out of fz_try. The functions here hold no C++ object with a
// destructor inside fz_try, and callers must do the same.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace veldra::document::mupdf {

inline constexpr const char* kPasswordProtected = "This PDF is protected by a password.";
inline constexpr const char* kWrongPassword = "The password for this PDF is not correct.";
inline constexpr const char* kNoEngine = "The PDF engine could not start (out of memory).";

std::string damaged(const std::string& reason);

// In an fz_catch block: the failure's message, after handing it to the log (MuPDF expects every
// caught failure to be reported or dismissed before the next one).
std::string caught(fz_context* ctx);

// One MuPDF context, used by one call on one thread; null when MuPDF is out of memory.
class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  fz_context* get() const { return ctx_; }

 private:
  fz_context* ctx_;
};

// Drops a MuPDF object with the context that made it.
template <typename T, void (*Drop)(fz_context*, T*)>
struct Dropper {
  fz_context* ctx;
  void operator()(T* object) const { Drop(ctx, object); }
};
using Document = std::unique_ptr<fz_document, Dropper<fz_document, fz_drop_document>>;

// The most pages a document may have. MuPDF sizes its page map by the count the file states
// before it reads a page, so a file claiming a billion pages would ask for gigabytes.
inline constexpr int kMaxPages = 100000;

// The document's page count, or the person's message: a damaged file, or one that claims more
// than kMaxPages pages.
std::expected<int, std::string> count_pages(fz_context* ctx, fz_document* doc);

// Opens the PDF in `bytes` (which must outlive the document), repairing it where needed. One
// that needs a user password opens only with `password` (its user or owner password): without
// one it fails with kPasswordProtected, with a wrong one with kWrongPassword. The error is the
// message for the person and never holds the password.
std::expected<Document, std::string> open_pdf(fz_context* ctx, std::string_view bytes,
                                              std::string_view password = {});

// The same from a file, read as pages need it rather than whole, so a large file costs little
// memory.
std::expected<Document, std::string> open_pdf_file(fz_context* ctx,
                                                   const std::filesystem::path& path,
                                                   std::string_view password = {});

}  // namespace veldra::document::mupdf
