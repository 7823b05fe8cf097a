#include "context/document_files.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "util/files.h"

namespace veldra {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPerDocumentFolders[] = {"model", "clean"};

// "<id>_<page>.txt" -> id.
std::optional<std::string> page_text_owner(std::string_view name) {
  if (!name.ends_with(".txt")) return std::nullopt;
  name.remove_suffix(4);
  const auto underscore = name.rfind('_');
  if (underscore == std::string_view::npos || underscore == 0) return std::nullopt;
  const std::string_view page = name.substr(underscore + 1);
  if (page.empty() ||
      !std::all_of(page.begin(), page.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::string(name.substr(0, underscore));
}

struct OwnedFile {
  fs::path path;
  std::string owner;
};

// Every page text and per-document folder, with the id it belongs to.
std::vector<OwnedFile> owned_files(const fs::path& data_dir) {
  std::vector<OwnedFile> out;
  std::error_code ec;
  for (fs::directory_iterator it(data_dir / "text", ec), end; !ec && it != end; it.increment(ec)) {
    if (auto owner = page_text_owner(it->path().filename().string())) {
      out.push_back({it->path(), std::move(*owner)});
    }
  }
  for (const char* folder : kPerDocumentFolders) {
    ec.clear();
    for (fs::directory_iterator it(data_dir / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_directory(type_ec)) out.push_back({it->path(), it->path().filename().string()});
    }
  }
  return out;
}

}  // namespace

void remove_document_files(const fs::path& data_dir, std::string_view id) {
  if (!util::is_plain_component(id)) return;
  std::error_code ec;
  for (const OwnedFile& f : owned_files(data_dir)) {
    if (f.owner == id) fs::remove_all(f.path, ec);
  }
}

void remove_orphan_files(const fs::path& data_dir,
                         const std::function<std::optional<std::set<std::string>>()>& documents) {
  const std::vector<OwnedFile> files = owned_files(data_dir);
  if (files.empty()) return;
  const std::optional<std::set<std::string>> ids = documents();
  if (!ids) return;
  std::error_code ec;
  for (const OwnedFile& f : files) {
    if (!ids->contains(f.owner)) fs::remove_all(f.path, ec);
  }
}

}  // namespace veldra
