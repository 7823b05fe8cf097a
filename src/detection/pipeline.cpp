#include "detection/pipeline.h"

#include <algorithm>

#include "pipeline/heuristic_scanner.h"
#include "pipeline/names/name_scanner.h"
#include "pipeline/regex_scanner.h"
#include "pipeline/validated/validated_scanner.h"

namespace veldra::detection {

using pipeline::ClaimedRange;
using pipeline::PiiEntity;

namespace {

std::vector<ClaimedRange> claims_of(const std::vector<PiiEntity>& entities) {
  std::vector<ClaimedRange> claimed;
  claimed.reserve(entities.size());
  for (const PiiEntity& e : entities) claimed.emplace_back(e.start_offset, e.end_offset);
  return claimed;
}

}  // namespace

std::vector<PiiEntity> run_rule_layers(std::string_view text, std::uint32_t page,
                                       const std::vector<std::string>& jurisdictions) {
  // Both scanners are immutable, so the usual ones are built once and shared by every page
  // and thread; the results are those of scanners built for this page.
  static const pipeline::RegexScanner usual_regex(pipeline::all_jurisdictions());
  static const pipeline::HeuristicScanner heuristic_scanner;
  std::vector<PiiEntity> found = jurisdictions == pipeline::all_jurisdictions()
                                     ? usual_regex.scan(text, page)
                                     : pipeline::RegexScanner(jurisdictions).scan(text, page);
  std::vector<PiiEntity> heuristic = heuristic_scanner.scan(text, page, claims_of(found));
  found.insert(found.end(), std::make_move_iterator(heuristic.begin()),
               std::make_move_iterator(heuristic.end()));
  std::vector<PiiEntity> validated =
      pipeline::ValidatedScanner::shared().scan(text, page, claims_of(found));
  found.insert(found.end(), std::make_move_iterator(validated.begin()),
               std::make_move_iterator(validated.end()));
  // Names the earlier layers found lend their surnames to the name layer, which finds them
  // again where they stand alone.
  std::vector<std::string> names_found;
  for (const PiiEntity& e : found) {
    if (e.category == pipeline::PiiCategory::PersonName) names_found.push_back(e.original_text);
  }
  std::vector<PiiEntity> names =
      pipeline::NameScanner::shared().scan(text, page, claims_of(found), names_found);
  found.insert(found.end(), std::make_move_iterator(names.begin()),
               std::make_move_iterator(names.end()));
  return found;
}

std::vector<PiiEntity> run_pipeline(std::string_view text, std::uint32_t page,
                                    const std::vector<std::string>& jurisdictions,
                                    pipeline::Layer* ai_layer) {
  std::vector<PiiEntity> found = run_rule_layers(text, page, jurisdictions);
  if (ai_layer) {
    std::vector<PiiEntity> ai = ai_layer->scan(text, page, claims_of(found));
    found.insert(found.end(), std::make_move_iterator(ai.begin()),
                 std::make_move_iterator(ai.end()));
  }
  std::stable_sort(found.begin(), found.end(), [](const PiiEntity& a, const PiiEntity& b) {
    return a.start_offset < b.start_offset;
  });
  return found;
}

}  // namespace veldra::detection
