#pragma once
// AppState is the state every command shares: the data directory, the one database handle
// and the AI runtime state. It is created once at start-up and lives until the process ends.
// It holds no lock of its own: the directory never changes, Database serialises its own
// access, LlmState guards its own fields and so does the board of running work.

#include <filesystem>
#include <memory>

#include "ai/llm_state.h"
#include "storage/database.h"
#include "util/cancel.h"

namespace veldra {

struct AppState {
  std::filesystem::path app_data_dir;
  std::shared_ptr<llm::LlmState> llm_state;
  storage::Database db;
  // Scans and exports in progress, by document id, so that they can be stopped.
  std::shared_ptr<util::CancelBoard> work = std::make_shared<util::CancelBoard>();
};

}  // namespace veldra
