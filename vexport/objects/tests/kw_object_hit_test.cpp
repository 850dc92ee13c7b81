// SPDX-License-Identifier: GPL-3.0-or-later
// Hit tests of a drawing object on a screen mapper: a filled outline hit inside, an unfilled one
// on its pen within the pen's half width and 3 pixels, the codes of the extended test, and
// whether a new object drawn on screen is big enough to keep.
#include <gtest/gtest.h>

#include <cstdint>

#include "vexport/objects/kw_object_2p.h"
#include "vexport/objects/kw_object_4p.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;
using view::CScrMapper;

// A mapper of a 1000 x 800 pixel window on an A4 sheet zoomed to 1000 document units a pixel;
// how many document units 3 pixels are.
struct Screen {
  // The sheet and the unit are members, so the addresses given to OInit stay valid until the
  // destructor has released the mapper.
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};  // one unit an inch
  CScrMapper* mapper = new CScrMapper;
  int32_t three = 0;
  Screen() {
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, 1000, 800};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    // Taken after the zoom is set, because the zoom decides how many units a pixel covers.
    three = mapper->absVWtoDBx(3);
  }
  ~Screen() { mapper->Release(); }
};

// A box from (0, 0) to (20000, 10000) with the given fill type and pen.
void Dress(CKWObject4P* box, int32_t fill_type, int32_t pen_kind, int32_t pen_width) {
  const POINT corners[4] = {{0, 0}, {20000, 0}, {20000, 10000}, {0, 10000}};
  box->SetCorners(corners, nullptr);
  CFillStyle fill;
  fill.SetType(fill_type);
  box->SetFillStyle(&fill, nullptr);
  CPenStyle pen;
  pen.SetKind(pen_kind);
  pen.SetParamA(pen_width);
  box->SetPenStyle(&pen, nullptr);
}

// A shape whose outline is left empty.
struct NoOutline : CKWObject4P {
  // Frees the outline and sets no new one, so the object has corners but no outline points.
  void ComputeOutline() override { FreeOutline(); }
};

