#pragma once
// Reading and writing ZIP packages (DOCX files) in memory with libzip.
//
// Entries are read whole, so every read is capped: a package whose entry (or whose entries
// together) would expand past the limits fails with a clear text instead of exhausting
// memory. The caps sit far above any real document; only crafted packages reach them.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_source;

namespace veldra::document {

struct ZipLimits {
  std::uint64_t entry_bytes = std::uint64_t{256} << 20;  // one entry, uncompressed
  std::uint64_t total_bytes = std::uint64_t{1} << 30;    // all entries read from one package
};

// Text of the error an entry read fails with when it passes `limit`.
std::string too_large_text(std::string_view name, std::uint64_t limit);

// A package opened read-only from bytes that the caller keeps alive.
class ZipReader {
 public:
  // Fails with libzip's text ("Not a zip archive", ...).
  static std::expected<ZipReader, std::string> open(std::string_view bytes);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  std::uint64_t size() const;
  // The entry's name as stored (raw bytes).
  std::string name(std::uint64_t index) const;
  // Index of the entry with exactly this name, or libzip's text ("No such file").
  std::expected<std::uint64_t, std::string> locate(const std::string& name) const;
  // Compression method of the entry (ZIP_CM_*).
  std::int32_t compression(std::uint64_t index) const;

  // The entry's uncompressed content. Fails when it expands past the entry cap or past
  // what is left of the package's total allowance, which every read draws down.
  std::expected<std::string, std::string> read(std::uint64_t index);

  ZipLimits limits;

 private:
  explicit ZipReader(zip* archive);
  zip* archive_ = nullptr;
  std::uint64_t total_read_ = 0;
};

// A package built in memory, entry by entry; finish() returns the archive's bytes.
class ZipWriter {
 public:
  static std::expected<ZipWriter, std::string> create();

  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  ~ZipWriter();

  // Adds an entry with `content`, compressed with `method` on finish(). The content must
  // stay alive until finish(). Entries get the current time and permissions rw-r--r--.
  std::expected<void, std::string> add(const std::string& name, std::string_view content,
                                       std::int32_t method);
  std::expected<std::string, std::string> finish();

 private:
  ZipWriter(zip* archive, zip_source* target);
  zip* archive_ = nullptr;
  zip_source* target_ = nullptr;
};

}  // namespace veldra::document
