// SPDX-License-Identifier: GPL-3.0-or-later
// The floating layer tool over an ImageMagick photo, driven through the headless host's mouse
// and keys: a pasted picture's placement, each drag's warp record against corners worked out
// by hand from the press and release points, the steps of drags, keys, Apply and Escape, the
// pixels a committed warp leaves against ImageMagick's perspective distortion, and pastes from
// clipboard data through the checked reader.
#include "klu/editor/floating_layer_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/tie_geometry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/image_layer_tool.h"
#include "klu/editor/tests/clipboard_data.h"
#include "klu/editor/tests/document_fixture.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/keys.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using P = STIEDoublePoint;

// Corners in the warp record are pixel indices, so a 40 x 30 layer placed at 30, 20 ends at 30 +
// 40 - 1 = 69 and 20 + 30 - 1 = 49. The expected corners below follow from this.
constexpr int kPhotoW = 200, kPhotoH = 150, kLayerW = 40, kLayerH = 30;
constexpr POINT kAt{30, 20};

// Each test starts with the same 200 x 150 photo at 100 %, with the paste tool selected and no
// layer yet. The helpers drive the view through screen coordinates and read the result back from
// the document, so a test checks what was recorded and not only what the tool holds.
class FloatingLayerTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    OpenPlasma(4, std::to_string(kPhotoW) + "x" + std::to_string(kPhotoH));
    // At 100 % a client pixel is an image pixel, which lets the tests give drag distances and
    // catch radii in client pixels.
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_ZOOM_100, 0);
    null_host::PumpMessages();
    view_->SelectTool(kToolPasteImage);
    // The key tests need the focus on the view, because the host's key presses carry no target
    // window.
    SetFocus(view_->GetSafeHwnd());
    // The cast is unchecked and relies on this id belonging to the paste tool. The fixture only
    // borrows the pointer and never deletes it.
    tool_ = static_cast<CKluEditorTool_PasteLayerImage*>(view_->GetToolById(kToolPasteImage));
  }

  // The layer's picture: ImageMagick's plasma of seed 9, packed blue-green-red rows.
  Pixels LayerPicture() {
    // Each paste overwrites this one file. The fixed seed makes the picture the same each time, so
    // repeated pastes in one test start from equal pixels.
    const fs::path raw = folder_ / "layer.bgr";
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-seed", "9", "-size", "40x30", "plasma:", "-depth", "8",
                                                           "bgr:" + raw.string()})
                  .exit_code,
              0);
    std::ifstream in(raw, std::ios::binary);
    return Pixels(std::istreambuf_iterator<char>(in), {});
  }

  // Leaves the picture's bytes in layer_ for tests that compare pixels later. A null point leaves
  // the placement to the tool. A failed ASSERT here returns from this helper only, not from the
  // test that called it.
  void Paste(const POINT* at) {
    layer_ = LayerPicture();
    ASSERT_EQ(layer_.size(), static_cast<size_t>(kLayerW * kLayerH * 3));
    STIEImageDataBufferEx buffer = RowsBuffer(layer_.data(), kLayerW, kLayerH, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(tool_->CreateLayer(&buffer, nullptr, at), S_OK);
  }

  // Also checks that there is a floating layer: without one the call does not give S_OK, the test
  // fails and the record stays zero.
  STIELayer_FloatingImage_WarpInfo Warp() {
    STIELayer_FloatingImage_WarpInfo warp{};
    EXPECT_EQ(view_->Document().GetFloatingWarp(warp), S_OK);
    return warp;
  }

  // The client point nearest an image point, and the image point the tool reads there.
  POINT Client(P image) const {
    double x = 0, y = 0;
    view_->ViewMapping().ImageToClientExact(image.x, image.y, &x, &y);
    // Rounding to a whole client pixel means that Image(Client(p)) need not be exactly p. The drag
    // test therefore works out its corners from the points read back through Image, not from the
    // constants it pressed at.
    return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
  }
  P Image(POINT client) const {
    P p;
    view_->ViewMapping().ClientToImageExact(client.x, client.y, &p.x, &p.y);
    return p;
  }
  POINT OnScreen(POINT client) const { return Screen(client.x, client.y); }

  // A left drag between client points with a stop half way; false when the view did not repaint
  // after every move or the periodic refresh ran on during the drag.
  bool Drag(POINT from, POINT to) {
    null_host::MoveMouse(OnScreen(from));
    null_host::MouseDown(OnScreen(from));
    // Throws away what was presented before the drag, so that the check after the first move can
    // only be met by a repaint which that move caused.
    null_host::TakePresented(top_);
    bool ok = true;
    // From (70, 50) to (80, 56) the stops are (75, 53) and (80, 56), the halves taken in whole
    // numbers.
    for (POINT p : {POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, to}) {
      null_host::MoveMouse(OnScreen(p));
      // Once ok is false the checks are skipped, but the remaining moves and the release still
      // happen, so a failed check does not leave the button down for the rest of the test.
      ok = ok && !null_host::TakePresented(top_).empty() && !view_->IsOutlineAnimationRunning();
    }
    null_host::MouseUp(OnScreen(to));
    return ok;
  }

  CKluEditorTool_PasteLayerImage* tool_ = nullptr;
  Pixels layer_;
};

