// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII text maps, compares and classifies without ICU's common library; the first character
// beyond ASCII loads it: a program of its own, so that no earlier test has mapped such text.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/char_class.h"
#include "platform/win/text.h"
#include "tests/support/shared_objects.h"

namespace {

TEST(IcuTextFirstUse, AsciiAnswersWithoutIcuAndTheFirstLetterBeyondItLoadsIt) {
  EXPECT_EQ(kp::ToUpperSimple(L"photo_2024-a.jpg"), L"PHOTO_2024-A.JPG");
  EXPECT_EQ(kp::FoldCaseSimple(L"Photo ZZ"), L"photo zz");
  EXPECT_EQ(kp::CompareNoCase(L"apple", L"APPLE"), 0);
  EXPECT_TRUE(IsCharAlphaNumericW(L'7'));
  EXPECT_TRUE(IsCharAlphaNumericW(L'Q'));
  EXPECT_FALSE(IsCharAlphaNumericW(L'_'));
  EXPECT_FALSE(kelvo::test::SharedObjectMapped(KP_LIBICUUC_FILE));
  EXPECT_EQ(kp::ToUpperSimple(L"\u00e9t\u00e9 \u03c9"), L"\u00c9T\u00c9 \u03a9");
  EXPECT_TRUE(kelvo::test::SharedObjectMapped(KP_LIBICUUC_FILE));
  EXPECT_TRUE(IsCharAlphaNumericW(L'\u00e9'));
}

}  // namespace
