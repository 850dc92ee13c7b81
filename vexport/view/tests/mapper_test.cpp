// SPDX-License-Identifier: GPL-3.0-or-later
// The screen mapper: its rounding (add 0.4999999, truncate toward zero), user units, the array
// conversions with their simplification, the zoom fitting and snapping, and its notifications.
#include "vexport/view/mapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vexport::view::CMapperNotify;
using vexport::view::CScrMapper;
using vexport::CSheetUnit;
using vexport::tagUNIT;
using vexport::tagBOUNDRECT;
using vexport::view::tagFCRECT;
using vexport::view::tagZOOMSTATE;

// One unit is the fourth value over the fifth in inches.
tagUNIT Millimetre() { return {vexport::kUnitMillimetre, nullptr, nullptr, 5, 127, vexport::kMetric}; }
tagUNIT Inch() { return {vexport::kUnitInch, nullptr, nullptr, 1, 1, vexport::kImperial}; }

// A mapper on a sheet of the given resolution at zoom num/den: its scale is num/(res*den).
struct MapperFixture {
  // The mapper is given the addresses of sheet and unit, so both must outlive it; the destructor
  // releases it before these members go.
  CSheetUnit sheet;
  tagUNIT unit = Millimetre();
  // Held by reference count, so the fixture ends with Release rather than delete.
  CScrMapper* mapper = new CScrMapper;

  explicit MapperFixture(uint32_t resolution = 25400, RECT client = {0, 0, 1000, 800}) {
    // At the default 25400 units to the inch one millimetre is 1000 document units, which keeps
    // the expected numbers round.
    sheet.resolution_x = sheet.resolution_y = resolution;
    // The page is 2000000 by 2800000 units and starts away from the sheet's corner, so a mix-up of
    // page and sheet shows in the results.
    sheet.page = {100000, 100000, 2100000, 2900000};
    mapper->OInit(&sheet, &unit, &client);
  }
  ~MapperFixture() { mapper->Release(); }
  // Reads the rectangle last asked for out of the saved zoom state. It is not the visible view,
  // which also depends on the client's proportions.
  RECT Requested() const {
    tagZOOMSTATE state;
    mapper->StoreZoom(&state);
    return state.requested;
  }
};