// Corners run clockwise on the screen from the top left: 0 top left, 1 top right, 2 bottom right,
// 3 bottom left. The expected list must hold four points, and a tolerance of 0 asks for exact
// equality.
void ExpectCorners(const STIELayer_FloatingImage_WarpInfo& warp, const std::vector<P>& expected, double tolerance,
                   const char* what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(warp.corners[i].x, expected[i].x, tolerance) << what << ", corner " << i;
    EXPECT_NEAR(warp.corners[i].y, expected[i].y, tolerance) << what << ", corner " << i;
  }
}

TEST_F(FloatingLayerTest, APastedPictureIsOneStepPlacedAtThePointOrCentredInside) {
  const int before = Steps();
  Paste(&kAt);
  EXPECT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Pasted picture");
  const STIELayer_FloatingImage_WarpInfo warp = Warp();
  ExpectCorners(warp, {P(30, 20), P(69, 20), P(69, 49), P(30, 49)}, 0, "at the point");
  // The centre is the mean of the corner indices, (30 + 69) / 2 = 49.5 and (20 + 49) / 2 = 34.5,
  // so it falls between pixels when the size is even.
  EXPECT_EQ(warp.center, P(49.5, 34.5));
  EXPECT_EQ(warp.rectangular, 1);
  EXPECT_EQ(warp.bilinear, 0);
  EXPECT_TRUE(tool_->HasGeometry());
  EXPECT_EQ(Pane(4), L"Layer at 30, 20   Size 40 x 30");
  tool_->Discard();

  // Without a point: centred in what the view shows, and a layer larger than the photo at 0, 0.
  Paste(nullptr);
  // (200 - 40) / 2 = 80 and (150 - 30) / 2 = 60 give the first corner; adding 39 and 29 gives the
  // opposite one.
  ExpectCorners(Warp(), {P(80, 60), P(119, 60), P(119, 89), P(80, 89)}, 0, "centred");
  tool_->Discard();
  Pixels wide(300 * 10 * 3, 0x80);
  STIEImageDataBufferEx buffer = RowsBuffer(wide.data(), 300, 10, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(tool_->CreateLayer(&buffer, nullptr, nullptr), S_OK);
  // Each axis is handled by itself: centring 300 in 200 would start at -50 and is held at 0, while
  // the height of 10 still fits and is centred at (150 - 10) / 2 = 70.
  EXPECT_EQ(Warp().corners[0], P(0, 70));
}

TEST_F(FloatingLayerTest, EachDragsWarpRecordIsTheHandWorkedOne) {
  // Corner handles sit half a pixel outside the corner pixels: corner 2 (69, 49) at (70, 50).
  struct Case {
    const char* what;
    int mode;
    P press;
    POINT by;  // client pixels
    bool control;
    // The corners from the press and release points as the tool reads them.
    std::function<std::vector<P>(P d, P m)> expected;
    bool rectangular;
  };
  // The lambdas below capture these four points by reference, so they must be declared before the
  // cases and live as long as they do.
  const P p0(30, 20), p1(69, 20), p2(69, 49), p3(30, 49);
  const Case cases[] = {
      {"move from inside", kFloatTransform, P(50, 35), {7, -4}, false,
       [&](P d, P m) {
         // The distance is rounded, not each corner, so the layer keeps its size and stays on
         // whole pixels. A move by (7, -4) takes corner 0 to (37, 16) and corner 2 to (76, 45).
         const STIEDoubleSize by(std::round(m.x - d.x), std::round(m.y - d.y));
         return std::vector<P>{p0 + by, p1 + by, p2 + by, p3 + by};
       },
       true},
      {"free scale of corner 2 with Ctrl", kFloatScale, P(70, 50), {10, 6}, true,
       [&](P d, P m) {
         // The drag's distance is added to the corner itself, so pressing a little beside the
         // handle causes no jump. With (10, 6) corner 2 goes to (79, 55), corners 1 and 3 follow
         // on one axis each, and corner 0 stays.
         const P t(p2.x + m.x - d.x, p2.y + m.y - d.y);
         return std::vector<P>{p0, P(std::round(t.x), p1.y), P(std::round(t.x), std::round(t.y)),
                               P(p3.x, std::round(t.y))};
       },
       true},
      {"proportional scale of corner 2", kFloatScale, P(70, 50), {10, 6}, false,
       [&](P d, P m) {
         // The smaller of the two factors wins, so the frame never outgrows the pointer on either
         // axis. For (10, 6) they are 49 / 39 = 1.256 and 35 / 29 = 1.207; 1.207 puts corner 2 at
         // (77, 55) after rounding.
         const double sx = (p2.x + m.x - d.x - p0.x) / (p1.x - p0.x);
         const double sy = (p2.y + m.y - d.y - p1.y) / (p2.y - p1.y);
         const double s = std::min(sx, sy);
         const double x = std::round(p0.x + s * (p1.x - p0.x)), y = std::round(p0.y + s * (p3.y - p0.y));
         return std::vector<P>{p0, P(x, p1.y), P(x, y), P(p0.x, y)};
       },
       true},
      {"distort of corner 2", kFloatDistort, P(70, 50), {9, 13}, false,
       [&](P d, P m) { return std::vector<P>{p0, p1, P(p2.x + m.x - d.x, p2.y + m.y - d.y), p3}; }, false},
      {"perspective of corner 1 along the top edge", kFloatPerspective, P(70, 20), {8, 0}, false,
       [&](P d, P m) {
         // The neighbour on the dragged edge moves the opposite way by the same amount: with 8,
         // the top edge runs from 22 to 77 while the bottom edge stays, which makes a symmetric
         // trapezium.
         const double dx = m.x - d.x;
         return std::vector<P>{P(p0.x - dx, p0.y), P(p1.x + dx, p1.y), p2, p3};
       },
       false},
      {"rotate of corner 2 about the centre", kFloatRotate, P(70, 50), {-12, 9}, false,
       [&](P d, P m) {
         const P c(49.5, 34.5);
         // The signed angle from the press to the release direction, as atan2 of their cross and
         // dot products. Around (49.5, 34.5) the press lies at (20.5, 15.5) and the release at
         // (8.5, 24.5), giving atan2(370.5, 554), about 33.8 degrees. With y growing downwards a
         // positive angle turns clockwise on the screen.
         const double a = std::atan2((d.x - c.x) * (m.y - c.y) - (d.y - c.y) * (m.x - c.x),
                                     (d.x - c.x) * (m.x - c.x) + (d.y - c.y) * (m.y - c.y));
         std::vector<P> out;
         for (const P& q : {p0, p1, p2, p3}) {
           out.emplace_back(c.x + std::cos(a) * (q.x - c.x) - std::sin(a) * (q.y - c.y),
                            c.y + std::sin(a) * (q.x - c.x) + std::cos(a) * (q.y - c.y));
         }
         return out;
       },
       false},
  };
  for (const Case& c : cases) {
    // A new layer for each case keeps the corners that one drag leaves from becoming the start of
    // the next.
    Paste(&kAt);
    tool_->SetTransformMode(c.mode);
    // Read after the paste, so that only the drag's own step is counted.
    const int before = Steps();
    const POINT from = Client(c.press), to{from.x + c.by.x, from.y + c.by.y};
    // Ctrl is held from before the press until after the release, so the tool sees it during the
    // whole drag.
    if (c.control) null_host::KeyDown(VK_CONTROL);
    EXPECT_TRUE(Drag(from, to)) << c.what << ": the view repaints after every move, the refresh paused";
    if (c.control) null_host::KeyUp(VK_CONTROL);
    const STIELayer_FloatingImage_WarpInfo warp = Warp();
    // Moves and scales end on whole pixels, but distort, perspective and rotate leave fractions,
    // which is why a small tolerance is used here.
    ExpectCorners(warp, c.expected(Image(from), Image(to)), 1e-6, c.what);
    EXPECT_EQ(warp.rectangular != 0, c.rectangular) << c.what;
    EXPECT_EQ(Steps(), before + 1) << c.what << ": one step for the drag";
    EXPECT_EQ(NewestStep(), L"Pasted picture") << c.what;
    EXPECT_TRUE(view_->IsOutlineAnimationRunning()) << c.what << ": the refresh runs again";
    tool_->Discard();
  }
}

TEST_F(FloatingLayerTest, EscapeDuringADragPutsItBackAndApplyAndEscapeAreOneStepEach) {
  Paste(&kAt);
  const STIELayer_FloatingImage_WarpInfo start = Warp();
  const int pasted = Steps();
  const POINT from = Client(P(50, 35));
  null_host::MoveMouse(OnScreen(from));
  null_host::MouseDown(OnScreen(from));
  null_host::MoveMouse(OnScreen(POINT{from.x + 15, from.y + 5}));
  EXPECT_TRUE(tool_->IsStepOpen());
  EXPECT_NE(Warp().corners[0], start.corners[0]);
  // Escape comes while the button is still down. The release that follows must find no drag to
  // finish; otherwise it would move the layer or add a step.
  null_host::PressKey(VK_ESCAPE);
  null_host::MouseUp(OnScreen(POINT{from.x + 15, from.y + 5}));
  EXPECT_EQ(Warp().corners[0], start.corners[0]) << "the drag rolled back";
  EXPECT_EQ(Steps(), pasted) << "no step for a drag given up";
  EXPECT_TRUE(view_->Document().TemporaryLayerExists() == S_OK);

  // Arrow keys held: one step until the key is released; Escape while held rolls them back.
  null_host::KeyDown(VK_RIGHT);
  // A second press without a release in between stands for the key's repeat. Two steps right and
  // one down take corner 0 from (30, 20) to (32, 21).
  null_host::KeyDown(VK_RIGHT);
  null_host::KeyDown(VK_DOWN);
  null_host::KeyUp(VK_DOWN);
  EXPECT_EQ(Warp().corners[0], P(32, 21));
  EXPECT_EQ(Steps(), pasted + 1) << "the nudges are one step";
  // This press opens a new step, since the release above closed the one before. Escape therefore
  // returns to (32, 21) and not to the pasted position.
  null_host::KeyDown(VK_LEFT);
  null_host::PressKey(VK_ESCAPE);
  null_host::KeyUp(VK_LEFT);
  EXPECT_EQ(Warp().corners[0], P(32, 21)) << "Escape takes back only the nudge still held";
  EXPECT_EQ(Steps(), pasted + 1);

  // Escape without a step discards the layer, as one step that undo takes back.
  null_host::PressKey(VK_ESCAPE);
  EXPECT_EQ(view_->Document().TemporaryLayerExists(), S_FALSE);
  // One step for the nudges and one for giving up the layer. The Escape presses that rolled back a
  // drag or a nudge added none.
  EXPECT_EQ(Steps(), pasted + 2);
  EXPECT_FALSE(tool_->HasGeometry());
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_UNDO, 0);
  null_host::PumpMessages();
  EXPECT_EQ(Warp().corners[0], P(32, 21)) << "undo brings the layer back";
  // The tool must take its geometry from the restored document, as undo does not go through the
  // paste that set it first.
  EXPECT_TRUE(tool_->HasGeometry());

  // Apply: one step that merges the layer into the photo.
  const Pixels photo = Background(view_->Document());
  // Counted afresh, because the undo in between has changed the position in the history.
  const int beforeApply = Steps();
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_APPLY, 0);
  EXPECT_EQ(Steps(), beforeApply + 1);
  EXPECT_EQ(NewestStep(), L"Apply pasted picture");
  EXPECT_EQ(view_->Document().TemporaryLayerExists(), S_FALSE);
  const Pixels applied = Background(view_->Document());
  // The layer's pixel (10, 10) lands at (32 + 10, 21 + 10) = (42, 31) in the photo. The offset is
  // (31 * 200 + 42) * 3 = 18726, the blue byte of that pixel.
  const size_t at = (static_cast<size_t>(21 + 10) * kPhotoW + 32 + 10) * 3;
  // Makes the next check meaningful: had the photo held the same value already, equality would not
  // show that the layer was merged.
  EXPECT_NE(photo[at], applied[at]);
  // The values can match exactly because the layer is upright, unscaled and moved by whole pixels,
  // so nothing is interpolated.
  EXPECT_EQ(applied[at], layer_[(10 * kLayerW + 10) * 3]) << "the picture's pixel, moved by the nudges";
}

