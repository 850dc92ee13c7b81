// SPDX-License-Identifier: GPL-3.0-or-later
// The freehand tool on a real page document and view: a scripted drag keeps at most 2,500
// points while the status still follows the pointer, and becomes one curve object whose outline
// is the smoothed track, in one undo step; clicks and tiny tracks make nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/tools/freehand_create_tool.h"
#include "kba/vector/tools/tests/curve_pack.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {
namespace {

class FreehandTest : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    tool_ = new CFreeHandCreateTool;
    tool_->AddRef();
    Add(tool_);
  }
  // The tool's outline of the one selected curve, in document units, with its kinds.
  bool StoredOutline(std::vector<POINT>* points, std::vector<int32_t>* kinds, uint32_t* closed) {
    const auto records = SelectedRecords();
    if (records.size() != 1) return false;
    std::vector<uint64_t> storage = CurvePack(records[0]);
    if (storage.empty()) return false;
    auto* block = reinterpret_cast<uint8_t*>(storage.data());
    const tagMEGAPPLINE_RT pack = mpplMegaPackRecord(block);
    if (pack.count != 1) return false;
    for (int32_t i = 0; i < pack.lines[0].count; ++i) {
      points->push_back(pack.lines[0].points[i]);
      kinds->push_back(pack.lines[0].kinds[i]);
    }
    *closed = pack.lines[0].flags;
    return true;
  }

  // Where the tool's snapped start lands in the view for a press on a pixel.
  POINT SnappedPixel(POINT pixel) {
    IOrvMapper* mapper = nullptr;
    EXPECT_EQ(view_->GetDefaultMapper(&mapper), S_OK);
    POINT document = pixel, snapped = pixel, out = pixel;
    mapper->TransformPoints(&pixel, &document, 1, nullptr, nullptr, kMapToDocument);
    if (document_->SnapPoint(mapper, 1, &document, &snapped, nullptr, 0) != S_OK) snapped = document;
    mapper->TransformPoints(&snapped, &out, 1, nullptr, nullptr, 0);
    mapper->Release();
    return out;
  }

  CFreeHandCreateTool* tool_ = nullptr;
};

// A zigzag track of distinct neighbouring view pixels.
std::vector<POINT> Zigzag(int count) {
  std::vector<POINT> track;
  for (int i = 0; i < count; ++i) track.push_back({80 + (i / 4) % 300, 80 + (i % 4) * 3 + (i / 1200) * 60});
  return track;
}

