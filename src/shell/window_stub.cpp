#include "app/front_doors.h"

namespace veldra {

// Until the window lands: the browser transport.
int run_window(int argc, char** argv) { return run_serve(argc - 1, argv + 1); }

}  // namespace veldra