TEST_F(FloatingLayerTest, ACommittedWarpAgreesWithImageMagicksPerspectiveDistortion) {
  Paste(&kAt);
  tool_->SetTransformMode(kFloatDistort);
  // The two drags move corner 2 by (25, 20) to about (94, 69) and corner 1 by (10, -14) to about
  // (79, 6), so no two sides stay parallel and a plain affine map could not pass.
  ASSERT_TRUE(Drag(Client(P(70, 50)), Client(P(95, 70))));
  ASSERT_TRUE(Drag(Client(P(70, 19)), Client(P(80, 5))));
  const STIELayer_FloatingImage_WarpInfo warp = Warp();
  // A perspective map takes a rectangle to a convex quadrilateral only, so without this there
  // would be nothing valid to compare.
  ASSERT_TRUE(IsConvex(warp.corners));
  // Must be taken before Commit, which merges the layer into these pixels; ImageMagick needs the
  // photo as it was underneath.
  const Pixels photo = Background(view_->Document());
  tool_->Commit();
  const Pixels applied = Background(view_->Document());

  // ImageMagick maps the picture's corner pixels' centres onto the corners' pixel centres,
  // sampling each pixel by Catmull-Rom interpolation as the engine does.
  const fs::path picture = folder_ / "picture.png", photoFile = folder_ / "photo.png", out = folder_ / "out.bgr";
  {
    // The enclosing block closes both streams, and so writes out their buffers, before ImageMagick
    // opens the files.
    std::ofstream raw(folder_ / "layer.raw", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(layer_.data()), static_cast<std::streamsize>(layer_.size()));
    std::ofstream back(folder_ / "photo.raw", std::ios::binary);
    back.write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
  }
  std::string points;
  // ImageMagick counts from pixel edges, so a pixel's centre lies at its index plus 0.5. The
  // picture's corner pixels become 0.5 and 39.5 across, 0.5 and 29.5 down, and the warp's corner
  // indices get the same half added below.
  const P source[4] = {P(0.5, 0.5), P(kLayerW - 0.5, 0.5), P(kLayerW - 0.5, kLayerH - 0.5), P(0.5, kLayerH - 0.5)};
  for (int i = 0; i < 4; ++i) {
    points += std::to_string(source[i].x) + "," + std::to_string(source[i].y) + " " +
              std::to_string(warp.corners[i].x + 0.5) + "," + std::to_string(warp.corners[i].y + 0.5) + " ";
  }
  // The viewport gives the distorted layer the photo's size, so the two line up when composited,
  // and the transparent surroundings let the photo show. The point filter switches off area
  // resampling, which leaves the sampling to the interpolation named after it.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/convert",
      {"-size", "200x150", "-depth", "8", "bgr:" + (folder_ / "photo.raw").string(), "(", "-size", "40x30", "-depth",
       "8", "bgr:" + (folder_ / "layer.raw").string(), "-alpha", "set", "-virtual-pixel", "transparent", "-define",
       "distort:viewport=200x150+0+0", "-filter", "point", "-interpolate", "catrom", "-distort", "Perspective", points, ")", "-composite",
       "-depth", "8", "bgr:" + out.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::ifstream in(out, std::ios::binary);
  // The extra parentheses keep this from being parsed as the declaration of a function.
  const Pixels expected((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(expected.size(), applied.size());

  // Compared inside the quadrilateral, two pixels away from its edges.
  int compared = 0, worst = 0;
  for (int y = 0; y < kPhotoH; ++y) {
    for (int x = 0; x < kPhotoW; ++x) {
      const P p(x + 0.5, y + 0.5);
      if (!IsPointInside(warp.corners, p)) continue;
      bool nearEdge = false;
      for (int i = 0; i < 4; ++i) {
        // The remainder closes the outline: the last edge joins corner 3 to corner 0. Distances
        // are compared squared, against 6.25, which needs no root.
        const P n = GetNearestPointOnLine(warp.corners[i], warp.corners[(i + 1) % 4], p, 1, nullptr);
        nearEdge = nearEdge || n.GetDistanceSqrTo(p) < 2.5 * 2.5;
      }
      if (nearEdge) continue;
      ++compared;
      for (int c = 0; c < 3; ++c) {
        const size_t at = (static_cast<size_t>(y) * kPhotoW + x) * 3 + c;
        worst = std::max(worst, std::abs(applied[at] - expected[at]));
      }
    }
  }
  // Without a lower limit a warp that left nearly no pixels to compare would pass with a worst
  // difference of 0.
  EXPECT_GT(compared, 800);
  EXPECT_LE(worst, 2) << "over " << compared << " pixels";
}

TEST_F(FloatingLayerTest, ClipboardDataBecomesALayerOnlyThroughTheCheckedReader) {
  // The editor's own blocks: a 2 x 2 grey picture.
  std::vector<uint8_t> header(38, 0);
  // Writes a little-endian number into the shared header. It holds the header by reference, so the
  // later calls change the same block for the second data object.
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 38);
  put32(12, 2);
  put32(16, 2);
  header[20] = 1;
  header[21] = 1 << 3;
  put32(22, 4);
  const std::vector<uint8_t> pixels{10, 20, 30, 40};
  const auto good = DataObjectOf({{Kda::GetCF_KLU_EDITOR_HEADER(), header}, {Kda::GetCF_KLU_EDITOR_IMAGE(), pixels}});
  EXPECT_TRUE(tool_->PasteDataAsLayer(good.Get(), &kAt));
  SIZE size{};
  EXPECT_EQ(view_->Document().GetTemporaryLayerSize(size), S_OK);
  // A 2 x 2 layer at (30, 20) ends at 30 + 2 - 1 = 31 and 20 + 2 - 1 = 21.
  EXPECT_EQ(Warp().corners[2], P(31, 21));
  tool_->Discard();

  // A header that states more pixels than the block holds gives nothing and leaves no step.
  put32(22, 400);
  // The header now claims 10 x 10 grey pixels, which need 100 bytes, while the pixel block still
  // holds 4. The check must come before an edit begins, or the step count would change.
  put32(12, 10);
  put32(16, 10);
  const auto lying = DataObjectOf({{Kda::GetCF_KLU_EDITOR_HEADER(), header}, {Kda::GetCF_KLU_EDITOR_IMAGE(), pixels}});
  const int before = Steps();
  EXPECT_FALSE(tool_->PasteDataAsLayer(lying.Get(), &kAt));
  EXPECT_EQ(Steps(), before);
  EXPECT_EQ(view_->Document().TemporaryLayerExists(), S_FALSE);
}

TEST_F(FloatingLayerTest, APictureFileOpensAsALayerInPlaceOfTheToolsLayerAndResetPutsItUpright) {
  Paste(&kAt);
  const fs::path file = folder_ / "rose.png";
  // The exclamation mark forces exactly 50 x 20 whatever the picture's proportions, so the corner
  // distances below are 49 and 19.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"rose:", "-resize", "50x20!", file.string()}).exit_code, 0);
  bool asked = false;
  // The answer takes the place of the file dialog. It refers to local variables, so it must not be
  // called after this test ends.
  tool_->SetOpenAnswer([&](std::wstring& path) {
    asked = true;
    path = kp::Utf8ToWide(file.string());
    return true;
  });
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_LAYER_OPEN), 0) << "the command waits for the layer to go";
  const int before = Steps();
  // Called directly, since the command is not available while a layer exists.
  tool_->OpenAsLayer(nullptr);
  EXPECT_TRUE(asked);
  EXPECT_EQ(Steps(), before + 2) << "the old layer given up, the file's made: a step each";
  SIZE size{};
  EXPECT_EQ(view_->Document().GetTemporaryLayerSize(size), S_OK);
  const STIELayer_FloatingImage_WarpInfo warp = Warp();
  EXPECT_EQ(warp.corners[1].x - warp.corners[0].x, 49);
  EXPECT_EQ(warp.corners[3].y - warp.corners[0].y, 19);

  // Distorted, then the reset command gives it back its upright rectangle as one step.
  tool_->SetTransformMode(kFloatDistort);
  // Pressed one pixel beyond the corner's index, where the handle sits; the corner moves by (14,
  // 8).
  ASSERT_TRUE(Drag(Client(P(warp.corners[2].x + 1, warp.corners[2].y + 1)),
                   Client(P(warp.corners[2].x + 15, warp.corners[2].y + 9))));
  EXPECT_EQ(Warp().rectangular, 0);
  const int distorted = Steps();
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_RESETWARP, 0);
  EXPECT_EQ(Steps(), distorted + 1);
  const STIELayer_FloatingImage_WarpInfo reset = Warp();
  // A level top edge and a vertical right edge show that the frame is upright again. Its position
  // is not checked.
  EXPECT_DOUBLE_EQ(reset.corners[1].y, reset.corners[0].y);
  EXPECT_DOUBLE_EQ(reset.corners[2].x, reset.corners[1].x);

  // A cancelled dialog keeps the layer.
  tool_->SetOpenAnswer([](std::wstring&) { return false; });
  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_OPEN, 0);
  EXPECT_EQ(Steps(), distorted + 1);
  EXPECT_EQ(view_->Document().TemporaryLayerExists(), S_OK);
}

