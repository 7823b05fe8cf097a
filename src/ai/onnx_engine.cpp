/*
 * Loads ONNX Runtime on demand with dlopen and wraps one inference session over it. A single
 * heap-allocated Engine holds the chosen library path, any load error and the engine environment.
 * engine_available runs the load once through call_once, and OnnxSession::open refuses to build a
 * session unless that load produced an environment. run wraps the caller's int64 buffers as
 * tensors without copying them, asks only for the output name cached at open time, and copies the
 * float result into a FloatOutput. Engine exceptions are caught and returned as a staged
 * SessionError or a kinded RunError.
 */
#include "ai/onnx_engine.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <onnxruntime_cxx_api.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace veldra::llm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryName = "libonnxruntime.so.1";

// The library stays loaded for the life of the process once opened, like a linked one; the
// engine environment is never destroyed because sessions may outlive any static object.
struct Engine {
  // load_engine catches its own exceptions, so call_once completes after one attempt. A failed
  // load is not retried, and later calls see the same error.
  std::once_flag once;
  // mu guards only library, which select_engine may write from another thread. error and env are
  // written inside call_once and read only after it returns.
  std::mutex mu;
  fs::path library;
  std::string error;
  Ort::Env* env = nullptr;
};

Engine& engine() {
  // The Engine is allocated once and never freed, so it stays valid while static objects are being
  // destroyed.
  static Engine* e = new Engine();
  return *e;
}

void log_from_engine(void*, OrtLoggingLevel severity, const char* category, const char*,
                     const char*, const char* message) {
  // Error and fatal map to err and warning maps to warn; verbose and info both go to debug. A null
  // category or message is logged as empty.
  auto level = severity >= ORT_LOGGING_LEVEL_ERROR     ? spdlog::level::err
               : severity == ORT_LOGGING_LEVEL_WARNING ? spdlog::level::warn
                                                       : spdlog::level::debug;
  spdlog::log(level, "[onnxruntime {}] {}", category ? category : "", message ? message : "");
}

void load_engine(Engine& e) {
  fs::path library;
  {
    std::lock_guard lock(e.mu);
    // The path is resolved only here, inside the single load. A select_engine call made after the
    // first load has no effect.
    if (e.library.empty()) e.library = default_engine_path();
    library = e.library;
  }
  // RTLD_NOW resolves every symbol at open, so an incompatible library fails here rather than
  // during a run. RTLD_LOCAL keeps its symbols out of the global namespace.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    e.error = fmt::format("ONNX Runtime is not available: {}", why ? why : library.string());
    return;
  }
  using GetApiBase = const OrtApiBase* (*)();
  auto get_api_base = reinterpret_cast<GetApiBase>(dlsym(handle, "OrtGetApiBase"));
  if (!get_api_base) {
    e.error =
        fmt::format("ONNX Runtime is not available: {} has no OrtGetApiBase", library.string());
    return;
  }
  const OrtApiBase* base = get_api_base();
  // GetApi returns null when the library does not offer the API version this program was compiled
  // against; that case gets its own message with the library's version string.
  const OrtApi* api = base ? base->GetApi(ORT_API_VERSION) : nullptr;
  if (!api) {
    e.error = fmt::format("ONNX Runtime {} at {} does not offer API version {}",
                          base ? base->GetVersionString() : "(unknown)", library.string(),
                          ORT_API_VERSION);
    return;
  }
  // The Ort C++ wrappers call through the API pointer set here, so this has to run before Ort::Env
  // or any other wrapper is created.
  Ort::InitApi(api);
  try {
    // env stays null if construction throws, and engine_available treats that as unavailable and
    // returns e.error.
    e.env = new Ort::Env(ORT_LOGGING_LEVEL_WARNING, "veldra", log_from_engine, nullptr);
  } catch (const std::exception& ex) {
    e.error = fmt::format("ONNX Runtime could not start: {}", ex.what());
  }
}

}  // namespace

fs::path default_engine_path() {
  std::error_code ec;
  // /proc/self/exe is the Linux link to the running executable; the library is expected in the
  // same folder.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return kLibraryName;  // the dynamic linker's search path
  return exe.parent_path() / kLibraryName;
}

void select_engine(const fs::path& library) {
  Engine& e = engine();
  std::lock_guard lock(e.mu);
  e.library = library;
}

