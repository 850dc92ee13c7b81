// SPDX-License-Identifier: GPL-3.0-or-later
// The perspective tool: default corners, convexity and the grab zones as hand-computed tables; on
// a real view drags as tool-state steps that undo brings back, concave outlines refused, edge
// drags clamped into the picture, Shift's constraint and Escape; the correction of a picture
// ImageMagick put in perspective against OpenCV's perspective warp of the same picture, as one step.
#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "klu/editor/tests/render_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
std::string Text(const KluQuadCorners& p) {
  std::string text;
  for (const POINT& e : p) text += std::to_string(e.x) + "," + std::to_string(e.y) + " ";
  return text;
}

TEST(PerspectiveGeometry, DefaultsConvexityAndGrabZones) {
  const KluQuadCorners defaults = DefaultPerspectiveCorners(901, 601);
  const KluQuadCorners expected{POINT{225, 150}, {225, 450}, {675, 150}, {675, 450}};
  EXPECT_EQ(Text(defaults), Text(expected));

  struct Outline {
    KluQuadCorners corners;
    bool convex;
  };
  const Outline outlines[] = {
      {{POINT{0, 0}, {0, 100}, {100, 0}, {100, 100}}, true},
      {{POINT{10, 0}, {0, 100}, {90, 10}, {120, 90}}, true},
      {{POINT{60, 60}, {0, 100}, {100, 0}, {100, 100}}, false},  // top-left pushed inside: a dent
      {{POINT{0, 0}, {0, 100}, {100, 100}, {100, 0}}, false},    // right corners swapped: crossing
      {{POINT{0, 0}, {0, 100}, {0, 50}, {100, 100}}, false},     // three corners on one line
  };
  for (const Outline& o : outlines) EXPECT_EQ(IsConvexOutline(o.corners), o.convex) << Text(o.corners);

  // 25 image pixels from a corner (625 < 640) take it, 26 do not; 12 from an edge's line
  // (144 < 160), also beyond its endpoints, take the edge.
  struct Grab {
    POINT at;
    int corner, edge;
  };
  const Grab grabs[] = {{{250, 150}, 0, -1}, {{251, 150}, -1, 2}, {{700, 450}, 3, -1}, {{237, 300}, -1, 0},
                        {{663, 300}, -1, 1}, {{450, 300}, -1, -1}, {{237, 900}, -1, 0}, {{450, 462}, -1, 3}};
  for (const Grab& g : grabs) {
    int edge = -2;
    EXPECT_EQ(HitTestPerspective(expected, g.at, &edge), g.corner) << g.at.x << "," << g.at.y;
    EXPECT_EQ(edge, g.edge) << g.at.x << "," << g.at.y;
  }
  int edge = -2;
  EXPECT_EQ(HitTestPerspective(expected, POINT{230, 165}, &edge, false), -1) << "corners not taken";
  EXPECT_EQ(edge, 0);
}

class PerspectiveToolTest : public editor_view_test::EditorViewFixture {
 protected:
  void Choose() {
    ASSERT_EQ(view_->SelectTool(kToolPerspective, kSelectNormal), 1);
    tool_ = dynamic_cast<CKluEditorTool_Perspective*>(view_->CurrentTool());
    ASSERT_NE(tool_, nullptr);
    SetFocus(view_->GetSafeHwnd());
  }

  CKluEditorTool_Perspective* tool_ = nullptr;
};