TEST_F(FloatingLayerTest, F6AndF7AreAStepEachAndSoftnessChangesMergeIntoOne) {
  Paste(&kAt);
  const int pasted = Steps();
  // F6 sets the value to 1 and F7 to 0, each whatever it was before: neither key toggles, as the
  // second F6 shows.
  for (const auto& [key, model] : {std::pair{VK_F6, 1}, std::pair{VK_F6, 1}, std::pair{VK_F7, 0}}) {
    null_host::PressKey(key);
    EXPECT_EQ(Warp().bilinear, model);
  }
  EXPECT_EQ(Steps(), pasted + 3) << "also the second F6, which changed nothing";
  int blur = -1;
  tool_->SetEdgeSoftness(4);
  tool_->SetEdgeSoftness(9);
  EXPECT_EQ(view_->Document().Engine()->TemporaryLayer_FloatingImage_GetAlphaBlur(blur), S_OK);
  // The merged step keeps the last value, not the first or a sum.
  EXPECT_EQ(blur, 9);
  EXPECT_EQ(Steps(), pasted + 4) << "successive softness changes are one step";
}

TEST_F(FloatingLayerTest, TheCatchRadiusShrinksWithTheFrameAndTiesGoToTheEarlierHandle) {
  struct Case {
    const char* what;
    int w, h;
    POINT offset;  // from corner 0's handle, client pixels
    int hit;
  };
  // At 100 %: a 25 x 25 frame's centre lies 18 pixels from its corners, so the radius is 6 px;
  // a 160 x 120 frame's lies 100 pixels away, beyond 91, so the radius is 16 px.
  const Case cases[] = {
      {"6 px at a small frame: 6 away catches", 25, 25, {-6, 0}, 1},
      {"6 px at a small frame: 7 away does not", 25, 25, {-7, 0}, kFloatHitOutside},
      {"16 px at a large frame", 160, 120, {-16, 0}, 1},
      {"17 px is too far at a large frame", 160, 120, {-17, 0}, kFloatHitOutside},
      {"inside the frame away from the handles", 160, 120, {40, 40}, kFloatHitInside},
  };
  for (const Case& c : cases) {
    Pixels grey(static_cast<size_t>(c.w) * c.h * 3, 0x80);
    STIEImageDataBufferEx buffer = RowsBuffer(grey.data(), c.w, c.h, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(tool_->CreateLayer(&buffer, nullptr, &kAt), S_OK);
    POINT handles[5];
    ASSERT_TRUE(tool_->HandlePoints(handles));
    // HitTest stores its result in the tool and HitCode reads it, so the order matters. The offset
    // is taken from the handle the tool reports, not from the layer's corner, which keeps the
    // distance exact.
    tool_->HitTest(POINT{handles[0].x + c.offset.x, handles[0].y + c.offset.y});
    EXPECT_EQ(tool_->HitCode(), c.hit) << c.what;
    tool_->Discard();
  }
}

// The bytes of a clipboard format while the clipboard is open; empty without it.
std::vector<uint8_t> ClipboardBytes(UINT format) {
  // The clipboard keeps ownership of this handle, so it is locked and copied but not freed. The
  // copy must be made before CloseClipboard, after which the handle is no longer valid.
  const HANDLE data = ::GetClipboardData(format);
  if (data == nullptr) return {};
  const auto* bytes = static_cast<const uint8_t*>(::GlobalLock(data));
  std::vector<uint8_t> out(bytes, bytes + ::GlobalSize(data));
  ::GlobalUnlock(data);
  return out;
}

uint32_t Read32(const std::vector<uint8_t>& block, size_t at) {
  // The last byte is widened first, because shifting it by 24 as an int could reach the sign bit.
  // There is no range check: callers make sure of the block's size beforehand.
  return block[at] | block[at + 1] << 8 | block[at + 2] << 16 | static_cast<uint32_t>(block[at + 3]) << 24;
}

TEST_F(FloatingLayerTest, CopyWithoutASelectionPutsA24BitOrAnEightBitGreyBitmapThere) {
  struct Case {
    const char* what;
    const char* colourType;
    int bits;
  };
  const Case cases[] = {{"48-bit colour", "2", 24}, {"16-bit grey", "0", 8}};
  for (const Case& c : cases) {
    const fs::path file = folder_ / (std::string(c.colourType) + "deep.png");
    // The gradient is grey, so the colour type is forced: 2 stores it as true colour, 0 as grey,
    // both with 16 bits a channel.
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "30x20", "gradient:", "-depth", "16", "-define",
                                                           std::string("png:color-type=") + c.colourType, file.string()})
                  .exit_code,
              0);
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
    null_host::PumpMessages();
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_COPY, 0);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    const std::vector<uint8_t> dib = ClipboardBytes(CF_DIB);
    const bool editorBlocks = ::IsClipboardFormatAvailable(Kda::GetCF_KLU_EDITOR_HEADER());
    ::CloseClipboard();
    ASSERT_GE(dib.size(), 40u) << c.what;
    // The bit count is the 16-bit field at offset 14 of the 40-byte bitmap header, hence the size
    // check before it.
    EXPECT_EQ(dib[14] | dib[15] << 8, c.bits) << c.what;
    EXPECT_FALSE(editorBlocks) << c.what << ": the plain bitmap path";
  }
}

