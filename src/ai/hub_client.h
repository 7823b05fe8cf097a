#pragma once
// A small client for the public model hub: it fetches one file of a model repository (default
// revision) into its own cache and returns the path of the complete local copy.
//
// The endpoint is HF_ENDPOINT when set, else the public hub; the cache is HF_HOME/hub when
// HF_HOME is set, else $XDG_CACHE_HOME/huggingface/hub or ~/.cache/huggingface/hub, the
// places other model-hub clients use. Every get downloads the file again, into a temporary
// name that replaces the cached copy only once it is complete and checked: its size against
// the one the hub states, and its SHA-256 against the one the hub gives for large files
// (X-Linked-Etag, or an ETag of 64 hex digits).
//
// A failure says why in words the person can act on: no network (the host cannot be reached
// or the connection broke), not enough disk space (the cache's file system refused the bytes),
// or a damaged file (size or hash differ); anything else is kOther.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace veldra::llm {

enum class FetchFailure { kOther, kNoNetwork, kDiskFull, kDamaged };

struct FetchError {
  FetchFailure reason = FetchFailure::kOther;
  std::string text;
};

class HubClient {
 public:
  static std::expected<HubClient, std::string> create();

  const std::string& endpoint() const { return endpoint_; }
  const std::filesystem::path& cache_dir() const { return cache_; }

  std::expected<std::filesystem::path, FetchError> get(std::string_view repo,
                                                       std::string_view file) const;

 private:
  HubClient(std::string endpoint, std::filesystem::path cache)
      : endpoint_(std::move(endpoint)), cache_(std::move(cache)) {}
  std::string endpoint_;
  std::filesystem::path cache_;
};

}  // namespace veldra::llm
