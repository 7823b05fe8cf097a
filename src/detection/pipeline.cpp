#include "detection/pipeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "pipeline/heuristic_scanner.h"
#include "pipeline/line_breaks.h"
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

// The claimed ranges of a list of findings that only grows: each layer is handed those of all
// the layers before it, and only the findings added since the last call are read.
class GrowingClaims {
 public:
  explicit GrowingClaims(const std::vector<PiiEntity>& found) : found_(found) {}
  const std::vector<ClaimedRange>& get() {
    for (std::size_t i = claimed_.size(); i < found_.size(); ++i) {
      claimed_.emplace_back(found_[i].start_offset, found_[i].end_offset);
    }
    return claimed_;
  }

 private:
  const std::vector<PiiEntity>& found_;
  std::vector<ClaimedRange> claimed_;
};

void append(std::vector<PiiEntity>& to, std::vector<PiiEntity>&& more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The first layer's scanner for a choice of pattern packs, built once per choice: building
// one compiles the combined automaton that tells which expressions can match a page.
const pipeline::RegexScanner& regex_scanner_for(const std::vector<std::string>& jurisdictions) {
  static std::mutex mutex;
  static std::map<std::vector<std::string>, std::unique_ptr<const pipeline::RegexScanner>> built;
  const std::lock_guard lock(mutex);
  auto& scanner = built[jurisdictions];
  if (!scanner) scanner = std::make_unique<const pipeline::RegexScanner>(jurisdictions);
  return *scanner;
}

std::vector<PiiEntity> rule_layers(std::string_view text, std::uint32_t page,
                                   const ScanSettings& settings,
                                   const DocumentNames* document = nullptr) {
  // The scanners are immutable, so they are built once and shared by every page and thread;
  // the results are those of scanners built for this page.
  static const pipeline::HeuristicScanner heuristic_scanner;
  std::vector<PiiEntity> found;
  // The words the page writes in small letters, which the heuristic and name layers both
  // consult; built on first use, once.
  const pipeline::names::PageWords small_words(text);
  GrowingClaims claimed(found);
  if (settings.runs(pipeline::kLayerRegex)) {
    found = regex_scanner_for(settings.jurisdictions).scan(text, page);
  }
  if (settings.runs(pipeline::kLayerHeuristic)) {
    append(found, heuristic_scanner.scan(text, page, claimed.get(), small_words));
  }
  if (settings.runs(pipeline::kLayerValidated)) {
    append(found, pipeline::ValidatedScanner::shared().scan(text, page, claimed.get()));
  }
  // Names the earlier layers found lend their surnames to the name layer, which finds them
  // again where they stand alone.
  std::vector<std::string> names_found;
  if (settings.runs(pipeline::kLayerNames)) {
    if (document) names_found.assign(document->names.begin(), document->names.end());
    for (const PiiEntity& e : found) {
      if (e.category == pipeline::PiiCategory::PersonName) names_found.push_back(e.original_text);
    }
    append(found, pipeline::NameScanner::shared().scan(text, page, claimed.get(), names_found,
                                                       small_words));
  }
  // Last, what a PDF page's line breaks cut in two: identifiers, then names, read across the
  // breaks inside a paragraph. Last so that a line's own findings come first: read across a
  // break, a signature block's name runs on into the company below it.
  const pipeline::SoftBreaks breaks(text);
  if (!breaks.empty() && settings.runs(pipeline::kLayerValidated)) {
    append(found,
           pipeline::ValidatedScanner::shared().scan_wrapped(breaks, text, page, claimed.get()));
  }
  if (!breaks.empty() && settings.runs(pipeline::kLayerNames)) {
    append(found, pipeline::NameScanner::shared().scan_wrapped(breaks, text, page, claimed.get(),
                                                               names_found, small_words));
  }
  return found;
}

constexpr std::string_view kKnownLayers[] = {pipeline::kLayerRegex, pipeline::kLayerHeuristic,
                                             pipeline::kLayerValidated, pipeline::kLayerNames,
                                             pipeline::kLayerLlm};

// The confidence of the specified patterns and of checked identifiers.
constexpr double kValidatedConfidence = 0.95;

}  // namespace

bool ScanSettings::runs(std::string_view layer) const {
  return layers.empty() || std::find(layers.begin(), layers.end(), layer) != layers.end();
}

ScanSettings default_settings() { return ScanSettings{pipeline::all_jurisdictions(), 0, {}}; }

std::expected<std::vector<std::string>, std::string> packs_of_jurisdiction(std::string_view code) {
  const auto& all = pipeline::all_jurisdictions();
  if (code == "global") return all;
  if (std::find(all.begin(), all.end(), code) == all.end()) {
    return std::unexpected(fmt::format("Unknown jurisdiction: {}", code));
  }
  return std::vector<std::string>{"global", std::string(code)};
}

std::expected<double, std::string> min_confidence_of_sensitivity(double sensitivity) {
  if (!(sensitivity >= 0 && sensitivity <= 100) || std::floor(sensitivity) != sensitivity) {
    return std::unexpected("Sensitivity is a whole number from 0 to 100");
  }
  return kValidatedConfidence * sensitivity / 100;
}

std::expected<std::vector<std::string>, std::string> layers_of_list(std::string_view list) {
  std::vector<std::string> layers;
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string_view name = list.substr(0, comma);
    list.remove_prefix(std::min(comma + 1, list.size()));
    if (name.empty()) continue;
    if (std::find(std::begin(kKnownLayers), std::end(kKnownLayers), name) ==
        std::end(kKnownLayers)) {
      return std::unexpected(fmt::format("Unknown layer: {}", name));
    }
    layers.emplace_back(name);
  }
  if (layers.empty()) return std::unexpected("No layer named");
  return layers;
}

std::vector<PiiEntity> run_rule_layers(std::string_view text, std::uint32_t page,
                                       const std::vector<std::string>& jurisdictions) {
  return rule_layers(text, page, ScanSettings{jurisdictions, 0, {}});
}

std::vector<PiiEntity> run_pipeline(std::string_view text, std::uint32_t page,
                                    const ScanSettings& settings, pipeline::Layer* ai_layer,
                                    DocumentNames* document) {
  std::vector<PiiEntity> found = rule_layers(text, page, settings, document);
  if (ai_layer && settings.runs(pipeline::kLayerLlm)) {
    append(found, ai_layer->scan(text, page, claims_of(found)));
  }
  if (document) {
    for (const PiiEntity& e : found) {
      if (e.category == pipeline::PiiCategory::PersonName) document->names.insert(e.original_text);
    }
  }
  // The bar is computed in floating point: a finding exactly at it must not fall off by rounding.
  std::erase_if(found, [&settings](const PiiEntity& e) {
    return e.confidence < settings.min_confidence - 1e-9;
  });
  std::stable_sort(found.begin(), found.end(), [](const PiiEntity& a, const PiiEntity& b) {
    return a.start_offset < b.start_offset;
  });
  return found;
}

std::vector<PiiEntity> run_pipeline(std::string_view text, std::uint32_t page,
                                    const std::vector<std::string>& jurisdictions,
                                    pipeline::Layer* ai_layer) {
  return run_pipeline(text, page, ScanSettings{jurisdictions, 0, {}}, ai_layer);
}

}  // namespace veldra::detection
