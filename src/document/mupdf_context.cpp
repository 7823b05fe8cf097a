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

// True when the document opens only with a user password; an empty user password (a PDF
// restricted by an owner password alone) is tried first, as every viewer does.
std::expected<bool, std::string> locked(fz_context* ctx, fz_document* doc) {
  int needs = 0;
  int opened = 0;
  fz_var(needs);
  fz_var(opened);
  fz_try(ctx) {
    needs = fz_needs_password(ctx, doc);
    if (needs) opened = fz_authenticate_password(ctx, doc, "");
  }
  fz_catch(ctx) { return std::unexpected(damaged(caught(ctx))); }
  return needs && !opened;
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
                                             const std::string& error) {
  if (!pdf) return std::unexpected(damaged(error));
  Document doc(&pdf->super, {ctx});
  auto is_locked = locked(ctx, doc.get());
  if (!is_locked) return std::unexpected(is_locked.error());
  if (*is_locked) return std::unexpected(kPasswordProtected);
  return doc;
}

}  // namespace

std::expected<Document, std::string> open_pdf(fz_context* ctx, std::string_view bytes) {
  std::string error;
  pdf_document* pdf = open_stream(ctx, bytes, nullptr, error);
  return checked(ctx, pdf, error);
}

std::expected<Document, std::string> open_pdf_file(fz_context* ctx,
                                                   const std::filesystem::path& path) {
  std::string error;
  pdf_document* pdf = open_stream(ctx, {}, path.c_str(), error);
  return checked(ctx, pdf, error);
}

}  // namespace veldra::document::mupdf
