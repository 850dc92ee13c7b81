// SPDX-License-Identifier: GPL-3.0-or-later
// The colinearity tool: where lines cross the borders, the correction's quadrangle and the grab
// zones as hand-computed tables; on a real view the default lines, drags as tool-state steps
// that undo brings back, Shift's alignment, a refused crossing and Escape; the keystone of the
// apply command against ImageMagick's perspective distortion and OpenCV's perspective warp of
// the same file, as one step.
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST(ColinearityGeometry, BorderPointsQuadrangleAndGrabZones) {
  struct Border {
    POINT a, b, upper, lower;
  };
  // On a 400 x 300 picture.
  const Border borders[] = {
      {{100, 0}, {200, 100}, {100, 0}, {399, 299}},    // slope 1: (299 + 100) + 0.5 stays inside
      {{100, 0}, {300, 100}, {100, 0}, {399, 150}},    // leaves through the right column at y = 399 / 2 - 50
      {{50, 10}, {50, 20}, {50, 0}, {50, 299}},        // vertical
      {{300, 100}, {320, 300}, {290, 0}, {320, 299}},  // steep: x = y / 10 + 290
  };
  for (const Border& c : borders) {
    const SKluLineBorder got = LineBorderPoints(c.a, c.b, 400, 300);
    EXPECT_TRUE(Same(got.upper, c.upper) && Same(got.lower, c.lower))
        << c.a.x << "," << c.a.y << ": " << got.upper.x << "," << got.upper.y << " " << got.lower.x << ","
        << got.lower.y;
  }
  // Lines leaning apart downwards: the top edge widens and the bottom one narrows (k = -0.1 / 210).
  POINT quad[4];
  ASSERT_TRUE(ComputeCorrectionQuad({POINT{100, 50}, {90, 250}, {300, 50}, {310, 250}}, 400, 300, quad));
  const POINT expected[4] = {{-14, 0}, {413, 0}, {384, 299}, {14, 299}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Same(quad[i], expected[i])) << i << ": " << quad[i].x << "," << quad[i].y;
  EXPECT_FALSE(ComputeCorrectionQuad({POINT{100, 50}, {90, 50}, {300, 50}, {310, 250}}, 400, 300, quad))
      << "horizontal";

  // The grab zones on the default lines of 900 x 600: 25 pixels from an endpoint (625 < 640)
  // take it, 26 (676) do not; 12 from a line (144 < 160) take the line.
  const KluLinePair defaults{POINT{300, 150}, {300, 449}, {600, 150}, {600, 449}};
  struct Grab {
    POINT at;
    int endpoint, line;
  };
  const Grab grabs[] = {{{325, 150}, 0, -1}, {{326, 150}, -1, -1}, {{600, 474}, 3, -1},
                        {{312, 300}, -1, 0},  {{588, 300}, -1, 1},  {{450, 300}, -1, -1}};
  for (const Grab& g : grabs) {
    int line = -2;
    EXPECT_EQ(HitTestLines(defaults, g.at, &line), g.endpoint) << g.at.x << "," << g.at.y;
    EXPECT_EQ(line, g.line) << g.at.x << "," << g.at.y;
  }
}

class ColinearityToolTest : public editor_view_test::EditorViewFixture {
 protected:
  void Choose() {
    ASSERT_EQ(view_->SelectTool(kToolColinearity, kSelectNormal), 1);
    tool_ = dynamic_cast<CKluEditorTool_Colinearity*>(view_->CurrentTool());
    ASSERT_NE(tool_, nullptr);
    SetFocus(view_->GetSafeHwnd());
  }
  bool LinesAre(const KluLinePair& expected) const {
    for (int i = 0; i < 4; ++i) {
      if (!Same(tool_->Lines()[i], expected[i])) return false;
    }
    return true;
  }
  std::string Text(const KluLinePair& p) const {
    std::string text;
    for (const POINT& e : p) text += std::to_string(e.x) + "," + std::to_string(e.y) + " ";
    return text;
  }

