// SPDX-License-Identifier: GPL-3.0-or-later
// The colour label control: the swatch each square shows per state in schemes 0 and 3, the
// squares a short label table leaves out, single and multiple choice, refused clicks that
// change nothing, the checked-label lists, the tips and data exchange.
#include "klu/controls/values/color_label_ctrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kba/kim_info.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/control_pixels.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/notify.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT kId = 23;

// Builds the form SetCheckedLabels reads: each name ends in its own zero and one more zero ends
// the list, so {"A", "B"} becomes A, 0, B, 0, 0. The zeros are appended as characters because a
// string literal would stop at the first one.
std::wstring DoubleZeroList(const std::vector<std::wstring>& names) {
  std::wstring list;
  for (const std::wstring& name : names) list += name + L'\0';
  return list + L'\0';
}

// The test parameter is the colour scheme. A plain window stands in as the owner: its handler
// records the square of each click message in clicks_ and answers with refuse_, so a test decides
// whether the control may keep a click.
class ColorLabelCtrlTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    // The label table is shared by the whole process, so it is saved before a test can replace it
    // and TearDown puts it back.
    int count = kInfoMaxLabels;
    KimInfoGetLabelInfo(&count, saved_);
    // An empty optional leaves every other message to the log's own handling. The click message
    // carries the square in the high word of wParam and the control's id in the low word.
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_EXT_COLORLABEL) return std::nullopt;
      clicks_.push_back(HIWORD(wParam));
      EXPECT_EQ(kId, LOWORD(wParam));
      return refuse_;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
  }
  void TearDown() override {
    // The control goes first, while its parent window still exists. Detaching parent_ then leaves
    // the owner's handle to be destroyed here once, and not again by the CWnd.
    label_.reset();
    parent_.Detach();
    DestroyWindow(owner_);
    KimInfoSetLabelInfo(kInfoMaxLabels, saved_);
    theThemeManager.Release();
  }
  // Entry i of the table appears as square i + 1, since square 0 means no label: with Red, Green,
  // Blue, Blue is square 3.
  void UseLabels(std::vector<sLabelInfo> table) {
    KimInfoSetLabelInfo(static_cast<int>(table.size()), table.data());
  }
  void Make(const wchar_t* value) {
    label_.emplace();
    ASSERT_TRUE(label_->Create(&parent_, RECT{10, 10, 150, 30}, value, kId, TRUE));
    label_->useScheme = 1;
  }
  // Takes a client x and returns a screen point 5 pixels below the top of the single row of
  // squares.
  POINT At(int x) const {
    POINT p{x, label_->SquareRect(0).top + 5};
    ClientToScreen(label_->m_hWnd, &p);
    return p;
  }
  // A square with the pixel right and below it, where its frame ends.
  RECT Area(int square) const {
    RECT r = label_->SquareRect(square);
    ++r.right;
    ++r.bottom;
    return r;
  }
  std::vector<COLORREF> Shown(int square) const { return control_pixels::PrintedPixels(label_->m_hWnd, Area(square)); }
  // The expected picture: the parent's background, then the swatch in the control's own colour for
  // that square. It tests which colour and state the control chooses, not how DrawColorSwatch
  // draws. 140 by 20 is the client size that Make gives the control.
  std::vector<COLORREF> Swatch(int square, BOOL selected, BOOL disabled) const {
    const RECT r = label_->SquareRect(square);
    return control_pixels::PixelsAfter(SIZE{140, 20}, Area(square), [&](HDC dc) {
      PaintParentBackground(label_->m_hWnd, dc);
      DrawColorSwatch(dc, r, label_->colours[square], theThemeManager.GetColorScheme(TRUE)->clrFace, selected,
                      square == 0, disabled);
    });
  }
  std::vector<int> Checked() const { return std::vector<int>(label_->checked, label_->checked + 10); }

  // Declared first and therefore destroyed last, after the log and the control that use the host.
  null_host::Scope host_;
  null_host::MessageLog log_{L"LabelOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  std::optional<CExtColorLabelCtrl> label_;
  std::vector<int> clicks_;
  // Nonzero makes the control take back the click it has just reported.
  LRESULT refuse_ = 0;
  sLabelInfo saved_[kInfoMaxLabels] = {};
};

TEST_P(ColorLabelCtrlTest, SquaresShowTheSwatchOfTheirState) {
  UseLabels({{L"Red", RGB(220, 0, 0)}, {L"Green", RGB(0, 180, 0)}, {L"Blue", RGB(0, 0, 230)}});
  // The lower-case value still selects the label "Green", square 2: names match without regard to
  // case.
  Make(L"green");
  struct Case {
    int square;
    BOOL selected, disabled;
  };
  for (const Case& c : {Case{2, TRUE, FALSE}, Case{1, FALSE, FALSE}, Case{0, FALSE, FALSE}}) {
    EXPECT_EQ(Swatch(c.square, c.selected, c.disabled), Shown(c.square)) << c.square;
  }
  EnableWindow(label_->m_hWnd, FALSE);
  EXPECT_EQ(Swatch(2, TRUE, TRUE), Shown(2));
  EXPECT_EQ(Swatch(3, FALSE, TRUE), Shown(3));
  // Squares without a label are not drawn: the background shows there.
  EXPECT_EQ(
      control_pixels::PixelsAfter(SIZE{140, 20}, Area(4), [&](HDC dc) { PaintParentBackground(label_->m_hWnd, dc); }),
      Shown(4));
}

