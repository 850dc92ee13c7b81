// SPDX-License-Identifier: GPL-3.0-or-later
// Web-safe names: what stays, what loses its accents, what becomes "_", and a short buffer.
#include "klu/browser/safe_file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/text.h"

namespace {

TEST(SafeFileNames, AccentsAreDroppedAndEveryOtherUnsafeCharacterBecomesAnUnderscore) {
  const struct {
    const wchar_t* name;
    const wchar_t* safe;
  } cases[] = {
      {L"IMG_0001 (2)[x]{y}~!#$%&+-=@^.jpg", L"IMG_0001_(2)[x]{y}~!#$%&+-=@^.jpg"},
      {L"IMG_0001.jpg", L"IMG_0001.jpg"},
      {L"Été à Noël.jpg", L"Ete_a_Noel.jpg"},
      {L"Šárka Ÿves ßü ÿ", L"Sarka_Yves_Su_y"},
      {L"it's, a; test", L"it_s__a__test"},
      // In the western code page but without a plain letter: the ligature, the thorn, the eth.
      {L"Æble œuvre Þór ð", L"_ble__uvre__or__"},
      {L"Café été.jpg", L"Cafe_ete.jpg"},
      // Outside the western code page: base letters the code page holds stay, the rest (the L
      // with a stroke has no base letter, nor has a CJK letter) becomes "_".
      {L"Łódź Őrs Ǿ 日本", L"_odz_Ors_O___"},
      {L"a/b\\c:d*e?f\"g<h>i|j", L"a_b_c_d_e_f_g_h_i_j"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    wchar_t out[260] = {};
    const BOOL same = MakeSafeFileName(c.name, out, 260);
    EXPECT_EQ(std::wstring(out), c.safe) << kp::WideToUtf8(c.name);
    EXPECT_EQ(same != FALSE, std::wstring(c.name) == c.safe) << kp::WideToUtf8(c.name);
  }
}

TEST(SafeFileNames, TheSafeFormIsCutToTheBufferAndCountsAsAChange) {
  wchar_t out[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_FALSE(MakeSafeFileName(L"abcdef", out, 4));
  EXPECT_EQ(std::wstring(out), L"abc");
  EXPECT_TRUE(MakeSafeFileName(L"abc", out, 4));
  EXPECT_FALSE(MakeSafeFileName(nullptr, out, 4));
}

}  // namespace
