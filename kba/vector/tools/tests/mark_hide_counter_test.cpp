// SPDX-License-Identifier: GPL-3.0-or-later
// A tool's exclusive-or marks kept by the hide counter across repaints: a surface repainted
// between the hide and show events (10 and 11) ends with the marks drawn exactly once on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dib_canvas.h"
#include "kba/vector/tools/base_tool.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/tools/mark_hide_counter.h"

namespace kelvo::test {
namespace {

constexpr int kSize = 100;
constexpr RECT kBounds{20, 25, 80, 70};
constexpr uint32_t kHide = 10;
constexpr uint32_t kShow = 11;
// The view repaints all of its contents, or only their top half.
constexpr uint32_t kRepaint = 0;
constexpr uint32_t kRepaintTop = 1;

// Stripes of three greys, so that a mark drawn on a repainted surface shows against them.
void PaintBackground(HDC dc, int height = kSize) {
  const COLORREF greys[] = {RGB(40, 40, 40), RGB(128, 128, 128), RGB(200, 200, 200)};
  for (int y = 0; y < height; y += 10) {
    HBRUSH brush = CreateSolidBrush(greys[(y / 10) % 3]);
    const RECT stripe{0, y, kSize, y + 10};
    FillRect(dc, &stripe, brush);
    DeleteObject(brush);
  }
}

void DrawMarks(HDC dc) {
  const int mode = SetROP2(dc, R2_NOTXORPEN);
  DrawResizeHandles(dc, kBounds);
  SetROP2(dc, mode);
}

// A tool that keeps the resize handles of a frame on the surface in exclusive-or, as an editing
// tool keeps its selection's marks; hidden twice after construction, as the tools start.
class FrameMarksTool final : public CBaseTool {
 public:
  explicit FrameMarksTool(HDC surface) : surface_(surface) {}

 protected:
  void OnHideMarks() override {
    if (hidden_.Hide()) DrawMarks(surface_);
  }
  void OnShowMarks() override {
    if (hidden_.Show()) DrawMarks(surface_);
  }

 private:
  HDC surface_;
  MarkHideCounter hidden_{2};
};

bool SameSurface(const DibCanvas& a, const DibCanvas& b) {
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

TEST(MarkHideCounter, MarksSurviveRepaintsBetweenHideAndShow) {
  DibCanvas bare(kSize, kSize), marked(kSize, kSize);
  PaintBackground(bare.dc());
  PaintBackground(marked.dc());
  DrawMarks(marked.dc());
  ASSERT_FALSE(SameSurface(bare, marked));

  struct Row {
    const char* what;
    std::vector<uint32_t> events;
    bool shown;
  };
  const Row rows[] = {
      {"shown once the start's two hides are undone", {}, true},
      {"a repaint between hide and show", {kHide, kRepaint, kShow}, true},
      {"a repaint of a part between hide and show", {kHide, kRepaintTop, kShow}, true},
      {"hidden during the repaint", {kHide, kRepaint}, false},
      {"a drag step: hidden and shown again", {kHide, kShow}, true},
      {"nested hides around repaints", {kHide, kHide, kRepaintTop, kShow, kRepaint, kShow}, true},
      {"still hidden after the inner show", {kHide, kHide, kRepaintTop, kShow}, false},
      {"a show without a hide", {kShow, kShow}, true},
      {"a repaint after an unmatched show", {kShow, kHide, kRepaintTop, kShow}, true},
  };
  for (const Row& row : rows) {
    DibCanvas surface(kSize, kSize);
    PaintBackground(surface.dc());
    auto* tool = new FrameMarksTool(surface.dc());
    tool->AddRef();
    tool->OnEvent(nullptr, kShow, nullptr);
    tool->OnEvent(nullptr, kShow, nullptr);
    for (uint32_t event : row.events) {
      if (event == kRepaint || event == kRepaintTop) {
        PaintBackground(surface.dc(), event == kRepaint ? kSize : kSize / 2);
      } else {
        tool->OnEvent(nullptr, event, nullptr);
      }
    }
    EXPECT_TRUE(SameSurface(surface, row.shown ? marked : bare)) << row.what;
    tool->Release();
  }
}

}  // namespace
}  // namespace kelvo::test
