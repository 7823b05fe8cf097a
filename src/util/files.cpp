/*
 * Wraps POSIX file calls so each operation returns either its result or an error text built from
 * errno by os_error_text. Fd closes a descriptor on every early return; release hands the
 * descriptor off when close's own result must be checked or the descriptor kept. RegularFile
 * checks the file type once at open and copies by offset with pread. TemporaryFile pairs
 * write_file with removal in its destructor. The name helpers work on text alone.
 */
#include "util/files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace veldra::util {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace

std::string os_error_text(int errno_value) {
  return fmt::format("{} (os error {})", std::strerror(errno_value), errno_value);
}

std::string error_text(const std::error_code& ec) {
  // Only these two categories carry errno values; a code from any other category would mean
  // something else to strerror.
  if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
    return os_error_text(ec.value());
  }
  return ec.message();
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(os_error_text(errno));
  // open with O_RDONLY can succeed on a folder, so a folder is refused here by its type.
  if (S_ISDIR(st.st_mode)) return std::unexpected(os_error_text(EISDIR));
  std::string out;
  // st_size is only a hint; the loop keeps reading until read returns 0, so a size of 0 or a file
  // that grew still reads fully.
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    // Read straight into the string's spare capacity when the size is known.
    if (out.capacity() > out.size()) {
      std::size_t old = out.size();
      std::size_t room = out.capacity() - old;
      // The string is widened to its capacity so read can fill it, then cut back to what arrived.
      // For example, capacity 100, size 0 and a read of 40 leave size 40 and 60 bytes of room for
      // the next pass.
      out.resize(out.capacity());
      ssize_t n = ::read(fd.get(), out.data() + old, room);
      if (n < 0) {
        if (errno == EINTR) {
          out.resize(old);
          continue;
        }
        return std::unexpected(os_error_text(errno));
      }
      out.resize(old + static_cast<std::size_t>(n));
      if (n == 0) break;
      continue;
    }
    // Once the reserved room is used up, or when nothing was reserved, further data goes through
    // the stack buffer.
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                            std::string_view bytes) {
  // The 0666 mode is still reduced by the process umask, and O_TRUNC drops any earlier content.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return std::unexpected(os_error_text(errno));
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop advances by what it took.
    ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // close is checked because a write error can be reported only there.
  if (::close(fd.release()) != 0) return std::unexpected(os_error_text(errno));
  return {};
}

std::expected<RegularFile, std::string> RegularFile::open(const std::filesystem::path& path) {
  // O_NONBLOCK makes open return at once on a FIFO with no writer, so the type checks below can
  // refuse it.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(os_error_text(errno));
  if (S_ISDIR(st.st_mode)) return std::unexpected(os_error_text(EISDIR));
  if (!S_ISREG(st.st_mode)) return std::unexpected("not a regular file");
  return RegularFile(fd.release(), static_cast<std::uint64_t>(st.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> RegularFile::copy_to(const std::filesystem::path& to) const {
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) return std::unexpected(os_error_text(errno));
  std::vector<char> buf(1 << 20);
  // pread reads at its own offset, so the copy starts at byte 0 and the descriptor's position is
  // left as it was.
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buf.data(), buf.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    if (n == 0) break;
    at += n;
    for (const char* p = buf.data(); p < buf.data() + n;) {
      const ssize_t w = ::write(out.get(), p, static_cast<std::size_t>(buf.data() + n - p));
      if (w < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(os_error_text(errno));
      }
      p += w;
    }
  }
  if (::close(out.release()) != 0) return std::unexpected(os_error_text(errno));
  return {};
}

std::expected<TemporaryFile, std::string> TemporaryFile::write(std::filesystem::path path,
                                                               std::string_view bytes) {
  TemporaryFile file(std::move(path));
  // The early return destroys file, and its destructor removes whatever was partly written.
  if (auto w = write_file(file.path_, bytes); !w) return std::unexpected(w.error());
  return file;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept : path_(std::move(other.path_)) {
  // An empty path tells the destructor that another object now owns the file.
  other.path_.clear();
}

TemporaryFile::~TemporaryFile() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

std::expected<void, std::string> create_dirs(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return std::unexpected(error_text(ec));
  return {};
}

std::expected<void, std::string> copy_file(const std::filesystem::path& from,
                                           const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected(error_text(ec));
  return {};
}

bool is_plain_component(std::string_view name) {
  // The system ends a name at its first NUL, so "..\0x" would be read as "..".
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string final_component(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A path ending in "." or ".." names no file of its own, so nothing is returned.
  if (last == "." || last == "..") return {};
  return std::string(last);
}

}  // namespace veldra::util
