/*
 * Tests the encoding helpers: base64 round trips and strict rejection, RFC 3339 formatting with a
 * variable-width fraction, SHA-256 of strings and of files, and random version-4 UUIDs. Each test
 * compares results with fixed expected strings or patterns, so the tests share no state; only the
 * file-hash test touches the disk, inside its own temporary directory.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/test_support.h"
#include "util/base64.h"
#include "util/clock.h"
#include "util/sha256.h"
#include "util/uuid.h"

namespace veldra::util {
namespace {

TEST(Base64, RoundTripsEveryTailLength) {
  // The inputs cover all three remainders of length modulo three, so none, one and two padding
  // characters all occur, plus bytes that are NUL or above 0x7f.
  for (std::string s : std::initializer_list<std::string>{"", "f", "fo", "foo", "foob", "fooba",
                                                          "foobar", std::string("\0\xff\x10", 3)}) {
    auto decoded = base64_decode(base64_encode(s));
    ASSERT_TRUE(decoded.has_value()) << s;
    EXPECT_EQ(*decoded, s);
  }
  EXPECT_EQ(base64_encode(std::string_view("foobar")), "Zm9vYmFy");
  EXPECT_EQ(base64_encode(std::string_view("fo")), "Zm8=");
}

TEST(Base64, RejectsWhatStrictDecodingMust) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Each case breaks exactly one strict rule, and the why text is printed if decoding wrongly
  // succeeds.
  for (auto c : {Case{"Zm8", "missing padding"}, Case{"Zm9=", "non-zero trailing bits"},
                 Case{"Zh==", "non-zero trailing bits, two pads"}, Case{"Zm8*", "bad symbol"},
                 Case{"Z=8=", "padding in the middle"}, Case{"Zm9vYmFy====", "padding alone"},
                 Case{"Zm 8=", "space"}, Case{"Zm-_", "URL-safe alphabet"}}) {
    EXPECT_FALSE(base64_decode(c.text).has_value()) << c.why;
  }
}

TEST(Clock, FractionUsesFewestOfThreeSixOrNineDigits) {
  using namespace std::chrono;
  const Nanos base{sys_days{year{2026} / 12 / 15} + hours{2} + minutes{3} + seconds{4}};
  EXPECT_EQ(format_rfc3339(base), "2026-12-15T02:03:04+00:00");
  // The fraction width is the smallest of 3, 6 or 9 that holds the value: 120 ms fits in three
  // digits, 5 µs needs six, and 7 ns needs nine.
  EXPECT_EQ(format_rfc3339(base + milliseconds{120}), "2026-12-15T02:03:04.120+00:00");
  EXPECT_EQ(format_rfc3339(base + microseconds{5}), "2026-12-15T02:03:04.000005+00:00");
  EXPECT_EQ(format_rfc3339(base + nanoseconds{7}), "2026-12-15T02:03:04.000000007+00:00");
  // The trailing zero stays because nine digits are needed for the 6 and 8, and widths other than
  // 3, 6 or 9 are never used.
  EXPECT_EQ(format_rfc3339(base + nanoseconds{123456780}), "2026-12-15T02:03:04.123456780+00:00");
  EXPECT_TRUE(std::regex_match(
      now_rfc3339(),
      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)")));
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Uuid, VersionFourLowerCaseAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = uuid_v4();
    ASSERT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    seen.insert(id);
  }
  // With 200 insertions, a set size of 200 means no two generated ids were equal.
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace veldra::util

namespace veldra::util {
namespace {

TEST(Sha256, FileHashEqualsInMemoryHashAcrossBlocks) {
  veldra::testing::TempDir dir;
  // The odd length leaves a partial final chunk for any power-of-two read buffer up to 1 MiB, and
  // the modular fill keeps the bytes from being uniform.
  std::string content(3 * (1 << 20) + 7, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 % 251);
  veldra::testing::write_all(dir.path() / "f", content);
  EXPECT_EQ(sha256_file_hex(dir.path() / "f"), sha256_hex(content));
  auto missing = sha256_file_hex(dir.path() / "none");
  ASSERT_FALSE(missing.has_value());
  // Errors carry the system message followed by the errno number; 2 is ENOENT.
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace veldra::util
