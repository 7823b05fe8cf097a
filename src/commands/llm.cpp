#include "commands/dispatcher.h"

namespace veldra::commands {

void register_llm_commands(CommandTable&) {}

}  // namespace veldra::commands
