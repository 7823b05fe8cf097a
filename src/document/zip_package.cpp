/*
 * Wraps libzip for reading and writing packages held in memory. ZipReader opens a byte buffer
 * read-only and inflates entries one at a time, counting each byte it returns against the
 * per-entry and overall sizes in `limits`, so a package expanding past them fails with
 * too_large_text. ZipWriter builds a new archive into an in-memory source: entries go in through
 * add, and finish closes the archive and reads the written bytes back. Both own their libzip
 * handles, release them in their destructors, and leave a moved-from object empty.
 */
#include "document/zip_package.h"

#include <fmt/format.h>
#include <zip.h>

#include <ctime>
#include <utility>

namespace veldra::document {
namespace {

std::string error_text(zip_error_t* e) { return zip_error_strerror(e); }

std::string archive_error(zip_t* za) { return error_text(zip_get_error(za)); }

// Whole GiB or MiB are named as such, anything else in bytes: 3 << 30 gives "3 GiB", 1.5 GiB gives
// "1536 MiB" and 1000 gives "1000 bytes".
std::string size_text(std::uint64_t bytes) {
  if (bytes >= (std::uint64_t{1} << 30) && bytes % (std::uint64_t{1} << 30) == 0) {
    return fmt::format("{} GiB", bytes >> 30);
  }
  if (bytes >= (std::uint64_t{1} << 20) && bytes % (std::uint64_t{1} << 20) == 0) {
    return fmt::format("{} MiB", bytes >> 20);
  }
  return fmt::format("{} bytes", bytes);
}

}  // namespace

std::string too_large_text(std::string_view name, std::uint64_t limit) {
  return fmt::format(
      "{} expands to more than {}; the package is damaged or built to exhaust memory", name,
      size_text(limit));
}

ZipReader::ZipReader(zip* archive) : archive_(archive) {}
ZipReader::ZipReader(ZipReader&& o) noexcept
    : limits(o.limits), archive_(std::exchange(o.archive_, nullptr)), total_read_(o.total_read_) {}
ZipReader& ZipReader::operator=(ZipReader&& o) noexcept {
  // Swapping hands the old archive to `o`, whose destructor then discards it.
  std::swap(archive_, o.archive_);
  limits = o.limits;
  total_read_ = o.total_read_;
  return *this;
}
ZipReader::~ZipReader() {
  if (archive_) zip_discard(archive_);
}

std::expected<ZipReader, std::string> ZipReader::open(std::string_view bytes) {
  zip_error_t err;
  zip_error_init(&err);
  // The buffer is not copied, so `bytes` must outlive the reader.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) {
    std::string text = error_text(&err);
    zip_error_fini(&err);
    return std::unexpected(text);
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!za) {
    std::string text = error_text(&err);
    zip_error_fini(&err);
    // A failed open leaves the source for the caller to free.
    zip_source_free(src);
    return std::unexpected(text);
  }
  zip_error_fini(&err);
  return ZipReader(za);
}

