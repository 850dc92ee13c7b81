// SPDX-License-Identifier: GPL-3.0-or-later
// The step progress window on the headless host: its counter and bar up to the range and no
// further, counting on without a range, steps with their own text, its place over the parent,
// and a cancel that only marks the window, seen by the step that dispatches it.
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

}  // namespace
