// veldra redact: cleans files in a batch, each through the same commands the interface uses
// (upload, scan, approve by the policy, export; the export checks its copy before keeping
// it). A file that fails gets its own error and the others go on.
//
// On a terminal a progress bar is drawn on stdout; otherwise stdout gets one JSON line per
// file as it finishes, then a summary line. The summary also goes to stderr. The exit status
// is 0 when every file was cleaned, 1 when any failed, 2 for a usage error.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/front_doors.h"
#include "commands/dispatcher.h"
#include "context/startup.h"
#include "detection/pipeline.h"
#include "util/files.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using commands::Json;
using commands::OJson;

// Printed to stdout on --help, and to stderr after any usage error.
constexpr const char* kUsage =
    "usage: veldra redact [--categories LIST | --all] [--style black|label] [--flatten]\n"
    "                     [--searchable] [--ocr-language en|pt|es]\n"
    "                     [--jurisdiction CODE] [--sensitivity N]\n"
    "                     [--out DIR] [--report FILE] [--jobs N] FILE|FOLDER...\n"
    "  --categories LIST  approve only these categories (comma-separated, e.g. "
    "PersonName,Email)\n"
    "  --all              approve every finding (the default)\n"
    "  --style            black boxes (default) or white boxes with the category label\n"
    "  --flatten          write pictures of the pages instead of a PDF with text\n"
    "  --searchable       lay the words OCR read on scanned pages, except those removed,\n"
    "                     over them as invisible text, so the copy can be searched\n"
    "  --ocr-language L   read scanned pages in L first, then English and Portuguese:\n"
    "                     en (the default), pt or es\n"
    "  --jurisdiction CODE  pattern packs: global (all, the default), us, eu, br or de\n"
    "  --sensitivity N    lowest confidence kept: 0 (every finding, the default) to 100\n"
    "                     (only checked identifiers)\n"
    "  --out DIR          also copy each clean file into DIR\n"
    "  --report FILE      write every file's result as JSON to FILE\n"
    "  --jobs N           files cleaned at once (default: the number of cores)\n";

// Filled by parse; the defaults here are the ones kUsage describes.
struct Options {
  std::vector<std::string> categories;  // empty: all
  // True selects the export's "text_replace" mode, false its "black_bar" mode.
  bool labels = false;
  bool flatten = false;
  bool searchable = false;
  std::optional<fs::path> out;
  std::optional<fs::path> report;
  std::string jurisdiction = "global";
  int sensitivity = 0;
  std::string ocr_language = "en";
  // hardware_concurrency may report 0 when the count is unknown, so at least one worker is kept.
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  // Inputs in the order given, with each folder expanded in place by add_input.
  std::vector<fs::path> files;
};

// Splits at commas and drops empty pieces without trimming, so "a,,b," gives {"a","b"} and "" or
// "," gives nothing. Allowing start to equal size lets the piece after the last comma be taken:
// for "a,b", find gives 1 and "a" is pushed, then find fails, min clamps to 3, "b" is pushed and
// start becomes 4, which ends the loop.
std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    if (comma > start) out.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// The extension is lowered first, so "A.PDF" and "b.Docx" both count.
bool is_document(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".pdf" || ext == ".docx";
}

// A folder stands for the PDF and DOCX files directly inside it, in name order.
std::expected<void, std::string> add_input(const fs::path& p, std::vector<fs::path>& files) {
  std::error_code ec;
  // An error such as a missing path also reads as "not a directory", so the path is kept as a file
  // and fails later in Batch::clean with its own error.
  if (!fs::is_directory(p, ec)) {
    files.push_back(p);
    return {};
  }
  std::vector<fs::path> found;
  // Only direct children are listed. On an error the iterator starts at its end, so the loop is
  // skipped and ec is reported below.
  for (const auto& entry : fs::directory_iterator(p, ec)) {
    if (entry.is_regular_file() && is_document(entry.path())) found.push_back(entry.path());
  }
  if (ec)
    return std::unexpected(fmt::format("cannot read the folder {}: {}", p.string(), ec.message()));
  // All entries share the folder as parent, so sorting the paths sorts by name. An empty folder
  // adds nothing, and if every input is empty the result is "no files given".
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
  return {};
}

