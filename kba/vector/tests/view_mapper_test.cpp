// SPDX-License-Identifier: GPL-3.0-or-later
// A view's mapper: fits and zoom steps on hand-made pages, stored zoom states, the grid of each
// zoom and unit, grid rounding, the two rounding paths, the drawing arrays' thinning, the user
// conversions against Python's fractions, the mapper object's poly-polyline slots and the
// mappers made for derived drawing passes.
#include "kba/vector/model/view_mapper.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/tests/python_oracle.h"
#include "platform/com/hresult.h"

namespace {

// Sets up a mapper over an A4 sheet and compares its fits, zooms, grids and conversions with
// worked numbers or with Python. Document units run 25400 to the inch, and a zoom is a fraction of
// pixels per inch, so ZoomSet(25400, 2, 1) means half a pixel per unit. Most tests set a zoom
// first and then convert, since the scale and the view's corner feed the later results. Sheet,
// unit and mapper live together here because the mapper is given pointers to the other two.
struct View {
  explicit View(unsigned unit_type = 1, RECT client = {0, 0, 800, 600}) : unit(CreateUserUnit(unit_type)) {
    mapper.OInit(&sheet, unit, &client);
  }
  ~View() { DestroyUserUnit(unit); }
  CSheetUnit sheet{25400, 0, 210000, 297000, RECT{0, 0, 210000, 297000}};  // an A4 sheet and page
  CUserUnit* unit;
  CMapper mapper;
};

// The tests read the zoom rectangle and the flags through this stored state, which starts zeroed
// so that no stray bits reach a comparison.
tagORVZOOMSTATE Stored(const CMapper& mapper) {
  tagORVZOOMSTATE state{};
  mapper.StoreZoom(state);
  return state;
}

// Uses EXPECT, so one failure still reports the other edges; the line reported lies in here and
// not in the calling test.
void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(ViewMapper, ThePageFitsTheClientWithItsMargin) {
  View v;
  v.mapper.ZoomPage();
  unsigned numerator = 0, denominator = 0;
  v.mapper.ZoomGet(numerator, denominator);
  // The height limits: 540 free pixels over 297000 units, about 46 pixels per inch.
  EXPECT_EQ(numerator, 540u * 25400);
  // 540 over 297000 makes 550 units a pixel. The width would allow more, so the height decides.
  EXPECT_EQ(denominator, 297000u);
  RECT view{};
  v.mapper.GetView(&view);
  // 800 pixels show 440000 units, 600 show 330000: the page is centred in both.
  ExpectRect(view, -115000, -16500, 325000, 313500);
  POINT centre{105000, 148500};
  v.mapper.DBtoVW(&centre);
  // The middle of the page lands in the middle of the 800 by 600 client.
  EXPECT_EQ(centre.x, 400);
  EXPECT_EQ(centre.y, 300);
  RECT page{};
  v.mapper.GetVWPage(&page);
  ExpectRect(page, 209, 30, 591, 570);  // 30 pixels free above and below
  EXPECT_EQ(Stored(v.mapper).flags, 7u);

  // A fitted view refits on a new client; one zoomed otherwise keeps its scale.
  const RECT wide{0, 0, 1600, 600};
  v.mapper.SetClient(&wide);
  v.mapper.ZoomGet(numerator, denominator);
  EXPECT_EQ(numerator, 540u * 25400);
  v.mapper.GetView(&view);
  // The scale is still 550 units a pixel, so 1600 pixels show 880000 units and the page is centred
  // in them again.
  EXPECT_EQ(view.left, -(880000 - 210000) / 2);
  // An explicit zoom ends the fit. At 96 pixels an inch the 96 by 48 client below shows 25400 by
  // 12700 units from the same top left corner.
  v.mapper.ZoomSet(96, 1, 1);
  v.mapper.GetView(&view);
  const RECT smaller{0, 0, 96, 48};
  v.mapper.SetClient(&smaller);
  RECT after{};
  v.mapper.GetView(&after);
  ExpectRect(after, view.left, view.top, view.left + 25400, view.top + 12700);
}

TEST(ViewMapper, ZoomStepsShrinkAndGrowTheZoomRectangle) {
  View v(1, RECT{0, 0, 200, 100});
  const RECT z{0, 0, 800, 400};
  // The rectangle has the client's shape of 2 to 1, so it is stored as given and the steps below
  // can be followed exactly.
  v.mapper.ZoomRect(&z, 1);
  ExpectRect(Stored(v.mapper).zoom, 0, 0, 800, 400);
  // Halves both sides about the centre (400, 200), and ZoomMinus doubles them back.
  v.mapper.ZoomPlus();
  ExpectRect(Stored(v.mapper).zoom, 200, 100, 600, 300);
  v.mapper.ZoomMinus();
  ExpectRect(Stored(v.mapper).zoom, 0, 0, 800, 400);
  const POINT at{10000, 20000};
  // With a point, the halved rectangle of 400 by 200 is centred on that point instead of on the
  // old centre.
  v.mapper.ZoomPlus(&at);
  ExpectRect(Stored(v.mapper).zoom, 9800, 19900, 10200, 20100);
  v.mapper.ZoomMinusAt(&at);
  ExpectRect(Stored(v.mapper).zoom, 9600, 19800, 10400, 20200);
  // The factor comes from the heights, 297000 / 400 = 742.5; the widths would give 262.5.
  EXPECT_FLOAT_EQ(v.mapper.GetPageZoomFactor(), 297000.0f / 400);
  EXPECT_EQ(Stored(v.mapper).flags, 5u) << "zoom steps leave the fit";

  // Held inside the sheet, and a tiny rectangle widened to the client's size in units.
  const RECT outside{-5000, 290000, -4000, 300000};
  v.mapper.ZoomRect(&outside, 0);
  // The rectangle is moved, not cut: 5000 to the right and 3000 up, still 1000 by 10000.
  ExpectRect(Stored(v.mapper).zoom, 0, 287000, 1000, 297000);
  View big;
  const RECT tiny{1000, 1000, 1010, 1010};
  big.mapper.ZoomRect(&tiny, 1);
  // The 10 by 10 rectangle grows about its own centre to 802 by 602 units, just over the client's
  // 800 by 600 pixels.
  ExpectRect(Stored(big.mapper).zoom, 1000 - 396, 1000 - 296, 1010 + 396, 1010 + 296);
  EXPECT_LE(big.mapper.absDBtoVW(1000), 1000) << "at most about a pixel per unit";
}

TEST(ViewMapper, ZoomStatesRestoreOnlyWhenValid) {
  View v;
  v.mapper.ZoomSheet();
  const tagORVZOOMSTATE sheet = Stored(v.mapper);
  EXPECT_EQ(sheet.flags, 7u);
  const RECT part{50000, 50000, 60000, 60000};
  // Puts the mapper in a state unlike the saved one, so that a restore, or its refusal, shows.
  v.mapper.ZoomRect(&part, 0);
  const tagORVZOOMSTATE zoomed = Stored(v.mapper);
  EXPECT_EQ(zoomed.flags, 1u);
  unsigned numerator = 0, denominator = 0, n2 = 0, d2 = 0;
  v.mapper.ZoomGet(numerator, denominator);

  tagORVZOOMSTATE invalid = sheet;
  // Just this bit is cleared. The rectangle is still the sheet's, so a restore that overlooked the
  // flag would change the scale checked next.
  invalid.flags &= ~kZoomStateValid;
  v.mapper.RestoreZoom(invalid);
  v.mapper.ZoomGet(n2, d2);
  EXPECT_EQ(n2, numerator);
  EXPECT_EQ(d2, denominator);
  EXPECT_EQ(Stored(v.mapper).flags, 1u);

  v.mapper.RestoreZoom(sheet);
  EXPECT_EQ(Stored(v.mapper).flags, 7u);
  ExpectRect(Stored(v.mapper).zoom, sheet.zoom.left, sheet.zoom.top, sheet.zoom.right, sheet.zoom.bottom);
  v.mapper.RestoreZoom(zoomed);
  // The scale comes back as the same numerator and denominator, not merely as an equal ratio.
  v.mapper.ZoomGet(n2, d2);
  EXPECT_EQ(n2, numerator);
  EXPECT_EQ(d2, denominator);
}

TEST(ViewMapper, TheGridIsTheLargestRoundStepWithinAPixel) {
  const struct {
    unsigned unit, numerator, denominator;
    // The snapped values fit one rule: add a step, then cut toward zero to a multiple. With a step
    // of 500, 999 becomes 1499 and gives 1000, 1000 gives 1500, and -1200 becomes -700 and gives
    // -500.
    int probe, snapped;
  } cases[] = {
      {1, 96, 1, 150, 200},        // 0.265 mm a pixel: 0.2 mm
      {3, 96, 1, 100, 254},        // 0.0104 in: 0.01 in
      {4, 96, 1, 100, 176},        // 0.75 pt: 0.5 pt
      {1, 25400, 600, 1000, 1500}, // 0.6 mm: 0.5 mm, a point on a line moves a full step
      {1, 25400, 600, 999, 1000},
      {1, 25400, 600, -300, 0},
      {1, 25400, 600, -1200, -500},
      {6, 96, 1, 100, 264},        // 1.0016 pixels: 1 pixel
      {5, 96, 1, 100, 211},        // 0.0626 pica: 0.05 pica
  };
  for (const auto& c : cases) {
    View v(c.unit);
    v.mapper.ZoomSet(c.numerator, c.denominator, 1);
    const POINT in{c.probe, c.probe};
    POINT out{};
    int dx = 0, dy = 0;
    // With 1 and 0 as the last arguments x moves and y stays, so dy is 0 and dx is the distance
    // moved.
    ASSERT_EQ(v.mapper.InteliRound(&in, &out, dx, dy, 1, 0), 1) << c.unit << ' ' << c.probe;
    EXPECT_EQ(out.x, c.snapped) << c.unit << ' ' << c.numerator << '/' << c.denominator << ' ' << c.probe;
    EXPECT_EQ(out.y, c.probe);
    EXPECT_EQ(dx, c.snapped - c.probe);
    EXPECT_EQ(dy, 0);
    // The embedded mapper snaps with the same grid.
    POINT snapped{};
    v.mapper.GetOrvMapper()->SnapToGrid(&in, &snapped, nullptr, 1, 0);
    EXPECT_EQ(snapped.x, c.snapped);
  }
  View v;
  v.mapper.ZoomSet(25400, 600, 1);
  const POINT origin{100, 0}, in{1000, 0};
  v.mapper.SetOrigin(&origin);
  POINT out{};
  int dx = 0, dy = 0;
  v.mapper.InteliRound(&in, &out, dx, dy, 1, 1);
  // The grid is counted from the origin: 1000 - 100 = 900 snaps to 1000, and adding 100 back gives
  // 1100. Counted from 0 the result would be 1500.
  EXPECT_EQ(out.x, 1100);
}

TEST(ViewMapper, SingleCoordinatesAndPointsRoundDifferently) {
  View v;
  v.mapper.ZoomSet(25400, 2, 1);  // half a pixel per unit, view and client at 0
  // -5 units are -2.5 pixels. A single coordinate rounds the half away from zero, to -3, while the
  // point below rounds it upward, to -2. For 5 both give 3, so the difference shows on negative
  // halves.
  EXPECT_EQ(v.mapper.DBtoVWx(-5), -3);
  POINT p{-5, 5};
  v.mapper.DBtoVW(&p);
  EXPECT_EQ(p.x, -2);
  EXPECT_EQ(p.y, 3);
  EXPECT_EQ(v.mapper.DBtoVWy(5), 3);
  EXPECT_EQ(v.mapper.VWtoDBx(-3), -6);
  EXPECT_EQ(v.mapper.absVWtoDB(7), 14);
  RECT r{2, 4, 10, 20};
  v.mapper.DBtoVW(&r);
  ExpectRect(r, 1, 2, 5, 10);
  v.mapper.VWtoDB(&r);
  ExpectRect(r, 2, 4, 10, 20);
  const POINT moved{100, 50};
  v.mapper.MoveView(moved.x, moved.y);
  // MoveView puts the given document point at the client's corner, so 100 maps to 0 and pixel 0
  // maps back to 50 in y.
  EXPECT_EQ(v.mapper.DBtoVWx(100), 0);
  EXPECT_EQ(v.mapper.VWtoDBy(0), 50);
}

TEST(ViewMapper, DrawingArraysThinOutPointsWithinAPixel) {
  View v;
  v.mapper.ZoomSet(25400, 1, 1);  // a pixel per unit
  const RECT view{100, 200, 900, 800};
  v.mapper.SetView(&view);
  // In pixels the points hold single steps, a jump of 8 and 10, and two exact repeats, one of them
  // at the end, so each kind of thinning has something to remove.
  const std::vector<POINT> src{{100, 200}, {101, 200}, {102, 200}, {102, 200}, {110, 210}, {111, 211}, {111, 211}};
  const struct {
    // Dropping takes out repeated points and leaves 5 of 7. Reducing also takes out (1, 0), which
    // lies within a pixel of both neighbours, and leaves 4. At a pixel per unit the two offset
    // forms agree.
    int reduce, drop, dx;
    bool in_document;
    std::vector<POINT> want;
  } cases[] = {
      {0, 0, 0, false, {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {10, 10}, {11, 11}, {11, 11}}},
      {0, 1, 0, false, {{0, 0}, {1, 0}, {2, 0}, {10, 10}, {11, 11}}},
      {1, 0, 0, false, {{0, 0}, {2, 0}, {10, 10}, {11, 11}}},
      {1, 1, 0, false, {{0, 0}, {2, 0}, {10, 10}, {11, 11}}},
      {0, 0, 5, false, {{5, 5}, {6, 5}, {7, 5}, {7, 5}, {15, 15}, {16, 16}, {16, 16}}},
      {0, 0, 5, true, {{5, 5}, {6, 5}, {7, 5}, {7, 5}, {15, 15}, {16, 16}, {16, 16}}},
  };
  for (const auto& c : cases) {
    // Given the size of the source, since without thinning as many points come out as go in.
    std::vector<POINT> dst(src.size());
    const int written = c.in_document
                            ? v.mapper.DBtoVWArrayE(src.data(), static_cast<int>(src.size()), dst.data(), c.dx, c.dx,
                                                    c.reduce, c.drop)
                            : v.mapper.DBtoVWArray(src.data(), static_cast<int>(src.size()), dst.data(), c.dx, c.dx,
                                                   c.reduce, c.drop);
    ASSERT_EQ(written, static_cast<int>(c.want.size())) << c.reduce << c.drop;
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(dst[i].x, c.want[i].x) << c.reduce << c.drop << ' ' << i;
      EXPECT_EQ(dst[i].y, c.want[i].y) << c.reduce << c.drop << ' ' << i;
    }
  }
  // A middle point is dropped only within a pixel of both neighbours in both axes.
  const struct {
    std::vector<POINT> src;
    // The first run loses its middle point although its ends are two pixels apart. In the next
    // two, one axis moves by 2 and the point stays. In the last the equal ends are both kept, as
    // they are not neighbours in the source.
    int kept;
  } runs[] = {{{{100, 200}, {101, 201}, {102, 202}}, 2}, {{{100, 200}, {101, 202}, {102, 204}}, 3},
              {{{100, 200}, {102, 201}, {104, 202}}, 3}, {{{100, 200}, {101, 201}, {100, 200}}, 2}};
  for (const auto& run : runs) {
    std::vector<POINT> dst(run.src.size());
    EXPECT_EQ(v.mapper.DBtoVWArray(run.src.data(), static_cast<int>(run.src.size()), dst.data(), 0, 0, 1, 0), run.kept)
        << run.src[1].x << ',' << run.src[1].y;
  }
  // The offset counts in units before the scale in the E form, in pixels after it otherwise.
  v.mapper.ZoomSet(25400, 2, 1);
  const POINT one{100, 200};
  POINT plain{}, early{};
  // The point is the view's corner, so just the offset is left: 10 pixels here, but 10 units at
  // half a pixel each, or 5, in the E form.
  v.mapper.DBtoVWArray(&one, 1, &plain, 10, 10, 0, 0);
  v.mapper.DBtoVWArrayE(&one, 1, &early, 10, 10, 0, 0);
  EXPECT_EQ(plain.x, 10);
  EXPECT_EQ(early.x, 5);
  const int xs[2] = {100, 300};
  int mapped[2] = {};
  // This form also adds its offset before the scale: (100 - 100 + 20) / 2 = 10 and (300 - 100 +
  // 20) / 2 = 110.
  EXPECT_EQ(v.mapper.DBtoVWArrayX(xs, 2, mapped, 20), 2);
  EXPECT_EQ(mapped[0], 10);
  EXPECT_EQ(mapped[1], 110);
}

