#pragma once
// Whole-file reads and writes with error texts in the operating system's words,
// e.g. "No such file or directory (os error 2)".

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace veldra::util {

std::string os_error_text(int errno_value);
std::string error_text(const std::error_code& ec);

std::expected<std::string, std::string> read_file(const std::filesystem::path& path);
std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                            std::string_view bytes);
std::expected<void, std::string> create_dirs(const std::filesystem::path& path);
std::expected<void, std::string> copy_file(const std::filesystem::path& from,
                                           const std::filesystem::path& to);

// A regular file (or a link to one) open for reading. Opening refuses FIFOs, devices, sockets
// and folders without reading them and never waits for a FIFO's writer, so a path given from
// outside cannot make a caller read for ever.
class RegularFile {
 public:
  static std::expected<RegularFile, std::string> open(const std::filesystem::path& path);
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&&) = delete;
  ~RegularFile();

  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  // Writes the whole file, from its start, to `to`, replacing what is there.
  std::expected<void, std::string> copy_to(const std::filesystem::path& to) const;

 private:
  RegularFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

// A file that lives for one step: written on creation, removed when this goes out of scope
// (and at once when the write fails part way). Removal errors are ignored.
class TemporaryFile {
 public:
  static std::expected<TemporaryFile, std::string> write(std::filesystem::path path,
                                                         std::string_view bytes);
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile();
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once moved from
};

// True when `name` can be used as one file-name component: not empty, no "/" or NUL, not "."
// or "..".
bool is_plain_component(std::string_view name);

// Final component of a path given as text ("a/b/c.pdf" -> "c.pdf"); empty when there is none.
std::string final_component(std::string_view path);

}  // namespace veldra::util
