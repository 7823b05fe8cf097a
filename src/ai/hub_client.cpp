/*
 * Downloads one model file into a local cache through libcurl. create resolves the endpoint and
 * cache folder; get builds the cache path from the repository and file names, streams the body
 * into a .part file while read_header gathers the hash and size the responses state, then sorts
 * any failure into a FetchFailure, checks size and hash, and renames the file into place. Sink and
 * Stated are the state the libcurl callbacks share with get, one of each per call.
 */
#include "ai/hub_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "util/files.h"
#include "util/sha256.h"

namespace veldra::llm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultEndpoint = "https://huggingface.co";

// An empty variable counts as unset.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] ? v : nullptr;
}

// HF_HOME wins, then XDG_CACHE_HOME only when it starts with '/', then HOME; a relative
// XDG_CACHE_HOME is ignored.
std::expected<fs::path, std::string> default_cache() {
  if (const char* home = env("HF_HOME")) return fs::path(home) / "hub";
  if (const char* xdg = env("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    return fs::path(xdg) / "huggingface" / "hub";
  }
  if (const char* home = env("HOME")) return fs::path(home) / ".cache" / "huggingface" / "hub";
  return std::unexpected("no cache directory: neither HF_HOME nor HOME is set");
}

// Each path segment of a repository id or file name goes into the URL percent-encoded.
std::string url_path(std::string_view text) {
  // Unreserved characters and '/' pass through, keeping nested names' separators; every other
  // byte, each byte of a multi-byte character included, becomes upper-case %XX, so a space becomes
  // %20.
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// Rejects empty or absolute names and any "." or ".." component, such as "a/../b", so the joined
// cache path stays under the model's folder.
bool safe_relative(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (const auto& part : fs::path(name)) {
    if (part == ".." || part == ".") return false;
  }
  return true;
}

// Where the body goes, and the first write error, which tells a full disk from other failures.
struct Sink {
  std::FILE* file = nullptr;
  int error = 0;
};

// Returning fewer bytes than offered makes libcurl stop with CURLE_WRITE_ERROR. Only the first
// errno is kept, EIO when errno is 0, so get can tell a refusing disk from other failures.
std::size_t write_to_file(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t written = std::fwrite(data, size, count, sink->file) * size;
  if (written < size * count && sink->error == 0) sink->error = errno ? errno : EIO;
  return written;
}

// What the hub states of the file, from the headers of every response on the way (the hub's
// own answer carries X-Linked-*, the storage it redirects to an ETag and Content-Length).
struct Stated {
  std::string sha256;
  std::optional<std::uintmax_t> size;
};

bool is_sha256(std::string_view v) {
  return v.size() == 64 &&
         std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Runs for each header line of every response, redirects included; lines without a colon, such as
// status lines, are skipped. Names are lower-cased, values trimmed and stripped of a W/ prefix and
// quotes. X-Linked-Etag always replaces the hash while ETag only fills an empty one, so the hub's
// value wins in either order; values that are not 64 hex digits are ignored, and a size must be
// all digits.
std::size_t read_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* stated = static_cast<Stated*>(user);
  std::string_view line(data, size * count);
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return size * count;
  std::string name(line.substr(0, colon));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) {
    value.remove_suffix(1);
  }
  if (value.starts_with("W/")) value.remove_prefix(2);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  if (name == "x-linked-etag" || (name == "etag" && stated->sha256.empty())) {
    if (is_sha256(value)) {
      stated->sha256 = std::string(value);
      std::transform(stated->sha256.begin(), stated->sha256.end(), stated->sha256.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
  } else if (name == "x-linked-size") {
    std::uintmax_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc() && end == value.data() + value.size()) stated->size = n;
  }
  return size * count;
}

// Quota and file-too-large errors count as a full disk too.
bool is_disk_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The reasons a transfer can fail that mean the machine could not reach the hub or lost it.
bool is_network(CURLcode code) {
  // A stall cut by the low-speed limit ends as CURLE_OPERATION_TIMEDOUT and lands here; HTTP error
  // statuses fall to kOther.
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
      return true;
    default:
      return false;
  }
}

FetchError failure(FetchFailure reason, std::string text) { return {reason, std::move(text)}; }

FetchError file_failure(int error) {
  return failure(is_disk_full(error) ? FetchFailure::kDiskFull : FetchFailure::kOther,
                 util::os_error_text(error));
}

}  // namespace

