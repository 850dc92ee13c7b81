// SPDX-License-Identifier: GPL-3.0-or-later
// The paper and the printer's marks on a white canvas of 4 pixels a millimetre: the strip of a
// narrow page widened and moved out, the colour bar's patches and label on each plate, crop
// marks alone drawing nothing else, the screen's paper with its shadow, frame and surround, and
// the date as the marks write it.
#include "vexport/view/paper_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "vexport/model/color.h"
#include "vexport/view/tests/page_fixture.h"
#include "vexport/view/view_marks.h"

namespace {

using namespace vexport;
using namespace vexport::view;
using vexport::view::test::Canvas;
using vexport::view::test::kMm;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 300 x 250 mm sheet whose 100 x 80 mm page lies at (100, 85) mm, shown from the sheet's corner
// at 4 pixels a millimetre on a 1000 x 760 canvas: the page spans pixels (400, 340) to (800, 660).
struct MarkCanvas {
  CSheetUnit sheet;
  tagUNIT unit{kUnitMillimetre, nullptr, nullptr, 127, 5, 1};
  CScrMapper* mapper = new CScrMapper;
  Canvas canvas{1000, 760};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, canvas.bitmap);
  MarkCanvas() {
    sheet.width = 300 * kMm;
    sheet.height = 250 * kMm;
    sheet.page = {100 * kMm, 85 * kMm, 200 * kMm, 165 * kMm};
    const RECT client{0, 0, 1000, 760};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(1016, 10, 0);
    const RECT view{0, 0, 200 * kMm, 150 * kMm};
    mapper->SetView(&view);
  }
  ~MarkCanvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    mapper->Release();
  }
  void Draw(uint32_t flags, int32_t plate = 1, int32_t kind = 3) {
    MarkJob job{mapper, nullptr, DeviceType{kind, plate, 1, 1, 0}, flags, {nullptr, 1, 1}, nullptr, nullptr, {}};
    DrawMarks(dc, job);
  }
  // The box of every pixel that is not white, or none.
  RECT Inked() const {
    RECT box{1000, 760, -1, -1};
    for (int y = 0; y < 760; ++y)
      for (int x = 0; x < 1000; ++x)
        if (canvas.At(x, y) != kWhite)
          box = {std::min(box.left, static_cast<LONG>(x)), std::min(box.top, static_cast<LONG>(y)),
                 std::max(box.right, static_cast<LONG>(x)), std::max(box.bottom, static_cast<LONG>(y))};
    return box;
  }
  bool AnyInk(RECT r) const {
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        if (canvas.At(x, y) != kWhite) return true;
    return false;
  }
};

TEST(PaperMarksTest, ANarrowPagesStripIs140MillimetresWideCentredAndMovedOut) {
  MarkCanvas m;
  m.Draw(kMarkColourBar);
  // 5 mm steps of 20 pixels: the strip 320..880 (28 steps about the page's centre at 600), its
  // top 3 steps above the page at 280; the patches run from one step inside each end, two and
  // one step above the strip's top.
  const RECT inked = m.Inked();
  EXPECT_EQ(inked.left, 340);
  EXPECT_EQ(inked.right, 860);
  EXPECT_EQ(inked.top, 240);
  EXPECT_EQ(inked.bottom, 259);
  EXPECT_EQ(m.canvas.At(350, 250), RGB(0, 0, 0)) << "the first grey patch is black";
  EXPECT_EQ(m.canvas.At(410, 250), RGB(76, 76, 76)) << "the fourth is 76";
}

struct PlateCase {
  int32_t plate;
  COLORREF cyan_patch;
  bool label;
};

TEST(PaperMarksTest, TheColourBarShowsEachPlatesShareAndNamesThePlate) {
  const PlateCase cases[] = {
      {1, CMYKtoRGB(PackCmyk(100, 0, 0, 0)), false},
      {2, RGB(0, 0, 0), true},
      {4, kWhite, true},
  };
  for (const PlateCase& c : cases) {
    SCOPED_TRACE(c.plate);
    MarkCanvas m;
    m.Draw(kMarkColourBar, c.plate);
    EXPECT_EQ(m.canvas.At(850, 250), c.cyan_patch) << "the first patch from the right, cyan";
    EXPECT_EQ(m.AnyInk({562, 240, 632, 262}), c.label) << "the plate's name left of the colour patches";
  }
}

