#pragma once
// The dispatcher holds the command table and runs calls. Every transport (window, loopback
// HTTP, the command line) goes through it, so no command logic lives in a transport.
// Calls run as tasks on a worker pool. Commands that take as long as their document is big
// (upload, scan, export) run on a pool of their own, so a few large documents never keep the
// history, the review or a status call waiting; a third pool takes long blocking work inside
// commands (model download and load).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/channel.h"
#include "util/task_pool.h"

namespace veldra::commands {

using CommandTable = std::map<std::string, Handler, std::less<>>;

// Each command group adds its handlers to the table.
void register_document_commands(CommandTable& table);    // document.cpp: upload, access
void register_history_commands(CommandTable& table);     // history.cpp
void register_scan_commands(CommandTable& table);        // scan.cpp: scan_document_text
void register_redaction_commands(CommandTable& table);   // redaction.cpp: review commands
void register_occurrence_commands(CommandTable& table);  // occurrences.cpp: search, every place
void register_export_commands(CommandTable& table);      // export.cpp: clean exports
void register_llm_commands(CommandTable& table);         // llm.cpp: AI model commands

// The full table, built once.
const CommandTable& command_table();

class Dispatcher {
 public:
  Dispatcher(AppState& state, AppHandle app, std::size_t workers = 4,
             std::size_t blocking_workers = 2, std::size_t document_workers = 2);

  static bool has_command(std::string_view name);
  // Whether the command's work grows with its document (it runs on the document pool).
  static bool is_document_work(std::string_view name);

  // Starts the command as a task and returns true; `done` is called on a worker thread.
  // Returns false, running nothing, when no command has this name.
  bool dispatch(std::string name, Json args, std::function<void(Result)> done);

  // Runs the command on the calling thread. An unknown name gives the not-found error.
  Result call(std::string_view name, const Json& args);

  static std::string not_found_text(std::string_view name);

 private:
  AppState& state_;
  AppHandle app_;
  // Declared last so they are destroyed first: queued tasks finish while state_ and app_
  // are still valid.
  util::TaskPool blocking_;
  util::TaskPool document_workers_;
  util::TaskPool workers_;
};

}  // namespace veldra::commands
