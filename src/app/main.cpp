#include <spdlog/spdlog.h>

#include <cstring>
#include <iostream>

#include "ai/onnx_engine.h"
#include "app/front_doors.h"
#include "shell/serve.h"
#include "shell/window.h"

namespace {

void usage() {
  std::cerr
      << "usage:\n"
         "  veldra                          open the desktop window\n"
         "  veldra serve [--port N]         serve the interface on 127.0.0.1\n"
         "  veldra invoke <command> [json]  run one command and print its result\n"
         "  veldra detect [--ocr] [FILE...] find PII in JSON lines read from stdin, or in files\n"
         "  veldra redact [options] FILE... clean files in a batch (--help for options)\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Diagnostics go through the logging facade, which keeps no sink: stdout carries the
  // command line's JSON results and must not receive log lines.
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("veldra"));
  // The inference library ships beside the executable; it is only opened when a model loads.
  veldra::llm::select_engine(veldra::llm::default_engine_path());
  if (argc < 2) {
    if (auto status = veldra::shell::run_window_with(argc, argv)) return *status;
    // Without a display the same interface is served to a browser.
    std::cerr << "No display available; serving the interface to a browser instead." << std::endl;
    return veldra::shell::run_serve(0, nullptr);
  }
  const char* door = argv[1];
  if (std::strcmp(door, "invoke") == 0) return veldra::run_invoke(argc - 2, argv + 2);
  if (std::strcmp(door, "detect") == 0) return veldra::run_detect(argc - 2, argv + 2);
  if (std::strcmp(door, "redact") == 0) return veldra::run_redact(argc - 2, argv + 2);
  if (std::strcmp(door, "serve") == 0) return veldra::shell::run_serve(argc - 2, argv + 2);
  usage();
  return 2;
}
