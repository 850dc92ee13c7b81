// SPDX-License-Identifier: GPL-3.0-or-later
// The auto-scroll tool on a real page document and view whose window hands its messages to
// the view: the host's window timer ticks on the headless host's virtual clock while the
// pointer rests at an edge with the left button held.
#include <gtest/gtest.h>

#include <vector>

#include "kba/vector/tools/auto_scroll_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"

namespace kelvo::test {
namespace {

IOrvView* g_view = nullptr;

LRESULT ViewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG forwarded{window, message, wparam, lparam, 0, {}};
  if (g_view && message == WM_TIMER) g_view->ProcessMessage(&forwarded);
  return DefWindowProcW(window, message, wparam, lparam);
}

class AutoScrollToolTest : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    g_view = view_;
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ViewWindowProc));
    // Room to scroll every way.
    SIZE middle{200, 200};
    view_->ScrollBy(&middle, 0);
    view_->ScrollEnd();
    auto* tool = new CAutoScrollTool;
    tool->AddRef();
    Add(tool);
    Scrolled();
  }
  void TearDown() override {
    g_view = nullptr;
    CreationTest::TearDown();
  }
  // The pointer rests at the view point for so many ticks of 100 ms.
  void Rest(POINT at, int ticks) {
    kp::ui::null_host::MoveMouse(at);
    kp::ui::null_host::AdvanceClock(100 * ticks);
  }
  void Press(POINT at) {
    Mouse(kToolLeftDown, at);
    Mouse(kToolMouseMove, at);
  }
  // The marks and move events the tool sent since the last look.
  std::vector<uint32_t> Sent() {
    std::vector<uint32_t> codes;
    for (uint32_t code : styles_.sent) {
      if (code == 7 || code == 10 || code == 11) codes.push_back(code);
    }
    styles_.sent.clear();
    return codes;
  }

};

constexpr POINT kInside{200, 150};
constexpr POINT kRightEdge{kViewWidth - 5, 150};
constexpr POINT kTopEdge{200, 3};

TEST_F(AutoScrollToolTest, ScrollingStartsAtTheFifthTickAtTheEdge) {
  Press(kInside);
  Rest(kRightEdge, 4);
  EXPECT_EQ(Scrolled().x, 0);
  EXPECT_TRUE(Sent().empty());
  Rest(kRightEdge, 1);
  EXPECT_EQ(Scrolled().x, 20);
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{10, 7, 11}));
  Rest(kRightEdge, 2);
  EXPECT_EQ(Scrolled().x, 40) << "every tick from the fifth on";
  Rest(kInside, 1);
  Rest(kTopEdge, 5);
  EXPECT_EQ(Scrolled().y, -20) << "the fifth tick at the top edge scrolls up";
  Mouse(kToolLeftUp, kTopEdge);
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{10, 7, 11, 10, 7, 11, 10, 7, 11, 10, 11}))
      << "the scroll end, between 10 and 11";
  Rest(kRightEdge, 10);
  EXPECT_EQ(Scrolled().x, 0) << "button up";
}

TEST_F(AutoScrollToolTest, ATickInsideTheViewRestartsTheCount) {
  Press(kInside);
  Rest(kRightEdge, 4);
  Rest(kInside, 1);
  Rest(kRightEdge, 4);
  EXPECT_EQ(Scrolled().x, 0);
  Mouse(kToolLeftUp, kRightEdge);
  EXPECT_TRUE(Sent().empty()) << "no scroll end after a drag without scrolling";
}

TEST_F(AutoScrollToolTest, ACaptureOfAnotherToolStopsItUntilTheCaptureEnds) {
  Press(kInside);
  Rest(kRightEdge, 3);
  KvdToolSendEvent(host_, &styles_, 301, nullptr);
  Mouse(kToolMouseMove, kRightEdge);
  Rest(kRightEdge, 10);
  EXPECT_EQ(Scrolled().x, 0);
  KvdToolSendEvent(host_, &styles_, 300, nullptr);
  Mouse(kToolMouseMove, kRightEdge);
  Rest(kRightEdge, 5);
  EXPECT_EQ(Scrolled().x, 20);
  Mouse(kToolLeftUp, kRightEdge);
}

}  // namespace
}  // namespace kelvo::test
