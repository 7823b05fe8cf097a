#include "shell/window.h"

#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "context/app_state.h"
#include "context/startup.h"
#include "shell/assets.h"
#include "shell/clean_copy.h"
#include "shell/command_router.h"
#include "shell/file_drop.h"
#include "shell/front_door_support.h"
#include "shell/policy.h"
#include "shell/url_path.h"
#include "shell/window_runtime.h"
#include "util/utf8.h"
#include "veldra_version.h"

namespace veldra::shell {

namespace {

using commands::OJson;

constexpr const char* kScheme = "veldra";
// The viewer's route to a document's original, the same path as `veldra serve`'s.
constexpr std::string_view kOriginalRoute = "/original/";
// Sent as Access-Control-Allow-Origin on every scheme response.
constexpr const char* kOrigin = "veldra://app";
// Cap on scripts queued before the page is ready; further scripts are dropped, not queued.
constexpr std::size_t kMaxWaitingScripts = 10000;

// Fixed at build time.
struct WindowConfig {
  std::string title = "Veldra";
  int width = 1280;
  int height = 800;
  int min_width = 900;
  int min_height = 600;
  std::string start_uri = "veldra://app/index.html";
  std::span<const Asset> assets;
};

// Throws when index.html is missing; build_config_on_large_stack turns that into a fatal error.
WindowConfig build_config() {
  WindowConfig config;
  config.assets = embedded_assets();
  if (!find_asset(config.assets, "index.html")) {
    throw std::runtime_error("the embedded interface has no index.html");
  }
  return config;
}

// The configuration is built on its own thread with an 8 MiB stack, whatever the main
// thread's limit is.
WindowConfig build_config_on_large_stack() {
  // An empty `config` after the join means failure, with the reason in `error`.
  struct Job {
    std::optional<WindowConfig> config;
    std::string error;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  // A captureless lambda converts to the plain function pointer pthread_create needs; it catches
  // everything so no exception leaves the thread function.
  auto body = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    try {
      j->config = build_config();
    } catch (const std::exception& e) {
      j->error = e.what();
    } catch (...) {
      j->error = "unknown failure";
    }
    return nullptr;
  };
  const int rc = pthread_create(&thread, &attr, body, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) fatal("unable to create thread with 8MiB stack");
  // `job` lives in this frame, so the thread must be joined before it is read or the function
  // returns.
  pthread_join(thread, nullptr);
  if (!job.config) fatal("cannot build the window's configuration: " + job.error);
  return std::move(*job.config);
}

// Runs `fn` on the GTK main thread, in the order of the calls.
void on_main_thread(std::function<void()> fn) {
  // The heap copy of `fn` is deleted by the destroy notifier once the idle source has run once and
  // been removed.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)),
      [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// A reply the page is waiting for; it must be finished on the main thread.
struct PendingReply {
  // Both are referenced by hold_reply so they outlive the signal handler that received the
  // message.
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// Each held reply must be passed to finish exactly once, which answers the page and drops both
// references.
PendingReply* hold_reply(WebKitScriptMessageReply* reply, JSCValue* message) {
  return new PendingReply{webkit_script_message_reply_ref(reply),
                          static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(message)))};
}

// The envelope goes to the page as a JavaScript string of JSON text; `p` is deleted here and must
// not be used afterwards.
void finish(PendingReply* p, const OJson& envelope) {
  JSCValue* value = jsc_value_new_string(p->context, commands::json_text(envelope).c_str());
  webkit_script_message_reply_return_value(p->reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(p->reply);
  g_object_unref(p->context);
  delete p;
}

// "pdf" -> "*.[pP][dD][fF]": GTK's patterns are case-sensitive, file names are not.
std::optional<std::string> extension_pattern(const std::string& ext) {
  std::string pattern = "*.";
  for (unsigned char c : ext) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (std::isdigit(c)) {
      pattern += static_cast<char>(c);
    } else {
      return std::nullopt;
    }
  }
  // An empty extension leaves the loop untouched and would give a bare "*.", so it is refused
  // here.
  if (ext.empty()) return std::nullopt;
  return pattern;
}

class Window {
 public:
  // The Dispatcher is built before the view and the page is loaded last, so every handler and
  // command is ready before the first message can arrive.
  Window(GtkApplication* application, std::unique_ptr<AppState> state, WindowConfig config,
         const WindowOptions& options)
      : app_(application),
        state_(std::move(state)),
        config_(std::move(config)),
        drop_([this](const OJson& event) {
          // The event is turned into JSON text and then into a JSON string literal, so the page
          // receives a quoted string it parses, never raw script text.
          run_in_page("window.__veldra && window.__veldra.drop(" +
                      OJson(commands::json_text(event)).dump() + ")");
        }) {
    commands::AppHandle app;
    // Dispatcher workers call emit from other threads, so the script is built there and only
    // evaluated on the main thread.
    app.emit = [this](std::string_view event, const OJson& payload) {
      std::string script = "window.__veldra && window.__veldra.dispatch(" +
                           OJson(std::string(event)).dump() + "," +
                           OJson(commands::json_text(payload)).dump() + ")";
      on_main_thread([this, script = std::move(script)] { run_in_page(script); });
    };
    app.open_path = desktop_opener();
    // Kept so the test access handed to on_ready can raise events the same way commands do.
    emit_ = app.emit;
    dispatcher_ = std::make_unique<commands::Dispatcher>(*state_, std::move(app));

    // The context must exist before the view that uses it, and the view before the window that
    // contains it.
    create_context(options.allow_automation);
    create_view(options.allow_automation);
    create_window();
    if (options.on_ready) {
      WindowTestAccess access{
          view_, &drop_, [this](const std::vector<std::string>& uris) { simulate(uris); }, emit_};
      options.on_ready(access);
    }
    webkit_web_view_load_uri(view_, config_.start_uri.c_str());
  }

  // Hands files given on the command line to the page, which stores them and opens the first.
  void open_files(const std::vector<std::string>& paths) {
    // Nothing is sent to the page for an empty list.
    if (paths.empty()) return;
    run_in_page("window.__veldra && window.__veldra.open(" +
                OJson(commands::json_text(OJson(paths))).dump() + ")");
  }

  void present() { gtk_window_present(GTK_WINDOW(window_)); }

  // content_ and context_ were created here and unreferenced here; the dispatcher goes first so no
  // command outlives the state it uses.
  ~Window() {
    // Running commands finish before the state they use goes away.
    dispatcher_.reset();
    g_object_unref(content_);
    g_object_unref(context_);
  }

 private:
  void create_context(bool automation) {
    // Website data (local storage with the interface's preferences) lives in the data
    // directory, not in the desktop's shared folders.
    const auto base = state_->app_data_dir / "webview";
    // The context keeps its own reference to the data manager, so this one is released right
    // after.
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", (base / "data").c_str(),
                                        "base-cache-directory", (base / "cache").c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // `this` is the handler's user data with no destroy notifier; the window must outlive the
    // context.
    webkit_web_context_register_uri_scheme(context_, kScheme, &Window::on_scheme_request, this,
                                           nullptr);
    // Secure and CORS-enabled, so module scripts, workers and local storage work from it.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    if (automation) {
      webkit_web_context_set_automation_allowed(context_, TRUE);
      g_signal_connect(context_, "automation-started", G_CALLBACK(&Window::on_automation_started),
                       this);
    }
  }

  void create_view(bool automation) {
    // The "veldra" handler is registered with replies, and its signal is connected with the
    // matching "::veldra" detail.
    content_ = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, "veldra",
                                                                           nullptr);
    g_signal_connect(content_, "script-message-with-reply-received::veldra",
                     G_CALLBACK(&Window::on_message), this);
    // Injected at document start in the top frame, so the runtime exists before the interface's
    // own scripts run.
    WebKitUserScript* script =
        webkit_user_script_new(kWindowRuntimeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);

    WebKitSettings* settings = webkit_settings_new();
    // Developer tools and console output are turned on only for automation.
    webkit_settings_set_enable_developer_extras(settings, automation);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    // The automation flag is passed as a property when the view is constructed, together with the
    // context, content manager and settings.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                         "user-content-manager", content_, "settings", settings,
                                         "is-controlled-by-automation", automation, nullptr));
    g_object_unref(settings);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&Window::on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&Window::on_load_changed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&Window::on_web_process_gone),
                     this);
    g_signal_connect(view_, "drag-motion", G_CALLBACK(&Window::on_drag_motion), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(&Window::on_drag_data), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(&Window::on_drag_leave), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(&Window::on_drag_drop), this);
    if (automation) {
      // A driver ends its session by closing the page; that closes the window.
      g_signal_connect_swapped(
          view_, "close", G_CALLBACK(+[](Window* w) { gtk_widget_destroy(w->window_); }), this);
    }
  }

  void create_window() {
    // An application window keeps the application running until it is closed.
    window_ = gtk_application_window_new(app_);
    gtk_window_set_title(GTK_WINDOW(window_), config_.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), config_.width, config_.height);
    GdkGeometry min{};
    min.min_width = config_.min_width;
    min.min_height = config_.min_height;
    // Only the minimum size is constrained; the window may grow without limit.
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &min, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
  }

  // Events wait until the page's runtime says it is ready, so none is lost during a load.
  void run_in_page(const std::string& script) {
    // page_ready_ and waiting_ have no lock; emit reaches this only through on_main_thread.
    if (!page_ready_) {
      if (waiting_.size() < kMaxWaitingScripts) waiting_.push_back(script);
      return;
    }
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void page_is_ready() {
    page_ready_ = true;
    std::vector<std::string> waiting;
    // Swapping first empties the queue, so run_in_page, now seeing page_ready_, evaluates each
    // queued script directly in its original order.
    waiting.swap(waiting_);
    for (const std::string& s : waiting) run_in_page(s);
  }

  // Replays the signal order of a real drag: motion and data while hovering, a leave, then the
  // drop with its data, and the deferred leave settled last.
  void simulate(const std::vector<std::string>& uris) {
    const std::vector<std::string> paths = paths_from_uris(uris);
    drop_.on_motion();
    drop_.on_data(paths);
    drop_.on_motion();
    drop_.on_leave();
    drop_.on_drop();
    drop_.on_data(paths);
    drop_.settle_leave();
  }

  // A missing or null "args" is sent as an empty string, and anything else as its JSON text.
  void invoke(const OJson& message, PendingReply* pending) {
    const auto command = message.find("command");
    const auto args = message.find("args");
    if (command == message.end() || !command->is_string()) {
      finish(pending, error_envelope("the call names no command"));
      return;
    }
    route_call(*dispatcher_, command->get<std::string>(),
               args == message.end() || args->is_null() ? std::string() : args->dump(),
               [pending](CallOutcome outcome) {
                 // The outcome callback may run on a worker thread, so the envelope is built there
                 // and the reply finished on the main thread.
                 on_main_thread([pending, reply = envelope(outcome)] { finish(pending, reply); });
               });
  }

  void open_dialog(const OJson& message, PendingReply* pending) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "Open", GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    const auto filters = message.find("filters");
    if (filters != message.end() && filters->is_array()) {
      // Filters without a string name or an extensions array are skipped, as are non-string
      // extensions and those extension_pattern refuses.
      for (const OJson& f : *filters) {
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string() ||
            !f.contains("extensions") || !f["extensions"].is_array()) {
          continue;
        }
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f["name"].get<std::string>().c_str());
        for (const OJson& ext : f["extensions"]) {
          if (!ext.is_string()) continue;
          if (auto pattern = extension_pattern(ext.get<std::string>())) {
            gtk_file_filter_add_pattern(filter, pattern->c_str());
          }
        }
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
      }
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // `pending` rides along as the response handler's data; the reply is finished only when the
    // dialog answers.
    g_signal_connect(dialog, "response", G_CALLBACK(&Window::on_dialog_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  static void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer p) {
    // A null path tells the page the dialog was cancelled or gave no local file name.
    OJson path = nullptr;
    // Escape and closing the dialog answer with other codes; all of them mean "cancelled".
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        path = std::string(name);
        g_free(name);
      }
    }
    finish(static_cast<PendingReply*>(p), ok_envelope(std::move(path)));
    // Drops the reference from gtk_file_chooser_native_new once the answer has been sent.
    g_object_unref(dialog);
  }

  // Takes the reply first, so every branch below finishes it exactly once.
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self) {
    auto* w = static_cast<Window*>(self);
    PendingReply* pending = hold_reply(reply, value);
    gchar* text = jsc_value_to_string(value);
    // With exceptions off, bad JSON yields a discarded value that is not an object, so `kind`
    // stays empty and the page gets "unknown message".
    OJson message = OJson::parse(text ? text : "", nullptr, /*allow_exceptions=*/false);
    g_free(text);
    const std::string kind =
        message.is_object() && message.contains("kind") && message["kind"].is_string()
            ? message["kind"].get<std::string>()
            : std::string();
    // An exception must not unwind into the web engine; the page gets the failure instead.
    try {
      if (kind == "invoke") {
        w->invoke(message, pending);
      } else if (kind == "dialog") {
        w->open_dialog(message, pending);
      } else if (kind == "ready") {
        w->page_is_ready();
        finish(pending, ok_envelope(nullptr));
      } else {
        finish(pending, error_envelope("unknown message"));
      }
    } catch (const std::exception& e) {
      finish(pending, error_envelope(util::utf8_lossy(e.what())));
    }
    // TRUE tells WebKit this handler answers the reply.
    return TRUE;
  }

  // A document's original for the viewer, streamed from its file (as `veldra serve` does).
  static void not_found(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  // Answers with `size` bytes of `stream`; a page also carries the content policy.
  static void respond(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size,
                      const std::string& type, bool page) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    // The response's content type drops parameters, so "text/html; charset=utf-8" becomes
    // "text/html", while the header below keeps the full value.
    webkit_uri_scheme_response_set_content_type(response, type.substr(0, type.find(';')).c_str());
    // Without an explicit Content-Type header fetch() sees none and WebAssembly streaming fails.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    if (page)
      soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", kOrigin);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  }

  // A document's original for the viewer, streamed from its file (as `veldra serve` does).
  static void send_original(WebKitURISchemeRequest* request, AppState& state, std::string_view id) {
    auto original = find_original(state, id);
    if (!original) return not_found(request);
    std::error_code ec;
    const auto size = std::filesystem::file_size(original->path, ec);
    GFile* file = g_file_new_for_path(original->path.c_str());
    GFileInputStream* stream = ec ? nullptr : g_file_read(file, nullptr, nullptr);
    g_object_unref(file);
    if (!stream) return not_found(request);
    respond(request, G_INPUT_STREAM(stream), static_cast<gint64>(size),
            std::string(original->content_type), false);
    g_object_unref(stream);
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* w = static_cast<Window*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    std::optional<std::string> path = percent_decode(raw_path ? raw_path : "/");
    if (!path || !uri || !g_str_has_prefix(uri, "veldra://app/")) return not_found(request);
    if (path->starts_with(kOriginalRoute)) {
      return send_original(request, *w->state_,
                           std::string_view(*path).substr(kOriginalRoute.size()));
    }
    const Asset* asset = resolve_asset(w->config_.assets, *path);
    if (!asset) return not_found(request);
    // The bytes are static, so the stream borrows them.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(asset->bytes.data(), asset->bytes.size(), nullptr);
    respond(request, stream, static_cast<gint64>(asset->bytes.size()),
            std::string(asset->content_type), true);
    g_object_unref(stream);
  }

  // Only the application's own pages are ever shown; a dropped file or a link elsewhere
  // must not replace the interface, and nothing opens new windows.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    // New-window requests are always ignored; decisions other than navigation keep WebKit's
    // default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !g_str_has_prefix(uri, "veldra://app/")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // Each new load marks the page not ready, so scripts queue until the new page's runtime sends
    // "ready".
    if (event == WEBKIT_LOAD_STARTED) static_cast<Window*>(self)->page_ready_ = false;
  }

  static gboolean on_web_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                      gpointer) {
    // The interface keeps nothing the backend does not have; reloading loses nothing.
    webkit_web_view_reload(view);
    // TRUE marks the termination as handled after starting the reload.
    return TRUE;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Veldra");
    webkit_application_info_set_version(info, kVersionMajor, kVersionMinor, kVersionPatch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The driver's request for a web view gets this window's existing view instead of a new one.
    g_signal_connect(session, "create-web-view", G_CALLBACK(&Window::on_create_web_view), self);
  }

  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<Window*>(self)->view_;
  }

  // The drag handlers run before the web view's own and let it continue (FALSE), so the page
  // still sees the drag and the drop is cancelled by the runtime's preventDefault.
  static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self) {
    static_cast<Window*>(self)->drop_.on_motion();
    return FALSE;
  }

  static void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint,
                           guint, gpointer self) {
    gchar** uris = gtk_selection_data_get_uris(data);
    // Drag data without URIs carries no files and is ignored.
    if (!uris) return;
    std::vector<std::string> list;
    for (gchar** u = uris; *u; ++u) list.emplace_back(*u);
    g_strfreev(uris);
    static_cast<Window*>(self)->drop_.on_data(paths_from_uris(list));
  }

  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer self) {
    auto* w = static_cast<Window*>(self);
    w->drop_.on_leave();
    // Settling is deferred to the main loop so the drop and data signals that can follow a leave
    // arrive first.
    on_main_thread([w] { w->drop_.settle_leave(); });
  }

  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self) {
    static_cast<Window*>(self)->drop_.on_drop();
    return FALSE;
  }

  GtkApplication* app_;
  std::unique_ptr<AppState> state_;
  WindowConfig config_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool page_ready_ = false;
  // Scripts waiting for the page's "ready", at most kMaxWaitingScripts.
  std::vector<std::string> waiting_;
  FileDrop drop_;
  std::function<void(std::string_view, const OJson&)> emit_;
  std::unique_ptr<commands::Dispatcher> dispatcher_;
};