TEST_F(FreehandTest, ADragBecomesOneSmoothedCurve) {
  const std::vector<POINT> track = Zigzag(kFreehandMostPoints + 300);
  Mouse(kToolLeftDown, track.front());
  for (size_t i = 1; i < track.size(); ++i) Mouse(kToolMouseMove, track[i]);
  EXPECT_EQ(tool_->PointCount(), kFreehandMostPoints) << "further points are dropped";
  const std::string last = std::to_string(track.back().x * kUnitsPerPixel) + "," +
                           std::to_string(track.back().y * kUnitsPerPixel);
  EXPECT_EQ(commands_->passed.back(), "110 none");
  EXPECT_NE(std::find(commands_->passed.begin(), commands_->passed.end(), "109 " + last), commands_->passed.end())
      << "the status still follows the pointer";
  Mouse(kToolLeftUp, track.back());
  EXPECT_EQ(tool_->PointCount(), 0);

  // The outline is the first 2,500 points smoothed in view pixels, mapped back: the points
  // the tool got in document units, seen in the view again.
  IOrvMapper* mapper = nullptr;
  ASSERT_EQ(view_->GetDefaultMapper(&mapper), S_OK);
  std::vector<POINT> seen(kFreehandMostPoints), pixels(kFreehandMostPoints);
  mapper->TransformPoints(track.data(), seen.data(), kFreehandMostPoints, nullptr, nullptr, kMapToDocument);
  mapper->TransformPoints(seen.data(), pixels.data(), kFreehandMostPoints, nullptr, nullptr, 0);
  pixels[0] = SnappedPixel(track[0]);  // the start is snapped
  tagMEGAPLINE_RT expected{};
  SmoothIt(pixels.data(), kFreehandMostPoints, 4, expected);
  mapper->TransformPoints(expected.points, expected.points, expected.count, nullptr, nullptr, kMapToDocument);
  mapper->Release();
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  uint32_t closed = 9;
  ASSERT_TRUE(StoredOutline(&points, &kinds, &closed));
  ASSERT_EQ(static_cast<int32_t>(points.size()), expected.count);
  for (int32_t i = 0; i < expected.count; ++i) {
    EXPECT_EQ(points[i].x, expected.points[i].x) << i;
    EXPECT_EQ(points[i].y, expected.points[i].y) << i;
    EXPECT_EQ(kinds[i], expected.kinds[i]) << i;
  }
  EXPECT_EQ(closed, expected.flags);
  Delete(expected);
  EXPECT_EQ(ObjectCount(), 1);
  EXPECT_EQ(UndoName(), "Freehand Line");
  EXPECT_EQ(KvdUndoRevert(document_, 0), S_OK);
  EXPECT_EQ(UndoName(), "none") << "one undo step";

  // The auto-scroll tool is told of the drag's capture and its end.
  const auto& sent = styles_.sent;
  EXPECT_NE(std::find(sent.begin(), sent.end(), 301u), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), 300u), sent.end());
}

TEST_F(FreehandTest, ClicksAndTinyTracksMakeNothing) {
  // Straight tracks from where the snapped start lands: their smoothing is one line.
  const POINT press{100, 100};
  const POINT s = SnappedPixel(press);
  struct Row {
    const char* what;
    std::vector<POINT> track;
  };
  const Row rows[] = {
      {"a click", {press, press}},
      {"two points", {press, {140, 100}}},
      {"a line of 4 pixels", {press, {s.x + 2, s.y}, {s.x + 4, s.y}}},
      {"a line of 5 pixels", {press, {s.x + 2, s.y + 1}, {s.x + 4, s.y + 2}, {s.x + 5, s.y + 3}}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Drag(row.track), S_OK) << row.what;
    EXPECT_EQ(ObjectCount(), 0) << row.what;
    EXPECT_EQ(tool_->PointCount(), 0) << row.what;
  }
  EXPECT_EQ(Drag({press, {s.x + 3, s.y}, {s.x + 6, s.y}}), S_OK);
  EXPECT_EQ(ObjectCount(), 1) << "6 pixels apart make a line";
}

// The track grows on the window segment by segment in exclusive-or, and a cancelled drag takes
// all of it off again.
TEST_F(FreehandTest, TheTrackGrowsOnTheWindowAndGoesWithTheDrag) {
  view_->Synchronize();
  kp::ui::null_host::PumpMessages();
  HDC dc = GetDC(window_);
  const auto pixel = [&](int x, int y) { return GetPixel(dc, x, y); };
  const int y = SnappedPixel({100, 150}).y;  // the first segment runs along this row
  const COLORREF first_before = pixel(150, y), second_before = pixel(200, 175);
  Mouse(kToolLeftDown, {100, 150});
  Mouse(kToolMouseMove, {200, y});
  EXPECT_NE(pixel(150, y), first_before) << "the first segment is drawn";
  Mouse(kToolMouseMove, {200, 200});
  EXPECT_NE(pixel(200, 175), second_before) << "the second segment is drawn";
  EXPECT_NE(pixel(150, y), first_before) << "the first segment is not drawn again";
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
  EXPECT_EQ(pixel(150, y), first_before);
  EXPECT_EQ(pixel(200, 175), second_before);
  EXPECT_EQ(ObjectCount(), 0);
  ReleaseDC(window_, dc);
}

}  // namespace
}  // namespace kelvo::test