TEST_F(FloatingLayerTest, CopyWithASelectionGivesItsRectangleItsShapeAndAWhiteBackgroundAndPastesBack) {
  // The selection: 20 x 10 pixels at (10, 5), the lower half of it half selected.
  HIMAGE mask = view_->MakeBlankMask();
  for (int y = 5; y < 15; ++y) {
    // The mask's rows are stored bottom-up: image row 5 is at 150 - 1 - 5 = 144.
    BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(kPhotoH - 1 - y) * KIMGetScanBytes(mask);
    std::fill(row + 10, row + 30, static_cast<BYTE>(y < 10 ? 255 : 128));
  }
  CKluImageDocument::EditTransaction* edit = nullptr;
  ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
  ASSERT_EQ(view_->Document().CombineSelectionWithMask(edit, 0, mask, POINT{0, 0}), S_OK);
  ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Select"), S_OK);
  // The test made the mask and frees it itself, once the edit that reads it is committed.
  KIMDeleteImage(mask);
  const Pixels photo = Background(view_->Document());

  SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_COPY, 0);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  const std::vector<uint8_t> header = ClipboardBytes(Kda::GetCF_KLU_EDITOR_HEADER());
  const std::vector<uint8_t> alpha = ClipboardBytes(Kda::GetCF_KLU_EDITOR_ALPHA());
  const std::vector<uint8_t> dib = ClipboardBytes(CF_DIB);
  ::CloseClipboard();
  ASSERT_EQ(header.size(), 38u);
  EXPECT_EQ(Read32(header, 4), 10u);
  EXPECT_EQ(Read32(header, 8), 5u);
  EXPECT_EQ(Read32(header, 12), 20u);
  EXPECT_EQ(Read32(header, 16), 10u);
  EXPECT_EQ(header[20] | header[21] << 8, TIEImageBufferType_BGR8);
  // One byte for each of the 20 x 10 pixels, top row first: byte 0 is in the fully selected half,
  // byte 199 in the half-selected one. The bitmap below runs the other way up.
  ASSERT_EQ(alpha.size(), 200u);
  EXPECT_EQ(alpha[0], 255);
  EXPECT_EQ(alpha[199], 128);
  // Rows of 20 * 3 = 60 bytes are already a multiple of four, so no padding enters the offsets.
  ASSERT_GE(dib.size(), 40u + 60 * 10);
  EXPECT_EQ(Read32(dib, 4), 20u);
  EXPECT_EQ(Read32(dib, 8), 10u);
  // Bottom-up rows of 60 bytes: the first is the selection's half-selected bottom row over white.
  const uint8_t photoPixel = photo[(static_cast<size_t>(14) * kPhotoW + 10) * 3];
  // The photo's share is value * 128 / 255 and white adds the remaining 127: a value of 100
  // becomes 50 + 127 = 177.
  EXPECT_EQ(dib[40], photoPixel * 128 / 255 + 127);
  // The tenth stored row is the selection's top row, y = 5. It is fully selected, so the photo's
  // value comes through unchanged.
  EXPECT_EQ(dib[40 + 9 * 60], photo[(static_cast<size_t>(5) * kPhotoW + 10) * 3]);

  // Pasted back, the blocks make a 20 x 10 layer.
  view_->Deselect();
  ASSERT_TRUE(tool_->PasteAsLayer(&kAt));
  SIZE size{};
  EXPECT_EQ(view_->Document().GetTemporaryLayerSize(size), S_OK);
  // The layer goes to the given point and not to the (10, 5) kept in the header: 30 + 19 = 49 and
  // 20 + 9 = 29.
  EXPECT_EQ(Warp().corners[2], P(kAt.x + 19, kAt.y + 9));
}

}  // namespace
