// SPDX-License-Identifier: GPL-3.0-or-later
// The tools' plane geometry: frame handles and how a frame follows a dragged handle, angle
// steps, directions, projections, intersections and convexity, rectangle rounding handles,
// snapping along a constrained direction, nearness in the view and the cursor refresh. The
// moved points of the angle snap were worked out with Python's math module over the same
// single-precision angle.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "kba/vector/tools/tool_geometry.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kelvo::test {
namespace {

using Frame = std::array<POINT, 4>;

// Joins the corners into one string such as "(0,0)(100,0)(100,50)(0,50)", so that a single
// comparison covers the frame and a failure prints both frames whole.
std::string Text(const Frame& f) {
  std::string text;
  for (const POINT& p : f) text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return text;
}

// The corners run clockwise on screen, as y grows downwards. With sides of 100 and 50 the middles
// and the centre stay whole numbers.
constexpr Frame kRectangle{{{0, 0}, {100, 0}, {100, 50}, {0, 50}}};

TEST(ToolGeometry, FrameHandles) {
  // Indexed by handle number: 1, 3, 5 and 7 are corners, the even numbers from 2 to 8 the middles
  // of the sides, 9 the centre. The numbers 0 and 10 name no handle and give (0,0).
  const POINT expected[] = {{0, 0}, {0, 0}, {50, 0}, {100, 0}, {100, 25}, {100, 50}, {50, 50}, {0, 50}, {0, 25}, {50, 25}, {0, 0}};
  for (int handle = 0; handle <= 10; ++handle) {
    const POINT p = FrameHandlePoint(kRectangle.data(), handle);
    EXPECT_EQ(p.x, expected[handle].x) << handle;
    EXPECT_EQ(p.y, expected[handle].y) << handle;
  }
  // The pointer (8,6) is 2 units from both the corner (8,8) and the side's middle (8,4), so in a
  // small frame the order of the tests decides which handle is found.
  const Frame small{{{0, 0}, {8, 0}, {8, 8}, {0, 8}}};
  EXPECT_EQ(HitTestFrameHandle(small.data(), {8, 6}), 5) << "the corner before the side";
  // The reach is 5 units on each axis, the limit included: 5 off both ways still hits, while 6 off
  // in x alone gives 0, which means no handle.
  EXPECT_EQ(HitTestFrameHandle(kRectangle.data(), {105, 55}), 5);
  EXPECT_EQ(HitTestFrameHandle(kRectangle.data(), {106, 50}), 0);
  EXPECT_EQ(HitTestFrameHandle(kRectangle.data(), {50, 20}), 9);
  for (int corner = 0; corner <= 5; ++corner) {
    EXPECT_EQ(CornerToHandle(corner), corner >= 1 && corner <= 4 ? 2 * corner - 1 : 0) << corner;
  }
}

TEST(ToolGeometry, FramesFollowTheirHandles) {
  // With free set, a dragged corner moves alone; without it the neighbouring corners move too, so
  // that the sides keep their directions.
  struct Row {
    const char* what;
    Frame frame;
    int handle;
    POINT pointer;
    bool free;
    Frame expected;
  };
  // A side or centre drag shifts its corners by the pointer's distance from the handle: centre
  // (50,25) to (60,35) adds (10,10) to all four. A free corner may not cross the diagonal of its
  // neighbours: (-20,-20) lands on its perpendicular foot on the line x + 2y = 100, which is
  // (12,44).
  const Row rows[] = {
      {"corner", kRectangle, 5, {120, 70}, false, {{{0, 0}, {120, 0}, {120, 70}, {0, 70}}}},
      {"corner, free", kRectangle, 5, {120, 70}, true, {{{0, 0}, {100, 0}, {120, 70}, {0, 50}}}},
      {"side", kRectangle, 4, {130, 25}, false, {{{0, 0}, {130, 0}, {130, 50}, {0, 50}}}},
      {"centre", kRectangle, 9, {60, 35}, false, {{{10, 10}, {110, 10}, {110, 60}, {10, 60}}}},
      // Keeping the sides' directions, a corner dragged past the opposite one mirrors the frame.
      {"corner past the opposite one", kRectangle, 5, {-20, -20}, false, {{{0, 0}, {-20, 0}, {-20, -20}, {0, -20}}}},
      {"free corner past the diagonal", kRectangle, 5, {-20, -20}, true, {{{0, 0}, {100, 0}, {12, 44}, {0, 50}}}},
      {"side of a frame with a zero side",
       {{{0, 0}, {0, 0}, {100, 50}, {0, 50}}},
       4,
       {60, 25},
       false,
       {{{0, 0}, {10, 0}, {110, 50}, {0, 50}}}},
      {"side onto its middle", kRectangle, 2, {50, 0}, false, kRectangle},
  };
  for (const Row& row : rows) {
    // ResizeFrame changes the frame in place, so each row works on a copy.
    Frame frame = row.frame;
    ResizeFrame(frame.data(), row.handle, row.pointer, row.free);
    EXPECT_EQ(Text(frame), Text(row.expected)) << row.what;
  }
}

TEST(ToolGeometry, AnglesInFifteenDegreeSteps) {
  // The point keeps its distance from the origin while it turns, and fractions are dropped:
  // (1000,123) is 1007.54 away and becomes (1007,0). Angles run counterclockwise on screen, so a
  // point slightly below the horizontal gets 345 and not 15.
  struct Row {
    POINT point;
    int angle;
    POINT moved;
  };
  // 7 degrees below the horizontal snaps onto it, 8 degrees onto the next step.
  const Row rows[] = {{{1000, 123}, 0, {1007, 0}}, {{1000, 141}, 345, {975, 261}}, {{0, -10}, 90, {0, -10}},
                      {{-10, 0}, 180, {-10, 0}}};
  for (const Row& row : rows) {
    POINT point = row.point;
    EXPECT_EQ(SnapAngle15({0, 0}, &point), row.angle) << row.point.x << "," << row.point.y;
    EXPECT_EQ(point.x, row.moved.x) << row.angle;
    EXPECT_EQ(point.y, row.moved.y) << row.angle;
  }
  // The rows fit whole degrees with the fraction dropped, where a remainder of 7 goes down and 8
  // goes up. So 352.9 counts as 352, 7 past 345, and stays at 345 although 360 is nearer; 353 goes
  // up and wraps to 0. Negative input wraps as well: -400 is 320, which gives 315.
  const std::pair<double, double> rounded[] = {{7, 0}, {8, 15}, {-8, 345}, {352.9, 345}, {353, 0}, {22.5, 15}, {-400, 315}};
  for (const auto& [degrees, expected] : rounded) EXPECT_EQ(RoundDegrees15(degrees), expected) << degrees;
}

TEST(ToolGeometry, Directions) {
  // Upwards is negative y, hence 90 degrees for (0,-10). Two equal points have no direction and
  // give 0.
  const std::pair<POINT, double> rows[] = {{{10, 0}, 0},   {{0, -10}, 90},  {{-10, 0}, 180},
                                           {{0, 10}, 270}, {{10, 10}, 315}, {{0, 0}, 0}};
  for (const auto& [b, expected] : rows) EXPECT_NEAR(AngleDegrees({0, 0}, b), expected, 1e-9) << b.x << "," << b.y;
}

TEST(ToolGeometry, FeetIntersectionsAndConvexity) {
  POINT foot{};
  // A vertical line has no finite slope, so it is checked apart from the horizontal and the
  // slanting one.
  PerpendicularFoot({5, 0}, {5, 100}, {40, 30}, &foot);
  EXPECT_EQ(foot.x, 5);
  EXPECT_EQ(foot.y, 30);
  PerpendicularFoot({0, 7}, {100, 7}, {40, 30}, &foot);
  EXPECT_EQ(foot.x, 40);
  EXPECT_EQ(foot.y, 7);
  PerpendicularFoot({0, 0}, {100, 100}, {100, 0}, &foot);
  EXPECT_EQ(foot.x, 50);
  EXPECT_EQ(foot.y, 50);

  // The return value tells whether the segments themselves meet, while the point is where their
  // lines cross. The fourth row returns 0 and still writes (50,50), so a caller must not take a
  // written point as a meeting.
  struct Row {
    POINT a1, a2, b1, b2;
    int meets;
    POINT out;
  };
  const Row rows[] = {
      {{0, 0}, {100, 100}, {0, 100}, {100, 0}, 1, {50, 50}},
      {{0, 0}, {100, 100}, {100, 100}, {200, 0}, 1, {100, 100}},  // a shared end
      {{0, 0}, {100, 0}, {0, 10}, {100, 10}, 0, kNoPoint},          // parallel
      {{0, 0}, {10, 10}, {0, 100}, {100, 0}, 0, {50, 50}},          // the lines cross beyond a
      {{5, 5}, {5, 5}, {0, 100}, {100, 0}, 0, kNoPoint},            // a is a point
  };
  for (const Row& row : rows) {
    POINT out{};
    EXPECT_EQ(SegmentIntersection(row.a1, row.a2, row.b1, row.b2, &out), row.meets) << row.b1.x << "," << row.b1.y;
    EXPECT_EQ(out.x, row.out.x);
    EXPECT_EQ(out.y, row.out.y);
  }
  ToolPoint64 crossing{};
  // The same points as in the fourth row above, but taken as endless lines, so the crossing beyond
  // the first pair counts.
  LineIntersection64({0, 0}, {10, 10}, {0, 100}, {100, 0}, &crossing);
  EXPECT_EQ(crossing.x, 50);
  EXPECT_EQ(crossing.y, 50);

  EXPECT_EQ(IsConvexQuad({0, 0}, {10, 0}, {10, 10}, {0, 10}), 1);
  // The corners count in the order given: these are the square's corners from the line above with
  // two of them swapped.
  EXPECT_EQ(IsConvexQuad({0, 0}, {10, 10}, {10, 0}, {0, 10}), 0) << "a bow tie";
  EXPECT_EQ(IsConvexQuad({0, 0}, {5, 0}, {10, 0}, {0, 10}), 1) << "a straight corner counts";
  EXPECT_EQ(IsConvexQuad({0, 0}, {10, 0}, {3, 3}, {0, 10}), 0) << "a dent";
  // Sides of 2^40 make products of 2^80, more than 64 bits hold, so a plain 64-bit cross product
  // would overflow here.
  EXPECT_EQ(IsConvexQuad64({0, 0}, {int64_t{1} << 40, 0}, {int64_t{1} << 40, int64_t{1} << 40}, {0, int64_t{1} << 40}), 1);
}

// The handle is the pointer's foot on its side, held between the corner and half the shortest
// side. The ratio is its distance from the corner over that half: for the rectangle the half is
// 25, so (10,0) gives 10 / 25 = 0.4. In the turned frame (38,34) projects 50 along a side of 100,
// which is the full ratio of 1.
TEST(ToolGeometry, RoundedCornerHandles) {
  struct Row {
    const char* what;
    Frame frame;
    int handle;
    POINT pointer;
    POINT expected;
    float ratio;
  };
  const Frame square{{{0, 0}, {60, 80}, {-20, 140}, {-80, 60}}};  // turned, sides of 100
  const Row rows[] = {
      {"near P1 on P1-P2", kRectangle, 0, {10, 7}, {10, 0}, 0.4f},
      {"near P2 on P1-P2", kRectangle, 1, {80, -3}, {80, 0}, 0.8f},
      {"near P3 on P2-P3", kRectangle, 3, {110, 40}, {100, 40}, 0.4f},
      {"near P4 on P4-P1", kRectangle, 6, {3, 45}, {0, 45}, 0.2f},
      {"beyond half the shortest side", kRectangle, 0, {40, 5}, {25, 0}, 1.0f},
      {"just before the corner, in the margin", kRectangle, 0, {-2, 3}, {-2, 0}, 0.08f},
      {"projected beyond the side", kRectangle, 0, {-5, 3}, {0, 0}, 0.0f},
      {"turned frame", square, 0, {38, 34}, {30, 40}, 1.0f},
      {"turned frame, beyond half", square, 0, {53, 54}, {30, 40}, 1.0f},
      {"a side of no length", {{{0, 0}, {0, 0}, {100, 50}, {0, 50}}}, 4, {80, 50}, {100, 50}, 0.0f},
  };
  for (const Row& row : rows) {
    // No row expects -1, so a ratio left unwritten fails the test, also where 0 is expected.
    float ratio = -1;
    const POINT at = RoundedCornerHandle(row.frame.data(), row.handle, row.pointer, &ratio);
    EXPECT_EQ(at.x, row.expected.x) << row.what;
    EXPECT_EQ(at.y, row.expected.y) << row.what;
    EXPECT_FLOAT_EQ(ratio, row.ratio) << row.what;
  }
}

// A page document whose grid of 100 units is shown and snaps, seen one unit to the pixel.
class ToolGeometrySnapTest : public DocumentTest {
 protected:
  // The base class sets up first, before data_ is used. The grid is changed through a reference,
  // so that the settings reach the document's data and not a copy.
  void SetUp() override {
    DocumentTest::SetUp();
    tagORVGRIDDATA& grid = *data_->GetGridData();
    grid.step_x = grid.step_y = 100;
    grid.flags = 0xC;
  }
  ScaledMapper mapper_{1};
};

TEST_F(ToolGeometrySnapTest, SnapsAlongTheConstrainedDirection) {
  struct Row {
    const char* what;
    POINT point;
    bool constrain;
    POINT expected;
  };
  // The turned points were worked out with Python's math module over the single-precision angle.
  const Row rows[] = {
      {"free", {130, 260}, false, {100, 300}},
      {"0 degrees", {130, 2}, true, {100, 0}},
      {"90 degrees", {3, -240}, true, {0, -200}},
      {"45 degrees", {170, -170}, true, {200, -200}},
      {"30 degrees, pulled mostly sideways", {173, -100}, true, {174, -100}},
      {"30 degrees, pulled mostly along", {190, -110}, true, {200, -114}},
      {"60 degrees, pulled mostly sideways", {120, -208}, true, {115, -200}},
  };
  // Unconstrained, each axis goes to its nearest grid line. Constrained, one axis lands on the
  // grid and the other follows along the direction. (190,-110) first turns onto 30 degrees as
  // (190,-109); moving x by 10 to 200 then takes y 10 * tan 30 = 5.77 further, to -114.77, kept as
  // -114.
  for (const Row& row : rows) {
    POINT out{};
    SnapConstrainedPoint({0, 0}, row.point, &out, row.constrain, document_, mapper_.get(), 1);
    EXPECT_EQ(out.x, row.expected.x) << row.what;
    EXPECT_EQ(out.y, row.expected.y) << row.what;
  }
}

TEST(ToolGeometry, PointsNearInTheView) {
  ScaledMapper mapper(0.1);  // ten document units to the pixel
  // 30 units are 3 pixels on each axis. That is near at a limit of 3, which is therefore included,
  // although the straight distance is about 4.2 pixels.
  EXPECT_EQ(PointsNearInView({0, 0}, {30, -30}, mapper.get(), 3), 1);
  EXPECT_EQ(PointsNearInView({0, 0}, {30, -30}, mapper.get(), 2), 0);
  EXPECT_EQ(PointsNearInView({0, 0}, {0, 50}, mapper.get(), 3), 0) << "each axis on its own";
}

// Kept outside the test because the window procedure is a plain function and has no other way to
// hand its messages over.
std::vector<MSG> cursor_messages;

// Other messages must reach DefWindowProcW: a plain 0 for WM_NCCREATE, for instance, would make
// the window's creation fail.
LRESULT CursorWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A caption hit differs from the client hit that a bare popup would report, so finding it later
  // in the message shows that the window was asked.
  if (message == WM_NCHITTEST) return HTCAPTION;
  if (message == WM_SETCURSOR) cursor_messages.push_back(MSG{window, message, wparam, lparam, 0, {}});
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST(ToolGeometry, RefreshesTheCursorOfTheWindowUnderIt) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = CursorWindowProc;
  window_class.lpszClassName = L"ToolGeometryCursorWindow";
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, L"ToolGeometryCursorWindow", L"", WS_POPUP | WS_VISIBLE, 300, 200, 100, 80, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // The window spans 300 to 399 by 200 to 279, so this position lies inside it.
  SetCursorPos(340, 230);
  // Creating the window and moving the cursor may already have sent cursor messages; only those of
  // the refresh are to count.
  cursor_messages.clear();
  RefreshCursor();
  // This stops the test on a wrong count, as the next lines index the first message.
  ASSERT_EQ(cursor_messages.size(), 1u);
  EXPECT_EQ(cursor_messages[0].wParam, reinterpret_cast<WPARAM>(window));
  // The low word holds the hit-test answer and the high word the mouse message, as WM_SETCURSOR
  // defines them.
  EXPECT_EQ(cursor_messages[0].lParam, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
  // The cursor stays where it was, so the second refresh finds none of the test's windows there.
  DestroyWindow(window);
  cursor_messages.clear();
  RefreshCursor();
  EXPECT_TRUE(cursor_messages.empty()) << "no window under the cursor";
}

}  // namespace
}  // namespace kelvo::test
