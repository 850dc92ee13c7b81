// SPDX-License-Identifier: GPL-3.0-or-later
// The standard-shape creation tool on a real page document and view: scripted drags with Shift,
// Ctrl and the wheel give the rectangles, ellipses, polygons and calendars the document then
// holds, record field by record field, each in one named undo step; a click asks the size
// dialog through the process's UI manager.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/render/paint_server.h"
#include "kba/vector/tools/std_shape_create_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"
#include "platform/ui/window_host.h"

namespace kelvo::test {
namespace {

using Lines = std::vector<std::string>;

// A field of a record: its offset and its 32 bits.
struct Field {
  uint32_t at;
  uint32_t bits;
};
// Copies the four bytes unchanged instead of converting, so floats are compared by bit pattern:
// F(80, 1.0f) holds 0x3F800000, not 1. The type passed must be at least four bytes wide.
template <typename T>
Field F(uint32_t at, T value) {
  Field field{at, 0};
  std::memcpy(&field.bits, &value, 4);
  return field;
}

class StdShapeCreateToolTest : public CreationTest {
 protected:
  // The start data carries the shape's index in its last four bytes, at offset 24, with zeros
  // before it. The tests use 0 for a rectangle, 1 for a square, 2 for an ellipse, 4 for a polygon,
  // 5 for a template shape and 10 for a calendar.
  void AddShape(int32_t index) {
    uint8_t start[28]{};
    std::memcpy(start + 24, &index, 4);
    auto* tool = new CStdShapeCreateTool;
    tool->AddRef();
    Add(tool, start);
    tool_ = tool;
  }
  // The bits name the key: 0x1 is Shift, 0x2 is Ctrl and 0x10 is the right Shift.
  HRESULT Modifier(uint32_t code, uint32_t bits) { return Key(code, bits); }

  static uint32_t Word(const std::vector<uint8_t>& record, uint32_t at) {
    uint32_t word = 0;
    // An offset whose four bytes do not fit into the record gives 0 instead of reading past its
    // end.
    if (at + 4 <= record.size()) std::memcpy(&word, record.data() + at, 4);
    return word;
  }
  // The frame fields of a record: the box's width and height, then the four corners.
  static std::vector<Field> Frame(const POINT (&corners)[4]) {
    // The box is taken over all four corners, because in a turned frame no fixed corner is the
    // leftmost or the topmost.
    LONG left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const POINT& p : corners) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    // Width is at 36, height at 40, and corner i has its x at 44 + 8i and its y at 48 + 8i. The
    // last corner thus ends at 76, where the shape's own data begins.
    std::vector<Field> fields{F(36, right - left), F(40, bottom - top)};
    for (uint32_t i = 0; i < 4; ++i) {
      fields.push_back(F(44 + 8 * i, corners[i].x));
      fields.push_back(F(48 + 8 * i, corners[i].y));
    }
    return fields;
  }
  void ExpectFields(const std::vector<uint8_t>& record, const std::vector<Field>& fields) {
    for (const Field& field : fields) EXPECT_EQ(Word(record, field.at), field.bits) << "at " << field.at;
  }

