#pragma once
// The command channel's vocabulary: a call is a command name plus one JSON object of
// arguments; the reply is a JSON value or a plain error string. Argument keys are camelCase,
// result keys are the row records' snake_case field names.
//
// Command names, event names, keys and error texts are the channel's contract with the
// interface and with callers of `veldra invoke`, and change only together with them. That
// includes wording that reads as borrowed: the "llm_" names, the "tokensGenerated" key, the
// decoding errors' "floating point `1.5`", and the "(os error N)" that ends a system error.

#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldra {
struct AppState;
namespace util {
class TaskPool;
}
}  // namespace veldra

namespace veldra::commands {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;
using Result = std::expected<OJson, std::string>;

// What a transport offers to commands: emitting events to every listener and opening a
// file with the desktop's default application.
struct AppHandle {
  std::function<void(std::string_view event, const OJson& payload)> emit;
  std::function<std::expected<void, std::string>(const std::string& path)> open_path;
};

// Thrown by Args when an argument is missing or has the wrong type; the dispatcher turns it
// into the channel's error text before the command's own code runs. It never leaves the
// commands module.
struct ArgError {
  std::string text;
};

// Describes a JSON value the way the channel's decoding errors do ("floating point `1.5`").
std::string describe_json(const Json& v);

// The JSON text of a reply or an event, as every transport sends it. A value can quote bytes
// from outside (a name from a Latin-1 file system, an entry name inside a package); those
// that are not UTF-8 become U+FFFD, so the text is always valid and writing it cannot fail.
std::string json_text(const OJson& value);

// Reads typed arguments by key from the call's argument object.
class Args {
 public:
  Args(std::string_view command, const Json& object);

  std::string str(std::string_view key) const;
  std::optional<std::string> opt_str(std::string_view key) const;
  std::int32_t i32(std::string_view key) const;
  std::uint32_t u32(std::string_view key) const;
  std::int64_t i64(std::string_view key) const;
  bool boolean(std::string_view key) const;
  // Present and not null: for arguments that may be left out.
  bool has(std::string_view key) const;
  std::vector<std::string> str_array(std::string_view key) const;

  // For records owned by other modules: `decode` returns the value or the decoding error.
  template <class T>
  T record(std::string_view key,
           const std::function<std::expected<T, std::string>(const Json&)>& decode) const {
    auto r = decode(require(key));
    if (!r) throw invalid(key, r.error());
    return std::move(*r);
  }

 private:
  const Json& require(std::string_view key) const;
  const Json* find(std::string_view key) const;
  ArgError invalid(std::string_view key, const std::string& why) const;
  std::int64_t integer(std::string_view key, std::int64_t lo, std::int64_t hi,
                       const char* type) const;

  std::string command_;
  const Json& object_;
};

// Everything a handler receives for one call.
struct Call {
  const Args& args;
  AppState& state;
  const AppHandle& app;
  util::TaskPool& blocking;
};

using Handler = std::function<Result(Call&)>;

}  // namespace veldra::commands
