#pragma once
// Pieces both transports share at their front door.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace veldra::shell {

// Start-up failures end the process with their message (there is no fallback location).
[[noreturn]] void fatal(std::string_view message);

// What `open_file` uses to open a path with the desktop's default application; empty while
// this build has no launcher.
std::function<std::expected<void, std::string>(const std::string&)> desktop_opener();

}  // namespace veldra::shell
