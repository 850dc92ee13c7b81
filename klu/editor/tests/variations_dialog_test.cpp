// SPDX-License-Identifier: GPL-3.0-or-later
// The variations dialog run by the editor's command on a real picture: clicks on its cells add
// and take back steps of the slider's strength, the unchanged picture resets them, and OK
// applies the corrections to the full picture, which then equals ImageMagick's gamma of the
// same channels; without a correction, or on Cancel, nothing is recorded.
#include "klu/editor/variations_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/trackbar.h"
#include "platform/win/text.h"

namespace {

using kelvo::test::RunProgram;
using V = CVariationsDlg;

class VariationsTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    // The returned source_ stays the untouched original: ImageMagick reads it as the input of its
    // own gamma, and the last comparison of a case reads it to show that the dialog changed
    // something.
    source_ = OpenPlasma(9, "60x40");
  }

  std::string source_;
};

TEST_F(VariationsTest, ClicksAddStepsAndOkAppliesTheirGammaToTheWholePicture) {
  struct Case {
    const char* what;
    int strength;
    std::vector<int> clicks;
    int red, green, blue, lightness;
    std::vector<std::string> expected;  // ImageMagick's operations; empty: no step
  };
  // A click moves its value by the slider's strength, and n steps give a gamma of 1 + n * 9/64.
  // Two lighter clicks at 3 make 6 steps, 1 + 54/64 = 1.84375; steps below zero take the
  // reciprocal, so -1 gives 64/73 = 0.876712.
  const Case cases[] = {
      {"red once", 3, {V::kRedMore}, 3, 0, 0, 0, {"-channel", "R", "-gamma", "1.421875"}},
      {"red and back", 3, {V::kRedMore, V::kRedLess}, 0, 0, 0, 0, {}},
      {"lighter twice", 3, {V::kLighter, V::kLighter}, 0, 0, 0, 6, {"-gamma", "1.84375"}},
      {"darker at 1", 1, {V::kDarker}, 0, 0, 0, -1, {"-gamma", "0.876712"}},
      {"green at 5, blue less",
       5,
       {V::kGreenMore, V::kBlueLess},
       0,
       5,
       -5,
       0,
       {"-channel", "G", "-gamma", "1.703125", "-channel", "B", "-gamma", "0.587156"}},
      {"reset by the original", 3, {V::kBlueMore, V::kCurrentLeft, V::kUnchanged}, 0, 0, 0, 0, {}},
  };
  // The undo steps expected at this point of the loop; a case with a correction adds one and takes
  // it back after its undo, so each case starts from 0.
  int steps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects 99, so a callback that did not run cannot pass for a result.
    int red = 99, green = 99, blue = 99, lightness = 99;
    // Queued before the command is sent, because the command returns only when the dialog has
    // closed; the callback runs inside that wait and ends it by clicking OK.
    kp::ui::null_host::WhenIdle([&] {
      auto* dialog = static_cast<CVariationsDlg*>(CWnd::FromHandle(::GetActiveWindow()));
      ::SendDlgItemMessageW(dialog->GetSafeHwnd(), V::kStrengthSlider, TBM_SETPOS, TRUE, c.strength);
      for (const int cell : c.clicks) {
        const RECT& box = dialog->CellRect(cell);
        const LPARAM at = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        ::SendMessageW(dialog->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      }
      // Read before OK is clicked, while the dialog object still exists.
      red = dialog->Red();
      green = dialog->Green();
      blue = dialog->Blue();
      lightness = dialog->Lightness();
      ::SendDlgItemMessageW(dialog->GetSafeHwnd(), IDOK, BM_CLICK, 0, 0);
    });
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_VARIATIONS, 0);
    EXPECT_EQ(red, c.red);
    EXPECT_EQ(green, c.green);
    EXPECT_EQ(blue, c.blue);
    EXPECT_EQ(lightness, c.lightness);
    if (!c.expected.empty()) ++steps;
    EXPECT_EQ(view_->Document().UndoReach(), steps);
    if (c.expected.empty()) continue;

    const std::string expected = (folder_ / "expected.png").string(), ours = (folder_ / "ours.png").string();
    std::vector<std::string> args{source_};
    args.insert(args.end(), c.expected.begin(), c.expected.end());
    args.push_back(expected);
    ASSERT_EQ(RunProgram("/usr/bin/convert", args).exit_code, 0);
    ASSERT_EQ(SaveWithShownFormat(kp::Utf8ToWide(ours)), 1);
    // One level apart at most: the two round the same curve differently.
    EXPECT_EQ(RunProgram("/usr/bin/compare", {"-metric", "AE", "-fuzz", "0.5%", expected, ours, "null:"}).err, "0");
    // Without this check, a case whose gamma is too weak to exceed the fuzz would pass with an
    // unchanged picture.
    EXPECT_NE(RunProgram("/usr/bin/compare", {"-metric", "AE", source_, ours, "null:"}).err, "0");
    // The next case compares against source_ again, so this correction must be gone or the two
    // gammas would add up.
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_UNDO, 0);
    --steps;
  }
}

TEST_F(VariationsTest, CancelLeavesThePictureAndStoresNoStrength) {
  kp::ui::null_host::WhenIdle([] {
    const HWND dialog = ::GetActiveWindow();
    EXPECT_EQ(::SendDlgItemMessageW(dialog, V::kStrengthSlider, TBM_GETPOS, 0, 0), 3);  // the default
    auto* variations = static_cast<CVariationsDlg*>(CWnd::FromHandle(dialog));
    const RECT& box = variations->CellRect(V::kRedMore);
    ::SendMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 2, box.top + 2));
    ::SendDlgItemMessageW(dialog, V::kStrengthSlider, TBM_SETPOS, TRUE, 5);
    ::SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
  });
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_VARIATIONS, 0);
  EXPECT_EQ(view_->Document().UndoReach(), 0);
  // The slider stood at 5 when Cancel was clicked, so a stored strength would come back as 5 and
  // not as the -1 handed in for a missing value.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Variations", L"EffectStrength", -1, -1, 5, 0), -1);
}

// Three steps give 1 + 27/64 = 1.421875. Minus three must be its exact reciprocal, so that equal
// steps up and down cancel out.
TEST(VariationsGamma, StepsGiveTheirGamma) {
  EXPECT_DOUBLE_EQ(CVariationsDlg::GammaOfSteps(0), 1.0);
  EXPECT_DOUBLE_EQ(CVariationsDlg::GammaOfSteps(3), 1.421875);
  EXPECT_DOUBLE_EQ(CVariationsDlg::GammaOfSteps(-3), 1.0 / 1.421875);
}

}  // namespace