void ExpectRect(const RECT& actual, const RECT& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

TEST(Mapper, RoundsByAddingJustUnderAHalfAndTruncating) {
  MapperFixture f(10);
  // 5 / (10 * 1) = 0.5.
  f.mapper->ZoomSet(5, 1, 0);  // half a pixel per document unit
  struct Case {
    int32_t units;
    int32_t pixels;
  };
  // 1.5 -> 1 and 2.5 -> 2 (just under a half), -1.5 -> -1 (toward zero).
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {-1, 0}, {-3, -1}, {-4, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(f.mapper->absDBtoVWx(c.units), c.pixels) << c.units;
    EXPECT_EQ(f.mapper->absDBtoVWy(c.units), c.pixels) << c.units;
  }
  // Pixels back to document units truncate alone.
  EXPECT_EQ(f.mapper->absVWtoDBx(3), 6);
  EXPECT_EQ(f.mapper->absVWtoDBy(-3), -6);
}

TEST(Mapper, ConvertsPointsAndRectanglesThroughViewAndClient) {
  MapperFixture f(10, {7, 9, 507, 409});
  f.mapper->ZoomSet(5, 1, 0);
  // The view's 1000 by 800 units exactly fill the 500 by 400 pixel client at half a pixel a unit.
  // A point loses the view's corner, is scaled, then gains the client's: (110 - 100) / 2 + 7 = 12.
  const RECT view{100, 200, 1100, 1000};
  f.mapper->SetView(&view);
  const POINT p{110, 230};
  const POINT screen = f.mapper->DocToScreen(&p);
  EXPECT_EQ(screen.x, 5 + 7);
  EXPECT_EQ(screen.y, 15 + 9);
  const POINT back = f.mapper->VWtoDB(&screen);
  EXPECT_EQ(back.x, 110);
  EXPECT_EQ(back.y, 230);
  // Each edge is rounded by itself: the right one is 1.5 pixels, rounded to 1, plus 7, and the
  // bottom one 2.5, rounded to 2, plus 9.
  const RECT doc{100, 200, 103, 205};
  ExpectRect(f.mapper->DocToScreenRect(&doc), {7, 9, 8, 11});
}

TEST(Mapper, ConvertsUserUnitsFromTheOrigin) {
  MapperFixture f;
  const POINT origin{500, -250};
  f.mapper->SetOrigin(&origin);
  const tagUNIT inch = Inch();
  // The abs conversions ignore the origin and so suit lengths; the others add it, as in 2 * 1000 +
  // 500 = 2500 for x and 2 * 1000 - 250 = 1750 for y.
  EXPECT_EQ(f.mapper->absUStoDBx(1.0), 1000);  // one millimetre at 25400 per inch
  EXPECT_EQ(f.mapper->absUStoDBy(0.0019), 1);  // truncated
  EXPECT_EQ(f.mapper->absUStoDBx(1.0, &inch), 25400);
  EXPECT_EQ(f.mapper->UStoDBx(2.0), 2500);
  EXPECT_EQ(f.mapper->UStoDBy(2.0), 1750);
  EXPECT_DOUBLE_EQ(f.mapper->DBtoUSx(2500), 2.0);
  EXPECT_DOUBLE_EQ(f.mapper->DBtoUSy(1750), 2.0);
  EXPECT_DOUBLE_EQ(f.mapper->absDBtoUSx(25400, &inch), 1.0);
  // tagFCRECT lists both x values before both y values, unlike RECT. The x values 1 and 3 give
  // 1500 and 3500, the y values 1 and 2 give 750 and 1750.
  const tagFCRECT area{1.0, 3.0, 1.0, 2.0};
  ExpectRect(f.mapper->UStoDB(&area), {1500, 750, 3500, 1750});
  f.mapper->ZoomSet(254, 10, 0);  // one pixel per 1000 units
  EXPECT_EQ(f.mapper->absUStoVWy(3.0), 3);
}

TEST(Mapper, ArrayConversionsSimplifyAndDropRepeats) {
  MapperFixture f(10);
  f.mapper->ZoomSet(10, 1, 0);  // one pixel per document unit
  struct Case {
    std::string name;
    std::vector<POINT> input;
    // Simplifying drops an inner point that lies within a pixel of both neighbours or equals the
    // next point. Dropping duplicates removes repeats in a row only, so a closing point equal to
    // the first survives. With both off the output matches the input one for one.
    int32_t simplify;
    int32_t drop_duplicates;
    std::vector<POINT> output;
  };
  const std::vector<Case> cases = {
      {"within a pixel of both", {{0, 0}, {1, 1}, {2, 2}}, 1, 0, {{0, 0}, {2, 2}}},
      {"far apart", {{0, 0}, {5, 0}, {10, 0}}, 1, 0, {{0, 0}, {5, 0}, {10, 0}}},
      {"repeat of its successor", {{0, 0}, {9, 9}, {9, 9}, {20, 0}}, 1, 0, {{0, 0}, {9, 9}, {20, 0}}},
      {"drops repeats", {{0, 0}, {0, 0}, {3, 3}, {3, 3}, {0, 0}}, 0, 1, {{0, 0}, {3, 3}, {0, 0}}},
      {"writes every point", {{0, 0}, {0, 0}, {1, 1}, {2, 2}, {2, 2}}, 0, 0,
       {{0, 0}, {0, 0}, {1, 1}, {2, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    // Sized for the input, the most points a conversion writes; the returned count tells how many
    // are filled.
    std::vector<POINT> out(c.input.size());
    const int32_t n = f.mapper->DBtoVWArray(c.input.data(), static_cast<int32_t>(c.input.size()),
                                            out.data(), 0, 0, c.simplify, c.drop_duplicates);
    ASSERT_EQ(n, static_cast<int32_t>(c.output.size())) << c.name;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(out[i].x, c.output[i].x) << c.name << " " << i;
      EXPECT_EQ(out[i].y, c.output[i].y) << c.name << " " << i;
    }
  }
}

TEST(Mapper, ArrayOffsetsArePixelsOrDocumentUnits) {
  MapperFixture f(10, {10, 0, 510, 400});
  f.mapper->ZoomSet(5, 1, 0);
  const POINT in[] = {{0, 0}, {-3, 4}, {7, 7}, {1, 1}, {9, 2}};
  POINT pixels[5];
  POINT units[5];
  // The 3 and 1 are pixels here, added after truncation: 7 units give 3.5 + 0.4999999 + 10,
  // truncated to 13, then 16.
  ASSERT_EQ(f.mapper->DBtoVWArray(in, 5, pixels, 3, 1, 0, 0), 5);
  // Here they are document units, added before scaling: (7 + 3) / 2 + 10 = 15.
  ASSERT_EQ(f.mapper->DBtoVWArrayE(in, 5, units, 3, 1, 0, 0), 5);
  // The client offset is added before truncation: -1.5 + 0.4999999 + 10 gives 8.
  const int32_t pixel_x[] = {13, 11, 16, 13, 17};
  const int32_t unit_x[] = {11, 10, 15, 12, 16};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pixels[i].x, pixel_x[i]) << i;
    EXPECT_EQ(units[i].x, unit_x[i]) << i;
  }
  EXPECT_EQ(pixels[1].y, 2 + 1);
  EXPECT_EQ(units[1].y, 2);

  const int32_t xs[] = {0, 4, -4};
  int32_t mapped[3];
  int32_t back[3];
  // The offset of 2 is in document units, and unlike above the client's 10 is added after
  // truncation. For -4 that is (-4 + 2) / 2 = -1, rounded to 0, plus 10; adding the 10 first would
  // give 9.
  ASSERT_EQ(f.mapper->DBtoVWArrayX(xs, 3, mapped, 2), 3);
  EXPECT_EQ(mapped[0], 11);
  EXPECT_EQ(mapped[1], 13);
  EXPECT_EQ(mapped[2], 10);  // -1 + 0.4999999 truncates to 0
  ASSERT_EQ(f.mapper->VWtoDBArrayX(mapped, 3, back, 2), 3);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[1], 4);
  // The round trip is lossy: -4 went to pixel 10, which maps back to 0 - 2 = -2.
  EXPECT_EQ(back[2], -2);
}

