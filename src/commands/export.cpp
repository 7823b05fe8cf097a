#include "commands/dispatcher.h"

namespace veldra::commands {

void register_export_commands(CommandTable&) {}

}  // namespace veldra::commands
