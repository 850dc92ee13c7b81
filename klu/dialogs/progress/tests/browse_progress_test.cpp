// SPDX-License-Identifier: GPL-3.0-or-later
// The step progress window on the headless host: its counter and bar up to the range and no
// further, counting on without a range, steps with their own text, its place over the parent,
// and a cancel that only marks the window, seen by the step that dispatches it; the window over
// several phases: a phase of 3 steps moves the bar by a sixth of its 1000 units and the text by
// about 17 %, a phase of 1000 steps moves the bar only every second step (its text every
// twentieth), and both phases end at the full bar.
#include "klu/dialogs/progress/browse_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/tests/dialog_test_host.h"
#include "platform/ui/progress.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kCounterTemplate = 30084;  // "File %s"

class BrowseProgress : public DialogTestHost {
 protected:
  static std::wstring Status(const CBrowseProgress& progress) {
    return ItemText(progress.m_hWnd, CBrowseProgress::kStatusId);
  }
  static int Bar(const CBrowseProgress& progress) {
    return static_cast<int>(::SendDlgItemMessageW(progress.m_hWnd, CBrowseProgress::kBarId, PBM_GETPOS, 0, 0));
  }
};

TEST_F(BrowseProgress, StepsCountUpToTheRangeOverTheParentsCentreAndNoFurther) {
  CBrowseProgress progress;
  progress.SetText(L"Turning photos");  // before the window exists
  ASSERT_TRUE(progress.CreateWithTitle(Owner(), kCounterTemplate));
  progress.SetRange(3);
  ShowWindowNormal(&progress);
  wchar_t caption[64] = {};
  ::GetWindowTextW(progress.m_hWnd, caption, 64);
  EXPECT_STREQ(caption, L"Turning photos");
  EXPECT_EQ(Status(progress), L"");
  RECT own{};
  ::GetWindowRect(progress.m_hWnd, &own);
  const int width = own.right - own.left, height = own.bottom - own.top;
  EXPECT_EQ(own.left, 400 - width / 2);  // the parent's client area is 100..700 x 80..480
  EXPECT_EQ(own.top, 280 - height / 2);

  std::vector<std::wstring> statuses;
  for (int step = 0; step < 4; ++step) {
    progress.Step();
    statuses.push_back(Status(progress));
  }
  EXPECT_EQ(statuses, (std::vector<std::wstring>{L"File 1/3", L"File 2/3", L"File 3/3", L"File 3/3"}));
  EXPECT_EQ(progress.Position(), 3);
  EXPECT_EQ(Bar(progress), 3);
  progress.StepWithStatus(L"Done");  // the text changes even at the end
  EXPECT_EQ(Status(progress), L"Done");
  EXPECT_EQ(progress.Position(), 3);
}

TEST_F(BrowseProgress, WithoutARangeStepsCountOnAndStepsWithATextDoNothing) {
  CBrowseProgress progress;
  ASSERT_TRUE(progress.Create(Owner(), L"Scanning %s: %s"));
  progress.SetRange(0);
  struct Case {
    const char* what;
    void (*step)(CBrowseProgress&);
    std::wstring status;
    int position;
  };
  const Case cases[] = {
      {"counts 1", [](CBrowseProgress& p) { p.Step(); }, L"Scanning 1: ", 1},
      {"counts 2", [](CBrowseProgress& p) { p.Step(); }, L"Scanning 2: ", 2},
      {"a text step with no range", [](CBrowseProgress& p) { p.StepWithTextW(L"a.jpg"); }, L"Scanning 2: ", 2},
      {"counts 3", [](CBrowseProgress& p) { p.Step(); }, L"Scanning 3: ", 3},
  };
  for (const Case& c : cases) {
    c.step(progress);
    EXPECT_EQ(Status(progress), c.status) << c.what;
    EXPECT_EQ(progress.Position(), c.position) << c.what;
  }
  EXPECT_EQ(Bar(progress), 0);

  progress.SetRange(2);
  progress.StepWithTextW(L"a.jpg");
  EXPECT_EQ(Status(progress), L"Scanning 1/2: a.jpg");
  EXPECT_EQ(Bar(progress), 1);
  // The narrow form takes UTF-8, and a null text as an empty one.
  progress.StepWithTextA("\xC3\xA9t\xC3\xA9.jpg");
  EXPECT_EQ(Status(progress), L"Scanning 2/2: \u00E9t\u00E9.jpg");
  progress.SetRange(3);
  progress.StepWithTextA(nullptr);
  EXPECT_EQ(Status(progress), L"Scanning 1/3: ");
}

TEST_F(BrowseProgress, CancelOnlyMarksTheWindowWhenAStepDispatchesIt) {
  CBrowseProgress progress;
  ASSERT_TRUE(progress.CreateWithTitle(Owner(), kCounterTemplate));
  progress.SetRange(5);
  ShowWindowNormal(&progress);
  progress.Step();
  ::PostMessageW(progress.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(progress.m_hWnd, IDCANCEL)));
  EXPECT_FALSE(progress.IsCancelled());
  progress.Step();  // dispatches the click
  EXPECT_TRUE(progress.IsCancelled());
  EXPECT_TRUE(::IsWindowVisible(progress.m_hWnd));
  progress.Step();
  EXPECT_EQ(Status(progress), L"File 3/5");
  EXPECT_TRUE(progress.IsCancelled());
  progress.DestroyWindow();
  EXPECT_FALSE(::IsWindow(progress.m_hWnd));
}

TEST_F(BrowseProgress, SeveralPhasesShareTheBarAndTheTextChangesOnlyWithTheRoundedPosition) {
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

  // Sixteen long phases: a million and a half small steps still end exactly full.
  CMultiProgress many;
  ASSERT_TRUE(many.Create(Owner(), L"%s"));
  many.SetItemCount(CMultiProgress::kMaxItems);
  for (int item = 0; item < CMultiProgress::kMaxItems; ++item) many.SetItemSteps(item, 100000);
  ShowWindowNormal(&many);
  for (int item = 0; item < CMultiProgress::kMaxItems; ++item) {
    many.SetCurrentItem(item);
    for (int step = 0; step < 100000; ++step) many.Step();
    EXPECT_EQ(Bar(many), 1000 * (item + 1) / CMultiProgress::kMaxItems + ((1000 * (item + 1)) % 16 >= 8)) << item;
  }
  EXPECT_EQ(Bar(many), 1000);
  EXPECT_EQ(Status(many), L"100%");
  many.DestroyWindow();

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

// The callback of support-library work over files: each call is one step; once Cancel was
// clicked it answers -1 so the work stops; without a window it answers 0.
TEST_F(BrowseProgress, FileCallbackStepsTheWindowAndAnswersStopOnceCancelled) {
  EXPECT_EQ(OnCopyProgress(1, 3, nullptr), 0);
  CBrowseProgress progress;
  ASSERT_TRUE(progress.CreateWithTitle(Owner(), kCounterTemplate));
  progress.SetRange(3);
  ShowWindowNormal(&progress);
  EXPECT_EQ(OnCopyProgress(1, 3, &progress), 0);
  EXPECT_EQ(Status(progress), L"File 1/3");
  ::PostMessageW(progress.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(progress.m_hWnd, IDCANCEL)));
  EXPECT_EQ(OnCopyProgress(2, 3, &progress), -1);
  EXPECT_EQ(Status(progress), L"File 2/3");
  progress.DestroyWindow();
}
