#include "commands/dispatcher.h"

namespace veldra::commands {

void register_scan_commands(CommandTable&) {}

}  // namespace veldra::commands
