// SPDX-License-Identifier: GPL-3.0-or-later
// Paths: walks, copies made with and without a matrix, bounds widened by real pen and arrow
// styles, and the uses a path with styles holds at a real style manager while it stores them.
#include <gtest/gtest.h>

#include "kba/components.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/vector/render/orv_path.h"
#include "kba/vector/tests/test_paths.h"
#include "platform/com/com.h"

namespace {

using kelvo::test::NewPolyPolyline;
using kelvo::test::NewRectangle;

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    void* made = nullptr;
    ASSERT_EQ(KgiCreateInstance(CLSID_OrvStyleManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvStyleManager, &made),
              S_OK);
    manager_ = static_cast<IOrvStyleManager*>(made);
  }
  // The manager goes first, while the engine that made it is still running.
  void TearDown() override {
    manager_->Release();
    KbaDone();
  }

  // GetStyle hands out a reference, which is given back here. An unknown number counts as 0 uses.
  // The tests compare against a count taken beforehand, so they do not depend on where a new style
  // starts.
  ULONG Uses(uint32_t id) {
    void* style = nullptr;
    if (FAILED(manager_->GetStyle(id, &style, IID_IOrvStyle))) return 0;
    const ULONG uses = static_cast<IOrvStyle*>(style)->GetUseCount();
    static_cast<IOrvStyle*>(style)->Release();
    return uses;
  }
  uint32_t Pen(uint32_t width, uint32_t join, uint32_t miter, uint32_t start_arrow = kNoStyle) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreatePen(&id, manager_, kNoStyle, kNoStyle, width, 0, join, 0, miter, 0, 0, 1, start_arrow,
                             kNoStyle, 0),
              S_OK);
    return id;
  }
  uint32_t Fill(COLORREF color) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateSolidFill(&id, manager_, color, kRecordFill, 0), S_OK);
    return id;
  }

  IOrvStyleManager* manager_ = nullptr;
};

// The poly-polylines of a walk, in order.
std::vector<tagMEGAPPLINE_RT*> Walk(IOrvPath* path) {
  std::vector<tagMEGAPPLINE_RT*> seen;
  ORVPATHPOS at = nullptr;
  // An empty path answers S_FALSE, which SUCCEEDED would accept, so the result is compared with
  // S_OK. The pointers collected still belong to the path and die with it.
  if (path->GetFirst(&at) != S_OK) return seen;
  tagMEGAPPLINE_RT* mppl = nullptr;
  while (path->GetNext(&at, &mppl) == S_OK) seen.push_back(mppl);
  return seen;
}

