// SPDX-License-Identifier: GPL-3.0-or-later
// The sort wizard's progress window on the headless host: its title, its place over the parent,
// the counter, bar, item and times of each step up to the range and not beyond, and a Cancel that
// only marks the window.
#include "klu/dialogs/progress/sort_images_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "klu/dialogs/progress/browse_progress.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/progress.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

class SortImagesProgress : public DialogTestHost {};

TEST(SortImagesDuration, SecondsAreRoundedAndShownAsHoursMinutesAndSeconds) {
  const std::pair<double, const wchar_t*> cases[] = {
      {3725, L"01:02:05"}, {0.4, L"00:00:00"}, {59.5, L"00:01:00"}, {36000 + 61, L"10:01:01"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

TEST_F(SortImagesProgress, StepsShowTheirTextsUpToTheRangeAndCancelOnlyMarksTheWindow) {
  CSortImagesProgress progress;
  progress.SetTitle(L"Sorting by date");
  ASSERT_TRUE(progress.Create(Owner()));
  progress.SetRange(2);
  ShowWindowNormal(&progress);
  wchar_t caption[64] = {};
  ::GetWindowTextW(progress.m_hWnd, caption, 64);
  EXPECT_STREQ(caption, L"Sorting by date");
  RECT own{};
  ::GetWindowRect(progress.m_hWnd, &own);
  EXPECT_EQ(own.left, 400 - (own.right - own.left) / 2);  // the parent's client area is 100..700 x 80..480
  EXPECT_EQ(own.top, 280 - (own.bottom - own.top) / 2);

  const auto shown = [&] {
    const HWND window = progress.m_hWnd;
    return ItemText(window, CSortImagesProgress::kCounterId) + L" " + ItemText(window, CSortImagesProgress::kItemId) +
           L" " + ItemText(window, CSortImagesProgress::kElapsedId) + L" " +
           ItemText(window, CSortImagesProgress::kRemainingId) + L" bar " +
           std::to_wstring(::SendDlgItemMessageW(window, CSortImagesProgress::kBarId, PBM_GETPOS, 0, 0));
  };
  progress.Step(L"harbour.jpg", 1.2, 3725);
  EXPECT_EQ(shown(), L"1 / 2 harbour.jpg 00:00:01 01:02:05 bar 1");
  ::PostMessageW(progress.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(progress.m_hWnd, IDCANCEL)));
  progress.Step(L"mountains.jpg", 2.6, 0);
  EXPECT_EQ(shown(), L"2 / 2 mountains.jpg 00:00:03 00:00:00 bar 2");
  EXPECT_TRUE(progress.IsCancelled());
  EXPECT_TRUE(::IsWindowVisible(progress.m_hWnd));
  progress.Step(L"beyond.jpg", 9, 9);
  EXPECT_EQ(shown(), L"2 / 2 mountains.jpg 00:00:03 00:00:00 bar 2") << "a step beyond the range changes nothing";
  progress.DestroyWindow();
}

}  // namespace
