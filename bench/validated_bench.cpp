// All rule layers together (regex, heuristics, validated identifiers, names) and each layer
// alone, on generated English and Portuguese contract pages with accented letters,
// dashes and curly quotes. One core; throughput is in bytes of page text.
#include <benchmark/benchmark.h>

#include "contract_text.h"
#include "detection/pipeline.h"
#include "pipeline/heuristic_scanner.h"
#include "pipeline/names/name_scanner.h"
#include "pipeline/regex_scanner.h"
#include "pipeline/validated/validated_scanner.h"

namespace {

using veldra::detection::run_rule_layers;
using veldra::pipeline::all_jurisdictions;
using veldra::pipeline::ClaimedRange;
using veldra::pipeline::HeuristicScanner;
using veldra::pipeline::NameScanner;
using veldra::pipeline::RegexScanner;
using veldra::pipeline::ValidatedScanner;

std::vector<std::string> mixed_pages(std::size_t bytes) {
  std::vector<std::string> pages;
  for (int i = 0; i < 16; ++i) pages.push_back(veldra::bench::page_text(bytes, true, true, i * 7));
  return pages;
}

// All rule layers over `pages` in turn.
void time_rule_layers(benchmark::State& state, const std::vector<std::string>& pages) {
  run_rule_layers(pages[0], 0, all_jurisdictions());  // compile the shared expressions once
  std::size_t bytes = 0, i = 0;
  for (auto _ : state) {
    const std::string& page = pages[i++ % pages.size()];
    auto found = run_rule_layers(page, 0, all_jurisdictions());
    benchmark::DoNotOptimize(found.data());
    bytes += page.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_RuleLayers_MixedPage(benchmark::State& state) {
  time_rule_layers(state, mixed_pages(static_cast<std::size_t>(state.range(0))));
}

// The same pages as a PDF page gives them: every line of a paragraph ends in a break, about
// 90 bytes apart, so the validated layer also reads what runs over from one line to the next.
void BM_RuleLayers_WrappedPage(benchmark::State& state) {
  std::vector<std::string> pages = mixed_pages(static_cast<std::size_t>(state.range(0)));
  for (std::string& page : pages) {
    for (std::size_t at = 90; at < page.size(); at += 90) {
      at = page.find(' ', at);
      if (at == std::string::npos) break;
      page[at] = '\n';
    }
  }
  time_rule_layers(state, pages);
}

// The first layer's own share.
void BM_RegexLayer_MixedPage(benchmark::State& state) {
  const std::vector<std::string> pages = mixed_pages(static_cast<std::size_t>(state.range(0)));
  const RegexScanner scanner(all_jurisdictions());
  std::size_t bytes = 0, i = 0;
  for (auto _ : state) {
    const std::string& page = pages[i++ % pages.size()];
    auto found = scanner.scan(page, 0);
    benchmark::DoNotOptimize(found.data());
    bytes += page.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The heuristic layer's own share, with the first layer's claims worked out beforehand.
void BM_HeuristicLayer_MixedPage(benchmark::State& state) {
  const std::vector<std::string> pages = mixed_pages(static_cast<std::size_t>(state.range(0)));
  const RegexScanner regex(all_jurisdictions());
  std::vector<std::vector<ClaimedRange>> claims;
  for (const std::string& page : pages) {
    claims.emplace_back();
    for (const auto& e : regex.scan(page, 0))
      claims.back().emplace_back(e.start_offset, e.end_offset);
  }
  const HeuristicScanner scanner;
  std::size_t bytes = 0, i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % pages.size();
    auto found = scanner.scan(pages[k], 0, claims[k]);
    benchmark::DoNotOptimize(found.data());
    bytes += pages[k].size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The validated layer's own share: the earlier layers' claims are worked out beforehand.
void BM_ValidatedLayer_MixedPage(benchmark::State& state) {
  const std::vector<std::string> pages = mixed_pages(static_cast<std::size_t>(state.range(0)));
  std::vector<std::vector<ClaimedRange>> claims;
  for (const std::string& page : pages) {
    claims.emplace_back();
    for (const auto& e : run_rule_layers(page, 0, all_jurisdictions())) {
      if (e.detection_layer != veldra::pipeline::kLayerValidated) {
        claims.back().emplace_back(e.start_offset, e.end_offset);
      }
    }
  }
  const ValidatedScanner& scanner = ValidatedScanner::shared();
  std::size_t bytes = 0, i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % pages.size();
    auto found = scanner.scan(pages[k], 0, claims[k]);
    benchmark::DoNotOptimize(found.data());
    bytes += pages[k].size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The name layer's own share, the same way.
void BM_NameLayer_MixedPage(benchmark::State& state) {
  const std::vector<std::string> pages = mixed_pages(static_cast<std::size_t>(state.range(0)));
  std::vector<std::vector<ClaimedRange>> claims;
  std::vector<std::vector<std::string>> names;
  for (const std::string& page : pages) {
    claims.emplace_back();
    names.emplace_back();
    for (const auto& e : run_rule_layers(page, 0, all_jurisdictions())) {
      if (e.detection_layer == veldra::pipeline::kLayerNames) continue;
      claims.back().emplace_back(e.start_offset, e.end_offset);
      if (e.category == veldra::pipeline::PiiCategory::PersonName) {
        names.back().push_back(e.original_text);
      }
    }
  }
  const NameScanner& scanner = NameScanner::shared();
  std::size_t bytes = 0, i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % pages.size();
    auto found = scanner.scan(pages[k], 0, claims[k], names[k]);
    benchmark::DoNotOptimize(found.data());
    bytes += pages[k].size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// One rule's expression alone over a mixed page, to find the expensive ones.
void BM_ValidatedRuleExpression(benchmark::State& state, std::size_t index) {
  const std::string page = veldra::bench::page_text(1 << 16, true, true, 3);
  const auto& rule = ValidatedScanner::shared().rules()[index];
  const auto re = veldra::pipeline::fixed_regex(rule.pattern);
  std::size_t matches = 0;
  for (auto _ : state) {
    re->for_each_match(page, [&](const auto&) { ++matches; });
  }
  benchmark::DoNotOptimize(matches);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

BENCHMARK(BM_RuleLayers_MixedPage)->Arg(4000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RuleLayers_WrappedPage)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegexLayer_MixedPage)->Arg(4000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeuristicLayer_MixedPage)->Arg(4000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidatedLayer_MixedPage)->Arg(4000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameLayer_MixedPage)->Arg(4000)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

// The per-rule cases are registered here: their number is the scanner's rule count.
int main(int argc, char** argv) {
  const auto& rules = ValidatedScanner::shared().rules();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    benchmark::RegisterBenchmark(("BM_ValidatedRuleExpression/" + std::to_string(i) + "_" +
                                  veldra::pipeline::to_string(rules[i].category))
                                     .c_str(),
                                 BM_ValidatedRuleExpression, i)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
