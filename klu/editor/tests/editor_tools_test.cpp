// SPDX-License-Identifier: GPL-3.0-or-later
// The tool base's pure parts against hand-computed values: the view mapping's conversions
// both ways (with rounding, clamping and pixels outside), a press point that keeps its image
// position across a zoom, the cursor-overlay list's refusals and references, and the cross
// and drag overlays' bounds.
#include "klu/editor/editor_tools.h"

#include <gtest/gtest.h>

#include "klu/editor/view_renderer.h"

namespace {

// A 300 × 200 image shown at 200 % from (100, 50).
SKluViewMapping Mapping() {
  // Right and bottom are the last pixels inside the picture, not one past it: 100 + 300 · 2 − 1 =
  // 699 and 50 + 200 · 2 − 1 = 449. With 700 and 450 the scale would no longer be exactly 2.
  SKluViewMapping m;
  m.left = 100;
  m.top = 50;
  m.right = 699;
  m.bottom = 449;
  m.w = 300;
  m.h = 200;
  return m;
}

bool Equal(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(EditorToolsTest, PixelToClientRectangle) {
  const SKluViewMapping m = Mapping();
  EXPECT_FLOAT_EQ(m.GetScale(), 2.0f);
  RECT r{};
  EXPECT_EQ(m.ImagePixelToClientRect(10, 20, 0, &r), 1);
  // The block of image pixel (10, 20) starts at 100 + 10 · 2 = 120 and 50 + 20 · 2 = 90; its far
  // edges are inclusive too, so a block two pixels wide ends at 121.
  EXPECT_TRUE(Equal(r, RECT{120, 90, 121, 91}));
  EXPECT_EQ(m.ImagePixelToClientRect(299, 199, 0, &r), 1);
  EXPECT_TRUE(Equal(r, RECT{698, 448, 699, 449}));
  EXPECT_EQ(m.ImagePixelToClientRect(-1, 0, 0, &r), 0);
  // A refused pixel still writes the rectangle, as −1 on all four edges.
  EXPECT_TRUE(Equal(r, RECT{-1, -1, -1, -1}));
  EXPECT_EQ(m.ImagePixelToClientRect(-1, 0, 1, &r), 0);  // outside allowed: not clamped
  // One column left of the picture is 100 − 2 = 98; the result stays 0 although the rectangle is
  // usable.
  EXPECT_TRUE(Equal(r, RECT{98, 50, 99, 51}));
}

TEST(EditorToolsTest, ClientAndImageBothWays) {
  const SKluViewMapping m = Mapping();
  POINT p{};
  EXPECT_EQ(m.ImageToClient(10, 20, 0, &p), 1);
  // The point is the middle of the pixel's block, 100 + 10 · 2 + 1, not its corner at 120.
  EXPECT_EQ(p.x, 121);
  EXPECT_EQ(p.y, 91);
  // Columns run from 0 to 299, so the width itself is already outside.
  EXPECT_EQ(m.ImageToClient(300, 0, 0, &p), 0);
  EXPECT_EQ(p.x, -1);

  struct Case {
    POINT client;
    int rounding, noClamp;
    int result;
    POINT image;
  };
  // Column 699 is (699 − 100) / 2 = 299.5: cut off it gives 299, rounded 300, which is a valid
  // edge but no pixel index. Column 700 gives 300 and counts as outside even when the clamp brings
  // it back to 299.
  const Case cases[] = {
      {{121, 91}, 0, 0, 1, {10, 20}},
      {{699, 449}, 1, 0, 1, {300, 200}},  // rounding reaches w at the far edge
      {{699, 449}, 0, 0, 1, {299, 199}},
      {{700, 449}, 0, 0, 0, {299, 199}},  // outside: clamped
      {{700, 449}, 0, 1, 0, {300, 199}},  // outside: not clamped
      {{90, 40}, 0, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.ClientToImage(c.client, c.rounding, c.noClamp, &p), c.result) << c.client.x << "," << c.client.y;
    EXPECT_EQ(p.x, c.image.x) << c.client.x << "," << c.client.y;
    EXPECT_EQ(p.y, c.image.y) << c.client.x << "," << c.client.y;
  }
  double x = 0, y = 0, cx = 0, cy = 0;
  m.ClientToImageExact(400.0, 250.0, &x, &y);
  m.ImageToClientExact(x, y, &cx, &cy);
  EXPECT_DOUBLE_EQ(cx, 400.0);
  EXPECT_DOUBLE_EQ(cy, 250.0);
}

TEST(EditorToolsTest, PressPointKeepsItsImagePositionAcrossAZoom) {
  SKluViewMapping m = Mapping();
  RECT live{m.left, m.top, m.right, m.bottom};
  SKluAnchoredPoint press;
  // The point keeps the rectangle's address, so Resolve follows later changes to `live`, which has
  // to outlive its use.
  press.Bind(&live);
  press.Capture(POINT{300, 250});
  POINT before{};
  // (300 − 100) / 2 and (250 − 50) / 2 give image pixel (100, 100).
  m.ClientToImage(press.Resolve(), 0, 0, &before);
  // Zoomed to 400 % and scrolled.
  live = RECT{-100, 0, 1099, 799};
  // The mapping is a separate copy and has to follow `live` by hand, or the resolved point would
  // be converted at the old zoom.
  m.left = live.left;
  m.top = live.top;
  m.right = live.right;
  m.bottom = live.bottom;
  const POINT resolved = press.Resolve();
  EXPECT_EQ(resolved.x, 300);  // int(1199 · 200 / 599 + 0.5) − 100
  EXPECT_EQ(resolved.y, 401);  // int(799 · 200 / 399 + 0.5)
  POINT after{};
  // At 400 % this is (300 + 100) / 4 = 100 and 401 / 4 = 100.25, cut off to 100.
  m.ClientToImage(resolved, 0, 0, &after);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);

  // Without a bound rectangle the captured point comes back as it was.
  SKluAnchoredPoint loose;
  loose.Capture(POINT{7, 8});
  EXPECT_EQ(loose.Resolve().x, 7);
}

class ListTool : public CKluEditorTool {};

TEST(EditorToolsTest, CursorOverlayListRefusesAndCounts) {
  IrViewRenderer renderer;
  ListTool tool;
  auto* cross = new CKluEditorTool::IroMouseCursor_Cross(&tool, &renderer);
  auto* other = new CKluEditorTool::IroMouseCursor_Cross(&tool, &renderer);
  EXPECT_EQ(tool.AddCursorOverlay(nullptr), E_INVALIDARG);
  EXPECT_EQ(tool.RemoveCursorOverlay(cross), E_INVALIDARG);  // empty list
  EXPECT_EQ(tool.AddCursorOverlay(cross), S_OK);
  // The second add is refused without another entry or reference, which the count of 1 and the 3
  // references below confirm.
  EXPECT_EQ(tool.AddCursorOverlay(cross), E_UNEXPECTED);
  EXPECT_EQ(tool.RemoveCursorOverlay(other), E_INVALIDARG);
  EXPECT_EQ(tool.CursorOverlayCount(), 1);
  EXPECT_EQ(cross->AddRef(), 3u);  // creator, list, this call
  cross->Release();
  EXPECT_EQ(tool.RemoveCursorOverlay(cross), S_OK);
  EXPECT_EQ(tool.CursorOverlayCount(), 0);
  // Removal gave back the list's reference, so the creator's is the last one.
  EXPECT_EQ(cross->Release(), 0u);
  other->Release();
}

TEST(EditorToolsTest, CrossAndDragOverlayBounds) {
  IrViewRenderer renderer;
  ListTool tool;
  auto* cross = new CKluEditorTool::IroMouseCursor_Cross(&tool, &renderer);
  cross->SetPosition(POINT{50, 60});
  cross->SetOffset(POINT{3, -4});
  RECT r{};
  EXPECT_EQ(cross->GetBounds(&r), S_OK);
  // The centre is (50 + 3, 60 − 4) = (53, 56), and the bounds reach 7 pixels from it each way.
  EXPECT_TRUE(Equal(r, RECT{46, 49, 60, 63}));
  cross->Release();

  auto* drag = new CKluEditorTool::IroDragRect(&tool, &renderer);
  // S_FALSE passes SUCCEEDED, so a caller has to compare with S_OK before using the rectangle.
  EXPECT_EQ(drag->GetBounds(&r), S_FALSE);  // not valid yet
  // The corners come in crossed order, right before left, and the bounds put them in order.
  drag->SetCorners(POINT{40, 10}, POINT{20, 30});
  EXPECT_EQ(drag->GetBounds(&r), S_OK);
  EXPECT_TRUE(Equal(r, RECT{20, 10, 40, 30}));
  drag->Release();
  auto* ellipse = new CKluEditorTool::IroDragEllipse(&tool, &renderer);
  ellipse->SetRect(RECT{20, 10, 40, 30});
  EXPECT_EQ(ellipse->GetBounds(&r), S_OK);
  // The ellipse's bounds are one pixel wider on each side than the rectangle it was given, unlike
  // the drag rectangle's.
  EXPECT_TRUE(Equal(r, RECT{19, 9, 41, 31}));
  ellipse->Release();
}

}  // namespace
