#include "commands/dispatcher.h"

namespace veldra::commands {

void register_history_commands(CommandTable&) {}

}  // namespace veldra::commands
