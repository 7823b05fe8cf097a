// The rule layers on generated contract pages, one core. Throughput is in bytes of page text.
#include <benchmark/benchmark.h>

#include "contract_text.h"
#include "detection/pipeline.h"
#include "pipeline/heuristic_scanner.h"
#include "pipeline/patterns/patterns.h"
#include "pipeline/regex_scanner.h"
#include "pipeline/unicode_regex.h"

namespace {

using veldra::detection::run_rule_layers;
using veldra::pipeline::all_jurisdictions;

void run_pages(benchmark::State& state, bool english, bool portuguese, std::size_t page_bytes) {
  std::vector<std::string> pages;
  for (int i = 0; i < 16; ++i)
    pages.push_back(veldra::bench::page_text(page_bytes, english, portuguese, i * 7));
  run_rule_layers(pages[0], 0, all_jurisdictions());  // compile the shared expressions once
  std::size_t bytes = 0, findings = 0, i = 0;
  for (auto _ : state) {
    const std::string& page = pages[i++ % pages.size()];
    auto found = run_rule_layers(page, 0, all_jurisdictions());
    benchmark::DoNotOptimize(found.data());
    bytes += page.size();
    findings += found.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["findings/page"] =
      benchmark::Counter(static_cast<double>(findings) / static_cast<double>(state.iterations()));
}

void BM_Layers12_EnglishPage(benchmark::State& s) { run_pages(s, true, false, 4000); }
void BM_Layers12_PortuguesePage(benchmark::State& s) { run_pages(s, false, true, 4000); }
void BM_Layers12_MixedPage(benchmark::State& s) { run_pages(s, true, true, 4000); }
// A megabyte page without line breaks: time must stay linear in the length.
void BM_Layers12_OneMegabytePage(benchmark::State& s) { run_pages(s, true, true, 1 << 20); }

// What the first scan of a process pays once: translating and compiling all 26 expressions.
void BM_CompileAllExpressions(benchmark::State& state) {
  std::vector<std::string_view> all;
  for (auto pack :
       {veldra::pipeline::patterns::global_patterns(), veldra::pipeline::patterns::us_patterns(),
        veldra::pipeline::patterns::eu_patterns(), veldra::pipeline::patterns::br_patterns(),
        veldra::pipeline::patterns::de_patterns()}) {
    for (const auto& row : pack) all.push_back(row.source);
  }
  for (auto e : veldra::pipeline::HeuristicScanner::expressions()) all.push_back(e);
  for (auto _ : state) {
    for (auto p : all) benchmark::DoNotOptimize(veldra::pipeline::UnicodeRegex::compile(p));
  }
}

// One expression of the first two layers alone over a mixed page, to find the expensive ones.
void BM_Expression(benchmark::State& state, std::string_view pattern) {
  const std::string page = veldra::bench::page_text(1 << 16, true, true, 3);
  const auto re = veldra::pipeline::fixed_regex(pattern);
  std::size_t matches = 0;
  for (auto _ : state) {
    re->for_each_match(page, [&](const auto&) { ++matches; });
  }
  benchmark::DoNotOptimize(matches);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

BENCHMARK(BM_Layers12_EnglishPage);
BENCHMARK(BM_Layers12_PortuguesePage);
BENCHMARK(BM_Layers12_MixedPage);
BENCHMARK(BM_Layers12_OneMegabytePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileAllExpressions)->Unit(benchmark::kMillisecond);

}  // namespace

// The per-expression cases are registered here, numbered in scan order: the regex layer's rows
// by priority, then the heuristic passes.
int main(int argc, char** argv) {
  std::vector<std::string_view> all;
  const veldra::pipeline::RegexScanner scanner(all_jurisdictions());
  for (const auto& row : scanner.patterns()) all.push_back(row.source);
  for (auto e : veldra::pipeline::HeuristicScanner::expressions()) all.push_back(e);
  for (std::size_t i = 0; i < all.size(); ++i) {
    benchmark::RegisterBenchmark(("BM_Expression/" + std::to_string(i)).c_str(), BM_Expression,
                                 all[i])
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
