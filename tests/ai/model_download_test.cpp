// Model download against a loopback server: HF_ENDPOINT and HF_HOME point every test at it,
// so nothing reaches the real hub.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "ai/model_manager.h"
#include "loopback_server.h"
#include "support/test_support.h"
#include "util/sha256.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackServer;

// The path under HF_ENDPOINT where the client asks for the three files.
const std::string kRepoPath = "/onnx-community/gliner_large-v2.1/resolve/main/";

class ModelDownload : public ::testing::Test {
 protected:
  // Also called at the start of each loop case, to restore the endpoint and the default responses
  // that a case replaced.
  void SetUp() override {
    setenv("HF_ENDPOINT", server.url().c_str(), 1);
    setenv("HF_HOME", (cache.path() / "hf").c_str(), 1);
    server.set(kRepoPath + "tokenizer.json", {200, "tokenizer-bytes", ""});
    server.set(kRepoPath + "gliner_config.json", {200, "config-bytes", ""});
    // The hub redirects model files to its storage; the client must follow.
    server.set(kRepoPath + "onnx/model.onnx", {302, "", server.url() + "/storage/model"});
    server.set("/storage/model", {200, "model-bytes", ""});
  }

  double progress(llm::LlmState& s) {
    // Read under the state's progress_mu.
    std::lock_guard lock(s.progress_mu);
    return s.download_progress;
  }

  LoopbackServer server;
  testing::TempDir cache;
  testing::TempDir data;
  llm::LlmState state;
};

TEST_F(ModelDownload, FetchesEveryFileIntoTheModelsFolder) {
  ASSERT_TRUE(llm::download_model(data.path(), state).has_value());
  const fs::path models = data.path() / "models";
  // The files are stored under local names that differ from their hub paths.
  EXPECT_EQ(testing::read_all(models / "gliner_tokenizer.json"), "tokenizer-bytes");
  EXPECT_EQ(testing::read_all(models / "gliner_config.json"), "config-bytes");
  EXPECT_EQ(testing::read_all(models / "gliner_large_v2.1.onnx"), "model-bytes");
  EXPECT_TRUE(llm::is_model_available(data.path()));
  // A finished download leaves progress at exactly 1.0.
  EXPECT_EQ(progress(state), 1.0);
  // The client keeps its own copy in its cache.
  EXPECT_EQ(testing::read_all(cache.path() / "hf/hub/models--onnx-community--gliner_large-v2.1/"
                                             "resolve/main/onnx/model.onnx"),
            "model-bytes");

  // A second download fetches everything again and overwrites the files.
  server.set("/storage/model", {200, "model-bytes-v2", ""});
  ASSERT_TRUE(llm::download_model(data.path(), state).has_value());
  EXPECT_EQ(testing::read_all(models / "gliner_large_v2.1.onnx"), "model-bytes-v2");
}

TEST_F(ModelDownload, FailuresNameTheStepAndLeaveTheModelUnavailable) {
  struct Case {
    const char* what;
    std::string path;
    std::string error_prefix;
    double progress;
  };
  // Progress stays where the failing step left it: 0.02 when the tokenizer fails, 0.1 when the
  // model does.
  for (const Case& c : {
           Case{"tokenizer", kRepoPath + "tokenizer.json", "Failed to download tokenizer: ", 0.02},
           Case{"model", "/storage/model", "Failed to download model: ", 0.1},
       }) {
    // Restores every 200 response before this case's 404 replaces one.
    SetUp();
    server.set(c.path, {404, "gone", ""});
    auto r = llm::download_model(data.path(), state);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_TRUE(r.error().text.starts_with(c.error_prefix)) << r.error().text;
    EXPECT_NE(r.error().text.find("404"), std::string::npos) << r.error().text;
    // A 404 is neither a network failure nor damage, so it counts as kOther.
    EXPECT_EQ(r.error().reason, llm::FetchFailure::kOther) << c.what;
    EXPECT_FALSE(llm::is_model_available(data.path())) << c.what;
    EXPECT_EQ(progress(state), c.progress) << c.what;
  }
  // A missing configuration alone does not fail the download.
  SetUp();
  server.set(kRepoPath + "gliner_config.json", {500, "", ""});
  // Removes the config left by the earlier downloads, so the check below shows the failed fetch
  // wrote none.
  fs::remove(data.path() / "models" / "gliner_config.json");
  EXPECT_TRUE(llm::download_model(data.path(), state).has_value());
  EXPECT_FALSE(fs::exists(data.path() / "models" / "gliner_config.json"));
  EXPECT_TRUE(llm::is_model_available(data.path()));
}