  CKluEditorTool_Colinearity* tool_ = nullptr;
};

TEST_F(ColinearityToolTest, DragsAreStepsThatUndoBringsBackAndPairsStayCorrectable) {
  OpenPlasma(4, "900x600");
  Choose();
  ASSERT_TRUE(LinesAre({POINT{300, 150}, {300, 449}, {600, 150}, {600, 449}})) << Text(tool_->Lines());
  // Applying vertical lines changes nothing.
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_APPLY_TOOL, 0);
  EXPECT_EQ(view_->DocumentSize().cx, 900);

  const int before = Steps();
  DragImage({300, 150}, {280, 150});
  EXPECT_TRUE(LinesAre({POINT{280, 150}, {300, 449}, {600, 150}, {600, 449}})) << Text(tool_->Lines());
  EXPECT_EQ(NewestStep(), L"Straightening lines");
  // A line dragged whole, by its middle.
  DragImage({600, 300}, {610, 310});
  EXPECT_TRUE(LinesAre({POINT{280, 150}, {300, 449}, {610, 160}, {610, 459}})) << Text(tool_->Lines());
  EXPECT_EQ(Steps(), before + 2);
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_TRUE(LinesAre({POINT{280, 150}, {300, 449}, {600, 150}, {600, 449}})) << Text(tool_->Lines());
  ASSERT_EQ(view_->Document().RedoSteps(1), S_OK);

  // Shift puts endpoint 0 above endpoint 1, at the height of endpoint 2.
  null_host::KeyDown(VK_SHIFT);
  DragImage({280, 150}, {250, 100});
  null_host::KeyUp(VK_SHIFT);
  EXPECT_TRUE(Same(tool_->Lines()[0], POINT{300, 160})) << Text(tool_->Lines());
  // Past the right line the endpoint stays on its own side.
  DragImage({300, 160}, {700, 160});
  EXPECT_TRUE(IsValidLinePair(tool_->Lines(), 900, 600)) << Text(tool_->Lines());
  EXPECT_LT(tool_->Lines()[0].x, 610) << Text(tool_->Lines());

  // Escape without a drag puts the lines back at their places as a step.
  const int moved = Steps();
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  EXPECT_TRUE(LinesAre({POINT{300, 150}, {300, 449}, {600, 150}, {600, 449}})) << Text(tool_->Lines());
  EXPECT_EQ(Steps(), moved + 1);
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 0);
}

TEST_F(ColinearityToolTest, OnAPictureTwoPixelsHighOnlyWholeLinesMove) {
  OpenPlasma(4, "300x2");
  Choose();
  const KluLinePair start = tool_->Lines();
  // An endpoint's place takes its whole line.
  DragImage({start[0].x, start[0].y}, {start[0].x - 10, start[0].y});
  EXPECT_EQ(tool_->Lines()[0].x, start[0].x - 10);
  EXPECT_EQ(tool_->Lines()[1].x, start[1].x - 10);
}

