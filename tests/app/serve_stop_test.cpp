// `veldra serve` asked to stop (SIGTERM) while a long scan runs: the scan stops at its next
// page instead of being waited for, and the process ends.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "context/startup.h"
#include "shell/http_client.h"
#include "support/test_support.h"

namespace veldra {
namespace {

namespace fs = std::filesystem;
using veldra::testing::run_veldra;
using veldra::testing::TempDir;

struct Server {
  pid_t pid = -1;
  std::uint16_t port = 0;
  std::string token;
};

// Starts `veldra serve --port 0` and reads the address it prints.
Server start_serve(const fs::path& xdg) {
  Server s;
  int out = -1;
  s.pid = veldra::testing::spawn_veldra({"serve", "--port", "0"}, xdg, &out);
  std::string line;
  char c;
  while (read(out, &c, 1) == 1 && c != '\n') line += c;
  close(out);
  std::smatch m;
  const std::regex address(R"(127\.0\.0\.1:(\d+)/\?token=(\w+))");
  EXPECT_TRUE(std::regex_search(line, m, address)) << line;
  if (m.size() == 3) {
    s.port = static_cast<std::uint16_t>(std::stoi(m[1]));
    s.token = m[2];
  }
  return s;
}

TEST(ServeStop, SigtermStopsARunningScanAtItsNextPageAndEndsTheProcess) {
  TempDir xdg, src;
  const fs::path pdf = src.path() / "c.pdf";
  veldra::testing::write_all(pdf, "%PDF-1.4\n");
  auto up = run_veldra({"invoke", "upload_document",
                        nlohmann::json{{"filePath", pdf.string()}, {"pageCount", 0}}.dump()},
                       xdg.path());
  ASSERT_EQ(up.status, 0) << up.err;
  const std::string id = nlohmann::json::parse(up.out).get<std::string>();

  Server server = start_serve(xdg.path());
  ASSERT_GT(server.port, 0);
  // Far more pages than are scanned before the signal arrives.
  const std::string body =
      nlohmann::json{{"id", id},
                     {"pages", std::vector<std::string>(
                                   50000, "Call 555-123-4567 or write to ana@example.com.")}}
          .dump();
  std::thread scan([&] {
    // The reply may be the error "Cancelled." or none at all: the server may end first.
    try {
      (void)veldra::testing::exchange(
          server.port,
          fmt::format("POST /ipc/scan_document_text HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n"
                      "X-Veldra-Token: {}\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
                      server.port, server.token, body.size(), body));
    } catch (const std::exception&) {
    }
  });
  // The scan writes each page's text as it goes.
  const fs::path first_page = xdg.path() / kAppIdentifier / "text" / (id + "_0.txt");
  while (!fs::exists(first_page)) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  ASSERT_EQ(kill(server.pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(server.pid, &status, 0), server.pid);
  scan.join();
  EXPECT_TRUE(WIFEXITED(status)) << status;

  auto got = run_veldra({"invoke", "get_document", nlohmann::json{{"id", id}}.dump()}, xdg.path());
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(nlohmann::json::parse(got.out)["status"], "processing")
      << "the scan ran to its end instead of stopping";
}

}  // namespace
}  // namespace veldra