// What the application's signals share: the window, made by the first activation or opening.
struct Launch {
  const WindowOptions* options;
  // Kept so the configuration is built only once.
  std::optional<WindowConfig> config;
  std::unique_ptr<Window> window;
};

// Builds the window on the first activate or open and returns the same one afterwards; a start-up
// failure is fatal.
Window& ensure_window(GApplication* app, Launch& launch) {
  if (!launch.window) {
    // Runs inside the event loop, before the window can send any command.
    if (!launch.config) launch.config = build_config_on_large_stack();
    auto state = start_up();
    if (!state) fatal(state.error());
    launch.window = std::make_unique<Window>(GTK_APPLICATION(app), std::move(*state),
                                             *launch.config, *launch.options);
  }
  return *launch.window;
}

void on_activate(GApplication* app, gpointer p) {
  ensure_window(app, *static_cast<Launch*>(p)).present();
}

void on_open(GApplication* app, GFile** files, gint count, const gchar*, gpointer p) {
  Window& window = ensure_window(app, *static_cast<Launch*>(p));
  std::vector<std::string> paths;
  for (gint i = 0; i < count; ++i) {
    // Files without a local path are skipped.
    if (gchar* path = g_file_get_path(files[i])) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  window.present();
  window.open_files(paths);
}

}  // namespace

