// SPDX-License-Identifier: GPL-3.0-or-later
// Interactive creation of a drawing object on a real window of the headless host: the window's
// device context takes the black pen in NOT-XOR while tracked, the end of the track gives the
// mouse capture back and makes the object valid, and a creation reset or given up clears the
// key state; the feedback of a four-corner object, its outline on the given device context and a
// cross at its middle on the window's, drawn twice to nothing.
#include <gtest/gtest.h>

#include <set>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "vexport/objects/kw_object.h"
#include "vexport/objects/kw_object_4p.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// An object that shows the device context it tracks on.
struct Tracked : CKWObject {
  using CKWObject::IsFirstMove;
  using CKWObject::TrackDC;
  using CKWObject::TrackMapper;
};

using TrackTest = test::TrackWindow;

TEST_F(TrackTest, ATrackDrawsInNotXorAndItsEndGivesEverythingBack) {
  Tracked object;
  object.SysKey(0, 1, KF_ALTDOWN);
  object.BeginTrack(window, &mapper);
  ASSERT_NE(object.TrackDC(), nullptr);
  EXPECT_EQ(GetROP2(object.TrackDC()), R2_NOTXORPEN);
  EXPECT_EQ(GetCurrentObject(object.TrackDC(), OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(object.GetWindow(), window);
  EXPECT_EQ(object.TrackMapper(), &mapper);
  EXPECT_TRUE(object.IsTracking());
  EXPECT_TRUE(object.IsFirstMove());
  EXPECT_FALSE(object.AltDown()) << "the key state starts afresh";
  EXPECT_FALSE(object.IsTrackFinished());
  EXPECT_FALSE(object.IsValid());

  SetCapture(window);
  object.EndTrack();
  EXPECT_FALSE(object.IsTracking());
  EXPECT_EQ(object.TrackDC(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(object.IsValid());
}

TEST(CreateStateTest, AResetOrCancelledCreationClearsTheKeyState) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    CKWObject object;
    object.ResetCreate();
    EXPECT_TRUE(object.IsCreating());
    object.CreateRightDown(MK_SHIFT);
    EXPECT_TRUE(object.RightButtonDown());
    EXPECT_TRUE(object.ShiftDown()) << "the key state of the message";
    if (cancel) {
      object.CancelCreate();
      EXPECT_FALSE(object.IsCreating());
      EXPECT_TRUE(object.IsValid());
    } else {
      object.ResetCreate();
      EXPECT_TRUE(object.IsCreating());
      EXPECT_FALSE(object.IsValid());
    }
    EXPECT_FALSE(object.RightButtonDown());
    EXPECT_FALSE(object.ShiftDown());
  }
  CKWObject object;
  object.CreateRightDown(0);
  object.CreateRightUp(MK_CONTROL);
  EXPECT_FALSE(object.RightButtonDown());
  EXPECT_TRUE(object.CtrlDown());
}

// The pixels of a device context's 100 x 80 area that are not white.
std::set<std::pair<int, int>> Marked(HDC dc) {
  std::set<std::pair<int, int>> marked;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x)
      if (GetPixel(dc, x, y) != RGB(255, 255, 255)) marked.insert({x, y});
  return marked;
}

void Whiten(HDC dc) {
  const RECT all{0, 0, 100, 80};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

TEST_F(TrackTest, TheFeedbackOfFourCornersIsItsOutlineAndACrossAtItsMiddle) {
  const HDC window_dc = GetDC(window);
  Whiten(window_dc);
  const HDC canvas = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100, -80, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(canvas, bitmap);
  Whiten(canvas);
  SetROP2(canvas, R2_NOTXORPEN);

  CKWObject4P box;
  const POINT corners[4] = {{10000, 10000}, {60000, 10000}, {60000, 50000}, {10000, 50000}};
  box.SetCorners(corners, nullptr);
  box.DrawTrack(canvas, &mapper, 0);
  EXPECT_TRUE(Marked(canvas).empty()) << "nothing while not tracked";

  box.BeginTrack(window, &mapper);
  box.DrawTrack(canvas, &mapper, 0);
  const std::set<std::pair<int, int>> outline = Marked(canvas);
  EXPECT_EQ(outline.size(), 2u * 50 + 2u * 40) << "the closed quadrilateral";
  for (const auto& corner : {std::pair{10, 10}, std::pair{60, 10}, std::pair{60, 50}, std::pair{10, 50}})
    EXPECT_EQ(outline.count(corner), 1u) << corner.first << "," << corner.second;
  const std::set<std::pair<int, int>> cross = Marked(window_dc);
  EXPECT_EQ(cross.size(), 20u) << "11 pixels each way, the middle drawn twice and so cleared";
  EXPECT_EQ(cross.count({35, 30}), 0u);
  EXPECT_EQ(cross.count({30, 30}), 1u);
  EXPECT_EQ(cross.count({40, 30}), 1u);
  EXPECT_EQ(cross.count({35, 25}), 1u);
  EXPECT_EQ(cross.count({35, 35}), 1u);

  box.DrawTrack(canvas, &mapper, 0);
  EXPECT_TRUE(Marked(canvas).empty()) << "drawn twice, the outline is gone";
  EXPECT_TRUE(Marked(window_dc).empty()) << "and the cross";
  box.EndTrack();

  SelectObject(canvas, previous);
  DeleteObject(bitmap);
  DeleteDC(canvas);
  ReleaseDC(window, window_dc);
}

}  // namespace
