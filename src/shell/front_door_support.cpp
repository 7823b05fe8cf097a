/*
 * fatal writes its message to standard error and exits with status 1; desktop_opener returns an
 * empty function.
 */
#include "shell/front_door_support.h"

#include <cstdlib>
#include <iostream>

namespace veldra::shell {

void fatal(std::string_view message) {
  std::cerr << message << std::endl;
  std::exit(1);
}

std::function<std::expected<void, std::string>(const std::string&)> desktop_opener() { return {}; }

}  // namespace veldra::shell
