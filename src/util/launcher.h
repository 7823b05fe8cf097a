#pragma once
// Opening a file with the desktop's default application. The launcher program is started
// from an argument vector (never through a shell), in its own session, with standard input,
// output and error on /dev/null; the call returns as soon as the program has been started
// and never waits for the application it opens.

#include <expected>
#include <string>

namespace veldra::util {

// The desktop's generic opener; it picks the application from the file's type.
inline constexpr const char* kDesktopLauncher = "xdg-open";

// Starts `kDesktopLauncher path`. Fails only when no launcher process could be started.
std::expected<void, std::string> open_with_desktop(const std::string& path);

// The same with another launcher program (looked up in PATH when it has no "/").
std::expected<void, std::string> open_with_program(const std::string& program,
                                                   const std::string& path);

}  // namespace veldra::util
