/*
 * Implements the channel's argument readers and JSON helpers. Args wraps one call's argument
 * object; each typed reader looks its key up, checks the JSON type and range, and throws ArgError
 * with the channel's error text on a mismatch. describe_json builds the value descriptions those
 * texts quote, and json_text is the one serialisation every reply and event uses.
 */
#include "commands/channel.h"

#include <fmt/format.h>

#include <limits>

namespace veldra::commands {

std::string json_text(const OJson& value) {
  return value.dump(-1, ' ', false, OJson::error_handler_t::replace);
}

std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      // For example: boolean `true`.
      return fmt::format("boolean `{}`", v.get<bool>() ? "true" : "false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", v.dump());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", v.dump());
    case Json::value_t::string:
      // dump adds the quotes, giving for example: string "abc".
      return fmt::format("string {}", v.dump());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

namespace {
// A static, so the reference Args keeps stays valid. A non-object argument (array, null) reads as
// having no keys, so every required key reports missing.
const Json kEmptyObject = Json::object();
}

// object_ is a reference: the Json passed in must outlive the Args.
Args::Args(std::string_view command, const Json& object)
    : command_(command), object_(object.is_object() ? object : kEmptyObject) {}

const Json* Args::find(std::string_view key) const {
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

const Json& Args::require(std::string_view key) const {
  const Json* v = find(key);
  if (!v) throw ArgError{fmt::format("command {} missing required key {}", command_, key)};
  return *v;
}

ArgError Args::invalid(std::string_view key, const std::string& why) const {
  return ArgError{fmt::format("invalid args `{}` for command `{}`: {}", key, command_, why)};
}

std::string Args::str(std::string_view key) const {
  const Json& v = require(key);
  if (!v.is_string()) {
    throw invalid(key, fmt::format("invalid type: {}, expected a string", describe_json(v)));
  }
  return v.get<std::string>();
}

std::optional<std::string> Args::opt_str(std::string_view key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    throw invalid(key, fmt::format("invalid type: {}, expected a string", describe_json(*v)));
  }
  return v->get<std::string>();
}

// nlohmann stores non-negative and negative integers as different types, so both are checked. The
// unsigned branch needs only the upper bound, since every caller's lo is 0 or below. A u32 given
// -1 takes the signed branch and fails with "integer `-1`, expected u32"; 1.5 fails with "floating
// point `1.5`".
std::int64_t Args::integer(std::string_view key, std::int64_t lo, std::int64_t hi,
                           const char* type) const {
  const Json& v = require(key);
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) {
      throw invalid(key, fmt::format("invalid value: integer `{}`, expected {}", u, type));
    }
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) {
    auto s = v.get<std::int64_t>();
    if (s < lo || s > hi) {
      throw invalid(key, fmt::format("invalid value: integer `{}`, expected {}", s, type));
    }
    return s;
  }
  throw invalid(key, fmt::format("invalid type: {}, expected {}", describe_json(v), type));
}

std::int32_t Args::i32(std::string_view key) const {
  // The range check makes this cast lossless.
  return static_cast<std::int32_t>(integer(key, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max(), "i32"));
}

std::uint32_t Args::u32(std::string_view key) const {
  return static_cast<std::uint32_t>(
      integer(key, 0, std::numeric_limits<std::uint32_t>::max(), "u32"));
}

std::int64_t Args::i64(std::string_view key) const {
  return integer(key, std::numeric_limits<std::int64_t>::min(),
                 std::numeric_limits<std::int64_t>::max(), "i64");
}

bool Args::boolean(std::string_view key) const {
  const Json& v = require(key);
  if (!v.is_boolean()) {
    throw invalid(key, fmt::format("invalid type: {}, expected a boolean", describe_json(v)));
  }
  return v.get<bool>();
}

// Null counts as absent, the same as in opt_str.
bool Args::has(std::string_view key) const {
  const Json* v = find(key);
  return v && !v->is_null();
}

// The whole array is rejected at its first element that is not a string.
std::vector<std::string> Args::str_array(std::string_view key) const {
  const Json& v = require(key);
  if (!v.is_array()) {
    throw invalid(key, fmt::format("invalid type: {}, expected a sequence", describe_json(v)));
  }
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    if (!e.is_string()) {
      throw invalid(key, fmt::format("invalid type: {}, expected a string", describe_json(e)));
    }
    out.push_back(e.get<std::string>());
  }
  return out;
}

}  // namespace veldra::commands
