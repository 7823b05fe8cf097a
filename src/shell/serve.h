#pragma once
// The browser transport as a front door: starts up, serves the interface and the commands on
// loopback HTTP (see http_bridge.h), prints the address and runs until SIGINT or SIGTERM.

namespace veldra::shell {

// veldra serve [--port N]; the process's exit status.
int run_serve(int argc, char** argv);

}  // namespace veldra::shell
