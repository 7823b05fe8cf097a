// The model commands end to end: status, load, the on/off switch, the idle unload and the
// missing inference library.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ai/model_manager.h"
#include "support/test_support.h"
#include "tiny_model.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;

// Runs llm_status through the app and returns its JSON as text; on a command error it records a
// failure and returns an empty string, so a later text comparison fails instead of crashing.
std::string status(TestApp& app) {
  auto r = app.call("llm_status");
  EXPECT_TRUE(r.has_value());
  return r ? r->dump() : "";
}

// The exact status of a fresh app with no model files, compared as dumped text, so key order and
// the 0.0 form of the progress are part of what is checked.
constexpr const char* kNothing =
    R"({"available":false,"enabled":false,"downloading":false,"downloadProgress":0.0,)"
    R"("downloadError":null,"loaded":false,"device":"N/A"})";

TEST(LlmCommands, StatusAfterStartUpAndFailedLoads) {
  TestApp app;
  EXPECT_EQ(status(app), kNothing);
  const fs::path models = app.data_dir() / "models";
  // The cases run in order on one app, so each starts from files an earlier case left;
  // make_tiny_model writes the full model again before a case breaks one file.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string error_prefix;
  };
  for (const Case& c : {
           Case{"no files", [] {}, "GLiNER model file not found. Please download it first."},
           Case{"model only",
                [&] {
                  testing::make_tiny_model(models);
                  // Only the tokenizer is missing here; together with the first case this shows
                  // the model file is checked before the tokenizer.
                  fs::remove(models / llm::kTokenizerFile);
                },
                "Tokenizer file not found. Please download it first."},
           Case{"broken model",
                [&] {
                  testing::make_tiny_model(models);
                  // Plain text in place of the model file; the expected prefix ends in ": "
                  // because the loader's own message follows it.
                  testing::write_all(models / llm::kModelFile, "not a model");
                },
                "Failed to load ONNX model: "},
           Case{"broken tokenizer",
                [&] {
                  testing::make_tiny_model(models);
                  testing::write_all(models / llm::kTokenizerFile, "{\"model\": 5}");
                },
                "Failed to load tokenizer: "},
       }) {
    c.prepare();
    auto r = app.call("llm_load_model");
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_TRUE(r.error().starts_with(c.error_prefix)) << c.what << ": " << r.error();
    // A failed load must leave both the switch and the loaded flag off.
    EXPECT_NE(status(app).find(R"("enabled":false,)"), std::string::npos) << c.what;
    EXPECT_NE(status(app).find(R"("loaded":false,)"), std::string::npos) << c.what;
  }
}

TEST(LlmCommands, LoadEnableAndAFailedReloadKeepsTheModel) {
  TestApp app;
  testing::make_tiny_model(app.data_dir() / "models");
  // A successful load returns JSON null and, as the status shows, also turns the switch on and
  // reports the CPU device.
  ASSERT_EQ(app.call("llm_load_model").value(), nullptr);
  EXPECT_EQ(status(app),
            R"({"available":true,"enabled":true,"downloading":false,"downloadProgress":0.0,)"
            R"("downloadError":null,"loaded":true,"device":"CPU"})");
  // Loading stamps a nonzero use time; the idle test shows the unload sets it back to 0.
  EXPECT_GT(app.state().llm_state->last_used_secs.load(), 0u);

  // Switching off leaves the model loaded; only the switch changes.
  ASSERT_EQ(app.call("llm_set_enabled", R"({"enabled": false})").value(), nullptr);
  EXPECT_NE(status(app).find(R"("enabled":false,)"), std::string::npos);
  EXPECT_NE(status(app).find(R"("loaded":true,)"), std::string::npos);
  // A non-boolean value for enabled is rejected.
  auto bad = app.call("llm_set_enabled", R"({"enabled": "yes"})");
  EXPECT_FALSE(bad.has_value());

  // Loading again replaces the model and switches AI detection back on; only one timer runs.
  ASSERT_TRUE(app.call("llm_load_model").has_value());
  EXPECT_NE(status(app).find(R"("enabled":true,)"), std::string::npos);
  // start_idle_timer returns false when a timer already runs, so false here shows the second load
  // started no new one.
  EXPECT_FALSE(app.state().llm_state->start_idle_timer());

  // "[]" is valid JSON but not a tokenizer, so this load fails at the tokenizer step and the model
  // from the load before must stay loaded.
  testing::write_all(app.data_dir() / "models" / llm::kTokenizerFile, "[]");
  ASSERT_FALSE(app.call("llm_load_model").has_value());
  EXPECT_TRUE(app.state().llm_state->is_model_loaded());
}

