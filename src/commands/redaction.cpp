#include "commands/dispatcher.h"

namespace veldra::commands {

void register_redaction_commands(CommandTable&) {}

}  // namespace veldra::commands
