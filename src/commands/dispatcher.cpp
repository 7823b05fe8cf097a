/*
 * Builds the command table once and runs calls against it. call looks the name up, wraps the
 * arguments in Args, runs the handler on the calling thread and turns every error, returned or
 * thrown, into UTF-8 text. dispatch chooses a pool by the command's name and runs call there as a
 * task.
 */
#include "commands/dispatcher.h"

#include <fmt/format.h>

#include "util/utf8.h"

namespace veldra::commands {

const CommandTable& command_table() {
  // A function-local static is initialised once, even if several threads call this first, and
  // later calls share the table.
  static const CommandTable table = [] {
    CommandTable t;
    register_document_commands(t);
    register_history_commands(t);
    register_scan_commands(t);
    register_redaction_commands(t);
    register_occurrence_commands(t);
    register_export_commands(t);
    register_llm_commands(t);
    return t;
  }();
  return table;
}

Dispatcher::Dispatcher(AppState& state, AppHandle app, std::size_t workers,
                       std::size_t blocking_workers, std::size_t document_workers)
    : state_(state),
      app_(std::move(app)),
      blocking_(blocking_workers),
      document_workers_(document_workers),
      workers_(workers) {}

bool Dispatcher::is_document_work(std::string_view name) {
  // A linear search over these names; any command not listed runs on the general workers.
  static constexpr std::string_view kDocumentWork[] = {
      "upload_document",  "upload_document_bytes", "scan_document",     "scan_document_text",
      "export_clean",     "export_clean_flat",     "get_page_model",    "get_page_image",
      "find_in_document", "get_occurrences",       "decide_occurrences"};
  for (std::string_view n : kDocumentWork) {
    if (n == name) return true;
  }
  return false;
}

bool Dispatcher::has_command(std::string_view name) {
  return command_table().find(name) != command_table().end();
}

std::string Dispatcher::not_found_text(std::string_view name) {
  // The name may come straight from a URL or the command line.
  return fmt::format("command {} not found", util::utf8_lossy(name));
}

Result Dispatcher::call(std::string_view name, const Json& args) {
  auto it = command_table().find(name);
  if (it == command_table().end()) return std::unexpected(not_found_text(name));
  Args decoded(name, args);
  Call call{decoded, state_, app_, blocking_};
  // Error texts quote names and paths from outside; they reach every transport as UTF-8.
  // Nothing a command throws may take the transport down with it.
  try {
    Result r = it->second(call);
    // Returned error texts are also passed through utf8_lossy, like the thrown ones below.
    if (!r) return std::unexpected(util::utf8_lossy(r.error()));
    return r;
  } catch (const ArgError& e) {
    // Missing or mistyped arguments become a plain error reply.
    return std::unexpected(util::utf8_lossy(e.text));
  } catch (const std::exception& e) {
    // Any other standard exception is reported with an "Internal error" prefix instead of
    // propagating to the transport.
    return std::unexpected(fmt::format("Internal error: {}", util::utf8_lossy(e.what())));
  }
}

bool Dispatcher::dispatch(std::string name, Json args, std::function<void(Result)> done) {
  // Checked before queuing, so an unknown name returns false and nothing runs.
  if (!has_command(name)) return false;
  util::TaskPool& pool = is_document_work(name) ? document_workers_ : workers_;
  // The name and args are moved into the task because the caller's copies may be gone by the time
  // it runs. this is captured, which works because the pools are destroyed before the other
  // members.
  pool.submit([this, name = std::move(name), args = std::move(args), done = std::move(done)] {
    done(call(name, args));
  });
  return true;
}

}  // namespace veldra::commands
