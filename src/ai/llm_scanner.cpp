/*
 * Turns one page of text into AI-layer findings. The text is split into words and the words into
 * chunk ranges; each chunk goes through run_chunk, which builds the model inputs, runs the session
 * and keeps the selected spans. scan maps each span's first and last word back to byte offsets in
 * the page and keeps it only if it is non-empty, inside the text and clear of every range already
 * taken. Each accepted span is added to the same Claims set, so no later chunk can report it
 * again. A chunk that fails is logged and skipped, and the remaining chunks still run.
 */
#include "ai/llm_scanner.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "ai/gliner.h"

namespace veldra::llm {

namespace {

// Inputs are built before the session is checked, so a tokenizer error is reported ahead of a
// missing session. Each RunError kind gets its own prefix so the logged text names the failing
// step.
std::expected<std::vector<gliner::Candidate>, std::string> run_chunk(
    LlmRuntime& runtime, const std::vector<gliner::Word>& words, std::size_t begin,
    std::size_t end) {
  auto inputs = gliner::build_inputs(runtime.tokenizer, words, begin, end);
  if (!inputs) return std::unexpected(inputs.error());
  if (!runtime.session) return std::unexpected("ONNX run failed: no session loaded");
  auto logits = runtime.session->run(*inputs);
  if (!logits) {
    switch (logits.error().kind) {
      case RunError::kInput:
        return std::unexpected(logits.error().text);
      case RunError::kRun:
        return std::unexpected("ONNX run failed: " + logits.error().text);
      case RunError::kNoOutput:
        return std::unexpected("no output from session");
      case RunError::kExtract:
        return std::unexpected("extract logits: " + logits.error().text);
    }
  }
  // end - begin is the chunk's word count, so c.first and c.last are word indices relative to
  // begin, which scan adds back.
  auto candidates = gliner::collect_candidates(*logits, end - begin);
  if (!candidates) return std::unexpected(candidates.error());
  return gliner::select_spans(std::move(*candidates));
}

}  // namespace

std::vector<pipeline::PiiEntity> scan(LlmRuntime& runtime, std::string_view text,
                                      std::uint32_t page,
                                      const std::vector<pipeline::ClaimedRange>& claimed,
                                      const ProgressFn* progress) {
  std::vector<pipeline::PiiEntity> found;
  const std::vector<gliner::Word> words = gliner::split_words(text);
  if (words.empty()) return found;
  const auto chunks = gliner::chunk_ranges(words.size());
  // The earlier layers' ranges and, as they are accepted, this layer's own: chunks overlap by
  // 20 words, and the finding accepted first keeps its place.
  pipeline::Claims taken;
  for (const auto& [s, e] : claimed) taken.add(s, e);

  for (std::size_t index = 0; index < chunks.size(); ++index) {
    // Both a null pointer and a pointer to an empty std::function mean no progress reporting.
    if (progress && *progress) {
      (*progress)(index, fmt::format("chunk {}/{}", index + 1, chunks.size()));
    }
    const auto [begin, end] = chunks[index];
    auto accepted = run_chunk(runtime, words, begin, end);
    if (!accepted) {
      spdlog::warn("GLiNER inference failed for chunk {}: {}", index, accepted.error());
      continue;
    }
    for (const gliner::Candidate& c : *accepted) {
      const std::size_t start = words[begin + c.first].start;
      const std::size_t stop = words[begin + c.last].end;
      // stop > text.size() keeps word offsets that run past the page out of make_entity. The
      // intersects check comes before add, so when a later overlapping chunk finds the same span
      // again, that copy is dropped.
      if (start >= stop || stop > text.size() || taken.intersects(start, stop)) continue;
      taken.add(start, stop);
      found.push_back(pipeline::make_entity(text, start, stop, gliner::kLabels[c.label].category,
                                            static_cast<double>(c.score), pipeline::kLayerLlm,
                                            page));
    }
  }
  if (progress && *progress) (*progress)(found.size(), "done");
  return found;
}

}  // namespace veldra::llm
