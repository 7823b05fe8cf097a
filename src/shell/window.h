#pragma once
// The desktop window: one GTK window holding a WebKitGTK web view that shows the embedded
// interface from the "veldra" URI scheme and talks to the commands through the window runtime
// (see window_runtime.h). Command work runs on the Dispatcher's workers, never on the GTK
// main thread; replies and events come back to the main thread before they touch WebKit.
//
// The window belongs to a single-instance application, app.veldra: files given to a second
// launch on the same desktop session go to the window already open, and that launch ends.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/channel.h"

typedef struct _WebKitWebView WebKitWebView;

namespace veldra::shell {

class FileDrop;

// What a test build may reach inside a running window.
struct WindowTestAccess {
  WebKitWebView* view;
  FileDrop* drop;
  // Feeds one drag the way GTK reports it (motion, data, motion, leave, drop) with these
  // file:// URIs, bypassing only the X drag source.
  std::function<void(const std::vector<std::string>& uris)> simulate_drop;
  std::function<void(std::string_view event, const commands::OJson& payload)> emit;
};

struct WindowOptions {
  // Lets WebKitWebDriver drive the window. Only test builds set it.
  bool allow_automation = false;
  // Called on the main thread once the window exists.
  std::function<void(WindowTestAccess&)> on_ready;
};

// The application id, also the name of the desktop entry (app.veldra.desktop).
inline constexpr const char* kApplicationId = "app.veldra";

// Runs the window until it is closed and returns the process's exit status. `files` (paths,
// relative ones to the working folder) are handed to the page, which stores them and opens the
// first in the review; when another instance already shows a window they go to it instead, and
// this returns at once. Returns nothing, before any window exists, when no display is available
// (the caller chooses what runs then).
std::optional<int> run_window(const std::vector<std::string>& files,
                              const WindowOptions& options = {});

}  // namespace veldra::shell