TEST_F(ColinearityToolTest, TheKeystoneIsImageMagicksAndOpenCVsPerspectiveWarpAsOneStep) {
  // A smooth photo-like picture, so that the two resamplers meet within two levels.
  const fs::path source = folder_ / "smooth.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-seed", "9", "-size", "400x300", "plasma:", "-blur", "0x4",
                                                         "-depth", "8", "-define", "png:color-type=2", source.string()})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(source.string()).c_str()), S_OK);
  null_host::PumpMessages();
  Choose();
  const KluLinePair lines{POINT{100, 50}, {90, 250}, {300, 50}, {310, 250}};
  tool_->SetLines(lines);
  POINT quad[4];
  ASSERT_TRUE(ComputeCorrectionQuad(lines, 400, 300, quad));
  const int before = Steps();
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_APPLY_TOOL, 0);
  // The quadrangle's box: 413 - (-14) wide, the full height.
  ASSERT_EQ(view_->DocumentSize().cx, 427);
  ASSERT_EQ(view_->DocumentSize().cy, 300);
  EXPECT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Straighten converging lines");
  EXPECT_TRUE(LinesAre({POINT{142, 75}, {142, 224}, {284, 75}, {284, 224}})) << "back at the places of the new size";

  const fs::path mine = folder_ / "mine.png", theirs = folder_ / "theirs.png", inner = folder_ / "inner.png";
  ASSERT_EQ(SaveWithShownFormat(kp::Utf8ToWide(mine.string())), 1);
  // Pixel centres: source corner (0, 0) onto the quadrangle's top-left corner, and so on.
  std::string points;
  const POINT corners[4] = {{0, 0}, {399, 0}, {399, 299}, {0, 299}};
  for (int i = 0; i < 4; ++i) {
    points += std::to_string(corners[i].x + 0.5) + "," + std::to_string(corners[i].y + 0.5) + " " +
              std::to_string(quad[i].x + 14 + 0.5) + "," + std::to_string(quad[i].y + 0.5) + " ";
  }
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert",
                                    {source.string(), "-virtual-pixel", "white", "-interpolate", "bilinear",
                                     "-define", "distort:viewport=427x300+0+0", "-distort", "Perspective", points,
                                     "+repage", "-depth", "8", theirs.string()})
                .exit_code,
            0);
  // The warped picture three pixels in from the quadrangle's edges (the picture's first and last
  // rows are edges too).
  std::string polygon = "polygon";
  for (const POINT& corner : quad) polygon += " " + std::to_string(corner.x + 14) + "," + std::to_string(corner.y);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "427x300", "xc:black", "-fill", "white", "-draw",
                                                         polygon, "-virtual-pixel", "black", "-morphology",
                                                         "Erode", "Disk:3", "-depth", "8",
                                                         "gray:" + inner.string()})
                .exit_code,
            0);
  const auto rgb = [](const fs::path& file) {
    return kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-alpha", "off", "-depth", "8", "rgb:-"}).out;
  };
  const std::string a = rgb(mine), b = rgb(theirs), mask = kelvo::test::ReadFileBytes(inner);
  ASSERT_EQ(a.size(), 427u * 300u * 3u);
  ASSERT_EQ(b.size(), a.size());
  ASSERT_EQ(mask.size(), 427u * 300u);
  // OpenCV's warp of the same pixels, its pixel centres on whole coordinates; run on this thread
  // (its worker pool's library is not built for the thread checker).
  std::string pixels = rgb(source);
  ASSERT_EQ(pixels.size(), 400u * 300u * 3u);
  cv::Point2f from[4], to[4];
  for (int i = 0; i < 4; ++i) {
    from[i] = cv::Point2f(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y));
    to[i] = cv::Point2f(static_cast<float>(quad[i].x + 14), static_cast<float>(quad[i].y));
  }
  cv::setNumThreads(0);
  cv::Mat warped;
  cv::warpPerspective(cv::Mat(300, 400, CV_8UC3, pixels.data()), warped, cv::getPerspectiveTransform(from, to),
                      cv::Size(427, 300), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
  const std::string opencv(reinterpret_cast<const char*>(warped.data), warped.total() * warped.elemSize());
  // Inside the quadrangle every pixel within two levels of the peer's.
  const auto differing = [&](const std::string& peer, int* compared) {
    int count = 0;
    *compared = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
      if (static_cast<unsigned char>(mask[i]) != 255) continue;
      ++*compared;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(static_cast<unsigned char>(a[3 * i + c]) - static_cast<unsigned char>(peer[3 * i + c])) > 2) {
          ++count;
          break;
        }
      }
    }
    return count;
  };
  for (const auto& [name, peer] : {std::pair<const char*, const std::string&>{"ImageMagick", b}, {"OpenCV", opencv}}) {
    int compared = 0;
    EXPECT_EQ(differing(peer, &compared), 0) << name << ", of " << compared;
    EXPECT_GT(compared, 100000);
  }

  // Undo brings back the picture's size.
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(view_->DocumentSize().cx, 400);
}

}  // namespace