TEST_F(ModelDownload, ModelsFolderThatCannotBeCreated) {
  testing::write_all(data.path() / "models", "a file in the way");
  auto r = llm::download_model(data.path(), state);
  ASSERT_FALSE(r.has_value());
  // The models path is a file, so the folder cannot be made and no request is sent.
  EXPECT_TRUE(r.error().text.starts_with("Failed to create models dir: ")) << r.error().text;
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ModelDownload, AvailabilityNeedsModelAndTokenizer) {
  const fs::path models = data.path() / "models";
  fs::create_directories(models);
  // Both the tokenizer and the model file must exist; the config is never needed.
  EXPECT_FALSE(llm::is_model_available(data.path()));
  testing::write_all(models / "gliner_tokenizer.json", "{}");
  EXPECT_FALSE(llm::is_model_available(data.path()));
  testing::write_all(models / "gliner_large_v2.1.onnx", "x");
  EXPECT_TRUE(llm::is_model_available(data.path()));
}

// Polls llm_status until no download runs (bounded; no assertion on how long it takes).
commands::OJson wait_for_download(testing::TestApp& app) {
  // Returns the last status once downloading is false or after 60 seconds, so a stuck download
  // shows as failed checks instead of a hung test.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    auto status = app.call("llm_status").value();
    if (!status["downloading"].get<bool>() || std::chrono::steady_clock::now() > give_up) {
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(ModelDownload, CommandRunsOneDownloadAtATime) {
  testing::TestApp app;
  // Held requests keep the first download running when the second call arrives.
  server.hold();
  // The command returns null at once and the download runs on; the status is polled for its end.
  ASSERT_EQ(app.call("llm_download_model").value(), nullptr);
  auto second = app.call("llm_download_model");
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "Download already in progress");
  auto during = app.call("llm_status").value();
  EXPECT_TRUE(during["downloading"].get<bool>());
  const double p = during["downloadProgress"].get<double>();
  // Any value the progress can have while a request is held.
  EXPECT_TRUE(p == 0.0 || p == 0.02 || p == 0.05 || p == 0.1) << p;
  server.release();

  auto done = wait_for_download(app);
  EXPECT_EQ(done["downloading"], false);
  EXPECT_EQ(done["available"], true);
  EXPECT_EQ(done["downloadProgress"], 1.0);
}

TEST_F(ModelDownload, CommandWithAFailingModelLeavesItUnavailable) {
  testing::TestApp app;
  // The storage answers 500; progress ends at 0.1, where a 404 on the model also leaves it.
  server.set("/storage/model", {500, "", ""});
  ASSERT_EQ(app.call("llm_download_model").value(), nullptr);
  auto done = wait_for_download(app);
  EXPECT_EQ(done["downloading"], false);
  EXPECT_EQ(done["available"], false);
  EXPECT_EQ(done["downloadProgress"], 0.1);
  // The flag is free again: a new download is accepted.
  EXPECT_TRUE(app.call("llm_download_model").has_value());
  wait_for_download(app);
}

// A port on this machine that nothing listens on: bound and never listened on, and held for as
// long as the object lives, so no other process's server can take it in the meantime.
class ClosedPort {
 public:
  // Bound but never listening, so a connection to the port is refused; the open descriptor keeps
  // the port reserved.
  ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~ClosedPort() { close(fd_); }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

TEST_F(ModelDownload, FailuresSayWhyInWordsThePersonCanActOn) {
  const std::string model = "model-bytes";
  // The hash of the exact bytes the storage serves.
  const std::string model_sha = util::sha256_hex(model);
  const std::string other_sha = util::sha256_hex("other bytes");
  const ClosedPort closed;
  const std::string offline = "http://127.0.0.1:" + std::to_string(closed.port());
  // The client's partial file, beside where the finished model goes in its cache.
  const fs::path partial = cache.path() / "hf/hub/models--onnx-community--gliner_large-v2.1" /
                           "resolve/main/onnx/model.onnx.part";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    llm::FetchFailure reason;
    const char* code;
  };
  const Case cases[] = {
      {"nothing listens at the hub's address", [&] { setenv("HF_ENDPOINT", offline.c_str(), 1); },
       llm::FetchFailure::kNoNetwork, "no_network"},
      {"the disk takes no more bytes",
       [&] {
         // The download's temporary file is the device that is always full.
         fs::create_directories(partial.parent_path());
         // Every write to /dev/full fails because the device is full, which must come back as
         // kDiskFull.
         fs::create_symlink("/dev/full", partial);
       },
       llm::FetchFailure::kDiskFull, "disk_full"},
      {"the hub states another SHA-256",
       [&] {
         // The redirect states, in X-Linked-Etag, a hash that differs from the bytes served.
         server.set(kRepoPath + "onnx/model.onnx", {302, "", server.url() + "/storage/model",
                                                    "X-Linked-Etag: \"" + other_sha + "\"\r\n"});
       },
       llm::FetchFailure::kDamaged, "model_damaged"},
      {"the storage states another SHA-256",
       [&] {
         server.set("/storage/model", {200, model, "", "ETag: \"" + other_sha + "\"\r\n"});
       },
       llm::FetchFailure::kDamaged, "model_damaged"},
      {"the hub states another size",
       [&] {
         // The redirect states a size of 440000000, while 11 bytes are served.
         server.set(kRepoPath + "onnx/model.onnx",
                    {302, "", server.url() + "/storage/model", "X-Linked-Size: 440000000\r\n"});
       },
       llm::FetchFailure::kDamaged, "model_damaged"},
      {"a 404 is none of these",
       [&] {
         server.set("/storage/model", {404, "gone", ""});
       },
       llm::FetchFailure::kOther, "model_download_failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Removes a partial file or link the previous case left.
    fs::remove(partial);
    c.arrange();
    auto r = llm::download_model(data.path(), state);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().reason, c.reason) << r.error().text;
    EXPECT_FALSE(fs::exists(data.path() / "models" / "gliner_large_v2.1.onnx"));
    // symlink_status also sees a dangling link, so this checks the partial file is gone even when
    // it was a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(partial)));

    // The settings view reads the reason from the status.
    c.arrange();
    testing::TestApp app;
    ASSERT_EQ(app.call("llm_download_model").value(), nullptr);
    auto done = wait_for_download(app);
    // The status carries the reason as a code and the same message the direct call returned.
    EXPECT_EQ(done["downloadError"]["code"], c.code) << done.dump();
    EXPECT_EQ(done["downloadError"]["message"], r.error().text) << done.dump();
  }

  // The same hash and size the hub states pass, and a new download clears the last failure.
  SetUp();
  server.set(kRepoPath + "onnx/model.onnx",
             {302, "", server.url() + "/storage/model",
              "X-Linked-Etag: \"" + model_sha + "\"\r\nX-Linked-Size: 11\r\n"});
  testing::TestApp app;
  ASSERT_EQ(app.call("llm_download_model").value(), nullptr);
  auto done = wait_for_download(app);
  EXPECT_EQ(done["available"], true);
  // No error remains after a download that passed both checks.
  EXPECT_EQ(done["downloadError"], nullptr);
}

}  // namespace
}  // namespace veldra