TEST(Mapper, ZoomRectFitsTheRequestedRectangle) {
  {  // wider than the sheet: the whole sheet width
    MapperFixture f;
    const RECT wide{-10, 0, 5000000, 1000000};
    f.mapper->ZoomRect(&wide, 0);
    EXPECT_EQ(f.Requested().left, 0);
    EXPECT_EQ(f.Requested().right, 4242640);
  }
  {  // too small to show: widened to 15 units per client pixel
    MapperFixture f(25400, {0, 0, 500, 500});
    const RECT tiny{1000, 1000, 1100, 1100};
    f.mapper->ZoomRect(&tiny, 0);
    // 15 * 500 = 7500 is added to the right and bottom edges, 1100 + 7500 = 8600, so the top left
    // corner stays where it was asked for.
    ExpectRect(f.Requested(), {1000, 1000, 8600, 8600});
  }
  for (int32_t margin : {0, 1}) {
    MapperFixture f;
    // Over 1000 by 800 pixels this needs about 4243 units a pixel across but 3750 down, so the
    // width decides the zoom.
    const RECT sheet{0, 0, 4242640, 3000000};
    f.mapper->ZoomRect(&sheet, margin);
    RECT shown;
    f.mapper->GetVWSheetRect(&shown);
    if (margin) {  // x is the tighter axis here: at least 15 pixels either side
      EXPECT_GE(shown.left, 15);
      EXPECT_LE(shown.right, 1000 - 15);
      EXPECT_EQ(shown.right - shown.left, 970);
    } else {
      EXPECT_EQ(shown.right - shown.left, 1001);
    }
    EXPECT_EQ(f.mapper->GetFitMode(), 0);
  }
}

