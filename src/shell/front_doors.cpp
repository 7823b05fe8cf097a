#include "app/front_doors.h"

#include <iostream>

namespace veldra {

// Replaced by the window shell and the loopback bridge.
int run_serve(int, char**) {
  std::cerr << "veldra serve: the loopback bridge is not part of this build yet\n";
  return 2;
}

int run_window(int argc, char** argv) { return run_serve(argc, argv); }

}  // namespace veldra