std::expected<void, std::string> engine_available() {
  Engine& e = engine();
  std::call_once(e.once, [&] { load_engine(e); });
  // env is the success marker, and e.error is filled only on a failed path.
  if (!e.env) return std::unexpected(e.error);
  return {};
}

struct OnnxSession::Impl {
  Ort::Session session{nullptr};
  std::string output_name;  // empty when the model has no output
};

OnnxSession::OnnxSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OnnxSession::~OnnxSession() = default;

std::expected<std::unique_ptr<OnnxSession>, SessionError> OnnxSession::open(const fs::path& model) {
  if (auto ok = engine_available(); !ok) {
    return std::unexpected(SessionError{SessionError::kBuilder, ok.error()});
  }
  // Built empty with nullptr so that the real construction can sit inside its own try and be
  // reported as a builder failure.
  Ort::SessionOptions options{nullptr};
  try {
    options = Ort::SessionOptions();
  } catch (const std::exception& ex) {
    return std::unexpected(SessionError{SessionError::kBuilder, ex.what()});
  }
  try {
    options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
  } catch (const std::exception& ex) {
    return std::unexpected(SessionError{SessionError::kOptLevel, ex.what()});
  }
  auto impl = std::make_unique<Impl>();
  try {
    // engine().env is non-null here because engine_available succeeded above.
    impl->session = Ort::Session(*engine().env, model.c_str(), options);
    if (impl->session.GetOutputCount() > 0) {
      Ort::AllocatorWithDefaultOptions allocator;
      // The allocated name is freed at the end of this statement, so it is copied into a
      // std::string that lives as long as the session.
      impl->output_name = impl->session.GetOutputNameAllocated(0, allocator).get();
    }
  } catch (const std::exception& ex) {
    return std::unexpected(SessionError{SessionError::kLoad, ex.what()});
  }
  return std::unique_ptr<OnnxSession>(new OnnxSession(std::move(impl)));
}

std::expected<FloatOutput, RunError> OnnxSession::run(const std::vector<Int64Input>& inputs) {
  std::vector<Ort::Value> values;
  std::vector<const char*> names;
  try {
    // Describes the caller's buffers as plain CPU memory; the tensors point into inputs[i].data,
    // which must stay alive until Run returns.
    auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    for (const Int64Input& in : inputs) {
      // The engine only reads input buffers; the API takes them as mutable pointers.
      auto* data = const_cast<std::int64_t*>(in.data.data());
      values.push_back(Ort::Value::CreateTensor<std::int64_t>(memory, data, in.data.size(),
                                                              in.shape.data(), in.shape.size()));
      // The names point into the caller's strings, which outlive the Run call because inputs is
      // held by reference for the whole method.
      names.push_back(in.name.c_str());
    }
  } catch (const std::exception& ex) {
    return std::unexpected(RunError{RunError::kInput, ex.what()});
  }
  // Checked after the inputs are wrapped, so an input error takes precedence over a model that has
  // no output.
  if (impl_->output_name.empty()) return std::unexpected(RunError{RunError::kNoOutput, ""});

  std::vector<Ort::Value> outputs;
  const char* output_name = impl_->output_name.c_str();
  try {
    // Exactly one output, the first, is requested, so outputs holds at most one value.
    outputs = impl_->session.Run(Ort::RunOptions{nullptr}, names.data(), values.data(),
                                 values.size(), &output_name, 1);
  } catch (const std::exception& ex) {
    return std::unexpected(RunError{RunError::kRun, ex.what()});
  }
  if (outputs.empty()) return std::unexpected(RunError{RunError::kNoOutput, ""});

  try {
    Ort::Value& out = outputs.front();
    if (!out.IsTensor()) throw std::runtime_error("the first output is not a tensor");
    // An owned copy of the type and shape, so nothing below points into a released object.
    Ort::TensorTypeAndShapeInfo info = out.GetTensorTypeAndShapeInfo();
    if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) {
      throw std::runtime_error(fmt::format("the first output has element type {}, not float",
                                           static_cast<int>(info.GetElementType())));
    }
    FloatOutput result;
    result.shape = info.GetShape();
    const float* data = out.GetTensorData<float>();
    // The element count is the product of the shape, e.g. shape [2, 3] copies 6 floats out of the
    // engine's buffer before outputs is released.
    result.data.assign(data, data + info.GetElementCount());
    return result;
  } catch (const std::exception& ex) {
    return std::unexpected(RunError{RunError::kExtract, ex.what()});
  }
}

}  // namespace veldra::llm
