#include "ai/hub_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "util/files.h"

namespace veldra::llm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultEndpoint = "https://huggingface.co";

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] ? v : nullptr;
}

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

bool safe_relative(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (const auto& part : fs::path(name)) {
    if (part == ".." || part == ".") return false;
  }
  return true;
}

std::size_t write_to_file(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

}  // namespace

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

std::expected<fs::path, std::string> HubClient::get(std::string_view repo,
                                                    std::string_view file) const {
  if (!safe_relative(repo) || !safe_relative(file)) {
    return std::unexpected(fmt::format("invalid repository or file name: {}/{}", repo, file));
  }
  std::string folder = "models";
  for (char c : std::string("/") + std::string(repo)) {
    folder += c == '/' ? std::string("--") : std::string(1, c);
  }
  const fs::path target = cache_ / folder / "resolve" / "main" / fs::path(file);
  if (auto r = util::create_dirs(target.parent_path()); !r) return std::unexpected(r.error());
  const fs::path partial = target.string() + ".part";

  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) return std::unexpected(util::os_error_text(errno));
  const std::string url =
      fmt::format("{}/{}/resolve/main/{}", endpoint_, url_path(repo), url_path(file));
  CURL* curl = curl_easy_init();
  if (!curl) {
    std::fclose(out);
    return std::unexpected("could not start an HTTP transfer");
  }
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_to_file);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
  // The hub answers with a redirect to its file storage.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled transfer ends instead of hanging the download for good.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "veldra");
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  const bool closed = std::fclose(out) == 0;

  std::error_code ec;
  if (code != CURLE_OK) {
    fs::remove(partial, ec);
    return std::unexpected(
        fmt::format("{} ({})", error[0] ? error : curl_easy_strerror(code), url));
  }
  if (!closed) {
    fs::remove(partial, ec);
    return std::unexpected(util::os_error_text(errno));
  }
  fs::rename(partial, target, ec);
  if (ec) return std::unexpected(util::error_text(ec));
  return target;
}

}  // namespace veldra::llm
