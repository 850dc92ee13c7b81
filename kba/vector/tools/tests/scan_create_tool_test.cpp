// SPDX-License-Identifier: GPL-3.0-or-later
// The scan placement tool on a real page document and view: the image it is handed becomes one
// bitmap object, placed by a drag that keeps the image's proportions or by a click at half the
// view's width, in one named undo step; then the tool goes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/kim.h"
#include "kba/vector/render/paint_server.h"
#include "kba/vector/tools/scan_create_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {
namespace {

int32_t I32(const std::vector<uint8_t>& record, size_t at) {
  int32_t value = 0;
  if (at + 4 <= record.size()) std::memcpy(&value, record.data() + at, 4);
  return value;
}

class ScanCreateToolTest : public CreationTest {
 protected:
  IOrvTool* AddScan(int width, int height) {
    HIMAGE image = KIMCreateImage(width, height, 24);
    EXPECT_NE(image, HIMAGE{0});
    auto* tool = new CScanCreateTool(image);
    tool->AddRef();
    Add(tool);
    return tool;
  }
};

constexpr POINT kA = ViewPoint(100, 80);

TEST_F(ScanCreateToolTest, ADragKeepsTheImagesProportions) {
  styles_.guide_line_under_press = true;  // a scan is placed even on a guide line
  IOrvTool* tool = AddScan(200, 100);
  const POINT s = SnapOf(kA);
  // The pointer far off the line of the proportions: the frame still keeps them, to within the
  // view step of 200 units the points snap to.
  EXPECT_EQ(Drag({kA, ViewPoint(160, 90), ViewPoint(260, 200)}), S_OK);
  const std::vector<uint8_t> made = Made();
  ASSERT_GE(made.size(), 84u);
  EXPECT_EQ(I32(made, 4) & 0xFFFF, 55);
  const int32_t width = I32(made, 36), height = I32(made, 40);
  EXPECT_GT(width, 20000);
  EXPECT_NEAR(width, 2 * height, 600);
  EXPECT_EQ(I32(made, 44), s.x);
  EXPECT_EQ(I32(made, 48), s.y);
  // The image's style in its role among the object's styles.
  uint32_t image_style = kNoStyle;
  for (int32_t slot = 0; slot < I32(made, 12); ++slot) {
    if (I32(made, I32(made, 24) + 4 * slot) == 5) image_style = static_cast<uint32_t>(I32(made, I32(made, 16) + 4 * slot));
  }
  EXPECT_NE(image_style, kNoStyle);
  EXPECT_EQ(UndoName(), "Scanned Image");
  EXPECT_FALSE(InHost(tool)) << "one-shot";
}

TEST_F(ScanCreateToolTest, AClickPlacesItHalfAsWideAsTheView) {
  AddScan(300, 100);
  const POINT s = SnapOf(kA);
  EXPECT_EQ(Drag({kA, ViewPoint(kA.x + 2, kA.y + 3)}), S_OK);
  const std::vector<uint8_t> made = Made();
  const int32_t width = kViewWidth / 2 * kUnitsPerPixel;
  const std::vector<int32_t> corners{s.x, s.y, s.x + width, s.y, s.x + width, s.y + width / 3, s.x, s.y + width / 3};
  std::vector<int32_t> stored;
  for (size_t at = 44; at < 76; at += 4) stored.push_back(I32(made, at));
  EXPECT_EQ(stored, corners);
}

TEST_F(ScanCreateToolTest, EscapeLeavesNoObject) {
  IOrvTool* tool = AddScan(200, 100);
  Mouse(kToolLeftDown, kA);
  Mouse(kToolMouseMove, ViewPoint(200, 150));
  EXPECT_EQ(Key(kToolKey, kToolKeyEscape), S_OK);
  EXPECT_EQ(ObjectCount(), 0);
  EXPECT_FALSE(InHost(tool));
}

}  // namespace
}  // namespace kelvo::test