TEST(Mapper, ZoomCommandsMoveTheRequestedRectangle) {
  MapperFixture f;
  const RECT square{1000000, 1000000, 2000000, 2000000};
  f.mapper->ZoomRect(&square, 1);
  f.mapper->ZoomPlus();
  ExpectRect(f.Requested(), {1250000, 1250000, 1750000, 1750000});
  // The square is requested again before each command because each one replaces the requested
  // rectangle.
  f.mapper->ZoomRect(&square, 1);
  f.mapper->ZoomMinus();
  ExpectRect(f.Requested(), {500000, 500000, 2500000, 2500000});
  f.mapper->ZoomRect(&square, 1);
  const POINT centre{1500000, 1200000};
  f.mapper->ZoomPlus(&centre);
  // Half the square's size, centred on the given point: 1500000 and 1200000, each plus and minus
  // 250000.
  ExpectRect(f.Requested(), {1250000, 950000, 1750000, 1450000});
  EXPECT_EQ(f.mapper->GetFitMode(), 0);

  f.mapper->ZoomPage();
  ExpectRect(f.Requested(), f.sheet.page);
  EXPECT_EQ(f.mapper->GetFitMode(), 1);
  // In fit mode a new client size refits; the zoom follows it.
  uint32_t num_before, den_before, num_after, den_after;
  f.mapper->GetZoom(&num_before, &den_before);
  const RECT half{0, 0, 500, 400};
  f.mapper->SetClient(&half);
  f.mapper->GetZoom(&num_after, &den_after);
  // Compared as quotients because the fraction's two terms mean nothing apart.
  EXPECT_LT(static_cast<double>(num_after) / den_after, static_cast<double>(num_before) / den_before);

  tagZOOMSTATE state;
  f.mapper->StoreZoom(&state);
  // Leaves fit mode as well as changing the rectangle, so the restore has to bring back both.
  f.mapper->ZoomRect(&square, 1);
  f.mapper->RestoreZoom(&state);
  ExpectRect(f.Requested(), f.sheet.page);
  EXPECT_EQ(f.mapper->GetFitMode(), 1);
}

TEST(Mapper, SetClientOutsideFitModeKeepsTheViewCorner) {
  MapperFixture f(10);
  f.mapper->ZoomSet(5, 1, 0);
  const RECT view{40, 60, 41, 61};
  f.mapper->SetView(&view);
  // The height is negative, and its size alone counts: 200 pixels at half a pixel a unit are 400
  // units, hence a bottom of 60 + 400. The old one-unit view keeps nothing but its corner.
  const RECT client{0, 0, 300, -200};
  f.mapper->SetClient(&client);
  RECT now;
  f.mapper->GetView(&now);
  ExpectRect(now, {40, 60, 640, 460});
}

TEST(Mapper, ZoomScaleReducesAndKeepsTheFractionInThirtyTwoBits) {
  MapperFixture f;
  uint32_t num, den;
  f.mapper->ZoomSet(3, 5, 0);
  f.mapper->ZoomScale(2, 1);
  f.mapper->GetZoom(&num, &den);
  EXPECT_EQ(num, 6u);
  EXPECT_EQ(den, 5u);
  // 6/5 times 5/3 is 30/15, stored reduced as 2/1.
  f.mapper->ZoomScale(5, 3);
  f.mapper->GetZoom(&num, &den);
  EXPECT_EQ(num, 2u);
  EXPECT_EQ(den, 1u);

  f.mapper->ZoomSet(4000000000u, 3000000001u, 0);
  // The product 12000000000 does not fit in 32 bits. One halving leaves 6000000000, still too
  // large, and a second 3000000000, so both terms are divided by 4 and the quotient changes only
  // by the dropped remainder.
  f.mapper->ZoomScale(3, 1);
  f.mapper->GetZoom(&num, &den);
  EXPECT_GT(num, 1u << 31);  // halved no more than needed
  EXPECT_NEAR(static_cast<double>(num) / den, 12e9 / 3000000001.0, 1e-6);
}

