#include "context/document_files.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "util/files.h"

namespace veldra {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPerDocumentFolders[] = {"model", "clean"};

// Work in progress is written under a name starting with "." and renamed when whole (a page
// model being read, a clean copy being checked). One left by a process that died is removed
// once it is older than any such work takes; a younger one may belong to a process still at it.
constexpr auto kUnfinishedAge = std::chrono::hours(1);

bool is_unfinished(const fs::path& p) {
  if (!p.filename().string().starts_with(".")) return false;
  std::error_code ec;
  const auto written = fs::last_write_time(p, ec);
  return !ec && fs::file_time_type::clock::now() - written > kUnfinishedAge;
}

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
      if (!it->is_directory(type_ec)) continue;
      const std::string name = it->path().filename().string();
      if (name.starts_with(".")) {
        // An unfinished page model belongs to no document yet; an old one to nobody.
        if (is_unfinished(it->path())) out.push_back({it->path(), std::string()});
        continue;
      }
      out.push_back({it->path(), name});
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
  // Copies a dead export left unfinished inside a document's own folder.
  for (fs::directory_iterator it(data_dir / "clean", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code inner;
    for (fs::directory_iterator f(it->path(), inner), stop; !inner && f != stop;
         f.increment(inner)) {
      if (is_unfinished(f->path())) fs::remove(f->path(), inner);
    }
  }
}

}  // namespace veldra
