#pragma once
// The ONNX inference engine, reached through a library loaded at run time. Veldra does not
// link ONNX Runtime: it opens libonnxruntime.so.1 with dlopen the first time a session is
// built, so the program runs (without AI) where the library is missing and any build of the
// 1.21 line can be dropped in. The engine's own log lines go to the logging facade.
//
// OnnxSession is one inference session. It is not safe for concurrent use; callers serialise
// access (LlmState's runtime lock does).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veldra::llm {

// Fixes where the library is taken from; the first session built loads it. Without a call
// the library is looked for beside the running executable.
void select_engine(const std::filesystem::path& library);

// libonnxruntime.so.1 in the folder of the running executable.
std::filesystem::path default_engine_path();

// Loads the library if that has not been tried yet; the error says why it is unusable.
std::expected<void, std::string> engine_available();

// A named 64-bit integer input tensor; data.size() must be the product of shape.
struct Int64Input {
  std::string name;
  std::vector<std::int64_t> shape;
  std::vector<std::int64_t> data;
};

// The first output of a run, read as 32-bit floats.
struct FloatOutput {
  std::vector<std::int64_t> shape;
  std::vector<float> data;
};

struct SessionError {
  enum Stage { kBuilder, kOptLevel, kLoad } stage;
  std::string text;
};

struct RunError {
  // kInput: the engine refused an input tensor; kRun: inference failed; kNoOutput: the
  // session returned nothing; kExtract: the first output is not a float tensor.
  enum Kind { kInput, kRun, kNoOutput, kExtract } kind;
  std::string text;
};

class OnnxSession {
 public:
  ~OnnxSession();
  OnnxSession(const OnnxSession&) = delete;
  OnnxSession& operator=(const OnnxSession&) = delete;

  // Builds a session at the highest graph optimisation level with the engine's defaults.
  static std::expected<std::unique_ptr<OnnxSession>, SessionError> open(
      const std::filesystem::path& model);

  std::expected<FloatOutput, RunError> run(const std::vector<Int64Input>& inputs);

 private:
  struct Impl;
  explicit OnnxSession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace veldra::llm
