// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window over several phases on the headless host: a phase of 3 steps moves the
// bar by a sixth of its 1000 units and the text by about 17 %, a phase of 1000 steps moves the
// bar only every second step (its text every twentieth), both phases end at the full bar, and
// Cancel marks the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/dialogs/progress/browse_progress.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/progress.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

class MultiProgress : public DialogTestHost {
 protected:
  static std::wstring Status(const CMultiProgress& progress) {
    return ItemText(progress.m_hWnd, CBrowseProgress::kStatusId);
  }
  static int Bar(const CMultiProgress& progress) {
    return static_cast<int>(::SendDlgItemMessageW(progress.m_hWnd, CBrowseProgress::kBarId, PBM_GETPOS, 0, 0));
  }
};

TEST_F(MultiProgress, PhasesShareTheBarAndTheTextChangesOnlyWithTheRoundedPosition) {
  CMultiProgress progress;
  ASSERT_TRUE(progress.Create(Owner(), L"Sorting: %s"));
  progress.SetItemCount(2);
  progress.SetItemSteps(0, 3);
  progress.SetCurrentItem(0);
  ShowWindowNormal(&progress);
  EXPECT_EQ(::SendDlgItemMessageW(progress.m_hWnd, CBrowseProgress::kBarId, PBM_GETRANGE, FALSE, 0), 1000);

  std::vector<std::pair<int, std::wstring>> first;
  for (int step = 0; step < 4; ++step) {  // the fourth step of a phase of three changes nothing
    progress.Step();
    first.emplace_back(Bar(progress), Status(progress));
  }
  EXPECT_EQ(first, (std::vector<std::pair<int, std::wstring>>{
                       {167, L"Sorting: 17%"}, {333, L"Sorting: 33%"}, {500, L"Sorting: 50%"}, {500, L"Sorting: 50%"}}));

  progress.SetCurrentItem(1);
  progress.SetItemSteps(1, 1000);
  int barChanges = 0, textChanges = 0;
  for (int step = 0; step < 1000; ++step) {
    const int bar = Bar(progress);
    const std::wstring text = Status(progress);
    progress.Step();
    barChanges += Bar(progress) != bar;
    textChanges += Status(progress) != text;
  }
  EXPECT_EQ(barChanges, 500) << "half a unit a step: the bar moves every second step";
  EXPECT_EQ(textChanges, 50) << "and the text by a percent every twentieth";
  EXPECT_NEAR(progress.BarPosition(), 1000.0f, 0.5f);
  EXPECT_EQ(Bar(progress), 1000);
  EXPECT_EQ(Status(progress), L"Sorting: 100%");

  progress.DestroyWindow();

  CMultiProgress cancelled;
  ASSERT_TRUE(cancelled.Create(Owner(), L"%s"));
  cancelled.SetItemCount(1);
  cancelled.SetItemSteps(0, 2);
  ShowWindowNormal(&cancelled);
  Press(cancelled.m_hWnd, IDCANCEL);
  EXPECT_FALSE(cancelled.IsCancelled());
  cancelled.Step();  // the step dispatches the window's messages
  EXPECT_TRUE(cancelled.IsCancelled());
  EXPECT_EQ(Status(cancelled), L"50%");
  cancelled.DestroyWindow();
}

}  // namespace