// Recomputes both directions from the exact value of each double. The helper takes the nearest
// whole number when the product is within a billionth of it, relative to its size, and cuts toward
// zero otherwise, so that 1.001 times 1000, slightly less in binary, still counts as 1001.
constexpr char kUserUnits[] = R"(
import sys
from fractions import Fraction as F
def whole(v):
    n = round(v)
    if abs(v - n) <= F(1, 10**9) * max(1, abs(v)): return n
    return int(v)
bad = 0
for line in open(sys.argv[1]):
    num, den, x, ox, db, d, us = line.split()
    num, den, ox, d = int(num), int(den), int(ox), int(d)
    want_db = whole(num * F(float(x)) * 25400 / den) + ox
    want_us = F(den) * (d - ox) / (25400 * num)
    if want_db != int(db) or abs(F(float(us)) - want_us) > abs(want_us) * F(1, 10**14):
        bad += 1; print(line.strip(), want_db, float(want_us))
print('bad', bad)
)";

TEST(ViewMapper, UserConversionsAgreeWithFractions) {
  std::mt19937 random(29145);
  std::ostringstream cases;
  cases.precision(17);
  for (unsigned type = 1; type <= 6; ++type) {
    View v(type);
    for (int i = 0; i < 200; ++i) {
      // The y origin stays 0 because just the x conversions are written out below.
      const POINT origin{static_cast<LONG>(random() % 20001) - 10000, 0};
      v.mapper.SetOrigin(&origin);
      // Typed decimals with up to three places, and any double.
      const double x = i % 2 ? static_cast<double>(static_cast<int>(random() % 200001) - 100000) / 1000
                             : std::uniform_real_distribution<double>(-500, 500)(random);
      const int d = static_cast<int>(random() % 2000001) - 1000000;
      // A null unit means the mapper's own, so its ratio is what Python gets. Seventeen digits let
      // it read back the same doubles.
      cases << v.unit->numerator << ' ' << v.unit->denominator << ' ' << x << ' ' << origin.x << ' '
            << v.mapper.UStoDBx(x, nullptr) << ' ' << d << ' ' << v.mapper.DBtoUSx(d, nullptr) << '\n';
    }
  }
  EXPECT_EQ(PythonVerdict(kUserUnits, cases.str()), "bad 0\n");

  View v;
  EXPECT_EQ(v.mapper.absUStoDB(1.001, nullptr), 1001) << "a typed decimal keeps its whole units";
  CUserUnit* inch = CreateUserUnit(3);
  // A unit passed in replaces the mapper's millimetres for this call: half an inch is 12700 units,
  // and the sign is kept.
  EXPECT_EQ(v.mapper.absUStoDB(-0.5, inch), -12700);
  // The fields run left, right, top, bottom, unlike a RECT, so 2 becomes the right edge of 2000
  // and 3 the top of 3000.
  const tagFCRECT user{1, 2, 3, 4};
  const RECT r = v.mapper.UStoDB(&user, nullptr);
  ExpectRect(r, 1000, 3000, 2000, 4000);
  v.mapper.ZoomSet(25400, 10, 1);
  // At ten units a pixel, 10 mm are 10000 units and 1000 pixels. In the last check below 254
  // pixels are 2540 units, a tenth of an inch.
  EXPECT_EQ(v.mapper.UStoVWx(10, nullptr), 1000);
  EXPECT_DOUBLE_EQ(v.mapper.VWtoUSy(1000, nullptr), 10);
  EXPECT_DOUBLE_EQ(v.mapper.absVWtoUS(254, inch), 0.1);
  DestroyUserUnit(inch);
}

