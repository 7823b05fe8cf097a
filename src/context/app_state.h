#pragma once
// AppState is the state every command shares: the data directory, the one database handle
// and the AI runtime state. It is created once at start-up and lives until the process ends.
// It holds no lock of its own: the directory never changes, Database serialises its own
// access and LlmState guards its own fields.

#include <filesystem>
#include <memory>

#include "ai/llm_state.h"
#include "storage/database.h"

namespace veldra {

struct AppState {
  std::filesystem::path app_data_dir;
  std::shared_ptr<llm::LlmState> llm_state;
  storage::Database db;
};

}  // namespace veldra