TEST_F(PerspectiveToolTest, DragsAreStepsThatUndoBringsBackAndTheOutlineStaysConvex) {
  OpenPlasma(4, "800x600");
  Choose();
  const KluQuadCorners defaults{POINT{200, 150}, {200, 450}, {600, 150}, {600, 450}};
  ASSERT_EQ(Text(tool_->Corners()), Text(defaults));

  const int before = Steps();
  DragImage({200, 150}, {180, 140});
  EXPECT_TRUE(Same(tool_->Corners()[0], POINT{180, 140})) << Text(tool_->Corners());
  EXPECT_EQ(NewestStep(), L"Perspective corners");
  // A corner dragged inside the outline would dent it: the move is refused, the corner stays
  // where the drag's last move left it convex (the half-way stop).
  DragImage({600, 450}, {300, 200});
  EXPECT_TRUE(Same(tool_->Corners()[3], POINT{450, 325})) << Text(tool_->Corners());
  // A corner may leave the picture.
  DragImage({600, 150}, {790, 20});
  EXPECT_TRUE(Same(tool_->Corners()[2], POINT{790, 20})) << Text(tool_->Corners());
  EXPECT_EQ(Steps(), before + 3);
  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_TRUE(Same(tool_->Corners()[2], POINT{600, 150})) << Text(tool_->Corners());
  EXPECT_TRUE(Same(tool_->Corners()[3], POINT{450, 325})) << Text(tool_->Corners());
  ASSERT_EQ(view_->Document().UndoSteps(2), S_OK);
  EXPECT_EQ(Text(tool_->Corners()), Text(defaults));
  ASSERT_EQ(view_->Document().RedoSteps(1), S_OK);
  EXPECT_TRUE(Same(tool_->Corners()[0], POINT{180, 140})) << Text(tool_->Corners());

  // The left edge dragged far left: every corner is clamped into the picture.
  DragImage({190, 300}, {-100, 300});
  EXPECT_EQ(tool_->Corners()[0].x, 0) << Text(tool_->Corners());
  EXPECT_EQ(tool_->Corners()[1].x, 0) << Text(tool_->Corners());
  // Shift during a corner drag puts it at its neighbours' rectangle corner.
  null_host::KeyDown(VK_SHIFT);
  DragImage({0, 450}, {40, 500});
  null_host::KeyUp(VK_SHIFT);
  EXPECT_TRUE(Same(tool_->Corners()[1], POINT{tool_->Corners()[0].x, tool_->Corners()[3].y})) << Text(tool_->Corners());

  // Escape puts the defaults back as a step; at the defaults it is left to the view.
  const int moved = Steps();
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 1);
  EXPECT_EQ(Text(tool_->Corners()), Text(defaults));
  EXPECT_EQ(Steps(), moved + 1);
  EXPECT_EQ(tool_->OnKeyDown(VK_ESCAPE, 1, 0), 0);
}

// Bilinear sample of a three-channel picture, or false outside it.
bool Sample(const cv::Mat& m, double x, double y, double out[3]) {
  if (x < 0 || y < 0 || x > m.cols - 1 || y > m.rows - 1) return false;
  const int ix = std::min(static_cast<int>(x), m.cols - 2), iy = std::min(static_cast<int>(y), m.rows - 2);
  const double fx = x - ix, fy = y - iy;
  for (int c = 0; c < 3; ++c) {
    const auto at = [&](int px, int py) { return static_cast<double>(m.at<cv::Vec3b>(py, px)[c]); };
    out[c] = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) + (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
  }
  return true;
}

cv::Mat ToMat(HIMAGE image) {
  cv::Mat m(KIMHeight(image), KIMWidth(image), CV_8UC3);
  for (int y = 0; y < m.rows; ++y) {
    for (int x = 0; x < m.cols; ++x) {
      const uint32_t p = render_test::PixelOf(image, x, y);
      m.at<cv::Vec3b>(y, x) = cv::Vec3b(p & 0xFF, (p >> 8) & 0xFF, p >> 16);
    }
  }
  return m;
}

