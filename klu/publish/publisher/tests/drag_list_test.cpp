// SPDX-License-Identifier: GPL-3.0-or-later
// The placement page's thumbnail list on the headless host, at message level: a press on a
// thumbnail captures the mouse, leaving the thumbnail with the button held hands the photo to
// the drag target once, and a release over it, a press beside every thumbnail or a return to
// the very point of the press starts nothing.
#include "klu/publish/publisher/drag_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kba/runtime.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

class RecordingTarget : public CPlaceImageDragTarget {
 public:
  void StartImageDrag(int index, const wchar_t* path) override { started.emplace_back(index, path); }
  std::vector<std::pair<int, std::wstring>> started;
};

class DragListTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 420, 300, nullptr, nullptr));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, RECT{0, 0, 420, 300}, &parent_, 5));
    list_.SetThumbnailSize(68, 50, 5, 1, FALSE, nullptr);
    for (const wchar_t* path : {L"/photos/a.jpg", L"/photos/b.jpg"}) {
      ASSERT_GE(list_.AddImage(L"", 0, path, FALSE, FALSE, nullptr, FALSE), 0);
    }
    list_.SetDragTarget(&target_);
  }
  void TearDown() override {
    list_.DestroyWindow();
    parent_.DestroyWindow();
    KbaDone();
  }
  // A point inside thumbnail `index` (dx from its centre), or far beside every thumbnail.
  POINT On(int index, int dx = 0) {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    ::SendMessageW(list_.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&bounds));
    return POINT{(bounds.left + bounds.right) / 2 + dx, (bounds.top + bounds.bottom) / 2};
  }
  static POINT Beside() { return POINT{400, 280}; }
  void Send(UINT message, POINT point) {
    ::SendMessageW(list_.m_hWnd, message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(point.x, point.y));
  }

  CWnd parent_;
  CPlaceImageListCtrl list_;
  RecordingTarget target_;
  kp::ui::null_host::Scope host_;
};

TEST_F(DragListTest, LeavingThePressedThumbnailHandsItsPhotoToTheTargetOnce) {
  struct Step {
    UINT message;
    POINT point;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::pair<int, std::wstring>> started;
  };
  const Case cases[] = {
      {"onto the next thumbnail", {{WM_LBUTTONDOWN, On(0)}, {WM_MOUSEMOVE, On(1)}, {WM_MOUSEMOVE, On(0)}},
       {{0, L"/photos/a.jpg"}}},
      {"beside every thumbnail", {{WM_LBUTTONDOWN, On(1)}, {WM_MOUSEMOVE, On(1, 3)}, {WM_MOUSEMOVE, Beside()}},
       {{1, L"/photos/b.jpg"}}},
      {"released over it", {{WM_LBUTTONDOWN, On(0)}, {WM_MOUSEMOVE, On(0, 3)}, {WM_LBUTTONUP, On(0, 3)},
                            {WM_MOUSEMOVE, On(1)}},
       {}},
      {"pressed beside every thumbnail", {{WM_LBUTTONDOWN, Beside()}, {WM_MOUSEMOVE, On(0)}}, {}},
      {"back at the very point", {{WM_LBUTTONDOWN, On(0)}, {WM_MOUSEMOVE, On(0)}, {WM_MOUSEMOVE, On(1)}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target_.started.clear();
    for (const Step& step : c.steps) Send(step.message, step.point);
    EXPECT_EQ(target_.started, c.started);
    Send(WM_LBUTTONUP, Beside());
  }
}

TEST_F(DragListTest, APressCapturesTheMouseUntilTheDragStartsOrTheButtonIsReleased) {
  Send(WM_LBUTTONDOWN, On(0));
  EXPECT_EQ(::GetCapture(), list_.m_hWnd);
  Send(WM_MOUSEMOVE, On(1));
  EXPECT_EQ(::GetCapture(), nullptr) << "the drag target takes over";
  Send(WM_LBUTTONUP, On(1));
  Send(WM_LBUTTONDOWN, On(1));
  EXPECT_EQ(::GetCapture(), list_.m_hWnd);
  Send(WM_LBUTTONUP, On(1));
  EXPECT_EQ(::GetCapture(), nullptr);
  list_.SetDragTarget(nullptr);
  Send(WM_LBUTTONDOWN, On(0));
  Send(WM_MOUSEMOVE, On(1));
  EXPECT_EQ(target_.started.size(), 1u) << "without a target a drag starts nothing";
}

}  // namespace