TEST(PaperMarksTest, CropMarksAloneDrawOnlyTheirEightLines) {
  MarkCanvas m;
  m.Draw(kMarkCrop);
  // Each line starts 3 mm (12 pixels) outside its corner and is 6 mm (24 pixels) long.
  const RECT lines[] = {{364, 340, 388, 341}, {400, 304, 401, 328}, {812, 340, 836, 341}, {800, 304, 801, 328},
                        {364, 660, 388, 661}, {400, 672, 401, 696}, {812, 660, 836, 661}, {800, 672, 801, 696}};
  for (const RECT& line : lines) EXPECT_TRUE(m.AnyInk(line)) << line.left << "," << line.top;
  for (int y = 0; y < 760; ++y)
    for (int x = 0; x < 1000; ++x) {
      if (m.canvas.At(x, y) == kWhite) continue;
      const bool on_a_line = std::any_of(std::begin(lines), std::end(lines), [&](const RECT& r) {
        return x >= r.left - 1 && x <= r.right && y >= r.top - 1 && y <= r.bottom;
      });
      ASSERT_TRUE(on_a_line) << "ink at " << x << "," << y;
    }
}

struct GridMarks : CViewMarks {
  int grids = 0;
  void DrawGrid(HRGN) override { ++grids; }
};

struct ProbeCase {
  POINT at;
  COLORREF colour;
  const char* what;
};

TEST(PaperMarksTest, TheScreensPaperHasItsShadowFrameAndSurround) {
  MarkCanvas m;
  // Shown from 150 mm on, the client reaches beyond the sheet's right edge.
  const RECT view{150 * kMm, 0, 350 * kMm, 150 * kMm};
  m.mapper->SetView(&view);
  // The page now spans pixels (-200, 340) to (200, 660); the sheet ends at pixel 600.
  CColor paper(RGB(250, 240, 200));
  auto* device = new CDirectDevice(m.dc, m.mapper);
  GridMarks grid;
  tagMARKSETTINGS settings{0, 0, 1, 0, nullptr, 0, 0, 0, 0};
  DrawPaper(device, nullptr, &paper, &settings, &grid);
  EXPECT_EQ(grid.grids, 1) << "the marks draw the grid on the paper";
  const ProbeCase probes[] = {
      {{100, 500}, RGB(250, 240, 200), "the page in the paper colour"},
      {{199, 500}, RGB(0, 0, 0), "the frame inside the page's right edge"},
      {{202, 500}, RGB(192, 192, 192), "the shadow right of the page"},
      {{202, 342}, kWhite, "no shadow at the page's top corner"},
      {{100, 662}, RGB(192, 192, 192), "the shadow under the page"},
      {{300, 500}, kWhite, "the sheet beyond the page"},
      {{700, 500}, RGB(255, 255, 192), "the surround beyond the sheet"},
      {{599, 500}, RGB(0, 0, 0), "the sheet's frame inside its edge"},
  };
  for (const ProbeCase& p : probes) EXPECT_EQ(m.canvas.At(p.at.x, p.at.y), p.colour) << p.what;

  device->GetDeviceType()->kind = 4;
  DrawPaper(device, nullptr, &paper, &settings, &grid);
  EXPECT_EQ(grid.grids, 1) << "a printer draws no grid";
  device->Release();
}

TEST(PaperMarksTest, TheDateIsDayMonthYearAndTimeWithoutLeadingZeros) {
  std::tm when{};
  when.tm_mday = 5;
  when.tm_mon = 2;
  when.tm_year = 111;
  when.tm_hour = 9;
  when.tm_min = 7;
  EXPECT_EQ(FormatMarkDate(when), "5/3/2011, 9:7");
}

}  // namespace