TEST_F(Paths, AWalkGivesTheEntriesInOrderAndEndsWithOne) {
  IOrvPath* path = nullptr;
  ASSERT_EQ(CreatePath(&path), S_OK);
  int empty = -1, count = -1;
  // Starting from a value that is not null shows that GetFirst clears the position of an empty
  // path.
  ORVPATHPOS at = reinterpret_cast<ORVPATHPOS>(1);
  EXPECT_EQ(path->IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(path->GetFirst(&at), S_FALSE);
  EXPECT_EQ(at, nullptr);

  tagMEGAPPLINE_RT* first = NewRectangle(0, 0, 10, 10);
  tagMEGAPPLINE_RT* second = NewRectangle(20, 20, 30, 30);
  // The path takes the rectangle over: the test does not delete it, and the walk below gives back
  // the same pointer and not a copy.
  path->Add(first);
  path->IsEmpty(&empty);
  path->GetCount(&count);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(count, 1);
  path->Add(second);

  ASSERT_EQ(path->GetFirst(&at), S_OK);
  tagMEGAPPLINE_RT* mppl = nullptr;
  EXPECT_EQ(path->GetNext(&at, &mppl), S_OK);
  EXPECT_EQ(mppl, first);
  EXPECT_EQ(path->GetNext(&at, &mppl), S_OK);
  EXPECT_EQ(mppl, second);
  // GetNext moves the position on before it returns, so the position is null after the last entry
  // although that call still answered S_OK.
  EXPECT_EQ(at, nullptr);
  EXPECT_EQ(path->GetNext(&at, &mppl), S_FALSE);
  EXPECT_EQ(mppl, nullptr);

  EXPECT_EQ(path->Clear(), S_OK);
  path->GetCount(&count);
  EXPECT_EQ(count, 0);
  path->Release();
}

TEST_F(Paths, ACloneCopiesEveryPolyPolylineThroughTheMatrixAndOutlivesItsSource) {
  IOrvPath* path = nullptr;
  ASSERT_EQ(CreatePath(&path), S_OK);
  path->Add(NewRectangle(0, 0, 10, 10));
  path->Add(NewRectangle(5, 5, 6, 6));
  // Doubles each coordinate, then adds 100 to x and -100 to y. The corner (10, 10) goes to (120,
  // -80) before rounding, and x = 5 of the second rectangle to 110.
  tagTRANSFORMMATRIX2D twice_moved{2, 0, 0, 2, 100, -100};
  IOrvPath* moved = nullptr;
  IOrvPath* same = nullptr;
  ASSERT_EQ(path->Clone(&moved, &twice_moved), S_OK);
  ASSERT_EQ(path->Clone(&same, nullptr), S_OK);
  // The pointers are taken while the source lives. After its release they are compared by value
  // and not followed.
  const std::vector<tagMEGAPPLINE_RT*> source = Walk(path);
  path->Release();

  const std::vector<tagMEGAPPLINE_RT*> copies = Walk(same);
  const std::vector<tagMEGAPPLINE_RT*> mapped = Walk(moved);
  ASSERT_EQ(copies.size(), 2u);
  ASSERT_EQ(mapped.size(), 2u);
  EXPECT_NE(copies[0], source[0]);
  EXPECT_EQ(copies[1]->lines[0].points[2].x, 6);
  EXPECT_EQ(mapped[0]->lines[0].points[2].x, 120);
  EXPECT_EQ(mapped[0]->lines[0].points[2].y, -79);  // -80 + 0.5, toward zero
  EXPECT_EQ(mapped[1]->lines[0].points[0].x, 110);
  EXPECT_EQ(mapped[1]->lines[0].flags, 1u);
  same->Release();
  moved->Release();
}

TEST_F(Paths, BoundsUniteEveryEntryWidenedByThePen) {
  // An arrow shape one pen width ahead of the line's end and one to each side.
  tagFPOINT head[] = {{0, -1}, {-1, 1}, {1, 1}, {0, -1}};
  tagFMEGAPPLINE_RT* arrow = CreateFMegaPPLineFromFPoints(head, 4);
  uint32_t arrow_style = 0;
  ASSERT_EQ(styleCreateArrow(&arrow_style, manager_, 1.0f, arrow), S_OK);
  // The shape can go as soon as the style is made from it, and the cases below still use its
  // arrow.
  Delete(arrow);

  struct Case {
    const char* name;
    uint32_t pen;
    RECT expected;
  };
  // The entries alone span {0, 0, 300, 200}. A bevelled pen adds its whole width on each side, 40,
  // and a mitered one its width times the limit, 40 * 3 = 120. With the arrow the right edge is
  // 300 + 40 + 40 = 380 and the bottom 200 + 40 + 40 = 280.
  const Case cases[] = {
      {"no pen", kNoStyle, {0, 0, 300, 200}},
      {"bevelled pen 40 wide", Pen(40, 2, 3), {-40, -40, 340, 240}},
      {"mitered pen 40 wide, limit 3", Pen(40, 0, 3), {-120, -120, 420, 320}},
      {"hairline counts as 100", Pen(0, 1, 3), {-100, -100, 400, 300}},
      // The open line starts at (300, 200) heading left: the arrow's box reaches 40 beyond its
      // start on every side, and the pen's width widens that too.
      {"start arrow", Pen(40, 2, 3, arrow_style), {-40, -40, 380, 280}},
  };
  for (const Case& c : cases) {
    IOrvPath* path = nullptr;
    ASSERT_EQ(CreatePath(&path), S_OK);
    // Starting from ones shows that an empty path writes zeros and does not leave the rectangle as
    // it was.
    RECT bounds{1, 1, 1, 1};
    EXPECT_EQ(path->GetBounds(manager_, c.pen, &bounds), S_OK);
    // The four values joined by OR give 0 just when each of them is 0, negative ones included.
    EXPECT_EQ(bounds.left | bounds.top | bounds.right | bounds.bottom, 0) << c.name;
    // An entry without a point is no box at all, not one the pen's width around the origin.
    path->Add(NewPolyPolyline({{{}, false}}));
    path->GetBounds(manager_, c.pen, &bounds);
    EXPECT_EQ(bounds.left | bounds.top | bounds.right | bounds.bottom, 0) << c.name << ", pointless entry";
    path->Add(NewRectangle(0, 0, 100, 100));
    // The line has no height, yet its box still has to count: it alone brings the bounds to 300
    // and 200.
    path->Add(NewPolyPolyline({{{{300, 200}, {200, 200}}}}));
    path->GetBounds(manager_, c.pen, &bounds);
    EXPECT_EQ(bounds.left, c.expected.left) << c.name;
    EXPECT_EQ(bounds.top, c.expected.top) << c.name;
    EXPECT_EQ(bounds.right, c.expected.right) << c.name;
    EXPECT_EQ(bounds.bottom, c.expected.bottom) << c.name;
    path->Release();
  }
}

TEST_F(Paths, StyledEntriesHoldOneUseOfEachStyleUntilClearedOrChanged) {
  const uint32_t pen = Pen(10, 2, 2), fill = Fill(0x0000FF);
  // The counts are taken before the path exists, so every later check is a difference from them.
  const ULONG pen_uses = Uses(pen), fill_uses = Uses(fill);
  IOrvPathWithStyles* path = nullptr;
  ASSERT_EQ(CreatePathWithStyles(&path, manager_), S_OK);
  // The two arrays run in parallel: the first number goes with the first kind, the second with the
  // second.
  const uint32_t numbers[] = {pen, fill}, kinds[] = {kEntryPen, kEntryFill};
  ASSERT_EQ(path->AddPolyPolyline(NewRectangle(0, 0, 10, 10), 2, numbers, kinds), S_OK);
  EXPECT_EQ(Uses(pen), pen_uses + 1);
  EXPECT_EQ(Uses(fill), fill_uses + 1);

  ORVPATHPOS at = nullptr;
  ASSERT_EQ(path->GetFirst(&at), S_OK);
  uint32_t number = 0;
  EXPECT_EQ(path->GetStyle(at, kEntryPen, &number), S_OK);
  EXPECT_EQ(number, pen);
  EXPECT_EQ(path->GetStyle(at, kEntryFill, &number), S_OK);
  EXPECT_EQ(number, fill);
  // A kind the entry can hold but was not given is no error: the answer is S_OK with kNoStyle.
  EXPECT_EQ(path->GetStyle(at, kEntrySixth, &number), S_OK);
  EXPECT_EQ(number, kNoStyle);

  // A clone holds uses of its own and gives them back when it goes, after its source.
  IOrvPathWithStyles* copy = nullptr;
  ASSERT_EQ(path->Clone(&copy, nullptr), S_OK);
  EXPECT_EQ(Uses(pen), pen_uses + 2);

  // Setting kNoStyle gives back the source's use of the fill. The source and the clone held two,
  // so the clone's one remains. The Clear below does the same for the pen.
  EXPECT_EQ(path->SetStyle(at, kEntryFill, kNoStyle), S_OK);
  EXPECT_EQ(Uses(fill), fill_uses + 1);
  EXPECT_EQ(path->Clear(), S_OK);
  EXPECT_EQ(Uses(pen), pen_uses + 1);
  path->Release();

  ORVPATHPOS copied = nullptr;
  ASSERT_EQ(copy->GetFirst(&copied), S_OK);
  tagMEGAPPLINE_RT* mppl = nullptr;
  // The source has been cleared and released by now, so these reads show that the clone has points
  // of its own.
  ASSERT_EQ(copy->GetPolyPolyline(copied, &mppl), S_OK);
  EXPECT_EQ(mppl->lines[0].points[2].x, 10);
  RECT bounds{};
  copy->GetBounds(&bounds);
  EXPECT_EQ(bounds.right, 20);  // widened by its own pen, 10 wide
  copy->Release();
  EXPECT_EQ(Uses(pen), pen_uses);
  EXPECT_EQ(Uses(fill), fill_uses);
}

TEST_F(Paths, StyleKindsOutsideTheEntryAreRefusedAndChangeNothing) {
  const uint32_t fill = Fill(0x00FF00);
  const ULONG uses = Uses(fill);
  IOrvPathWithStyles* path = nullptr;
  ASSERT_EQ(CreatePathWithStyles(&path, manager_), S_OK);
  struct Case {
    uint32_t kind;
    HRESULT result;
  };
  // Two kinds of refusal are told apart: 0 and 7 are invalid arguments, while 3 and 4 are
  // unexpected.
  const Case cases[] = {{0, E_INVALIDARG}, {3, E_UNEXPECTED}, {4, E_UNEXPECTED}, {7, E_INVALIDARG}};
  // One rectangle serves all the refused calls, because a refused add does not take it over. It
  // passes to the path with the successful add further down.
  tagMEGAPPLINE_RT* rectangle = NewRectangle(0, 0, 1, 1);
  for (const Case& c : cases) {
    // The valid kind comes first, so a use may already have been taken when the second kind is
    // refused. It then has to be given back, which the count after the loop checks.
    const uint32_t numbers[] = {fill, fill}, kinds[] = {kEntryFill, c.kind};
    EXPECT_EQ(path->AddPolyPolyline(rectangle, 2, numbers, kinds), c.result) << c.kind;
  }
  int count = -1;
  path->GetCount(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Uses(fill), uses);

  ASSERT_EQ(path->AddPolyPolyline(rectangle, 0, nullptr, nullptr), S_OK);
  ORVPATHPOS at = nullptr;
  path->GetFirst(&at);
  uint32_t number = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(path->GetStyle(at, static_cast<int>(c.kind), &number), c.result) << c.kind;
    // A refusal also writes kNoStyle, so a caller that ignores the result is not left with an old
    // number.
    EXPECT_EQ(number, kNoStyle);
    EXPECT_EQ(path->SetStyle(at, static_cast<int>(c.kind), fill), c.result) << c.kind;
  }
  EXPECT_EQ(Uses(fill), uses);
  // A null position is answered with S_FALSE and kNoStyle and is not followed.
  EXPECT_EQ(path->GetStyle(nullptr, kEntryFill, &number), S_FALSE);
  EXPECT_EQ(number, kNoStyle);
  // This form steps on without handing out the entry. From the one entry there is nowhere to go,
  // so the position becomes null.
  EXPECT_EQ(path->GetNext(&at), S_FALSE);
  EXPECT_EQ(at, nullptr);
  path->Release();
}

}  // namespace
