// SPDX-License-Identifier: GPL-3.0-or-later
// The creation tools' exclusive-or figures during real drags on a page document's view, drawn
// onto a memory surface instead of the view's window: while the pointer is held the surface
// shows one figure, and once the drag ends the surface is as it was (every figure drawn has
// been drawn a second time).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kba/vector/render/paint_server.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tools/std_shape_create_tool.h"
#include "kba/vector/tools/table_create_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {
namespace {

// A creation tool whose figure goes to the memory surface.
template <typename Tool>
class OnSurface final : public Tool {
 public:
  explicit OnSurface(HDC surface) : surface_(surface) {}

 protected:
  HRESULT BeginMarks(HDC) override { return Tool::BeginMarks(surface_); }
  void EndMarks(HDC) override { Tool::EndMarks(surface_); }
  void DrawMarks(HDC, IOrvMapper* mapper, POINT start, POINT current) override {
    Tool::DrawMarks(surface_, mapper, start, current);
  }

 private:
  HDC surface_;
};

long Lit(const DibCanvas& surface) {
  long lit = 0;
  for (int y = 0; y < kViewHeight; ++y)
    for (int x = 0; x < kViewWidth; ++x) lit += surface.At(x, y) != 0;
  return lit;
}

class CreationMarksTest : public CreationTest {
 protected:
  void AddShape(int32_t index) {
    uint8_t start[28]{};
    std::memcpy(start + 24, &index, 4);
    auto* tool = new OnSurface<CStdShapeCreateTool>(surface_.dc());
    tool->AddRef();
    Add(tool, start);
  }
  DibCanvas surface_{kViewWidth, kViewHeight};
};

constexpr POINT kA = ViewPoint(100, 80), kB = ViewPoint(220, 160), kC = ViewPoint(180, 200);

TEST_F(CreationMarksTest, OneFigureWhileDraggingNoneAfterwards) {
  struct Row {
    const char* what;
    int32_t index;
    std::function<void()> before;
  };
  const Row rows[] = {
      {"rectangle", 0, [] {}},
      {"rounded rectangle",
       0,
       [this] {
         commands_->Answer<int32_t>(22, 8000);
         commands_->Answer<int32_t>(18, 2);
       }},
      {"arc of an ellipse, with the rest of it dotted",
       2,
       [this] {
         commands_->Answer<float>(26, 0.5f);
         commands_->Answer<float>(27, 4.0f);
       }},
      {"star", 4, [] {}},
      {"star turned by its radius, with the radius line and its handles", 4,
       [this] { Key(kToolModifierDown, 0x1); }},
      {"template shape", 7, [] {}},
      {"calendar", 10, [] {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    commands_->answers.clear();
    AddShape(row.index);
    row.before();
    Mouse(kToolLeftDown, kA);
    Mouse(kToolMouseMove, kC);
    Mouse(kToolMouseMove, kB);
    EXPECT_GT(Lit(surface_), 100) << "the figure is shown";
    Mouse(kToolMouseMove, kC);
    const long at_c = Lit(surface_);
    Mouse(kToolMouseMove, kB);
    Mouse(kToolMouseMove, kC);
    EXPECT_EQ(Lit(surface_), at_c) << "each step erases the figure before";
    Mouse(kToolLeftUp, kC);
    EXPECT_EQ(Lit(surface_), 0) << "nothing left after the drag";
  }
}

TEST_F(CreationMarksTest, ThePlainFrameLightsItsOutlineOnce) {
  auto* tool = new OnSurface<CTableCreateTool>(surface_.dc());
  tool->AddRef();
  Add(tool);
  Mouse(kToolLeftDown, kA);
  Mouse(kToolMouseMove, kB);
  // The snapped corners in pixels; the four sides of the outline share their corners.
  const POINT s = SnapOf(kA), e = SnapOf(kB);
  const long w = (e.x - s.x + kUnitsPerPixel / 2) / kUnitsPerPixel, h = (e.y - s.y + kUnitsPerPixel / 2) / kUnitsPerPixel;
  EXPECT_EQ(Lit(surface_), 2 * (w + h));
  Key(kToolKey, kToolKeyEscape);
  EXPECT_EQ(Lit(surface_), 0);
}

}  // namespace
}  // namespace kelvo::test