TEST(ViewMapper, DerivedMappersTakeTheParametersAndFollowWhenAsked) {
  View v;
  v.mapper.ZoomSet(25400, 4, 1);
  const POINT origin{30, 40};
  v.mapper.SetOrigin(&origin);
  // The first argument asks the new mapper to follow later changes of the view's mapper, the
  // second locks it against changes made through its own interface.
  IOrvMapper* following = v.mapper.CreateOrvMapper(1, 0);
  IOrvMapper* locked = v.mapper.CreateOrvMapper(0, 1);
  ASSERT_TRUE(following && locked);
  const int x = 400;
  int out = 0;
  following->ConvertCoords(&x, &out, 1, 0);
  EXPECT_EQ(out, 100);
  POINT got{};
  locked->GetOrigin(&got);
  EXPECT_EQ(got.x, 30);
  EXPECT_EQ(locked->Modify(nullptr, nullptr, nullptr, nullptr, 2), E_UNEXPECTED);
  EXPECT_EQ(locked->SaveState(1), E_UNEXPECTED);
  // An unlocked mapper refuses this with another code than the lock's, so the two causes can be
  // told apart.
  EXPECT_EQ(following->SaveState(0), E_FAIL);

  // The zoom changes after both mappers exist. The follower now gives 400 for 400 units, while the
  // locked one keeps the quarter scale it was made with and still gives 100.
  v.mapper.ZoomSet(25400, 1, 1);
  const POINT moved{5, 6};
  v.mapper.SetOrigin(&moved);
  following->ConvertCoords(&x, &out, 1, 0);
  EXPECT_EQ(out, 400);
  following->GetOrigin(&got);
  EXPECT_EQ(got.y, 6);
  locked->ConvertCoords(&x, &out, 1, 0);
  EXPECT_EQ(out, 100);
  following->Release();
  locked->Release();
}

