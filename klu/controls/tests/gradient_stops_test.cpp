// SPDX-License-Identifier: GPL-3.0-or-later
// The gradient map's stops and their editor on a stand-in page of the headless host: adding,
// finding and removing stops, selecting by snapping, dragging past neighbours, typed
// positions, the picker's double click, the reset and the stored bytes.
#include "klu/controls/gradient_stops.h"

#include <gtest/gtest.h>

#include <vector>

#include "klu/controls/color_buttons.h"
#include "klu/controls/tests/language_module.h"
#include "klu/controls/values/spin_edit.h"
#include "platform/ui/edit.h"
// The stand-in page needs the edit notification codes first.
#include "klu/controls/values/tests/value_test_dialog.h"
#include "klu/editor/color_picker.h"
#include "platform/ui/dialog.h"

namespace {

namespace null_host = value_test::null_host;

constexpr int kEditorId = 61, kPositionId = 62, kColorId = 63, kRemoveId = 64;

std::vector<unsigned> Positions(const CExtFillStyle& style) {
  std::vector<unsigned> out;
  for (unsigned i = 0; i < style.GetStopCount(); ++i) out.push_back(style.GetStops()[i].pos);
  return out;
}

TEST(ExtFillStyle, StopsStaySortedAndTheNearestIsTheFirstOfEqualDistance) {
  CExtFillStyle style;
  // An empty list also answers 0, so the index means something only when the stop count is not
  // zero.
  EXPECT_EQ(style.FindNearestStop(50), 0u);
  style.AddStop(RGB(0, 0, 0), 0, TRUE);
  style.AddStop(RGB(255, 255, 255), 100, TRUE);
  style.AddStop(RGB(255, 0, 0), 40, TRUE);
  style.AddStop(RGB(0, 255, 0), 40, TRUE);  // unique: already there
  // The stop at 60 is added after the one at 100 and still lands before it: the position decides
  // the place, not the order of the calls.
  style.AddStop(RGB(0, 0, 255), 60, FALSE);
  EXPECT_EQ(Positions(style), (std::vector<unsigned>{0, 40, 60, 100}));
  EXPECT_EQ(style.FindNearestStop(50), 1u) << "40 and 60 are as near: the first wins";
  // 58 is 2 away from 60 and 18 away from 40, which gives index 2.
  EXPECT_EQ(style.FindNearestStop(58), 2u);
  // The argument is an index, not a position: index 1 is the stop at 40.
  style.RemoveStop(1);
  EXPECT_EQ(Positions(style), (std::vector<unsigned>{0, 60, 100}));
  // The remaining stops move down after a removal, so taking index 0 three times empties the list.
  for (int i = 0; i < 3; ++i) style.RemoveStop(0);
  EXPECT_EQ(style.GetStopCount(), 0u);
  // With no stops the array pointer is null, so a caller has to look at the count before reading
  // through it.
  EXPECT_EQ(style.GetStops(), nullptr);
}

class MultiColorTest : public value_test::ValueDialogTest {
 protected:
  void SetUp() override {
    ValueDialogTest::SetUp();
    AddPlaceholder(kPositionId, RECT{220, 10, 280, 32});
    ASSERT_TRUE(position_.CreateFromPlaceholder(kPositionId, &dialog_, 0, 100, 1, L"%3.0f", 0, FALSE));
    color_.SubclassWindow(Button(kColorId, BS_OWNERDRAW, RECT{220, 40, 260, 60}));
    remove_.Attach(Button(kRemoveId, 0, RECT{220, 70, 280, 90}));
    editor_.SubclassWindow(Button(kEditorId, BS_OWNERDRAW, RECT{10, 10, 210, 60}));
  }
  void TearDown() override {
    // The wrappers release their windows before the base class tears the page down.
    editor_.UnsubclassWindow();
    color_.UnsubclassWindow();
    remove_.Detach();
    ValueDialogTest::TearDown();
  }
  HWND Button(int id, DWORD style, const RECT& r) {
    return CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
  }
  // Stops at 0 (black), the inner ones (grey) and 100 (white), then attached.
  void Make(std::vector<unsigned> inner) {
    style_.AddStop(RGB(0, 0, 0), 0, FALSE);
    for (const unsigned p : inner) style_.AddStop(RGB(p, p, p), p, FALSE);
    style_.AddStop(RGB(255, 255, 255), 100, FALSE);
    // The stops are added before this call because attaching picks the selection from those
    // already present. The null arguments stand for companion controls that these tests do
    // without.
    editor_.Attach(&style_, &position_, nullptr, &color_, nullptr, &remove_, nullptr, 0);
  }
  // A 200-pixel ramp: two pixels a position; the markers lie in the top 13 rows.
  POINT AtPos(int pos, int y = 5) const { return Screen(editor_.m_hWnd, editor_.XOfPos(pos), y); }

