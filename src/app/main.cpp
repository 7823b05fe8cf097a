#include <spdlog/spdlog.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ai/onnx_engine.h"
#include "app/front_doors.h"
#include "shell/serve.h"
#include "shell/window.h"
#include "veldra_version.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  veldra [FILE...]                open the desktop window (with these PDF or DOCX files)\n"
    "  veldra serve [--port N]         serve the interface on 127.0.0.1\n"
    "  veldra invoke <command> [json]  run one command and print its result\n"
    "  veldra detect [--ocr] [FILE...] find PII in JSON lines read from stdin, or in files\n"
    "  veldra redact [options] FILE... clean files in a batch (--help for options)\n"
    "  veldra --version                print the version\n"
    "  veldra --help                   print this summary\n"
    "See veldra(1) for every option.\n";

bool is(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

int run_window_or_serve(const std::vector<std::string>& files) {
  if (auto status = veldra::shell::run_window(files)) return *status;
  // Without a display the same interface is served to a browser.
  std::cerr << "No display available; serving the interface to a browser instead." << std::endl;
  // A browser cannot be handed paths; the person uploads the files there.
  if (!files.empty()) std::cerr << "Upload the files given in the browser." << std::endl;
  return veldra::shell::run_serve(0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Diagnostics go through the logging facade, which keeps no sink: stdout carries the
  // command line's JSON results and must not receive log lines.
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("veldra"));
  // The inference library ships beside the executable; it is only opened when a model loads.
  veldra::llm::select_engine(veldra::llm::default_engine_path());
  if (argc < 2) return run_window_or_serve({});
  const char* door = argv[1];
  if (is(door, "invoke")) return veldra::run_invoke(argc - 2, argv + 2);
  if (is(door, "detect")) return veldra::run_detect(argc - 2, argv + 2);
  if (is(door, "redact")) return veldra::run_redact(argc - 2, argv + 2);
  if (is(door, "serve")) return veldra::shell::run_serve(argc - 2, argv + 2);
  if (is(door, "--version")) {
    std::cout << "veldra " << veldra::kVersion << "\n";
    return 0;
  }
  if (is(door, "--help") || is(door, "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // Anything else is a list of files to open (a file named like a door is given as ./name).
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      std::cerr << "unknown option " << argv[i] << "\n" << kUsage;
      return 2;
    }
    files.emplace_back(argv[i]);
  }
  return run_window_or_serve(files);
}