TEST(KWObjectHitTest, FilledOutlinesAreHitInsideAndOthersOnTheirPen) {
  Screen screen;
  // The cases below step off the outline by parts of this distance, and with 0 they would no
  // longer tell a hit from a miss.
  ASSERT_GT(screen.three, 0);
  const int32_t t = screen.three;
  struct Case {
    const char* what;
    int32_t fill, pen_kind, pen_width;
    bool path_member;
    POINT point;
    int32_t hit;
  };
  // An unfilled outline is reached from half the pen's width plus 3 pixels away. With a pen of 400
  // and 3000 units for 3 pixels, that ends at 20000 + 200 + 3000 = 23200, so 23199 hits and 23201
  // misses. A filled outline has no such reach: 21500 misses although it is nearer. A member of a
  // compound path is hit inside even without a fill or a pen of its own.
  const Case cases[] = {
      {"filled, inside", CFillStyle::kSolid, CPenStyle::kNoLine, 0, false, {10000, 5000}, 1},
      {"filled, outside the bounds", CFillStyle::kSolid, CPenStyle::kNoLine, 0, false, {30000, 5000}, 0},
      {"filled, just outside the outline", CFillStyle::kSolid, CPenStyle::kSolid, 400, false, {20000 + t / 2, 5000}, 0},
      {"unfilled, inside", CFillStyle::kNone, CPenStyle::kSolid, 400, false, {10000, 5000}, 0},
      {"unfilled, on the pen", CFillStyle::kNone, CPenStyle::kSolid, 400, false, {20000, 5000}, 1},
      {"unfilled, within reach of the pen", CFillStyle::kNone, CPenStyle::kSolid, 400, false,
       {20000 + 200 + t - 1, 5000}, 1},
      {"unfilled, past the reach", CFillStyle::kNone, CPenStyle::kSolid, 400, false, {20000 + 200 + t + 1, 5000}, 0},
      {"unfilled, no pen", CFillStyle::kNone, CPenStyle::kNoLine, 0, false, {20000, 5000}, 0},
      {"member of a compound path, inside", CFillStyle::kNone, CPenStyle::kNoLine, 0, true, {10000, 5000}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKWObject4P box;
    Dress(&box, c.fill, c.pen_kind, c.pen_width);
    box.SetPathMember(c.path_member);
    EXPECT_EQ(box.HitTest(c.point, screen.mapper, 0), c.hit);
  }
}

TEST(KWObjectHitTest, TheExtendedTestSaysWhatWasHit) {
  Screen screen;
  struct Case {
    const char* what;
    int32_t fill;
    uint32_t flags;
    POINT point;
    int32_t hit, code;
  };
  // On the outline of a filled box the code differs from the one for its inside, so the outline is
  // told apart first. Flag 1 makes the inside of an unfilled outline count, with a code of its
  // own, but does not turn a point outside into a hit.
  const Case cases[] = {
      {"on the outline", CFillStyle::kSolid, 0, {0, 5000}, 1, 72},
      {"inside a filled outline", CFillStyle::kSolid, 0, {10000, 5000}, 1, 1},
      {"inside an unfilled outline", CFillStyle::kNone, 0, {10000, 5000}, 0, 0},
      {"inside an unfilled outline, asked for", CFillStyle::kNone, 1, {10000, 5000}, 1, 129},
      {"outside", CFillStyle::kSolid, 1, {-20000, 5000}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKWObject4P box;
    Dress(&box, c.fill, CPenStyle::kSolid, 100);
    // Starts at -1 so that the code 0 of a miss is seen to be written and not left over.
    int32_t code = -1;
    EXPECT_EQ(box.HitTestEx(c.point, screen.mapper, c.flags, &code), c.hit);
    EXPECT_EQ(code, c.code);
  }
  NoOutline empty;
  Dress(&empty, CFillStyle::kNone, CPenStyle::kNoLine, 0);
  int32_t code = -1;
  // The same point, without fill and flag, misses a box that has an outline; here the lack of
  // outline points alone makes it a hit.
  EXPECT_EQ(empty.HitTestEx({10000, 5000}, screen.mapper, 0, &code), 1);
  EXPECT_EQ(code, 1) << "an object without outline points";
}

TEST(KWObjectHitTest, ANewObjectMustSpanMoreThanFourPixelsAndTenUnits) {
  Screen screen;
  const int32_t pixel = screen.mapper->absVWtoDBx(1);
  // A pixel must cover more than ten units, so that the limit in pixels decides the cases below
  // and not the one in units.
  ASSERT_GT(pixel, 10);
  struct Case {
    const char* what;
    POINT end;
    int32_t big;
  };
  // One direction is enough: six pixels across with no height at all is kept, while four pixels
  // both ways are not.
  const Case cases[] = {
      {"a click", {0, 0}, 0},
      {"four pixels both ways", {4 * pixel, 4 * pixel}, 0},
      {"six pixels across", {6 * pixel, 0}, 1},
      {"six pixels down", {0, 6 * pixel}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CKWObject4P box;
    const POINT corners[4] = {{0, 0}, {c.end.x, 0}, c.end, {0, c.end.y}};
    box.SetCorners(corners, nullptr);
    EXPECT_EQ(box.IsBigEnough(screen.mapper), c.big);
    CKWObject2P star;
    // The anchor is at the origin and the second point at the end, so both kinds of object span
    // the same distance.
    star.SetPoints(c.end, {0, 0}, nullptr);
    EXPECT_EQ(star.IsBigEnough(screen.mapper), c.big);
  }
  CKWObject4P tiny;
  const POINT ten[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  tiny.SetCorners(ten, nullptr);
  // Without a mapper there are no pixels to measure, which leaves the limit in units: 10 is too
  // small, and 11 in one direction passes.
  EXPECT_EQ(tiny.IsBigEnough(nullptr), 0) << "ten units both ways";
  const POINT eleven[4] = {{0, 0}, {11, 0}, {11, 10}, {0, 10}};
  tiny.SetCorners(eleven, nullptr);
  EXPECT_EQ(tiny.IsBigEnough(nullptr), 1);
  // An object without corners or points has no span to judge and is kept.
  CKWObject plain;
  EXPECT_EQ(plain.IsBigEnough(screen.mapper), 1);
}

}  // namespace
