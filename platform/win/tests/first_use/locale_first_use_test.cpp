// SPDX-License-Identifier: GPL-3.0-or-later
// ICU's date formats and collators load with the first date formatted, not at the start: a
// program of its own, so that no earlier test has formatted a date in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/win/locale.h"
#include "tests/support/shared_objects.h"

namespace {

TEST(LocaleFirstUse, TheFirstDateFormattedLoadsIcusFormats) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_FALSE(kelvo::test::SharedObjectMapped(KP_LIBICUI18N_FILE));
  const SYSTEMTIME moment = {2024, 1, 2, 2, 13, 2, 3, 456};
  wchar_t buffer[64] = {};
  ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &moment, nullptr, buffer, 64), 0);
  EXPECT_TRUE(kelvo::test::SharedObjectMapped(KP_LIBICUI18N_FILE));
  EXPECT_EQ(std::wstring(buffer), L"1/2/2024");
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, L"apple", -1, L"Banana", -1), CSTR_LESS_THAN);
}

}  // namespace
