// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/rebar.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

struct BandSpec {
  UINT id;
  UINT style;
  UINT min_width;
  UINT min_height;
  UINT width;
};

class RebarTest : public ::testing::Test {
 protected:
  HWND Make(DWORD style, const std::vector<BandSpec>& bands) {
    rebar_ = parent_.Add(REBARCLASSNAMEW, nullptr, style, RECT{0, 0, 400, 10}, 1024);
    for (const BandSpec& spec : bands) {
      HWND child = parent_.Add(L"Static", L"", 0, RECT{0, 0, 10, 10}, static_cast<int>(100 + spec.id));
      REBARBANDINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
      info.fStyle = spec.style;
      info.hwndChild = child;
      info.cxMinChild = spec.min_width;
      info.cyMinChild = spec.min_height;
      info.cx = spec.width;
      info.wID = spec.id;
      EXPECT_TRUE(SendMessageW(rebar_, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info)));
      children_.push_back(child);
    }
    return rebar_;
  }
  RECT Band(int index) const {
    RECT rect{};
    SendMessageW(rebar_, RB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return rect;
  }
  REBARBANDINFOW Info(int index) const {
    REBARBANDINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_STYLE | RBBIM_SIZE | RBBIM_ID;
    SendMessageW(rebar_, RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    return info;
  }
  RecordingParent parent_;
  std::vector<HWND> children_;
  HWND rebar_ = nullptr;
  std::vector<UINT> codes_;
};

const std::vector<BandSpec> kBands{
    {1, RBBS_GRIPPERALWAYS | RBBS_CHILDEDGE, 100, 20, 150},
    {2, RBBS_GRIPPERALWAYS, 80, 30, 120},
    {3, RBBS_BREAK | RBBS_GRIPPERALWAYS | RBBS_CHILDEDGE, 50, 20, 60},
};

TEST_F(RebarTest, BandsFillRowsAndTheBarTakesItsHeight) {
  parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
    codes_.push_back(header.code);
    return 0;
  };
  Make(RBS_VARHEIGHT, kBands);
  EXPECT_EQ(SendMessageW(rebar_, RB_GETROWCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(rebar_, RB_GETBARHEIGHT, 0, 0), 30 + 24) << "each row as high as its tallest band";
  EXPECT_EQ(Band(0).right, 150);
  EXPECT_EQ(Band(1).left, 150);
  RECT parent_client{};
  GetClientRect(parent_.hwnd(), &parent_client);
  EXPECT_EQ(Band(1).right, parent_client.right) << "the last band of a row takes what is left of the parent's width";
  EXPECT_EQ(Band(2).top, 30);
  RECT rect{};
  GetWindowRect(rebar_, &rect);
  EXPECT_EQ(rect.bottom - rect.top, 54) << "the rebar took the bar's height";
  GetWindowRect(children_[0], &rect);
  MapWindowPoints(nullptr, rebar_, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 10) << "after the gripper";
  EXPECT_EQ(rect.top, 2) << "below the child edge";
  EXPECT_EQ(GetParent(children_[0]), rebar_);
  EXPECT_FALSE(codes_.empty());
  EXPECT_EQ(codes_.back(), RBN_HEIGHTCHANGE);
  codes_.clear();
  SendMessageW(rebar_, RB_SHOWBAND, 2, FALSE);
  EXPECT_EQ(SendMessageW(rebar_, RB_GETBARHEIGHT, 0, 0), 30);
  EXPECT_EQ(codes_, std::vector<UINT>{RBN_HEIGHTCHANGE});
  EXPECT_FALSE(IsWindowVisible(children_[2]));
  EXPECT_TRUE(Info(2).fStyle & RBBS_HIDDEN);
}

TEST_F(RebarTest, WithoutVariableHeightEveryRowIsAsHighAsTheTallestBand) {
  Make(CCS_NORESIZE, kBands);
  EXPECT_EQ(SendMessageW(rebar_, RB_GETBARHEIGHT, 0, 0), 60);
  RECT rect{};
  GetWindowRect(rebar_, &rect);
  EXPECT_EQ(rect.bottom - rect.top, 10) << "CCS_NORESIZE keeps its size";
}

TEST_F(RebarTest, ABandThatDoesNotFitStartsARow) {
  Make(RBS_VARHEIGHT | CCS_NOPARENTALIGN, {{1, 0, 250, 20, 250}, {2, 0, 200, 20, 200}});
  EXPECT_EQ(SendMessageW(rebar_, RB_GETROWCOUNT, 0, 0), 2);
  EXPECT_EQ(Band(1).left, 0);
}

TEST_F(RebarTest, StoredOrderBreaksAndWidthsRoundTrip) {
  Make(RBS_VARHEIGHT | CCS_NOPARENTALIGN, kBands);
  // Put band 3 first, as a stored layout would: find it by id, move it, set width and break.
  const LRESULT index = SendMessageW(rebar_, RB_IDTOINDEX, 3, 0);
  ASSERT_EQ(index, 2);
  ASSERT_TRUE(SendMessageW(rebar_, RB_MOVEBAND, static_cast<WPARAM>(index), 0));
  REBARBANDINFOW info = Info(0);
  EXPECT_EQ(info.wID, 3u);
  info.fStyle &= ~RBBS_BREAK;
  info.cx = 90;
  ASSERT_TRUE(SendMessageW(rebar_, RB_SETBANDINFOW, 0, reinterpret_cast<LPARAM>(&info)));
  REBARBANDINFOW second = Info(2);
  second.fStyle |= RBBS_BREAK;
  SendMessageW(rebar_, RB_SETBANDINFOW, 2, reinterpret_cast<LPARAM>(&second));
  std::vector<UINT> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(Info(i).wID);
  EXPECT_EQ(ids, (std::vector<UINT>{3, 1, 2}));
  EXPECT_EQ(Info(0).cx, 90u);
  EXPECT_EQ(Band(1).left, 90);
  EXPECT_EQ(Band(2).top, Band(0).bottom) << "band 2 starts the second row";
  EXPECT_EQ(SendMessageW(rebar_, RB_IDTOINDEX, 9, 0), -1);
  REBARBANDINFOW tiny{};
  tiny.cbSize = 8;
  EXPECT_FALSE(SendMessageW(rebar_, RB_INSERTBANDW, 0, reinterpret_cast<LPARAM>(&tiny))) << "a record too small";
}

TEST_F(RebarTest, MaximizeAndGripperDrag) {
  Make(RBS_VARHEIGHT | CCS_NOPARENTALIGN, {{1, RBBS_GRIPPERALWAYS, 100, 20, 150}, {2, RBBS_GRIPPERALWAYS, 80, 20, 120}});
  SendMessageW(rebar_, RB_MAXIMIZEBAND, 0, 0);
  EXPECT_EQ(Band(0).right, 400 - (80 + 10)) << "the other band keeps its minimum";
  const POINT grip = RecordingParent::ScreenPoint(rebar_, Band(1).left + 4, 10);
  RBHITTESTINFO hit{POINT{Band(1).left + 4, 10}, 0, 0};
  EXPECT_EQ(SendMessageW(rebar_, RB_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, RBHT_GRABBER);
  null_host::MouseDown(grip);
  null_host::MoveMouse(POINT{grip.x - 150, grip.y});
  null_host::MouseUp(POINT{grip.x - 150, grip.y});
  EXPECT_EQ(Band(0).right, 160) << "the band before went down by 150";
  null_host::MouseDown(POINT{grip.x - 150, grip.y});
  null_host::MoveMouse(POINT{grip.x - 500, grip.y});
  null_host::MouseUp(POINT{grip.x - 500, grip.y});
  EXPECT_EQ(Band(0).right, 110) << "not below its minimum";
}

}  // namespace
}  // namespace kp::ui
