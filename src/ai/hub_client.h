#pragma once
// A small client for the public model hub: it fetches one file of a model repository (default
// revision) into its own cache and returns the path of the complete local copy.
//
// The endpoint is HF_ENDPOINT when set, else the public hub; the cache is HF_HOME/hub when
// HF_HOME is set, else $XDG_CACHE_HOME/huggingface/hub or ~/.cache/huggingface/hub, the
// places other model-hub clients use. Every get downloads the file again, into a temporary
// name that replaces the cached copy only once it is complete.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace veldra::llm {

class HubClient {
 public:
  static std::expected<HubClient, std::string> create();

  const std::string& endpoint() const { return endpoint_; }
  const std::filesystem::path& cache_dir() const { return cache_; }

  std::expected<std::filesystem::path, std::string> get(std::string_view repo,
                                                        std::string_view file) const;

 private:
  HubClient(std::string endpoint, std::filesystem::path cache)
      : endpoint_(std::move(endpoint)), cache_(std::move(cache)) {}
  std::string endpoint_;
  std::filesystem::path cache_;
};

}  // namespace veldra::llm
