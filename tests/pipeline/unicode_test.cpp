#include "pipeline/unicode.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace veldra::pipeline {
namespace {

// The character tests answer ASCII themselves; every answer must be ICU's, and the first
// characters past ASCII (NEL, no-break space, ª, À) must still reach ICU.
TEST(Unicode, CharacterClassesAgreeWithIcu) {
  for (char32_t c = 0; c < 0x100; ++c) {
    const auto u = static_cast<UChar32>(c);
    const int gc = U_GET_GC_MASK(u);
    const bool word = u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
                      u_hasBinaryProperty(u, UCHAR_JOIN_CONTROL) ||
                      (gc & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
    EXPECT_EQ(unicode::is_white_space(c), u_hasBinaryProperty(u, UCHAR_WHITE_SPACE) != 0)
        << static_cast<unsigned>(c);
    EXPECT_EQ(unicode::is_word(c), word) << static_cast<unsigned>(c);
    EXPECT_EQ(unicode::is_uppercase(c), u_hasBinaryProperty(u, UCHAR_UPPERCASE) != 0)
        << static_cast<unsigned>(c);
    EXPECT_EQ(unicode::is_lowercase(c), u_hasBinaryProperty(u, UCHAR_LOWERCASE) != 0)
        << static_cast<unsigned>(c);
    EXPECT_EQ(unicode::is_decimal_digit(c), u_charType(u) == U_DECIMAL_DIGIT_NUMBER)
        << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace veldra::pipeline
