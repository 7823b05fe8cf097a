#pragma once
// Every command error carries a stable code beside its English text, so the interface can say
// it in the person's language and a caller can act on it without parsing words. The text stays
// what the command returned (the command line prints it as it is); the code is read from it by
// one table, the only place that ties texts to codes. A text the table does not know gets
// "failed", which the interface shows as the English text.
//
// An error whose text ends in details from elsewhere (a system error, a reason MuPDF gave, a
// page number) keeps them apart as `detail`, so a translation can quote them.

#include <string>
#include <string_view>

#include "commands/channel.h"

namespace veldra::commands {

struct CodedError {
  std::string_view code;
  std::string detail;  // what the text adds to its fixed words; empty when nothing
};

CodedError code_error(std::string_view text);

// The error as the transports send it: {"code": …, "message": the English text} and, when the
// text holds details, "detail".
OJson error_json(std::string_view text);

}  // namespace veldra::commands
