/*
 * Runs the detection layers on one page in a fixed order: regex rows, then heuristics, then the
 * validated scanner, then, when a runtime is given, the AI scanner. Each later layer is handed the
 * spans of every earlier finding as claims, so it can leave them alone. Findings are appended
 * layer after layer and sorted by start only at the end of run_pipeline. The regex scanner for the
 * full code list and the heuristic scanner are function-local statics, built on first use and then
 * shared.
 */
#include "pipeline/pipeline.h"

#include <algorithm>

#include "pipeline/heuristic_scanner.h"
#include "pipeline/regex_scanner.h"
#include "pipeline/validated/validated_scanner.h"

namespace veldra::pipeline {

namespace {

// Turns findings into the ranges a later layer must skip, one per finding and in the same order.
std::vector<ClaimedRange> claims_of(const std::vector<PiiEntity>& entities) {
  std::vector<ClaimedRange> claimed;
  claimed.reserve(entities.size());
  for (const PiiEntity& e : entities) claimed.emplace_back(e.start_offset, e.end_offset);
  return claimed;
}

}  // namespace

const std::vector<std::string>& all_jurisdictions() {
  static const std::vector<std::string> codes = {"global", "us", "eu", "br", "de"};
  return codes;
}

std::vector<PiiEntity> run_layers_1_2(std::string_view text, std::uint32_t page,
                                      const std::vector<std::string>& jurisdictions) {
  // Both scanners are immutable, so the usual ones are built once and shared by every page
  // and thread; the results are those of scanners built for this page.
  static const RegexScanner usual_regex(all_jurisdictions());
  static const HeuristicScanner heuristic_scanner;
  // The lists are compared by value, so any other list builds a fresh scanner for this page, even
  // the same codes in another order.
  std::vector<PiiEntity> found = jurisdictions == all_jurisdictions()
                                     ? usual_regex.scan(text, page)
                                     : RegexScanner(jurisdictions).scan(text, page);
  std::vector<PiiEntity> heuristic = heuristic_scanner.scan(text, page, claims_of(found));
  found.insert(found.end(), std::make_move_iterator(heuristic.begin()),
               std::make_move_iterator(heuristic.end()));
  // The validated layer is handed both the regex and the heuristic findings as claims, and its
  // scanner is one shared instance.
  std::vector<PiiEntity> validated = ValidatedScanner::shared().scan(text, page, claims_of(found));
  found.insert(found.end(), std::make_move_iterator(validated.begin()),
               std::make_move_iterator(validated.end()));
  return found;
}

std::vector<PiiEntity> run_pipeline(std::string_view text, std::uint32_t page,
                                    const std::vector<std::string>& jurisdictions,
                                    llm::LlmRuntime* runtime, const llm::ProgressFn* progress) {
  std::vector<PiiEntity> found = run_layers_1_2(text, page, jurisdictions);
  if (runtime) {
    std::vector<PiiEntity> ai = llm::scan(*runtime, text, page, claims_of(found), progress);
    found.insert(found.end(), std::make_move_iterator(ai.begin()),
                 std::make_move_iterator(ai.end()));
  }
  // The sort is stable, so findings that start at the same offset keep their layer order: regex,
  // heuristic, validated, then AI.
  std::stable_sort(found.begin(), found.end(), [](const PiiEntity& a, const PiiEntity& b) {
    return a.start_offset < b.start_offset;
  });
  return found;
}

}  // namespace veldra::pipeline
