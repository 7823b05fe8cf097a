#pragma once
// The headless front doors of the binary.

namespace veldra {

// veldra invoke <command> [json-args]: runs one command against the data directory, prints
// its JSON result on stdout (exit 0) or its error text on stderr (exit 1). Events the
// command emits are written to stderr, one JSON line each.
int run_invoke(int argc, char** argv);

}  // namespace veldra