std::optional<int> run_window(const std::vector<std::string>& files, const WindowOptions& options) {
  // Without a display variable GTK is not touched at all.
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  // Returns nullopt without running when there is no display variable or GTK cannot start.
  if (!display || !gtk_init_check(nullptr, nullptr)) return std::nullopt;
  // HANDLES_OPEN makes files on the command line arrive through the "open" signal instead of
  // "activate".
  GtkApplication* app = gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_OPEN);
  // Lives on this stack for the whole of g_application_run, which is what the signal handlers
  // point into.
  Launch launch{&options, std::nullopt, nullptr};
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &launch);
  g_signal_connect(app, "open", G_CALLBACK(on_open), &launch);

  // GApplication turns the arguments into files and, when another instance is the primary one,
  // hands them over to it and returns. Paths are made absolute first, since that instance runs
  // in another folder, and so that none is read as an option.
  std::vector<std::string> args{"veldra"};
  for (const std::string& file : files) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(file, ec);
    // A path that cannot be made absolute is passed on as given.
    args.push_back(ec ? file : absolute.string());
  }
  std::vector<char*> argv;
  // argv points into `args`' strings and ends with a null, so `args` must stay unchanged until the
  // run returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status =
      g_application_run(G_APPLICATION(app), static_cast<int>(args.size()), argv.data());
  // The window, and with it the dispatcher and state, goes before the application reference is
  // dropped.
  launch.window.reset();
  g_object_unref(app);
  return status;
}

}  // namespace veldra::shell
