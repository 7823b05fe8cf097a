#pragma once
// The binary's front doors. All of them call the same command table.

namespace veldra {

// veldra invoke <command> [json-args]
int run_invoke(int argc, char** argv);
// veldra detect: JSON lines {"pages": [...]} on stdin, one JSON line of findings out per line.
int run_detect();
// veldra serve [--port N]: the interface and commands over loopback HTTP.
int run_serve(int argc, char** argv);
// veldra: the desktop window; falls back to run_serve when no display is available.
int run_window(int argc, char** argv);

}  // namespace veldra
