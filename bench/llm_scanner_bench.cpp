// The AI layer's own work per 150-word chunk, around the model call: splitting words,
// tokenising the prompt and the words, building the six tensors, decoding scores and
// choosing spans. The model is the tiny stand-in the tests use, so a whole scan measures
// everything but real inference; the inference-only case shows what to subtract.

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ai/gliner.h"
#include "ai/llm_scanner.h"
#include "ai/model_manager.h"

namespace {

namespace fs = std::filesystem;
using namespace veldra::llm;

const fs::path kSource = VELDRA_SOURCE_DIR;

struct Fixture {
  fs::path dir;
  std::unique_ptr<LlmRuntime> tiny;
  std::unique_ptr<Tokenizer> sentencepiece;  // nmt_nfkc character map, ~1000 pieces
  std::string page;                          // 150 words

  Fixture() {
    dir = fs::temp_directory_path() / ("veldra-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    run("/usr/bin/python3 '" + (kSource / "tests/support/make_tiny_gliner.py").string() + "' '" +
        (dir / "models").string() + "'");
    run("/usr/bin/python3 '" +
        (kSource / "tests/support/tokenizer_reference/make_tokenizer.py").string() + "' '" +
        (dir / "spm").string() + "'");
    auto runtime = load_model(dir);
    if (!runtime) throw std::runtime_error(runtime.error());
    tiny = std::move(*runtime);
    std::ifstream in(dir / "spm" / "tokenizer.json");
    std::stringstream json;
    json << in.rdbuf();
    auto t = Tokenizer::from_json(json.str());
    if (!t) throw std::runtime_error(t.error());
    sentencepiece = std::make_unique<Tokenizer>(std::move(*t));

    const char* sentence[] = {"O",         "contrato",    "entre",   "Maria",
                              "Conceição", "Silva,",      "CPF",     "123.456.789-09,",
                              "e",         "Acme",        "Ltda.",   "vigora",
                              "até",       "31/12/2025;", "the",     "Agreement",
                              "between",   "John",        "Smith",   "and",
                              "alice",     "jane",        "doe",     "shall",
                              "terminate", "upon",        "written", "notice",
                              "to",        "acme",        "corp."};
    for (int i = 0; i < 150; ++i) {
      if (i) page += ' ';
      page += sentence[i % std::size(sentence)];
    }
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("failed: " + cmd);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_SplitWords(benchmark::State& state) {
  const std::string& page = fixture().page;
  for (auto _ : state) benchmark::DoNotOptimize(gliner::split_words(page));
}
BENCHMARK(BM_SplitWords);

// Tokenising 150 words with a SentencePiece tokenizer carrying the nmt_nfkc character map.
void BM_TokenizeWords(benchmark::State& state) {
  const auto words = gliner::split_words(fixture().page);
  const Tokenizer& t = *fixture().sentencepiece;
  for (auto _ : state) {
    for (const auto& w : words) benchmark::DoNotOptimize(t.encode(w.text));
  }
}
BENCHMARK(BM_TokenizeWords);

// Prompt, words and the six tensors of one chunk.
void BM_BuildInputs(benchmark::State& state) {
  const auto words = gliner::split_words(fixture().page);
  const Tokenizer& t = *fixture().sentencepiece;
  for (auto _ : state) benchmark::DoNotOptimize(gliner::build_inputs(t, words, 0, words.size()));
}
BENCHMARK(BM_BuildInputs);

// Sigmoid over 150 x 12 x 10 scores, sorting and greedy selection; `range(0)` candidates in a
// thousand clear the threshold.
void BM_DecodeAndSelect(benchmark::State& state) {
  const std::size_t n = 150;
  FloatOutput logits;
  logits.shape = {1, static_cast<std::int64_t>(n), 12, 10};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> low(-12.0f, -1.0f);
  std::uniform_real_distribution<float> high(0.0f, 6.0f);
  std::uniform_int_distribution<int> pick(0, 999);
  for (std::size_t i = 0; i < n * 120; ++i) {
    logits.data.push_back(pick(rng) < state.range(0) ? high(rng) : low(rng));
  }
  for (auto _ : state) {
    auto candidates = gliner::collect_candidates(logits, n);
    benchmark::DoNotOptimize(gliner::select_spans(std::move(*candidates)));
  }
}
BENCHMARK(BM_DecodeAndSelect)->Arg(1)->Arg(20);

// One whole chunk through scan() with the tiny model: everything around inference plus a
// model call that costs next to nothing.
void BM_ScanChunkTinyModel(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(scan(*f.tiny, f.page, 0, {}, nullptr));
}
BENCHMARK(BM_ScanChunkTinyModel);

// The tiny model's call alone, to subtract from the whole chunk.
void BM_TinyModelInferenceOnly(benchmark::State& state) {
  Fixture& f = fixture();
  const auto words = gliner::split_words(f.page);
  auto inputs = gliner::build_inputs(f.tiny->tokenizer, words, 0, words.size());
  for (auto _ : state) benchmark::DoNotOptimize(f.tiny->session->run(*inputs));
}
BENCHMARK(BM_TinyModelInferenceOnly);

}  // namespace

int main(int argc, char** argv) {
  // Loading the model logs; keep the benchmark's output to its table.
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("bench"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
