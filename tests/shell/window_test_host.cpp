// The desktop window with what only tests need: WebKitWebDriver may drive it, and a
// "veldraTest" message handler lets the driven page ask for a file drop (fed through the same
// path GTK's drag signals take) or for an event emitted through the commands' AppHandle.
//
// Arguments that are not options are files to open, as for `veldra FILE...`.
//
// With --measure it reports, on stdout, when the page first painted (CLOCK_MONOTONIC seconds)
// and, after ten idle seconds, the resident memory of the window and its web processes, then
// quits.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/window.h"

namespace {

using veldra::commands::OJson;
using veldra::shell::WindowTestAccess;

bool g_measure = false;
WindowTestAccess g_access{};

double monotonic_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long rss_kib(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The process and every process whose parent is it (WebKit's web and network processes).
void report_memory() {
  const std::string self = std::to_string(getpid());
  long children = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::string state, ppid;
    std::istringstream rest(text.substr(close + 2));
    rest >> state >> ppid;
    if (ppid == self) children += rss_kib(pid);
  }
  std::cout << "idle-rss-kib window=" << rss_kib(self) << " web-processes=" << children
            << std::endl;
}

void on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  OJson message = OJson::parse(text ? text : "", nullptr, false);
  g_free(text);
  if (!message.is_object()) return;
  if (message.contains("drop")) {
    g_access.simulate_drop(message["drop"].get<std::vector<std::string>>());
  } else if (message.contains("emit")) {
    g_access.emit(message["emit"]["event"].get<std::string>(), message["emit"]["payload"]);
  } else if (message.contains("painted") && g_measure) {
    std::cout << "first-paint-monotonic " << std::fixed << monotonic_seconds() << std::endl;
    g_timeout_add_seconds(
        10,
        [](gpointer) -> gboolean {
          report_memory();
          g_application_quit(g_application_get_default());
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
}

// Reports the first frame painted after the page loaded.
constexpr const char* kPaintProbe = R"JS(
window.addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() =>
  window.webkit.messageHandlers.veldraTest.postMessage(JSON.stringify({ painted: true })))));
)JS";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--measure") == 0) g_measure = true;
    if (argv[i][0] != '-') files.emplace_back(argv[i]);
  }
  veldra::shell::WindowOptions options;
  options.allow_automation = true;
  options.on_ready = [](WindowTestAccess& access) {
    g_access = access;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(access.view);
    webkit_user_content_manager_register_script_message_handler(content, "veldraTest");
    g_signal_connect(content, "script-message-received::veldraTest", G_CALLBACK(on_test_message),
                     nullptr);
    WebKitUserScript* probe =
        webkit_user_script_new(kPaintProbe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, probe);
    webkit_user_script_unref(probe);
  };
  if (auto status = veldra::shell::run_window(files, options)) return *status;
  std::cerr << "veldra_window_test_host: no display available" << std::endl;
  return 1;
}
