// The whole scan_document_text command on a 100-page document with about 30 findings per
// page: pipeline, page files, page rows, cleaned texts and two rows per finding, in a real
// SQLite database in a temporary data directory.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <filesystem>

#include "commands/dispatcher.h"
#include "context/startup.h"
#include "contract_text.h"
#include "scratch_app.h"

namespace {

using veldra::bench::with_scratch_app;

void BM_ScanHundredPages(benchmark::State& state) {
  with_scratch_app(state, [&](veldra::AppState& app, veldra::commands::Dispatcher& dispatcher) {
    std::vector<std::string> pages;
    for (int i = 0; i < 100; ++i) pages.push_back(veldra::bench::page_text(1900, true, true, i));
    std::size_t bytes = 0;
    for (const auto& p : pages) bytes += p.size();
    // A scan needs its document's row.
    auto add_document = [&](const std::string& id) {
      return app.db.insert_document(id, id + ".pdf", "pdf", "hash", 0, "/x/" + id);
    };
    // Compile the shared expressions outside the timing.
    (void)add_document("warm");
    (void)dispatcher.call("scan_document_text", {{"id", "warm"}, {"pages", {"x"}}});

    int n = 0;
    std::uint64_t findings = 0;
    for (auto _ : state) {
      const std::string id = "doc" + std::to_string(n++);
      state.PauseTiming();
      (void)add_document(id);
      state.ResumeTiming();
      auto r = dispatcher.call("scan_document_text", {{"id", id}, {"pages", pages}});
      if (!r) {
        state.SkipWithError(r.error().c_str());
        break;
      }
      findings = r->get<std::uint64_t>();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["findings"] = static_cast<double>(findings);
    state.counters["findings/page"] = static_cast<double>(findings) / 100.0;
  });
}

BENCHMARK(BM_ScanHundredPages)->Unit(benchmark::kMillisecond)->UseRealTime();

// One dense page of Arg() MiB (a finding every few dozen bytes): storing its scan must grow
// with the number of findings, not with findings times page size.
void BM_ScanDensePage(benchmark::State& state) {
  with_scratch_app(state, [&](veldra::AppState& app, veldra::commands::Dispatcher& dispatcher) {
    std::string page;
    for (int n = 0; page.size() < static_cast<std::size_t>(state.range(0)) << 20; ++n) {
      page += fmt::format("mail a{}@example.com call 555-123-{:04d}; ", n, n % 10000);
    }
    int n = 0;
    std::uint64_t findings = 0;
    for (auto _ : state) {
      const std::string id = "dense" + std::to_string(n++);
      state.PauseTiming();
      (void)app.db.insert_document(id, id + ".pdf", "pdf", "hash", 0, "/x/" + id);
      state.ResumeTiming();
      auto r = dispatcher.call("scan_document_text", {{"id", id}, {"pages", {page}}});
      if (!r) {
        state.SkipWithError(r.error().c_str());
        break;
      }
      findings = r->get<std::uint64_t>();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(page.size()) * state.iterations());
    state.counters["findings"] = static_cast<double>(findings);
  });
}

BENCHMARK(BM_ScanDensePage)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
