// SPDX-License-Identifier: GPL-3.0-or-later
// The rotate tool: the correction angle and the status text as hand-computed tables; on a real
// view a drawn line as a tool-state step that undo brings back and Escape; a slanted stroke that
// ImageMagick draws comes out level; the auto-crop holds no background and stays within the
// largest upright rectangle inside the turned picture (its closed form).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/editor/tests/render_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

TEST(RotateGeometry, CorrectionAnglesAndStatusTexts) {
  struct Case {
    SKluRotateLine line;
    double correction;
  };
  const double r = 1000;
  const auto at = [&](double degrees, bool reversed) {
    const int dx = static_cast<int>(std::lround(r * std::cos(degrees * kPi / 180)));
    const int dy = -static_cast<int>(std::lround(r * std::sin(degrees * kPi / 180)));
    return reversed ? SKluRotateLine{1, 100 + dx, 100 + dy, -dx, -dy} : SKluRotateLine{1, 100, 100, dx, dy};
  };
  const Case cases[] = {
      {at(30, false), -30}, {at(30, true), -30},  // drawn either way
      {at(60, false), 30},  {at(45, false), -45}, {at(-20, false), 20}, {at(100, false), -10},
      {SKluRotateLine{1, 0, 0, 10, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CorrectionAngleOf(c.line), c.correction, 0.06) << c.line.dx << "," << c.line.dy;
  }
  EXPECT_EQ(RotateAngleText(POINT{0, 0}, POINT{1000, -577}), L"29.98\u00B0");
  EXPECT_EQ(RotateAngleText(POINT{0, 0}, POINT{100000, 10}), L"0\u00B0");
  EXPECT_EQ(RotateAngleText(POINT{0, 0}, POINT{10, 100000}), L"0\u00B0") << "upright";
  EXPECT_EQ(RotateAngleText(POINT{5, 5}, POINT{5, 5}), L"");
  const SKluRotateLine defaults = DefaultRotateLine(801, 600);
  EXPECT_TRUE((defaults == SKluRotateLine{1, 200, 300, 400, 0}));
  EXPECT_EQ(DefaultRotateLine(1, 5).present, 0);
}

class RotateToolTest : public editor_view_test::EditorViewFixture {
 protected:
  void Choose() {
    ASSERT_EQ(view_->SelectTool(kToolRotate, kSelectNormal), 1);
    tool_ = dynamic_cast<CKluEditorTool_Rotate*>(view_->CurrentTool());
    ASSERT_NE(tool_, nullptr);
    SetFocus(view_->GetSafeHwnd());
  }
  // A picture ImageMagick makes from `recipe`, opened in the view.
  void OpenMade(const std::string& name, std::vector<std::string> recipe) {
    const fs::path file = folder_ / name;
    for (const std::string& tail : {std::string("-depth"), std::string("8"), std::string("-define"),
                                    std::string("png:color-type=2"), file.string()}) {
      recipe.push_back(tail);
    }
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", recipe).exit_code, 0);
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
    kp::ui::null_host::PumpMessages();
    Choose();
  }
  std::string Text(const SKluRotateLine& l) const {
    return std::to_string(l.present) + ":" + std::to_string(l.x) + "," + std::to_string(l.y) + "+" +
           std::to_string(l.dx) + "," + std::to_string(l.dy);
  }

  CKluEditorTool_Rotate* tool_ = nullptr;
};

TEST_F(RotateToolTest, ADrawnLineIsAStepThatUndoBringsBack) {
  OpenPlasma(4, "800x600");
  Choose();
  EXPECT_EQ(Text(tool_->Line()), Text(SKluRotateLine{1, 200, 300, 400, 0}));
  EXPECT_EQ(Pane(3), L"0\u00B0");
  const int before = Steps();
  DragImage({100, 500}, {500, 400});
  EXPECT_EQ(Text(tool_->Line()), Text(SKluRotateLine{1, 100, 500, 400, -100}));
  EXPECT_EQ(NewestStep(), L"Straightening line");
  // The end handle dragged: the line now ends there.
  DragImage({500, 400}, {500, 450});
  EXPECT_EQ(Text(tool_->Line()), Text(SKluRotateLine{1, 100, 500, 400, -50}));
  EXPECT_EQ(Steps(), before + 2);
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(Text(tool_->Line()), Text(SKluRotateLine{1, 100, 500, 400, -100}));
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(Text(tool_->Line()), Text(SKluRotateLine{1, 200, 300, 400, 0}));
  ASSERT_EQ(view_->Document().RedoSteps(2), S_OK);
  // Escape puts the default line back as a step; with it in place the key is the view's.
  DragImage({100, 200}, {500, 100});
  ASSERT_EQ(view_->SelectTool(kToolPan, kSelectNormal), 1);
  Choose();
  EXPECT_EQ(Pane(3), L"14.04\u00B0") << "the line outlives a change of tools";
  const int moved = Steps();
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  EXPECT_EQ(Text(tool_->Line()), Text(SKluRotateLine{1, 200, 300, 400, 0}));
  EXPECT_EQ(Pane(3), L"0\u00B0");
  EXPECT_EQ(Steps(), moved + 1);
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 0);
  // A level line turns nothing.
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_APPLY_TOOL, 0);
  EXPECT_EQ(view_->DocumentSize().cx, 800);
}