TEST(ViewMapper, RectilinearMappersAndPolyPolylineSlots) {
  View v;
  v.mapper.ZoomSet(25400, 4, 1);
  IOrvMapper* mapper = v.mapper.GetOrvMapper();
  EXPECT_EQ(mtIsMapperRectilinear(mapper), 1);
  EXPECT_EQ(mtIsMapperRectilinear(nullptr), 0);
  // Neither following nor locked, so Modify is accepted and the embedded mapper stays as it was.
  IOrvMapper* turned = v.mapper.CreateOrvMapper(0, 0);
  tagTRANSFORMMATRIX2D rotation;
  mtMakeRotationMatrix(&rotation, nullptr, 0, 0, 30);
  turned->Modify(&rotation, nullptr, nullptr, nullptr, 1);
  EXPECT_EQ(mtIsMapperRectilinear(turned), 0);
  // The second rotation is added to the first, 30 + 150 = 180 degrees, so the sides lie along the
  // axes again.
  mtMakeRotationMatrix(&rotation, nullptr, 0, 0, 150);
  turned->Modify(&rotation, nullptr, nullptr, nullptr, 1);
  EXPECT_EQ(mtIsMapperRectilinear(turned), 1) << "a half turn keeps each side on its axis";
  turned->Release();

  POINT points[3] = {{0, 0}, {400, 0}, {400, 800}};
  int32_t kinds[3] = {kKindLine, kKindLine, kKindEnd};
  // This line borrows the arrays on the stack, so it is not handed to FreeMegaline; the copies
  // made by the calls below are.
  tagMEGAPLINE_RT line{points, kinds, 3, 1};
  const tagMEGAPPLINE_RT mppl{&line, 1};
  tagMEGAPPLINE_RT* copy = nullptr;
  ASSERT_EQ(mapper->TransformMegaline(&mppl, &copy, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(copy->lines[0].points[2].y, 200);
  EXPECT_EQ(copy->lines[0].kinds[2], kKindEnd);
  EXPECT_EQ(copy->lines[0].flags, 1u);
  // Maps the copy back through the quarter scale, 200 to 800, which leaves it equal to the source
  // because these coordinates divide by 4 evenly.
  ASSERT_EQ(mapper->TransformMegalineInPlace(copy, nullptr, nullptr, kMapToDocument), S_OK);
  EXPECT_EQ(ComparePPLines(copy, &mppl, 0), 1);
  tagFMEGAPPLINE_RT* floats = MegaPPLineToFMegaPPLine(copy);
  tagFMEGAPPLINE_RT* mapped = nullptr;
  const tagTRANSFORMMATRIX2D shift{1, 0, 0, 1, 0.25, 0};
  ASSERT_EQ(mapper->TransformFloatMegaline(floats, &mapped, nullptr, &shift, 0), S_OK);
  // The matrix in this position acts after the scale: 400 / 4 + 0.25 = 100.25.
  EXPECT_FLOAT_EQ(mapped->lines[0].points[1].x, 100.25f);
  ASSERT_EQ(mapper->TransformFloatMegalineInPlace(floats, &shift, nullptr, kMapLengths), S_OK);
  // The matrix in the first position acts before the scale: (400 + 0.25) / 4 = 100.0625.
  EXPECT_FLOAT_EQ(floats->lines[0].points[1].x, 100.0625f);
  EXPECT_FLOAT_EQ(floats->lines[0].points[0].x, 0.0625f);
  EXPECT_EQ(mapper->TransformMegaline(nullptr, &copy, nullptr, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(mapper->FreeMegaline(copy), S_OK);
  EXPECT_EQ(mapper->FreeMegaline(floats), S_OK);
  EXPECT_EQ(mapper->FreeMegaline(mapped), S_OK);

  const tagFRECT square{0, 0, 10, 10};
  tagFRECT box{};
  const tagTRANSFORMMATRIX2D swap{0, 1, 1, 0, 0, 0};
  // The matrix swaps x and y, and the bounding box is taken of the result; the scale then makes 10
  // into 2.5.
  mapper->TransformFloatRects(&square, &box, 1, &swap, nullptr, kMapBoundingBox | kMapLengths);
  EXPECT_FLOAT_EQ(box.right, 2.5f);
  mapper->TransformFloatRects(&square, &box, 1, nullptr, nullptr, kMapToDocument | kMapGrow | kMapLengths);
  EXPECT_FLOAT_EQ(box.left, -1);
  // Toward the document 10 becomes 40, and growing moves each edge out by 1, to -1 and 41.
  EXPECT_FLOAT_EQ(box.bottom, 41);
  const int coords[2] = {1, 3};
  float out[2] = {};
  ASSERT_EQ(mapper->ConvertCoordsToFloat(coords, out, 2, 0), S_OK);
  EXPECT_FLOAT_EQ(out[1], 0.75f);
  // The conversion to float works from document to view alone, so the opposite direction is
  // refused as a bad argument.
  EXPECT_EQ(mapper->ConvertCoordsToFloat(coords, out, 2, kMapToDocument), E_INVALIDARG);
}

}  // namespace