std::uint64_t ZipReader::size() const {
  zip_int64_t n = zip_get_num_entries(archive_, 0);
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

std::string ZipReader::name(std::uint64_t index) const {
  const char* n = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
  return n ? n : "";
}

std::expected<std::uint64_t, std::string> ZipReader::locate(const std::string& name) const {
  zip_int64_t i = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
  if (i < 0) return std::unexpected(archive_error(archive_));
  return static_cast<std::uint64_t>(i);
}

std::int32_t ZipReader::compression(std::uint64_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  // Falls back to deflate when the entry cannot be statted or its method is not reported.
  if (zip_stat_index(archive_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_METHOD)) {
    return ZIP_CM_DEFLATE;
  }
  return static_cast<std::int32_t>(st.comp_method);
}

std::expected<std::string, std::string> ZipReader::read(std::uint64_t index) {
  const std::string entry = name(index);
  // The cap is the smaller of the per-entry limit and what the overall limit has left, and the
  // message names whichever limit binds: with 100 MiB per entry, 1 GiB in all and 950 MiB already
  // read, the cap is 74 MiB and the text says 1 GiB.
  const std::uint64_t left = limits.total_bytes - std::min(total_read_, limits.total_bytes);
  const std::uint64_t cap = std::min(limits.entry_bytes, left);
  const std::uint64_t cap_shown = cap == limits.entry_bytes ? cap : limits.total_bytes;

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, index, 0, &st) != 0) {
    return std::unexpected(archive_error(archive_));
  }
  // The declared size lets an obvious bomb fail before anything is inflated; the loop below
  // still counts what really comes out, since the header may lie.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > cap) {
    return std::unexpected(too_large_text(entry, cap_shown));
  }
  zip_file_t* zf = zip_fopen_index(archive_, index, 0);
  if (!zf) return std::unexpected(archive_error(archive_));
  std::string out;
  // The reservation is bounded, since a declared size over the cap has already failed.
  if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(st.size));
  char buf[1 << 16];
  for (;;) {
    zip_int64_t n = zip_fread(zf, buf, sizeof buf);
    if (n < 0) {
      std::string text = error_text(zip_file_get_error(zf));
      zip_fclose(zf);
      return std::unexpected(text);
    }
    if (n == 0) break;
    // Checked before appending, so no more than the cap is ever held.
    if (out.size() + static_cast<std::uint64_t>(n) > cap) {
      zip_fclose(zf);
      return std::unexpected(too_large_text(entry, cap_shown));
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (int rc = zip_fclose(zf); rc != 0) {
    zip_error_t e;
    zip_error_init_with_code(&e, rc);
    std::string text = error_text(&e);
    zip_error_fini(&e);
    return std::unexpected(text);
  }
  // Only entries read whole count toward the overall limit.
  total_read_ += out.size();
  return out;
}

ZipWriter::ZipWriter(zip* archive, zip_source* target) : archive_(archive), target_(target) {}
ZipWriter::ZipWriter(ZipWriter&& o) noexcept
    : archive_(std::exchange(o.archive_, nullptr)), target_(std::exchange(o.target_, nullptr)) {}
ZipWriter& ZipWriter::operator=(ZipWriter&& o) noexcept {
  std::swap(archive_, o.archive_);
  std::swap(target_, o.target_);
  return *this;
}
ZipWriter::~ZipWriter() {
  if (archive_) zip_discard(archive_);
  if (target_) zip_source_free(target_);
}

std::expected<ZipWriter, std::string> ZipWriter::create() {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!target) {
    std::string text = error_text(&err);
    zip_error_fini(&err);
    return std::unexpected(text);
  }
  // Kept past zip_close so the written bytes can be read back from it.
  zip_source_keep(target);
  zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &err);
  if (!za) {
    std::string text = error_text(&err);
    zip_error_fini(&err);
    // The reference added by zip_source_keep and the original one both have to be dropped.
    zip_source_free(target);
    zip_source_free(target);
    return std::unexpected(text);
  }
  zip_error_fini(&err);
  return ZipWriter(za, target);
}

std::expected<void, std::string> ZipWriter::add(const std::string& name, std::string_view content,
                                                std::int32_t method) {
  // Not copied either: `content` must stay valid until finish, where zip_close reads it.
  zip_source_t* src = zip_source_buffer(archive_, content.data(), content.size(), 0);
  if (!src) return std::unexpected(archive_error(archive_));
  zip_int64_t idx = zip_file_add(archive_, name.c_str(), src, ZIP_FL_ENC_GUESS);
  if (idx < 0) {
    // zip_file_add leaves the source to the caller when it fails.
    zip_source_free(src);
    return std::unexpected(archive_error(archive_));
  }
  const auto i = static_cast<zip_uint64_t>(idx);
  // Each entry gets the given method, the current time, and a regular file's Unix mode 0644 in the
  // high 16 bits of its external attributes.
  if (zip_set_file_compression(archive_, i, method, 0) != 0 ||
      zip_file_set_mtime(archive_, i, std::time(nullptr), 0) != 0 ||
      zip_file_set_external_attributes(archive_, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0) {
    return std::unexpected(archive_error(archive_));
  }
  return {};
}

std::expected<std::string, std::string> ZipWriter::finish() {
  // On failure archive_ stays set for the destructor to discard; on success libzip has freed the
  // archive, so the pointer is cleared.
  if (zip_close(archive_) != 0) return std::unexpected(archive_error(archive_));
  archive_ = nullptr;
  zip_stat_t st;
  zip_stat_init(&st);
  // The kept target now holds the finished archive, which is read back in one call of its full
  // stated size.
  if (zip_source_stat(target_, &st) != 0 || zip_source_open(target_) != 0) {
    return std::unexpected(error_text(zip_source_error(target_)));
  }
  std::string out(static_cast<std::size_t>(st.size), '\0');
  zip_int64_t n = zip_source_read(target_, out.data(), out.size());
  zip_source_close(target_);
  // A short read fails as well.
  if (n < 0 || static_cast<std::uint64_t>(n) != st.size) {
    return std::unexpected(error_text(zip_source_error(target_)));
  }
  return out;
}

}  // namespace veldra::document