// Every element from argv[0] on is read as an option or an input, so argv must hold only the
// redact arguments.
std::expected<Options, std::string> parse(int argc, char** argv) {
  Options o;
  bool all = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances i past the value it takes, so a value is never read again as an option, even one
    // that starts with "--".
    auto value = [&](const char* name) -> std::expected<std::string, std::string> {
      if (i + 1 >= argc) return std::unexpected(fmt::format("{} needs a value", name));
      return std::string(argv[++i]);
    };
    if (arg == "--all") {
      all = true;
    } else if (arg == "--flatten") {
      o.flatten = true;
    } else if (arg == "--searchable") {
      o.searchable = true;
    } else if (arg == "--categories" || arg == "--style" || arg == "--out" || arg == "--report" ||
               arg == "--jobs" || arg == "--jurisdiction" || arg == "--sensitivity" ||
               arg == "--ocr-language") {
      auto v = value(arg.c_str());
      if (!v) return std::unexpected(v.error());
      if (arg == "--categories") {
        // A later --categories replaces an earlier one.
        o.categories = split(*v);
        if (o.categories.empty()) return std::unexpected("--categories needs at least one name");
      } else if (arg == "--style") {
        if (*v != "black" && *v != "label") return std::unexpected("--style is black or label");
        o.labels = *v == "label";
      } else if (arg == "--out") {
        o.out = *v;
      } else if (arg == "--report") {
        o.report = *v;
      } else if (arg == "--jurisdiction") {
        // The packs are only looked up to validate the code; the code itself is what is stored.
        if (auto packs = detection::packs_of_jurisdiction(*v); !packs) {
          return std::unexpected(packs.error());
        }
        o.jurisdiction = *v;
      } else if (arg == "--ocr-language") {
        if (auto checked = check_ocr_language(*v); !checked)
          return std::unexpected(checked.error());
        o.ocr_language = *v;
      } else if (arg == "--sensitivity") {
        if (auto bar = sensitivity_bar(*v); !bar) return std::unexpected(bar.error());
        o.sensitivity = std::stoi(*v);
      } else {
        // Only --jobs reaches this branch, since every other option taking a value is handled
        // above.
        unsigned jobs = 0;
        if (std::sscanf(v->c_str(), "%u", &jobs) != 1 || jobs == 0 || jobs > 256) {
          return std::unexpected("--jobs is a number from 1 to 256");
        }
        o.jobs = jobs;
      }
    } else if (arg.starts_with("--")) {
      return std::unexpected(fmt::format("unknown option {}", arg));
    } else if (auto r = add_input(arg, o.files); !r) {
      return std::unexpected(r.error());
    }
  }
  // Checked after the loop, so the order of the two options does not matter. --all alone only
  // restates the default.
  if (all && !o.categories.empty())
    return std::unexpected("--all and --categories exclude each other");
  if (o.files.empty()) return std::unexpected("no files given");
  return o;
}

// An empty error means success. document_id is set once the upload succeeds, so a failure in a
// later step still reports it.
struct FileResult {
  fs::path file;
  std::string document_id;
  std::string clean_path;
  std::uint64_t findings = 0;
  std::uint64_t approved = 0;
  std::int64_t pages = 0;
  std::string error;
  bool ok() const { return error.empty(); }
};

// OJson keeps keys in insertion order. A success carries the clean path and counts; a failure
// carries only the error.
OJson to_json(const FileResult& r) {
  OJson j{{"file", r.file.string()}, {"status", r.ok() ? "cleaned" : "failed"}};
  if (!r.document_id.empty()) j["documentId"] = r.document_id;
  if (r.ok()) {
    j["clean"] = r.clean_path;
    j["pages"] = r.pages;
    j["findings"] = r.findings;
    j["approved"] = r.approved;
  } else {
    j["error"] = r.error;
  }
  return j;
}