TEST_P(ColorLabelCtrlTest, ClicksChooseOnlyDrawnSquaresAndRefusalsChangeNothing) {
  UseLabels({{L"Red", RGB(220, 0, 0)}, {L"Green", RGB(0, 180, 0)}, {L"Blue", RGB(0, 0, 230)}});
  Make(L"Red");
  null_host::Click(At(60));  // square 4: no label there
  EXPECT_TRUE(clicks_.empty());
  // Squares are 14 pixels apart, so x = 3 * 14 + 7 = 49 is the middle of square 3.
  null_host::Click(At(3 * 14 + 7));
  EXPECT_EQ(std::vector<int>{3}, clicks_);
  EXPECT_STREQ(L"Blue", label_->GetValue().GetString());
  refuse_ = 1;
  null_host::Click(At(7));
  // The refused click still reaches the owner; only the value and the checks stay as they were.
  EXPECT_EQ((std::vector<int>{3, 0}), clicks_);
  EXPECT_STREQ(L"Blue", label_->GetValue().GetString());
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), Checked());
  EXPECT_EQ(Swatch(3, TRUE, FALSE), Shown(3));
  // Multiple choice: a refused toggle is undone, an accepted one stays.
  label_->multipleChoice = 1;
  // refuse_ is still 1 here. Clearing Blue's check first means that the all-zero result below can
  // only come from the toggle being undone.
  label_->ClearChecked();
  null_host::Click(At(14 + 7));
  EXPECT_EQ((std::vector<int>(10, 0)), Checked());
  refuse_ = 0;
  null_host::Click(At(14 + 7));
  // With multiple choice the no-label square is a check like the others and does not clear square
  // 1.
  null_host::Click(At(7));
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}), Checked());
  EXPECT_EQ(Swatch(1, TRUE, FALSE), Shown(1));
}

TEST_P(ColorLabelCtrlTest, ValuesAndCheckedLists) {
  Make(L"");
  int defaults = 0;
  // A null buffer asks for the number of default labels alone. The loop then expects names in
  // squares 1 to that number and none beyond it.
  KimInfoGetDefaultLabelInfo(&defaults, nullptr);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(i <= defaults, !label_->names[i].IsEmpty()) << i;
  EXPECT_EQ(1, label_->checked[0]);  // an empty value is the no-label square
  const CString second = label_->names[2];
  label_->SetValue(second.GetString(), TRUE);
  EXPECT_EQ(1, label_->checked[2]);
  EXPECT_EQ(0, label_->checked[0]);
  label_->multipleChoice = 1;
  const std::wstring list = DoubleZeroList({label_->names[1].GetString(), label_->names[3].GetString()});
  ASSERT_TRUE(label_->SetCheckedLabels(list.c_str()));
  const wchar_t* names[4] = {};
  ASSERT_EQ(2, label_->GetCheckedLabels(names, 4));
  EXPECT_STREQ(label_->names[1].GetString(), names[0]);
  EXPECT_STREQ(label_->names[3].GetString(), names[1]);
  // A short array limits the answer to its capacity instead of failing.
  EXPECT_EQ(1, label_->GetCheckedLabels(names, 1));
  EXPECT_EQ(0, label_->GetCheckedLabels(nullptr, 4));
  const std::wstring bad = DoubleZeroList({label_->names[2].GetString(), L"Nonesuch"});
  // An unknown name makes the call fail, yet the list has already replaced the old checks: 1 and 3
  // are gone and the known label 2 is set.
  EXPECT_FALSE(label_->SetCheckedLabels(bad.c_str()));
  EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), Checked());
  int values[12] = {};
  CDataExchange save(&parent_, TRUE);
  // Twelve values for ten squares: the surplus entries end up 0.
  DDX_ColorLabelChecks(&save, *label_, values, 12);
  EXPECT_EQ(1, values[2]);
  EXPECT_EQ(0, values[11]);
  values[5] = 1;
  CDataExchange load(&parent_, FALSE);
  DDX_ColorLabelChecks(&load, *label_, values, 12);
  EXPECT_EQ(1, label_->checked[5]);
  CString text = L"Nothing";
  DDX_ColorLabel(&save, *label_, text);
  EXPECT_EQ(second, text);
}

TEST_P(ColorLabelCtrlTest, TipsNameTheSquareAndTheValue) {
  UseLabels({{L"Red", RGB(220, 0, 0)}, {L"Green", RGB(0, 180, 0)}});
  Make(L"Red");
  NMTTDISPINFOW info{};
  info.hdr.code = TTN_NEEDTEXTW;
  // Tip ids are one higher than the square, and TipText takes the same ids: 1 is the no-label
  // square and 11 lies past the last one.
  info.hdr.idFrom = 3;  // square 2
  ASSERT_TRUE(SendMessageW(label_->m_hWnd, WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&info)));
  EXPECT_STREQ(L"Green (current: Red)", info.lpszText);
  EXPECT_STREQ(L"No label (current: Red)", label_->TipText(1).GetString());
  label_->tooltipMode = 2;
  EXPECT_STREQ(L"Green", label_->TipText(3).GetString());
  EXPECT_STREQ(L"", label_->TipText(11).GetString());
  // In mode 0 the current value is the only tip, given for id 1; the other squares have none.
  label_->tooltipMode = 0;
  EXPECT_STREQ(L"Red", label_->TipText(1).GetString());
  EXPECT_STREQ(L"", label_->TipText(2).GetString());
}

TEST_P(ColorLabelCtrlTest, PlaceholderAndExchangeNeedAWindow) {
  CExtColorLabelCtrl none;
  CString text = L"Red";
  CDataExchange load(&parent_, FALSE);
  // Loading into a control that has no window must leave its value empty.
  DDX_ColorLabel(&load, none, text);
  EXPECT_TRUE(none.GetValue().IsEmpty());
  EXPECT_FALSE(none.CreateFromPlaceholder(&parent_, 77, L"", TRUE));
}

INSTANTIATE_TEST_SUITE_P(Schemes, ColorLabelCtrlTest, testing::Values(0, 3));

}  // namespace
