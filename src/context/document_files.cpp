#include "context/document_files.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <utility>
#include <vector>

#include "util/files.h"
#include "util/uuid.h"

namespace veldra {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPerDocumentFolders[] = {"model", "clean"};

// Work in progress is written under a name starting with "." and renamed when whole (a page
// model being read, a clean copy being checked). One left by a process that died is removed
// once it is older than any such work takes; a younger one may belong to a process still at it.
constexpr auto kUnfinishedAge = std::chrono::hours(1);

// The process id in a name made with work_tag(), after "part-" or ".export-".
std::optional<pid_t> writer_of(std::string_view name) {
  for (std::string_view mark : {std::string_view(".part-"), std::string_view(".export-")}) {
    const auto at = name.find(mark);
    if (at == std::string_view::npos) continue;
    const std::string_view rest = name.substr(at + mark.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec == std::errc() && pid > 0 && end != rest.data() + rest.size() && *end == '-') return pid;
  }
  return std::nullopt;
}

bool has_ended(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

bool is_unfinished(const fs::path& p) {
  const std::string name = p.filename().string();
  if (!name.starts_with(".")) return false;
  // A live process with that id may be another one that reuses it; then age decides.
  if (auto pid = writer_of(name); pid && has_ended(*pid)) return true;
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

std::string work_tag() { return std::to_string(getpid()) + "-" + util::uuid_v4(); }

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