// The mean row of the dark pixels of a column, -1 without any.
double DarkRow(HIMAGE image, int x) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < KIMHeight(image); ++y) {
    if ((render_test::PixelOf(image, x, y) & 0xFF) < 100) sum += y, ++count;
  }
  return count > 0 ? sum / count : -1;
}

TEST_F(RotateToolTest, ASlantedStrokeComesOutLevel) {
  OpenMade("stroke.png",
           {"-size", "600x400", "xc:white", "-stroke", "black", "-strokewidth", "5", "-draw", "line 100,300 500,229"});
  tool_->SetLine(SKluRotateLine{1, 100, 300, 400, -71});
  double correction = 0;
  ASSERT_TRUE(tool_->GetCorrectionAngle(&correction));
  EXPECT_NEAR(correction, -10.07, 0.01);
  const int before = Steps();
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_APPLY_TOOL, 0);
  EXPECT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Straighten");
  HIMAGE turned = 0;
  ASSERT_EQ(view_->Document().CopyOutBackground(&turned), S_OK);
  const int w = KIMWidth(turned);
  EXPECT_GT(w, 600);
  // Along the stroke's middle part its rows agree within a pixel.
  const double left = DarkRow(turned, w / 2 - 150), right = DarkRow(turned, w / 2 + 150);
  KIMDeleteImage(turned);
  ASSERT_GE(left, 0);
  ASSERT_GE(right, 0);
  EXPECT_NEAR(left, right, 1.0);
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(view_->DocumentSize().cx, 600);
}

// The largest upright rectangle inside a w x h rectangle turned by `degrees`.
std::pair<double, double> LargestInside(double w, double h, double degrees) {
  const double s = std::abs(std::sin(degrees * kPi / 180)), c = std::abs(std::cos(degrees * kPi / 180));
  const bool wide = w >= h;
  const double longer = wide ? w : h, shorter = wide ? h : w;
  if (shorter <= 2 * s * c * longer) {
    const double x = shorter / 2;
    return wide ? std::pair{x / s, x / c} : std::pair{x / c, x / s};
  }
  const double c2 = c * c - s * s;
  return {(w * c - h * s) / c2, (h * c - w * s) / c2};
}

TEST_F(RotateToolTest, TheAutoCropHoldsNoBackgroundAndStaysWithinTheLargestUprightRectangle) {
  // A picture without white, so that any fill left in the crop shows.
  OpenMade("dim.png", {"-seed", "5", "-size", "640x400", "plasma:", "+level", "0,80%"});
  for (const int rise : {35, 140, 230}) {
    tool_->SetLine(SKluRotateLine{1, 100, 300, 400, -rise});
    double correction = 0;
    ASSERT_TRUE(tool_->GetCorrectionAngle(&correction));
    HIMAGE cropped = 0;
    ASSERT_EQ(tool_->ComputeRotated(true, &cropped), S_OK);
    const int w = KIMWidth(cropped), h = KIMHeight(cropped);
    int white = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) white += render_test::PixelOf(cropped, x, y) == 0xFFFFFF;
    }
    KIMDeleteImage(cropped);
    const auto [bw, bh] = LargestInside(640, 400, correction);
    EXPECT_EQ(white, 0) << rise;
    // The library's crop takes three quarters or more of the largest one.
    EXPECT_GE(w * h, 0.75 * bw * bh) << rise << ": " << w << "x" << h << " of " << bw << "x" << bh;
    EXPECT_LE(w * h, 1.01 * bw * bh) << rise << ": " << w << "x" << h << " of " << bw << "x" << bh;
  }
}

}  // namespace