// `<dir>/<name>`, or `<stem> (2)<ext>` and so on when a file of that name is already there.
fs::path free_name(const fs::path& dir, const fs::path& name) {
  fs::path p = dir / name;
  // "a.pdf" present gives "a (2).pdf", then "a (3).pdf" if that is taken too.
  for (int n = 2; fs::exists(p); ++n) {
    p = dir / fmt::format("{} ({}){}", name.stem().string(), n, name.extension().string());
  }
  return p;
}

// One instance is shared by every worker thread. It holds references to the dispatcher and the
// options, which must outlive it.
class Batch {
 public:
  Batch(commands::Dispatcher& d, const Options& o) : dispatcher_(d), options_(o) {}

  // Runs upload, scan, approval, counting and export in that order, stopping at the first step
  // that fails. The failing command's error text becomes the file's error.
  FileResult clean(const fs::path& file) {
    FileResult r{file};
    // Returns a copy of r that keeps the fields filled so far.
    auto fail = [&r](const std::string& error) {
      r.error = error;
      return r;
    };
    std::error_code ec;
    // Checked before any command, so a missing path or a folder fails without creating a document.
    if (!fs::is_regular_file(file, ec)) return fail("not a file that can be read");
    // The reply is the new document's id, which every later call uses.
    auto id = call("upload_document", Json{{"filePath", file.string()}, {"pageCount", 0}});
    if (!id) return fail(id.error());
    r.document_id = id->get<std::string>();
    auto found = call("scan_document", Json{{"id", r.document_id},
                                            {"jurisdiction", options_.jurisdiction},
                                            {"sensitivity", options_.sensitivity},
                                            {"language", options_.ocr_language}});
    if (!found) return fail(found.error());
    r.findings = found->get<std::uint64_t>();
    // With no categories, one bulk_approve without a category key; otherwise one call per
    // category, stopping at the first one that fails.
    if (options_.categories.empty()) {
      if (auto a = call("bulk_approve", Json{{"documentId", r.document_id}}); !a)
        return fail(a.error());
    } else {
      for (const std::string& category : options_.categories) {
        auto a = call("bulk_approve", Json{{"documentId", r.document_id}, {"category", category}});
        if (!a) return fail(a.error());
      }
    }
    auto rows = call("get_redactions", Json{{"documentId", r.document_id}});
    if (!rows) return fail(rows.error());
    // Counts the rows whose status is "approved"; a row without a status counts as not approved.
    for (const auto& row : *rows) r.approved += row.value("status", "") == "approved";
    auto doc = call("get_document", Json{{"id", r.document_id}});
    // A failure here is not fatal: pages stays 0.
    if (doc) r.pages = doc->value("page_count", 0);
    auto path =
        call("export_clean", Json{{"id", r.document_id},
                                  {"redactionMode", options_.labels ? "text_replace" : "black_bar"},
                                  {"flatten", options_.flatten},
                                  {"searchable", options_.searchable}});
    if (!path) return fail(path.error());
    r.clean_path = path->get<std::string>();
    if (options_.out) {
      const fs::path copy = free_name(*options_.out, fs::path(r.clean_path).filename());
      std::lock_guard lock(copy_mu_);  // two files may want the same name
      // copy_file with default options fails if the target already exists.
      fs::copy_file(r.clean_path, copy, ec);
      if (ec)
        return fail(
            fmt::format("Failed to copy the clean file to {}: {}", copy.string(), ec.message()));
      // From here on, the result reports the copy rather than the export.
      r.clean_path = copy.string();
    }
    return r;
  }

 private:
  // Runs on the calling thread, so each file's commands run on the worker that took the file.
  commands::Result call(std::string_view name, const Json& args) {
    return dispatcher_.call(name, args);
  }
  commands::Dispatcher& dispatcher_;
  const Options& options_;
  std::mutex copy_mu_;
};

// Shared by all workers. mu_ serialises the counters and the output, so lines from different files
// never interleave. The constructor draws the empty bar at once.
class Progress {
 public:
  Progress(std::size_t total, bool terminal) : total_(total), terminal_(terminal) { draw(); }

