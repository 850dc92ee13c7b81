// SPDX-License-Identifier: GPL-3.0-or-later
// Interactive creation of a drawing object on a real window of the headless host: the window's
// device context takes the black pen in NOT-XOR while tracked, the end of the track gives the
// mouse capture back and makes the object valid, and a creation reset or given up clears the
// key state.
#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "vexport/objects/kw_object.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// An object that shows the device context it tracks on.
struct Tracked : CKWObject {
  using CKWObject::IsFirstMove;
  using CKWObject::TrackDC;
  using CKWObject::TrackMapper;
};

struct TrackTest : ::testing::Test {
  kp::ui::null_host::Scope host;
  HWND window = nullptr;
  view::CScrMapper mapper;
  void SetUp() override {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"VexportTrackTestWindow";
    RegisterClassExW(&window_class);
    window = CreateWindowExW(0, L"VexportTrackTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { DestroyWindow(window); }
};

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

}  // namespace