TEST_F(PerspectiveToolTest, TheCorrectionIsOpenCvsPerspectiveWarpOfTheQuadrangleAsOneStep) {
  // A smooth scene that ImageMagick puts in perspective onto a white canvas.
  const fs::path scene = folder_ / "scene.png", seen = folder_ / "seen.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-seed", "3", "-size", "240x180", "plasma:", "-blur", "0x4",
                                                         "-depth", "8", scene.string()})
                .exit_code,
            0);
  const KluQuadCorners quad{POINT{70, 40}, {50, 260}, {330, 60}, {350, 240}};  // tl, bl, tr, br
  const std::string points = "0,0 70,40  240,0 330,60  240,180 350,240  0,180 50,260";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert",
                                    {scene.string(), "-virtual-pixel", "white", "-define", "distort:viewport=400x300+0+0",
                                     "-distort", "Perspective", points, "+repage", "-depth", "8", "-define",
                                     "png:color-type=2", seen.string()})
                .exit_code,
            0);
  ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(seen.string()).c_str()), S_OK);
  null_host::PumpMessages();
  Choose();
  tool_->SetCorners(quad);
  HIMAGE before = 0;
  ASSERT_EQ(view_->Document().CopyOutBackground(&before), S_OK);
  const cv::Mat view = ToMat(before);
  KIMDeleteImage(before);

  const int steps = Steps();
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_APPLY_TOOL, 0);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Correct perspective");
  HIMAGE after = 0;
  ASSERT_EQ(view_->Document().CopyOutBackground(&after), S_OK);
  const cv::Mat corrected = ToMat(after);
  KIMDeleteImage(after);
  EXPECT_EQ(Text(tool_->Corners()), Text(DefaultPerspectiveCorners(corrected.cols, corrected.rows)));

  // The quadrangle became an upright rectangle somewhere on the canvas, about as wide as its
  // top and bottom edges: the one that OpenCV's homography of the quadrangle matches best.
  const auto length = [](POINT a, POINT b) { return std::hypot(a.x - b.x, a.y - b.y); };
  const int w0 = static_cast<int>((length(quad[1], quad[3]) + length(quad[2], quad[0])) / 2);
  const int h0 = static_cast<int>((length(quad[3], quad[2]) + length(quad[0], quad[1])) / 2);
  const cv::Point2f from[4] = {{70, 40}, {330, 60}, {350, 240}, {50, 260}};
  double bestError = 1e18;
  cv::Mat best;
  const auto error = [&](const cv::Mat& inverse, int step, double limit) {
    double total = 0;
    int count = 0;
    for (int y = 0; y < corrected.rows; y += step) {
      for (int x = 0; x < corrected.cols; x += step) {
        const double* h = inverse.ptr<double>();
        const double d = h[6] * x + h[7] * y + h[8];
        double ref[3];
        if (!Sample(view, (h[0] * x + h[1] * y + h[2]) / d, (h[3] * x + h[4] * y + h[5]) / d, ref)) continue;
        const cv::Vec3b p = corrected.at<cv::Vec3b>(y, x);
        for (int c = 0; c < 3; ++c) total += std::abs(p[c] - ref[c]);
        ++count;
        if (total > limit) return 1e18;
      }
    }
    return count > 0 ? total / count : 1e18;
  };
  // A coarse search of the rectangle's place, then a fine one of its place and size around it.
  const auto search = [&](int x0, int x1, int y0, int y1, int sizes, int step) {
    int found[2] = {x0, y0};
    for (int w = w0 - sizes; w <= w0 + sizes; ++w) {
      for (int h = h0 - sizes; h <= h0 + sizes; ++h) {
        for (int oy = std::max(0, y0); oy <= y1 && oy + h <= corrected.rows; oy += step) {
          for (int ox = std::max(0, x0); ox <= x1 && ox + w <= corrected.cols; ox += step) {
            const cv::Point2f to[4] = {{1.f * ox, 1.f * oy}, {1.f * (ox + w), 1.f * oy},
                                       {1.f * (ox + w), 1.f * (oy + h)}, {1.f * ox, 1.f * (oy + h)}};
            const cv::Mat inverse = cv::getPerspectiveTransform(to, from);
            const double e = error(inverse, 12, bestError * 2000);
            if (e < bestError) bestError = e, best = inverse, found[0] = ox, found[1] = oy;
          }
        }
      }
    }
    return std::pair<int, int>(found[0], found[1]);
  };
  const auto [cx, cy] = search(0, corrected.cols, 0, corrected.rows, 0, 4);
  bestError = 1e18;
  search(cx - 4, cx + 4, cy - 4, cy + 4, 1, 1);
  ASSERT_FALSE(best.empty());
  EXPECT_LT(bestError, 3.0);
  // Away from the scene's borders every pixel is within two levels of OpenCV's warp, run on this
  // thread (its worker pool's library is not built for the thread checker).
  cv::setNumThreads(0);
  cv::Mat reference;
  cv::warpPerspective(view, reference, best, corrected.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                      cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
  cv::Mat inside(view.size(), CV_8U, cv::Scalar(0));
  const cv::Point outline[4] = {{70, 40}, {330, 60}, {350, 240}, {50, 260}};
  cv::fillConvexPoly(inside, outline, 4, cv::Scalar(255));
  cv::erode(inside, inside, cv::Mat(), cv::Point(-1, -1), 4);
  cv::Mat insideCorrected;
  cv::warpPerspective(inside, insideCorrected, best, corrected.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP);
  int compared = 0, differing = 0;
  for (int y = 0; y < corrected.rows; ++y) {
    for (int x = 0; x < corrected.cols; ++x) {
      if (insideCorrected.at<uint8_t>(y, x) != 255) continue;
      ++compared;
      const cv::Vec3b a = corrected.at<cv::Vec3b>(y, x), b = reference.at<cv::Vec3b>(y, x);
      differing += std::abs(a[0] - b[0]) > 2 || std::abs(a[1] - b[1]) > 2 || std::abs(a[2] - b[2]) > 2;
    }
  }
  EXPECT_GT(compared, 40000);
  EXPECT_EQ(differing, 0) << "of " << compared;

  ASSERT_EQ(view_->Document().UndoSteps(1), S_OK);
  EXPECT_EQ(view_->DocumentSize().cx, 400);
}

}  // namespace
