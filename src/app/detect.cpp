#include <iostream>

#include "app/front_doors.h"

namespace veldra {

// Replaced by the detection pipeline's front door.
int run_detect() {
  std::cerr << "veldra detect: the detection pipeline is not part of this build yet\n";
  return 2;
}

}  // namespace veldra
