#include "util/files.h"

#include <gtest/gtest.h>

#include <string>

namespace veldra::util {
namespace {

TEST(Files, PlainComponentIsExactlyOneName) {
  using namespace std::string_literals;
  const struct {
    std::string name;
    bool plain;
  } cases[] = {
      {"doc", true},
      {"3f2c-uuid_0.txt", true},
      {"...", true},
      {".hidden", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/", false},
      {"../escape", false},
      // The system reads a name only up to its first NUL.
      {"..\0x"s, false},
      {"a\0b"s, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_plain_component(c.name), c.plain) << '"' << c.name << '"';
  }
}

}  // namespace
}  // namespace veldra::util
