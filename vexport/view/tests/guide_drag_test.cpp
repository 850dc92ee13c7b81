// SPDX-License-Identifier: GPL-3.0-or-later
// Guide lines hit within three pixels and dragged on a window of the headless host: a locked
// line is never hit, a drag shows the line where the pointer is in NOT-XOR with the direction's
// cursor, and ending it puts the window back or moves the line.
#include "vexport/model/guide_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/cursor.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "vexport/view/mapper.h"
#include "vexport/view/tests/test_window.h"

namespace {

using namespace vexport;

constexpr int kSide = 200;

class GuideDragTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = vexport::test::MakeTestWindow(kSide, kSide);
    ASSERT_NE(window_, nullptr);
    sheet_.page = {0, 0, 200000, 200000};
    const RECT client{0, 0, kSide, kSide};
    mapper_->OInit(&sheet_, &unit_, &client);
    mapper_->ZoomSet(254, 10, 0);
    const RECT view{0, 0, 200000, 200000};
    mapper_->SetView(&view);
    const HDC dc = GetDC(window_);
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
    ReleaseDC(window_, dc);
  }
  void TearDown() override {
    mapper_->Release();
    DestroyWindow(window_);
  }
  // The window's row of pixels at y.
  std::vector<COLORREF> Row(int y) {
    const HDC dc = GetDC(window_);
    std::vector<COLORREF> row;
    for (int x = 0; x < kSide; ++x) row.push_back(GetPixel(dc, x, y));
    ReleaseDC(window_, dc);
    return row;
  }
  bool Inked(int y) {
    for (COLORREF c : Row(y))
      if (c != RGB(255, 255, 255)) return true;
    return false;
  }

  kp::ui::null_host::Scope host_;
  HWND window_ = nullptr;
  CSheetUnit sheet_;
  tagUNIT unit_{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper_ = new view::CScrMapper;
  const tagBOUNDRECT area_{0, 0, 200000, 200000, 1};
};

struct HitCase {
  int32_t locked;
  int32_t y;
  int32_t distance;
};

TEST_F(GuideDragTest, ALineIsHitWithinThreePixelsUnlessItIsLocked) {
  // 1000 document units a pixel: a horizontal line at y = 50000 is hit from 47001 to 52999.
  const HitCase cases[] = {{0, 50000, 0}, {0, 52000, 2000}, {0, 47500, 2500}, {0, 53000, -1}, {0, 46000, -1},
                           {1, 50000, -1}};
  for (const HitCase& c : cases) {
    CGLine line(50000, 0, 200000, 1, 0, c.locked);
    const POINT at{10000, c.y};
    EXPECT_EQ(line.HitDistance(&at, mapper_), c.distance) << c.y << (c.locked ? " locked" : "");
  }
  CGLine vertical(80000, 0, 200000, 0, 0, 0);
  const POINT near{81000, 0};
  EXPECT_EQ(vertical.HitDistance(&near, mapper_), 1000);
}

TEST_F(GuideDragTest, ADragShowsTheLineWhereThePointerIsAndEndsAsAsked) {
  CGLine line(50000, 0, 200000, 1, 0, 0);
  HDC dc = GetDC(window_);
  line.DrawLine(dc, mapper_, &area_, 0);
  ReleaseDC(window_, dc);
  const std::vector<COLORREF> shown = Row(50);
  ASSERT_TRUE(Inked(50));

  ASSERT_EQ(line.BeginDrag(window_, mapper_, &area_), 1);
  EXPECT_EQ(kp::ui::null_host::CursorShape(), LoadCursorW(nullptr, IDC_SIZENS));
  const POINT to{10000, 120000};
  line.DragTo(&to);
  EXPECT_FALSE(Inked(50)) << "taken away from where it was";
  EXPECT_TRUE(Inked(120)) << "shown where the pointer is";
  line.EndDrag(0);
  EXPECT_EQ(line.Position(), 50000);
  EXPECT_FALSE(Inked(120));
  EXPECT_EQ(Row(50), shown) << "back where it was";
  EXPECT_FALSE(line.IsDragging());

  ASSERT_EQ(line.BeginDrag(window_, mapper_, &area_), 1);
  line.DragTo(&to);
  line.EndDrag(1);
  EXPECT_EQ(line.Position(), 120000);
  EXPECT_FALSE(Inked(120)) << "the marks draw the moved line again";
  EXPECT_NE(kp::ui::null_host::CursorShape(), LoadCursorW(nullptr, IDC_SIZENS)) << "the cursor put back";
}

}  // namespace