  void finished(const FileResult& r) {
    std::lock_guard lock(mu_);
    ++done_;
    failed_ += !r.ok();
    if (terminal_) {
      // On a terminal only failures get a line of their own. \r\033[K clears the bar first, and
      // draw puts it back underneath.
      if (!r.ok()) fmt::print("\r\033[K{}: {}\n", r.file.string(), r.error);
    } else {
      // endl flushes, so a reader of the pipe sees each file as soon as it finishes.
      std::cout << to_json(r).dump() << std::endl;
    }
    draw();
  }

 private:
  void draw() {
    if (!terminal_) return;
    constexpr int kWidth = 30;
    // With a width of 30, 3 of 10 files done gives 9 '#' and 21 '.'. A total of zero draws the bar
    // full.
    const int filled = total_ ? static_cast<int>(kWidth * done_ / total_) : kWidth;
    fmt::print("\r[{}{}] {}/{} files{}", std::string(filled, '#'),
               std::string(kWidth - filled, '.'), done_, total_,
               failed_ ? fmt::format(", {} failed", failed_) : "");
    std::fflush(stdout);
  }
  std::mutex mu_;
  // done_ and failed_ change only under mu_.
  std::size_t total_, done_ = 0, failed_ = 0;
  bool terminal_;
};

}  // namespace

int run_redact(int argc, char** argv) {
  // --help is looked for before parsing, so it wins anywhere, even next to invalid options.
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      std::cout << kUsage;
      return 0;
    }
  }
  auto options = parse(argc, argv);
  if (!options) {
    std::cerr << "veldra redact: " << options.error() << "\n" << kUsage;
    return 2;
  }
  if (options->out) {
    std::error_code ec;
    // Created before any work, so an unusable folder stops the run with status 2 instead of
    // failing every file.
    fs::create_directories(*options->out, ec);
    if (ec) {
      std::cerr << "veldra redact: cannot create " << options->out->string() << ": " << ec.message()
                << "\n";
      return 2;
    }
  }
  auto state = start_up();
  if (!state) {
    std::cerr << state.error() << "\n";
    return 1;
  }
  // Batch uses call, not dispatch, so commands run on the batch's own threads rather than on the
  // dispatcher's pools.
  commands::Dispatcher dispatcher(**state, commands::AppHandle{}, 1, 1);
  Batch batch(dispatcher, *options);
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  Progress progress(options->files.size(), terminal);
  const auto start = std::chrono::steady_clock::now();

  std::vector<FileResult> results(options->files.size());
  // Each worker claims the next unclaimed index, so every file is cleaned exactly once. The vector
  // is sized up front, so each results[i] is written by one thread and never moves.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < results.size(); i = next++) {
      results[i] = batch.clean(options->files[i]);
      progress.finished(results[i]);
    }
  };
  std::vector<std::thread> workers;
  // Never more threads than files: 3 files with --jobs 8 start 3 threads.
  const unsigned jobs = std::min<unsigned>(options->jobs, static_cast<unsigned>(results.size()));
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(work);
  // Every worker is joined before results is read.
  for (auto& w : workers) w.join();

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::size_t failed = 0;
  std::int64_t pages = 0;
  OJson files = OJson::array();
  for (const auto& r : results) {
    failed += !r.ok();
    pages += r.pages;
    files.push_back(to_json(r));
  }
  const OJson summary{{"files", results.size()},
                      {"cleaned", results.size() - failed},
                      {"failed", failed},
                      {"pages", pages},
                      {"seconds", std::round(seconds * 100) / 100}};
  // Ends the bar's line so the stderr summary starts on a fresh one.
  if (terminal) fmt::print("\n");
  if (!terminal) std::cout << OJson{{"summary", summary}}.dump() << std::endl;
  std::cerr << fmt::format("{} of {} files cleaned and checked{}, {} pages in {:.1f} s\n",
                           results.size() - failed, results.size(),
                           failed ? fmt::format(", {} failed", failed) : "", pages, seconds);
  if (options->report) {
    // Written after everything else. A failed write gives status 1 even when every file was
    // cleaned. files is moved because nothing reads it afterwards.
    auto w = util::write_file(
        *options->report, OJson{{"summary", summary}, {"files", std::move(files)}}.dump(2) + "\n");
    if (!w) {
      std::cerr << "veldra redact: cannot write the report: " << w.error() << "\n";
      return 1;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace veldra