TEST(Mapper, RoundingStepIsOneTwoOrFiveUserUnitsPerPixel) {
  struct Case {
    uint32_t num, den, step;
  };
  // 25.4 mm per pixel -> 20 mm; 76.2 mm -> 50 mm; 0.264 mm -> 0.2 mm; under a unit -> 1 mm.
  const Case cases[] = {{1, 1, 20000}, {1, 3, 50000}, {96, 1, 200}, {254000, 1, 1000}};
  for (const Case& c : cases) {
    MapperFixture f;
    f.mapper->ZoomSet(c.num, c.den, 0);
    EXPECT_EQ(f.mapper->GetRoundingStep(), c.step) << c.num << "/" << c.den;
  }
}

TEST(Mapper, InteliRoundSnapsToTheNextGridLine) {
  MapperFixture f;
  f.mapper->ZoomSet(96, 1, 0);  // step 200
  // With this origin the grid lines lie at x = 50 + 200k and y = -30 + 200k, so 250 and 170 are on
  // lines. Snapping goes towards larger values for negative points too: -150 goes to 50.
  const POINT origin{50, -30};
  f.mapper->SetOrigin(&origin);
  struct Case {
    POINT p;
    POINT out;
  };
  const Case cases[] = {{{250, 170}, {450, 370}},  // on a line: a full step on
                        {{251, 171}, {450, 370}},
                        {{449, 369}, {450, 370}},
                        {{-150, -230}, {50, -30}}};
  for (const Case& c : cases) {
    POINT out;
    int32_t dx = 0, dy = 0;
    ASSERT_EQ(f.mapper->InteliRound(&c.p, &out, &dx, &dy, 1, 1), 1);
    EXPECT_EQ(out.x, c.out.x) << c.p.x;
    EXPECT_EQ(out.y, c.out.y) << c.p.y;
    EXPECT_EQ(dx, c.out.x - c.p.x);
    EXPECT_EQ(dy, c.out.y - c.p.y);
  }
  POINT out;
  int32_t dx = 0, dy = 0;
  const POINT p{251, 171};
  // With both axis flags off there is nothing to snap, and the return value says so.
  EXPECT_EQ(f.mapper->InteliRound(&p, &out, &dx, &dy, 0, 0), 0);
}

TEST(Mapper, CopyScaledPutsTheAnchorOnPixelZero) {
  MapperFixture f(10, {7, 3, 507, 403});
  f.mapper->ZoomSet(5, 1, 0);
  CScrMapper copy;
  copy.CopyScaled(f.mapper, 10, 20);
  // Four times the source's scale of 0.5. The source's client corner (7, 3) is not carried over,
  // or the anchor would land there instead of on zero.
  EXPECT_DOUBLE_EQ(copy.ScaleX(), 2.0);
  EXPECT_EQ(copy.DBtoVWx(10), 0);
  EXPECT_EQ(copy.DBtoVWy(20), 0);
  EXPECT_EQ(copy.DBtoVWx(11), 2);
  EXPECT_EQ(copy.GetMapperNotify(), nullptr);
}

