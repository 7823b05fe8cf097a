#pragma once
// Where the real-world sample documents are: beside the repository as shared/fixtures/real,
// or wherever VELDRA_REAL_FIXTURES points (for a worktree that lives elsewhere).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace veldra::testing {

inline std::filesystem::path real_fixtures_dir() {
  if (const char* env = std::getenv("VELDRA_REAL_FIXTURES"); env && *env) return env;
  return std::filesystem::path(VELDRA_SOURCE_DIR "/../shared/fixtures/real");
}

// The files of one kind ("pdf" or "docx"), sorted; empty when the folder is absent.
inline std::vector<std::filesystem::path> real_fixtures(const std::string& kind) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(real_fixtures_dir() / kind, ec)) {
    if (e.path().extension() == "." + kind) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace veldra::testing