// curl_global_init runs once per process and its result is kept, so after a failed init every call
// returns that error. Trailing slashes are cut so the URL built in get has no doubled '/'.
std::expected<HubClient, std::string> HubClient::create() {
  static std::once_flag once;
  static CURLcode init = CURLE_OK;
  std::call_once(once, [] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (init != CURLE_OK) return std::unexpected(curl_easy_strerror(init));
  auto cache = default_cache();
  if (!cache) return std::unexpected(cache.error());
  std::string endpoint = env("HF_ENDPOINT") ? env("HF_ENDPOINT") : kDefaultEndpoint;
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  if (!endpoint.starts_with("http://") && !endpoint.starts_with("https://")) {
    return std::unexpected(fmt::format("HF_ENDPOINT is not an http(s) address: {}", endpoint));
  }
  return HubClient(std::move(endpoint), std::move(*cache));
}

std::expected<fs::path, FetchError> HubClient::get(std::string_view repo,
                                                   std::string_view file) const {
  if (!safe_relative(repo) || !safe_relative(file)) {
    return std::unexpected(failure(
        FetchFailure::kOther, fmt::format("invalid repository or file name: {}/{}", repo, file)));
  }
  // Repository "org/model" becomes "models--org--model": a '/' is prefixed and each '/' turned
  // into "--".
  std::string folder = "models";
  for (char c : std::string("/") + std::string(repo)) {
    folder += c == '/' ? std::string("--") : std::string(1, c);
  }
  const fs::path target = cache_ / folder / "resolve" / "main" / fs::path(file);
  if (auto r = util::create_dirs(target.parent_path()); !r) {
    return std::unexpected(failure(FetchFailure::kOther, r.error()));
  }
  // Opened with "wb", so a leftover from an earlier attempt is truncated; the cached copy changes
  // only at the final rename.
  const fs::path partial = target.string() + ".part";

  Sink sink{std::fopen(partial.c_str(), "wb"), 0};
  if (!sink.file) return std::unexpected(file_failure(errno));
  const std::string url =
      fmt::format("{}/{}/resolve/main/{}", endpoint_, url_path(repo), url_path(file));
  CURL* curl = curl_easy_init();
  if (!curl) {
    std::fclose(sink.file);
    return std::unexpected(failure(FetchFailure::kOther, "could not start an HTTP transfer"));
  }
  Stated stated;
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_to_file);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &stated);
  // The hub answers with a redirect to its file storage.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // An HTTP status of 400 or more fails the transfer instead of saving the error page as the file.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled transfer ends instead of hanging the download for good.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Under 1 byte per second for 120 seconds aborts the transfer.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "veldra");
  const CURLcode code = curl_easy_perform(curl);
  curl_off_t length = -1;
  if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  curl_easy_cleanup(curl);
  // fclose flushes buffered bytes, so a full disk can first show here; errno is read at once
  // before another call changes it.
  const bool closed = std::fclose(sink.file) == 0;
  const int close_error = errno;

  std::error_code ec;
  // Each failure after the transfer removes the partial file; a failed removal is ignored.
  auto discard = [&](FetchError e) {
    fs::remove(partial, ec);
    return std::unexpected(std::move(e));
  };
  // Checked before the general case so a write refused by the disk reports the OS error and
  // kDiskFull, not a transfer error.
  if (code == CURLE_WRITE_ERROR && sink.error != 0) return discard(file_failure(sink.error));
  if (code != CURLE_OK) {
    const std::string text =
        fmt::format("{} ({})", error[0] ? error : curl_easy_strerror(code), url);
    return discard(
        failure(is_network(code) ? FetchFailure::kNoNetwork : FetchFailure::kOther, text));
  }
  if (!closed) return discard(file_failure(close_error));
  // X-Linked-Size is preferred over the final Content-Length; a stated 1000 bytes against 999 on
  // disk is kDamaged.
  if (!stated.size && length >= 0) stated.size = static_cast<std::uintmax_t>(length);
  if (stated.size) {
    const std::uintmax_t got = fs::file_size(partial, ec);
    if (ec) return discard(failure(FetchFailure::kOther, util::error_text(ec)));
    if (got != *stated.size) {
      return discard(failure(
          FetchFailure::kDamaged,
          fmt::format("{} has {} bytes, the hub states {} ({})", file, got, *stated.size, url)));
    }
  }
  // Without a stated hash the file passes on its size alone, or unchecked when no size was stated
  // either.
  if (!stated.sha256.empty()) {
    auto hash = util::sha256_file_hex(partial);
    if (!hash) return discard(failure(FetchFailure::kOther, hash.error()));
    if (*hash != stated.sha256) {
      return discard(
          failure(FetchFailure::kDamaged,
                  fmt::format("{} does not match the SHA-256 the hub states ({})", file, url)));
    }
  }
  fs::rename(partial, target, ec);
  if (ec) return std::unexpected(failure(FetchFailure::kOther, util::error_text(ec)));
  return target;
}

}  // namespace veldra::llm