// A scan with the model loaded stores "llm" findings where the model put them, after the
// regex and heuristic findings and never over them, and forwards the AI layer's progress.
TEST(LlmCommands, ScanStoresModelFindingsBesideTheOtherLayers) {
  TestApp app;
  testing::make_tiny_model(app.data_dir() / "models");
  ASSERT_TRUE(app.state().db.insert_document("doc", "c.pdf", "pdf", "h", 0, "/x").has_value());
  ASSERT_TRUE(app.call("llm_load_model").has_value());
  // The e-mail address covers bytes 5 to 22; the expected model findings are "alice," at 26..32
  // and "acme corp." at 33..43, trailing punctuation included.
  const std::string page = "Mail alice@example.com or alice, acme corp.";
  auto total =
      app.call("scan_document_text", commands::Json{{"id", "doc"}, {"pages", {page}}}.dump());
  ASSERT_TRUE(total.has_value()) << total.error();

  auto rows = app.call("get_redactions", R"({"documentId": "doc"})").value();
  std::vector<std::tuple<std::string, std::string, int, int>> llm;
  std::vector<std::pair<int, int>> earlier;
  for (const auto& r : rows) {
    const int start = r["start_offset"].get<int>();
    const int end = r["end_offset"].get<int>();
    if (r["detection_layer"] == "llm") {
      llm.emplace_back(r["category"].get<std::string>(), r["original_text"].get<std::string>(),
                       start, end);
    } else {
      earlier.emplace_back(start, end);
    }
  }
  EXPECT_EQ(llm, (std::vector<std::tuple<std::string, std::string, int, int>>{
                     {"PersonName", "alice,", 26, 32}, {"CompanyName", "acme corp.", 33, 43}}));
  ASSERT_FALSE(earlier.empty());  // the e-mail address
  for (auto [s, e] : earlier) {
    // With half-open ranges two findings are disjoint when one ends at or before the other starts;
    // each model finding is checked against each earlier-layer finding.
    for (const auto& f : llm) EXPECT_TRUE(e <= std::get<2>(f) || std::get<3>(f) <= s);
  }

  std::vector<std::string> phases;
  for (const auto& [name, payload] : app.events()) {
    if (name != "llm-progress") continue;
    EXPECT_EQ(payload["documentId"], "doc");
    EXPECT_EQ(payload["page"], 0);
    // Phase and count joined into one string so the whole sequence compares at once: "chunk 1/1@0"
    // before the only chunk, "done@2" at the end with the two findings.
    phases.push_back(payload["phase"].get<std::string>() + "@" + payload["tokensGenerated"].dump());
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"chunk 1/1@0", "done@2"}));
}

TEST(LlmState, IdleTimerUnloadsAnUnusedModel) {
  testing::TempDir dir;
  testing::make_tiny_model(dir.path() / "models");
  // Short timings so the idle unload can happen within the bounded wait below.
  llm::LlmState state(llm::IdleTimings{std::chrono::milliseconds(50), std::chrono::seconds(1)});
  auto runtime = llm::load_model(dir.path());
  ASSERT_TRUE(runtime.has_value()) << runtime.error();
  // Installing a runtime starts the idle timer, as the next check shows.
  state.install(std::move(*runtime));
  ASSERT_TRUE(state.is_model_loaded());
  EXPECT_TRUE(state.idle_timer_started.load());
  // Bounded wait for the unload; no assertion on how long it takes.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (state.is_model_loaded() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(state.is_model_loaded());
  // An idle unload resets the use time to 0 and leaves the switch on, unlike switching off.
  EXPECT_EQ(state.last_used_secs.load(), 0u);
  EXPECT_TRUE(state.enabled.load());
}

// Where the inference library is missing Veldra still runs; loading the model says why not.
TEST(LlmCommands, MissingInferenceLibraryFailsTheLoadClearly) {
  testing::TempDir dir;
  const fs::path binary = dir.path() / "veldra";
  // A copy of the binary runs in a child process with LD_LIBRARY_PATH empty; the expected error
  // names libonnxruntime.so.1 as not available.
  fs::copy_file(VELDRA_BINARY, binary);
  const fs::path xdg = dir.path() / "xdg";
  // XDG_DATA_HOME points the child's data folder here; the status check below finding the model
  // shows it looks under app.veldra.desktop/models.
  testing::make_tiny_model(xdg / "app.veldra.desktop" / "models");
  const std::string cmd = "env XDG_DATA_HOME='" + xdg.string() + "' LD_LIBRARY_PATH= '" +
                          binary.string() + "' invoke llm_load_model 2>'" +
                          (dir.path() / "err").string() + "'";
  // A failed load gives a nonzero exit status, with the message captured from standard error into
  // err.
  EXPECT_NE(std::system(cmd.c_str()), 0);
  const std::string err = testing::read_all(dir.path() / "err");
  EXPECT_TRUE(err.starts_with("Failed to create session builder: ONNX Runtime is not available: "))
      << err;
  EXPECT_NE(err.find("libonnxruntime.so.1"), std::string::npos) << err;

  const std::string status_cmd = "env XDG_DATA_HOME='" + xdg.string() + "' '" + binary.string() +
                                 "' invoke llm_status >'" + (dir.path() / "out").string() + "'";
  // Status still works without the library and reports the model files as available.
  EXPECT_EQ(std::system(status_cmd.c_str()), 0);
  EXPECT_NE(testing::read_all(dir.path() / "out").find(R"("available":true)"), std::string::npos);
}

}  // namespace
}  // namespace veldra