// Records the calls that reach it and passes them on as every notification does.
class RecordingNotify : public CMapperNotify {
 public:
  // The log belongs to the test and must outlive every notification that points to it.
  RecordingNotify(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void OnViewChanged() override {
    log_->push_back(name_ + " view");
    // The base method hands the call to the next in the chain; without it the older notifications
    // would hear nothing.
    CMapperNotify::OnViewChanged();
  }
  void OnOriginChanged(const POINT* old_origin, const POINT* new_origin) override {
    log_->push_back(name_ + " origin " + std::to_string(old_origin->x) + ">" +
                    std::to_string(new_origin->x));
    CMapperNotify::OnOriginChanged(old_origin, new_origin);
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(Mapper, NotificationsRunFromTheNewestAlongTheChain) {
  MapperFixture f;
  std::vector<std::string> log;
  auto* a = new RecordingNotify("a", &log);
  auto* b = new RecordingNotify("b", &log);
  auto* stranger = new RecordingNotify("stranger", &log);
  // The chain takes a reference of its own, beside the one each object is created with.
  f.mapper->AddMapperNotify(a);
  f.mapper->AddMapperNotify(b);
  f.mapper->MoveView(10, 0);
  const POINT origin{7, 0};
  f.mapper->SetOrigin(&origin);
  EXPECT_EQ(log, (std::vector<std::string>{"b view", "a view", "b origin 0>7", "a origin 0>7"}));

  f.mapper->RemoveMapperNotify(stranger);  // not in the chain: nothing changes
  EXPECT_EQ(f.mapper->GetMapperNotify(), b);
  // Zero shows that the removal released nothing: the creating reference was the last one.
  EXPECT_EQ(stranger->Release(), 0);

  // Each object now has three references: the creating one, the chain's and this one. Removal
  // takes one and the checked Release another, which leaves the 1 expected, given up at the end of
  // the test.
  a->AddRef();
  b->AddRef();
  f.mapper->RemoveMapperNotify(b);  // the head moves on, the chain releases its reference
  EXPECT_EQ(f.mapper->GetMapperNotify(), a);
  EXPECT_EQ(b->Release(), 1);
  f.mapper->RemoveMapperNotify(a);
  EXPECT_EQ(f.mapper->GetMapperNotify(), nullptr);
  EXPECT_EQ(a->Release(), 1);
  log.clear();
  f.mapper->MoveView(1, 1);
  EXPECT_TRUE(log.empty());
  a->Release();
  b->Release();
}

TEST(BoundRect, GrowsFromNothing) {
  tagBOUNDRECT r;
  // The first point sets all four edges; otherwise the initial zeros would be taken for a point
  // already inside.
  r.AddXY(5, -2);
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, -2);
  r.AddXY(-1, 4);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 4);

  tagBOUNDRECT empty;
  // Its valid flag is 0, yet Union takes its edges and marks the result valid: the argument's flag
  // is not consulted.
  const tagBOUNDRECT other{1, 2, 3, 4, 0};
  empty.Union(&other);
  EXPECT_EQ(empty.valid, 1);
  EXPECT_EQ(empty.right, 3);

  tagBOUNDRECT inflated;
  // Inflating an empty rectangle grows it from the point (0, 0) and makes it valid.
  inflated.Inflate(3);
  EXPECT_EQ(inflated.left, -3);
  EXPECT_EQ(inflated.bottom, 3);
  EXPECT_EQ(inflated.valid, 1);

  tagBOUNDRECT reversed{10, 10, 0, 0, 1};
  const tagBOUNDRECT touching{10, 5, 20, 6, 1};
  const tagBOUNDRECT apart{11, 5, 20, 6, 1};
  // Edges are inclusive, so sharing x = 10 counts as meeting while starting at 11 does not. The
  // call also puts the receiver's swapped edges in order, and this change stays.
  EXPECT_EQ(reversed.Intersects(&touching), 1);
  EXPECT_EQ(reversed.left, 0);  // normalised
  EXPECT_EQ(reversed.Intersects(&apart), 0);
  tagBOUNDRECT invalid{0, 0, 10, 10, 0};
  // These edges would meet as before; the receiver's cleared flag alone makes the answer 0.
  EXPECT_EQ(invalid.Intersects(&touching), 0);

  tagBOUNDRECT overlap{0, 0, 10, 10, 1};
  const tagBOUNDRECT shifted{5, -5, 15, 5, 1};
  // Keeps the larger left and top and the smaller right and bottom, so the top is 0 rather than
  // -5.
  overlap.Intersect(&shifted);
  EXPECT_EQ(overlap.left, 5);
  EXPECT_EQ(overlap.top, 0);
  EXPECT_EQ(overlap.right, 10);
  EXPECT_EQ(overlap.bottom, 5);
}

}  // namespace