  LanguageModule language_;
  CExtSpinEdit position_;
  CButtonColor color_;
  CWnd remove_;
  CExtFillStyle style_;
  CMultiColor editor_;
};

TEST_F(MultiColorTest, APressSelectsTheStopItSnapsTo) {
  Make({30});
  EXPECT_EQ(editor_.GetSelectedPos(), 30) << "the first inner stop is selected on attaching";
  EXPECT_TRUE(IsWindowEnabled(remove_.m_hWnd));
  // The halfway point between 30 and 100 is 65. A click at 60 snaps to 30; one at 70 snaps to 100,
  // but an end stop cannot be selected, so the selection stays on the inner stop.
  null_host::Click(AtPos(60));
  EXPECT_EQ(editor_.GetSelectedPos(), 30) << "60 lies below (30 + 100) / 2";
  null_host::Click(AtPos(70));
  EXPECT_EQ(editor_.GetSelectedPos(), 30) << "70 snaps to the end, so the last inner stop";
  EXPECT_FLOAT_EQ(position_.GetValue(), 30);
  // The position field and the colour button follow the selection and show the stop's own values.
  EXPECT_EQ(color_.GetColor(), RGB(30, 30, 30));
}

TEST_F(MultiColorTest, DraggingPastANeighbourReordersWithinOneAndNinetyNine) {
  Make({30, 50});
  null_host::MouseDown(AtPos(30));
  // 45 is still short of the neighbour at 50, while 80 is past it. The dragged stop changes its
  // index on the way, and the drag must keep hold of it and not of the neighbour.
  null_host::MoveMouse(AtPos(45));
  null_host::MoveMouse(AtPos(80));
  EXPECT_EQ(Positions(style_), (std::vector<unsigned>{0, 50, 80, 100}));
  EXPECT_TRUE(Changes().empty()) << "a drag is announced when it ends";
  // Pixel 400 is far beyond the ramp of 200 pixels. The pointer is held at 196, which at two
  // pixels a position gives 98.
  null_host::MoveMouse(Screen(editor_.m_hWnd, 400, 5));
  null_host::MouseUp(Screen(editor_.m_hWnd, 400, 5));
  EXPECT_EQ(Positions(style_), (std::vector<unsigned>{0, 50, 98, 100})) << "held 4 pixels inside the ramp";
  // Several moves make one announcement, sent under the id of the position field and not that of
  // the editor.
  ASSERT_EQ(Changes().size(), 1u);
  EXPECT_EQ(Changes()[0].id, static_cast<UINT>(kPositionId));
  // The selected stop jumps from 98 to 1 and passes the one at 50, so the list is put in order
  // again here as well.
  editor_.MoveSelectedStop(0);
  EXPECT_EQ(Positions(style_), (std::vector<unsigned>{0, 1, 50, 100})) << "a typed 0 lands at 1";
}

TEST_F(MultiColorTest, ADoubleClickAddsAPickedStopAndResetKeepsTheEnds) {
  Make({});
  EXPECT_FALSE(IsWindowEnabled(remove_.m_hWnd)) << "two stops: nothing to remove";
  // The answer to the picker is queued before the double click, because the picker opens and
  // closes inside that call. When the host is idle the picker is the active window; its red field
  // gets 200 and OK is pressed.
  null_host::WhenIdle([] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(::GetDlgItem(dialog, CColorPicker::kRed), kValueEditId, L"200");
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  // Row 30 lies below the 13 marker rows, so the double click lands on the ramp itself.
  null_host::DoubleClick(AtPos(40, 30));
  EXPECT_EQ(Positions(style_), (std::vector<unsigned>{0, 40, 100}));
  EXPECT_EQ(style_.GetStops()[1].color, RGB(200, 0, 0));
  EXPECT_EQ(editor_.GetSelectedPos(), 40);
  EXPECT_TRUE(IsWindowEnabled(remove_.m_hWnd));
  EXPECT_EQ(Changes().size(), 1u);
  // This stop goes into the style directly, past the editor. Four stops in 32 bytes means 8 bytes
  // a stop, a size that stored data depends on.
  style_.AddStop(RGB(1, 2, 3), 70, FALSE);
  EXPECT_EQ(style_.GetStopCount() * sizeof(GradientColorPos), 32u) << "the stored parameter of four stops";
  // Removing the stop at 40 passes the selection to the inner stop that is left, at 70.
  editor_.RemoveSelectedStop();
  EXPECT_EQ(Positions(style_), (std::vector<unsigned>{0, 70, 100}));
  EXPECT_EQ(editor_.GetSelectedPos(), 70);
  editor_.ResetStops();
  EXPECT_EQ(Positions(style_), (std::vector<unsigned>{0, 100}));
  // With the two ends alone there is nothing to select, which reads as -1 and disables the remove
  // button.
  EXPECT_EQ(editor_.GetSelectedPos(), -1);
  EXPECT_FALSE(IsWindowEnabled(remove_.m_hWnd));
}

}  // namespace
