#include "document/mupdf_context.h"

#include <spdlog/spdlog.h>

namespace veldra::document::mupdf {
namespace {

void log_warning(void*, const char* message) noexcept {
  try {
    spdlog::warn("mupdf: {}", message);
  } catch (...) {
  }
}

void log_error(void*, const char* message) noexcept {
  try {
    spdlog::error("mupdf: {}", message);
  } catch (...) {
  }
}

// Opens the bytes, or the file at `path` when it is given.
pdf_document* open_stream(fz_context* ctx, std::string_view bytes, const char* path,
                          std::string& error) {
  fz_stream* stream = nullptr;
  pdf_document* doc = nullptr;
  fz_var(stream);
  fz_var(doc);
  fz_try(ctx) {
    stream = path ? fz_open_file(ctx, path)
                  : fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size());
    doc = pdf_open_document_with_stream(ctx, stream);
  }
  fz_always(ctx) { fz_drop_stream(ctx, stream); }
  fz_catch(ctx) {
    error = caught(ctx);
    return nullptr;
  }
  return doc;
}

// Unlocks a document that needs a password, or says why it stays locked. An empty user
// password (a PDF restricted by an owner password alone) is tried first, as every viewer does.
// `password` is NUL-terminated by its caller.
std::expected<void, std::string> unlock(fz_context* ctx, fz_document* doc, const char* password) {
  int needs = 0;
  int opened = 0;
  fz_var(needs);
  fz_var(opened);
  fz_try(ctx) {
    needs = fz_needs_password(ctx, doc);
    if (needs) opened = fz_authenticate_password(ctx, doc, "");
    if (needs && !opened && *password) opened = fz_authenticate_password(ctx, doc, password);
  }
  fz_catch(ctx) { return std::unexpected(damaged(caught(ctx))); }
  if (!needs || opened) return {};
  return std::unexpected(*password ? kWrongPassword : kPasswordProtected);
}

}  // namespace

std::expected<int, std::string> count_pages(fz_context* ctx, fz_document* doc) {
  int count = 0;
  fz_var(count);
  fz_try(ctx) { count = fz_count_pages(ctx, doc); }
  fz_catch(ctx) { return std::unexpected(damaged(caught(ctx))); }
  if (count > kMaxPages) {
    return std::unexpected(damaged("it claims " + std::to_string(count) + " pages, more than the " +
                                   std::to_string(kMaxPages) + " a document may have"));
  }
  return count;
}

std::string damaged(const std::string& reason) {
  return "This PDF is damaged and could not be read (" + reason + ").";
}

std::string caught(fz_context* ctx) {
  std::string message = fz_caught_message(ctx);
  fz_report_error(ctx);
  return message;
}

Context::Context() : ctx_(fz_new_context(nullptr, nullptr, 64 << 20)) {
  if (!ctx_) return;
  fz_set_warning_callback(ctx_, log_warning, nullptr);
  fz_set_error_callback(ctx_, log_error, nullptr);
}

Context::~Context() {
  if (ctx_) fz_drop_context(ctx_);
}

namespace {

// The opened document, or why it cannot be read.
std::expected<Document, std::string> checked(fz_context* ctx, pdf_document* pdf,
                                             const std::string& error, std::string_view password) {
  if (!pdf) return std::unexpected(damaged(error));
  Document doc(&pdf->super, {ctx});
  // MuPDF reads the password up to its NUL; one holding a NUL cannot be the file's, and is
  // tried as none.
  const bool usable = password.find('\0') == std::string_view::npos;
  const std::string terminated(usable ? password : std::string_view());
  if (auto r = unlock(ctx, doc.get(), terminated.c_str()); !r) {
    if (r.error() == kPasswordProtected && !password.empty())
      return std::unexpected(kWrongPassword);
    return std::unexpected(r.error());
  }
  return doc;
}

}  // namespace

std::expected<Document, std::string> open_pdf(fz_context* ctx, std::string_view bytes,
                                              std::string_view password) {
  std::string error;
  pdf_document* pdf = open_stream(ctx, bytes, nullptr, error);
  return checked(ctx, pdf, error, password);
}

std::expected<Document, std::string> open_pdf_file(fz_context* ctx,
                                                   const std::filesystem::path& path,
                                                   std::string_view password) {
  std::string error;
  pdf_document* pdf = open_stream(ctx, {}, path.c_str(), error);
  return checked(ctx, pdf, error, password);
}

}  // namespace veldra::document::mupdf