  // The tool of the latest AddShape, kept so that a row can take it out of the host again.
  IOrvTool* tool_ = nullptr;
};

// A press, a release and a point between them. From kA, kC is 30 across and 60 down while kB is 80
// across and 50 down, so a result that kept the intermediate point instead of the release would
// have another frame.
constexpr POINT kA = ViewPoint(100, 80), kB = ViewPoint(180, 130), kC = ViewPoint(130, 140);

TEST_F(StdShapeCreateToolTest, DragsGiveTheShapesRecords) {
  const POINT s = SnapOf(kA), p = SnapOf(kB);
  // Both extents are positive for these points, which is why the square below simply adds side to
  // the snapped press point.
  const LONG dx = p.x - s.x, dy = p.y - s.y, side = std::max(std::abs(dx), std::abs(dy));
  const POINT corner_frame[4] = {s, {p.x, s.y}, p, {s.x, p.y}};
  const POINT square_frame[4] = {s, {s.x + side, s.y}, {s.x + side, s.y + side}, {s.x, s.y + side}};
  // The press point is the centre, so the corner opposite the release is its reflection, 2s - p.
  // With s at (100, 80) and p at (180, 130) that is (20, 30).
  const POINT centre_frame[4] = {{2 * s.x - p.x, 2 * s.y - p.y}, {p.x, 2 * s.y - p.y}, p, {2 * s.x - p.x, p.y}};
  POINT turned[4]{};
  mrCountRectFromCenterAndAngle(s, p, turned[0], turned[1], turned[2], turned[3]);
  // A corner radius is stored as a share of this length, so 1 is the roundest corner possible.
  const double half_shorter = std::min(std::abs(dx), std::abs(dy)) / 2.0;
  const auto drag = [this] { EXPECT_EQ(Drag({kA, kC, kB}), S_OK); };
  // One event for each notch, 120 forwards or -120 backwards, so that a limit is also met in the
  // middle of a turn.
  const auto wheel = [this](int turns) {
    for (int i = 0; i < std::abs(turns); ++i) EXPECT_EQ(Wheel(kB, turns > 0 ? 120 : -120), S_OK);
  };
  struct Row {
    const char* what;
    int32_t index;
    std::function<void()> answers;
    std::function<void()> gesture;
    uint32_t type;
    std::vector<Field> frame;
    std::vector<Field> data;
    const char* undo;
  };
  const Row rows[] = {
      {"a rectangle from its corner", 0, [] {}, drag, 50, Frame(corner_frame), {F(76, 1), F(80, 0.0f)}, "New Rectangle"},
      {"a square: the shorter extent raised to the longer", 1, [] {}, drag, 50, Frame(square_frame),
       {F(76, 1)}, "New Rectangle"},
      {"Shift held: from the centre", 0, [] {},
       [&] {
         Modifier(kToolModifierDown, 0x1);
         drag();
         Modifier(kToolModifierUp, 0x1);
       },
       50, Frame(centre_frame), {}, "New Rectangle"},
      {"Ctrl during the drag makes it square", 0, [] {},
       [&] {
         Mouse(kToolLeftDown, kA);
         Mouse(kToolMouseMove, kC);
         // Ctrl goes down after the drag has begun and takes effect with the next move. It is not
         // released here, yet the next row expects a frame that is not square, so a new tool must
         // not start with it held.
         Modifier(kToolModifierDown, 0x2);
         Mouse(kToolMouseMove, kB);
         Mouse(kToolLeftUp, kB);
       },
       50, Frame(square_frame), {}, "New Rectangle"},
      {"the wheel adds to the corner radius", 0,
       [&] {
         // Item 22 supplies the radius. One notch adds 1000, so 3000 becomes 4000, and the record
         // holds 4000 / half_shorter.
         commands_->Answer<int32_t>(22, 3000);
         commands_->Answer<int32_t>(18, 2);
       },
       [&] {
         Mouse(kToolLeftDown, kA);
         Mouse(kToolMouseMove, kB);
         wheel(1);
         Mouse(kToolLeftUp, kB);
       },
       50, Frame(corner_frame), {F(76, 2), F(80, static_cast<float>(4000 / half_shorter))}, "New Rectangle"},
      {"a radius beyond half the shorter side is stored as 1", 0,
       [&] {
         commands_->Answer<int32_t>(22, 900000);
         commands_->Answer<int32_t>(18, 2);
       },
       drag, 50, Frame(corner_frame), {F(76, 2), F(80, 1.0f)}, "New Rectangle"},
      {"an arc of an ellipse", 2,
       [&] {
         // The three answers turn up in the record in the same order, at offsets 76, 80 and 84.
         commands_->Answer<float>(26, 0.5f);
         commands_->Answer<float>(27, 2.0f);
         commands_->Answer<int32_t>(28, 1);
       },
       drag, 51, Frame(corner_frame), {F(76, 0.5f), F(80, 2.0f), F(84, 1)}, "New Ellipse"},
      {"a polygon whose corners the wheel adds to", 4, [&] { commands_->Answer<int32_t>(24, 5); },
       [&] {
         // The count starts at the answered 5 and each notch adds one corner, which gives the 7
         // expected at offset 76.
         Mouse(kToolLeftDown, kA);
         Mouse(kToolMouseMove, kB);
         wheel(2);
         Mouse(kToolLeftUp, kB);
       },
       52, Frame(corner_frame),
       {F(76, 7), F(80, 2), F(84, 100), F(92, 116), F(100, 0.0f), F(104, 1.0f), F(108, 1.0f), F(112, 1.0f), F(116, 1),
        F(120, 100)},
       "Polygon"},
      {"never more than 100 corners", 4, [&] { commands_->Answer<int32_t>(24, 99); },
       [&] {
         // 99 and one notch make 100; the other two notches must change nothing.
         Mouse(kToolLeftDown, kA);
         Mouse(kToolMouseMove, kB);
         wheel(3);
         Mouse(kToolLeftUp, kB);
       },
       52, Frame(corner_frame), {F(76, 100)}, "Polygon"},
      {"never fewer than 2", 4, [&] { commands_->Answer<int32_t>(24, 3); },
       [&] {
         // From 3 the first notch back reaches 2, and the remaining two have to leave it there.
         Mouse(kToolLeftDown, kA);
         Mouse(kToolMouseMove, kB);
         wheel(-3);
         Mouse(kToolLeftUp, kB);
       },
       52, Frame(corner_frame), {F(76, 2)}, "Polygon"},
      {"Shift turns a polygon by its centre and radius", 4, [] {},
       [&] {
         Modifier(kToolModifierDown, 0x1);
         drag();
       },
       52, Frame(turned), {F(76, 5)}, "Polygon"},
      {"a template shape", 5, [] {}, drag, 52, Frame(corner_frame),
       {F(80, 3), F(100, 0.0f), F(104, 1.0f), F(108, 0.5f), F(112, 0.5f), F(116, 1.0f), F(120, 1.0f), F(124, 1), F(128, 1),
        F(132, 100)},
       "Shape"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Answers of the row before must not leak into this one. The row's own are set before the tool
    // is added, so they are in place whether the tool asks at its start or at the press.
    commands_->answers.clear();
    row.answers();
    AddShape(row.index);
    const int before = ObjectCount();
    row.gesture();
    EXPECT_EQ(ObjectCount(), before + 1);
    const std::vector<uint8_t> made = Made();
    ASSERT_FALSE(made.empty());
    // The type is the low half of the word at offset 4; the mask leaves the high half out of the
    // comparison.
    EXPECT_EQ(Word(made, 4) & 0xFFFF, row.type);
    ExpectFields(made, row.frame);
    ExpectFields(made, row.data);
    EXPECT_EQ(UndoName(), row.undo);
    // Without this the next row's drag would meet two creation tools in the host.
    host_->RemoveTool(tool_);
  }
}

TEST_F(StdShapeCreateToolTest, TheWheelPassesTheNewRadiusAndFiresIt) {
  commands_->Answer<int32_t>(22, 3000);
  AddShape(0);
  Mouse(kToolLeftDown, kA);
  Mouse(kToolMouseMove, kB);
  commands_->passed.clear();
  styles_.fired.clear();
  // -240 is two notches, so 3000 - 2 * 1000 = 1000. The -720 that follows is six notches, more
  // than is left, and the radius stops at 0.
  EXPECT_EQ(Wheel(kB, -240), S_OK);
  EXPECT_EQ(Wheel(kB, -720), S_OK);
  EXPECT_EQ(commands_->Commands(), (Lines{"22 1000", "22 0"})) << "never below 0";
  EXPECT_EQ(styles_.fired, (std::vector<uint32_t>{22, 22}));
  Mouse(kToolLeftUp, kB);
  // With the button up the tool declines the wheel, which leaves it to the other tools.
  EXPECT_EQ(Wheel(kB, 120), S_FALSE) << "no drag";
}

// Shift switches the mode on key-down and back on key-up by firing the mode commands.
TEST_F(StdShapeCreateToolTest, ModifierKeysFireTheModeCommands) {
  struct Row {
    const char* what;
    int32_t index;
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    std::vector<uint32_t> fired;
  };
  // The polygon has mode commands of its own: 31 and 29 where the other shapes fire 17 and 16. Its
  // Ctrl row presses Shift first, because 32 is expected only once the polygon is in the turned
  // mode.
  const Row rows[] = {
      {"rectangle: Shift down and up", 0, {{kToolModifierDown, 1}, {kToolModifierUp, 1}}, {17, 16}},
      {"ellipse: right Shift", 2, {{kToolModifierDown, 0x10}, {kToolModifierUp, 0x10}}, {17, 16}},
      {"polygon: Shift to rotated and back", 4, {{kToolModifierDown, 1}, {kToolModifierUp, 1}}, {31, 29}},
      {"polygon turned: Ctrl constrains the angle", 4, {{kToolModifierDown, 1}, {kToolModifierDown, 2}}, {31, 32}},
      {"rectangle: Ctrl fires nothing", 0, {{kToolModifierDown, 2}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AddShape(row.index);
    // Cleared after the tool is added, so commands fired during its start are not taken for the
    // keys' doing.
    styles_.fired.clear();
    for (const auto& [code, bits] : row.keys) Modifier(code, bits);
    EXPECT_EQ(styles_.fired, row.fired);
    host_->RemoveTool(tool_);
  }
}

// A frame under 4 pixels high asks the size dialog; only a size it gives makes a shape.
TEST_F(StdShapeCreateToolTest, AClickAsksTheSizeDialog) {
  const POINT s = SnapOf(kA);
  // 40 pixels across but only 2 down: the small height alone is enough to count as a click.
  const POINT flat = ViewPoint(kA.x + 40, kA.y + 2);
  struct Row {
    const char* what;
    int32_t result, width, height;
    HRESULT answer;
    int made;
  };
  const Row rows[] = {
      {"cancelled", 0, 20000, 10000, S_FALSE, 0},
      {"no width", 1, 0, 10000, S_FALSE, 0},
      {"no height", 1, 20000, 0, S_FALSE, 0},
      {"a size", 1, 20000, 10000, S_OK, 1},
  };
  // One tool serves all rows, so a cancelled or empty answer must also leave it ready for the next
  // press.
  AddShape(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    dialog_->passed.clear();
    dialog_->Answer<int32_t>(0, row.result);
    dialog_->Answer<int32_t>(1, row.width);
    dialog_->Answer<int32_t>(2, row.height);
    const int before = ObjectCount();
    EXPECT_EQ(Drag({kA, flat}), row.answer);
    // The dialog gets the same three commands in the same order whatever it answers.
    EXPECT_EQ(dialog_->passed, (Lines{"3 0", "4 1", "0 0"}));
    EXPECT_EQ(ObjectCount(), before + row.made);
  }
  // The given size is laid out right and down from the snapped press point; the extent of the tiny
  // drag plays no part.
  const POINT frame[4] = {s, {s.x + 20000, s.y}, {s.x + 20000, s.y + 10000}, {s.x, s.y + 10000}};
  ExpectFields(Made(), Frame(frame));
}

TEST_F(StdShapeCreateToolTest, CalendarsGoThroughTheLayoutMonthByMonth) {
  AddShape(10);
  const int before = ObjectCount();
  EXPECT_EQ(Drag({kA, kC, kB}), S_OK);
  EXPECT_GT(ObjectCount(), before) << "the calendar's layout is in the document";
  const int32_t first = NextCalendarMonth();
  // Each call moves on one month and wraps after December. With first = 3, i = 1 expects 4, i = 10
  // expects 1 and i = 12 is back at 3.
  for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(NextCalendarMonth(), (first + i - 1) % 12 + 1);
}

// Shift held at the release lays the calendar's grid out transposed: the days of the week run
// down instead of across. The day cells are the objects of the most common size; a month spans
// fewer than seven weeks, so seven distinct columns (or rows) of them are the days of the week.
TEST_F(StdShapeCreateToolTest, ShiftTransposesTheCalendarsGrid) {
  AddShape(10);
  // Collects the rectangles of the objects on page 1 in enumeration order, and gives an empty list
  // if the enumeration cannot be made.
  const auto frames = [this] {
    std::vector<RECT> rects;
    IOrvObjectEnum* walk = nullptr;
    if (document_->CreateObjectEnum(1, 0, &walk) != S_OK) return rects;
    tagOBJECTDATA object{};
    while (walk->Next(&object) == S_OK) {
      RECT r{};
      document_->GetObjectRects(&object, &r, nullptr, nullptr);
      rects.push_back(r);
    }
    walk->Release();
    return rects;
  };
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift held" : "no Shift");
    // Shift is set as keyboard state here, not sent as a modifier event. The message loop below
    // has to run before the drag, so that the injected key has been processed by then.
    kp::ui::InjectKey(VK_SHIFT, shift);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    const size_t before = frames().size();
    EXPECT_EQ(Drag({kA, kC, kB}), S_OK);
    std::vector<RECT> made = frames();
    // Drops the objects that were there before the drag, including the first pass's calendar in
    // the second pass. This relies on the enumeration listing new objects last.
    made.erase(made.begin(), made.begin() + static_cast<long>(before));
    // Sizes to ten units: the cells' edges are rounded one way or the other.
    std::map<std::pair<LONG, LONG>, int> sizes;
    const auto size_of = [](const RECT& r) { return std::make_pair((r.right - r.left) / 10, (r.bottom - r.top) / 10); };
    for (const RECT& r : made) ++sizes[size_of(r)];
    // Picks the size with the most objects; sizes maps a rounded width and height to how often it
    // occurs.
    const auto cell = std::max_element(sizes.begin(), sizes.end(), [](auto& a, auto& b) { return a.second < b.second; });
    // With no new objects the map is empty and cell must not be dereferenced.
    ASSERT_NE(cell, sizes.end());
    std::set<LONG> columns, rows;
    for (const RECT& r : made) {
      if (size_of(r) != cell->first) continue;
      columns.insert(r.left);
      rows.insert(r.top);
    }
    // Compares two truths, so it checks both directions: without Shift there must be exactly seven
    // columns, and with Shift any number but seven. The rows below are held to the opposite.
    EXPECT_EQ(columns.size() == 7, !shift) << columns.size() << " columns, " << rows.size() << " rows";
    EXPECT_EQ(rows.size() == 7, shift) << columns.size() << " columns, " << rows.size() << " rows";
  }
  // The injected state would otherwise stay down for whatever runs next in this process.
  kp::ui::InjectKey(VK_SHIFT, false);
}

}  // namespace
}  // namespace kelvo::test
