// SPDX-License-Identifier: GPL-3.0-or-later
// The panel container: rows laid out from the items' flags and labels, display modes and
// collapsible groups, values read and written by id, Tab between items, notifications handed
// to the owner (but not those of texts the container sets itself), the header image, and the
// state kept in the registry.
#include "klu/controls/panels/panel_container.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "klu/controls/panels/histogram_panel.h"
#include "klu/controls/panels/panel_group_header.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/controls/themed/theme_static.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Each test fills a container 300 pixels wide with items, lays it out with RecalcLayout where
// places or visibility matter, and then checks it through item ids, item pointers or real window
// messages. The owner window records the WM_COMMAND messages it gets in commands_, which is how
// notifications are observed. Stored state is tested by writing the registry key before the
// container or item that reads it is made, and by reading it again after container_.reset() has
// destroyed the container.
constexpr wchar_t kKey[] = L"Panels\\Info";
constexpr int kWidth = 300;

struct Place {
  int left, top, right, bottom;
  // RECT has no equality operator; this one lets EXPECT_EQ compare all four edges at once.
  bool operator==(const Place&) const = default;
};
// Lets a failed comparison print the coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << "(" << p.left << ", " << p.top << ", " << p.right << ", " << p.bottom << ")";
}

Place PlaceInParent(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  // Treats the rectangle as two points, its top-left and bottom-right corners, and moves both from
  // screen to parent client coordinates.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return Place{r.left, r.top, r.right, r.bottom};
}

class PanelContainerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The edits, buttons and combo boxes are standard controls, so their classes have to be
    // registered before an item is added.
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot("Software\\KelvoPanelContainerTest");
    KbaDeleteRegKeyRecursiveW(L"Panels", 0);
    theThemeManager.Initialize(3, 0, 100, 0);
    // Installed before the owner window is created. Only wParam is kept: it holds the control id
    // in the low word and the notification code in the high word, which is all the tests compare.
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_COMMAND) commands_.push_back(wParam);
      return std::nullopt;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 400, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
  }
  void TearDown() override {
    // Destroying the container also saves its state, so it goes while its parent window and the
    // theme manager are still there.
    container_.reset();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  void Make(const wchar_t* key = kKey) {
    container_ = std::make_unique<CExtPanelContainer>();
    ASSERT_TRUE(container_->Create(&parent_, RECT{0, 0, kWidth, 300}, 50, key, FALSE, FALSE));
  }
  CExtPanelContainer& c() { return *container_; }

  null_host::Scope host_;
  null_host::MessageLog log_{L"PanelOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  std::unique_ptr<CExtPanelContainer> container_;
  std::vector<WPARAM> commands_;
};

TEST_F(PanelContainerTest, RowsFollowTheFlagsAndLabels) {
  Make();
  const int row = c().nRowHeight;
  EXPECT_GE(row, 20);
  PanelItem* edit = c().AddEdit(1, L"Title:", 1, FALSE, 0x100);
  // A shared row: a stretching button, then one that keeps its width and ends the row.
  PanelItem* wide = c().AddButton(2, L"Wide", 0);
  PanelItem* fixed = c().AddButton(3, L"OK", 0x104);
  PanelItem* check = c().AddCheckBox(4, L"Keep", TRUE, L"Keep", 0);
  PanelItem* after = c().AddButton(5, L"Go", 0x104);
  PanelItem* full = c().AddButton(6, nullptr, 0x102);
  c().RecalcLayout();

  const Place label = PlaceInParent(edit->pLabel->m_hWnd);
  // The label starts at the margin of 4 and is 120 wide.
  EXPECT_EQ((Place{4, 4, 124, 4 + edit->cy}), label);
  // Three pixels after the label, the edit runs from 127 to 127 + 169 = 296, which leaves the same
  // margin of 4 on the right.
  EXPECT_EQ((Place{127, 4, 127 + kWidth - 131, 4 + edit->cy}), PlaceInParent(edit->hWnd));
  // One pixel follows the edit row, while the button rows below are followed by three.
  int y = 4 + edit->cy + 1;
  // Both margins, the fixed button and the gap of 3 before it come off the width. With a fixed
  // button 40 wide this is 300 - 8 - 43 = 249, so the first runs from 4 to 253 and the second from
  // 256 to 296.
  const int wideWidth = kWidth - 8 - (fixed->cx + 3);
  EXPECT_EQ((Place{4, y, 4 + wideWidth, y + row}), PlaceInParent(wide->hWnd)) << "stretches to what the row leaves";
  EXPECT_EQ((Place{4 + wideWidth + 3, y, 4 + wideWidth + 3 + fixed->cx, y + row}), PlaceInParent(fixed->hWnd));
  y += row + 3;
  const int checkWidth = kWidth - 8 - (after->cx + 3);
  // The label room is taken out of the check box's own share and does not push the row wider: with
  // a button 40 wide, the box runs from 127 to 253.
  EXPECT_EQ((Place{127, y, 4 + checkWidth, y + row}), PlaceInParent(check->hWnd))
      << "a check box leaves the label room";
  y += row + 3;
  EXPECT_EQ((Place{4, y, kWidth - 4, y + row}), PlaceInParent(full->hWnd)) << "alone, no label, full width";
  EXPECT_EQ(y + row + 4, c().nHeight) << "no spacing after the last item";
  EXPECT_TRUE(IsWindowVisible(full->hWnd));
}

TEST_F(PanelContainerTest, DisplayModesAndGroupsDecideWhatIsShown) {
  Make();
  PanelItem* histogram = c().AddHistogram(10, L"Histogram");
  ASSERT_NE(nullptr, histogram);
  c().BeginGroup(L"Camera", L"Camera", TRUE);
  // BeginGroup adds the header as an item of its own, so the positions passed to IsItemShown below
  // are 0 for the histogram, 1 for the header, 2 for the model and 3 for the rating.
  PanelItem* header = c().GetLastItem();
  PanelItem* model = c().AddEdit(11, L"Model:", 1, TRUE, 0x100);
  PanelItem* rating = c().AddRating(12, L"Rating:");
  // In mode 2 an item shows only while it has content: text for the edit, a value other than -1
  // for the rating.
  c().SetItemChanged(11, 2);
  c().SetItemChanged(12, 2);
  c().SetItemValue(12, -1);
  c().RecalcLayout();
  EXPECT_FALSE(c().IsItemShown(histogram, 0)) << "a histogram waits for its owner";
  EXPECT_FALSE(c().IsItemShown(model, 2)) << "no text";
  EXPECT_FALSE(c().IsItemShown(rating, 3)) << "value -1";
  EXPECT_FALSE(c().IsItemShown(header, 1)) << "a group with nothing shown hides its header";
  // With nothing shown the margins go as well, so the height is 0 and not 8.
  EXPECT_EQ(0, c().nHeight);

  c().SetItemText(11, L"Camera One");
  c().SetItemValue(12, 3);
  // Mode 1 is enough to show the histogram, though no image has been set.
  c().SetItemChanged(10, 1);
  c().RecalcLayout();
  EXPECT_TRUE(c().IsItemShown(header, 1));
  EXPECT_TRUE(IsWindowVisible(model->hWnd));
  EXPECT_TRUE(IsWindowVisible(rating->hWnd));
  EXPECT_TRUE(IsWindowVisible(histogram->hWnd));
  const int expanded = c().nHeight;

  // A click on the header collapses its group and the container shrinks.
  SendMessageW(header->hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_FALSE(c().IsItemShown(model, 2));
  EXPECT_FALSE(IsWindowVisible(rating->hWnd));
  EXPECT_TRUE(c().IsItemShown(header, 1));
  EXPECT_LT(c().nHeight, expanded);
  // One that cannot collapse ignores clicks.
  auto* groupHeader = dynamic_cast<CPanelGroupHeader*>(header->pControl);
  ASSERT_NE(nullptr, groupHeader);
  // The group is collapsed by now, so this checks the other direction: without the flag a click
  // does not open it again either.
  groupHeader->bCanCollapse = FALSE;
  SendMessageW(header->hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_FALSE(groupHeader->bExpanded);
  container_.reset();
  // The group's state lies in a subkey named after the group. The default here is TRUE, so a
  // missing value would fail.
  EXPECT_FALSE(KbaLoadRegBOOLW(L"Panels\\Info\\Camera", L"bExpanded", TRUE, 0)) << "kept for the next start";
}

TEST_F(PanelContainerTest, ValuesGoThroughTheirIds) {
  Make();
  CComboBox* combo = c().AddComboBox(20, 120, nullptr, L"Sort:", FALSE, 0x100);
  // The TRUE makes this combo box exchange its entries' item data, while the one above exchanges
  // the index of the selected entry.
  CComboBox* data = c().AddComboBox(21, 120, nullptr, L"Size:", TRUE, 0x100);
  ASSERT_NE(nullptr, combo);
  ASSERT_NE(nullptr, data);
  for (const wchar_t* text : {L"Name", L"Date", L"Size"}) combo->AddString(text);
  for (const int value : {16, 32, 64}) {
    // All three entries have the same text, so only their item data can tell them apart.
    const int index = data->AddString(L"px");
    data->SetItemData(index, static_cast<DWORD_PTR>(value));
  }
  KbaSaveRegBOOLW(kKey, L"Keep", TRUE, 0);
  c().AddCheckBox(22, L"Keep", FALSE, L"Keep", 0x100);
  c().AddRating(23, L"Rating:");
  c().AddColorLabel(24, L"Label:");
  c().AddEdit(25, L"Title:", 1, FALSE, 0x100);
  c().AddHistoryCombo(26, L"Find:", L"PanelFind", 0x100);
  c().AddButton(27, L"Apply", 0x100);

  struct Case {
    UINT id;
    int written;
    int read;
  };
  // Writing 99 to the data combo box matches no entry and reads back as 16, the first entry's
  // data. Writing 7 to the check box reads back as 1, because any nonzero value just means
  // checked.
  for (const Case& k :
       {Case{20, 2, 2}, Case{21, 32, 32}, Case{21, 99, 16}, Case{22, 0, 0}, Case{22, 7, 1}, Case{23, 4, 4}}) {
    c().SetItemValue(k.id, k.written);
    // No case can produce -5, so it shows whether the call wrote to value; after the failed calls
    // below it must still be there.
    int value = -5;
    EXPECT_TRUE(c().GetItemValue(k.id, &value)) << k.id;
    EXPECT_EQ(k.read, value) << "id " << k.id << " written " << k.written;
  }
  int value = -5;
  EXPECT_FALSE(c().GetItemValue(27, &value)) << "a button has no value";
  EXPECT_FALSE(c().GetItemValue(99, &value)) << "no such item";
  EXPECT_EQ(-5, value);

  c().SetItemText(24, L"green");
  auto* labels = dynamic_cast<CExtColorLabelCtrl*>(c().GetItemWnd(24));
  ASSERT_NE(nullptr, labels);
  EXPECT_STREQ(L"green", c().GetItemText(24).GetString());
  // A square is checked exactly when its name equals the text, ignoring case; square 0 is left out
  // of the comparison.
  for (int i = 1; i < CExtColorLabelCtrl::kSquares; ++i) {
    EXPECT_EQ(labels->names[i].CompareNoCase(L"Green") == 0 ? 1 : 0, labels->IsChecked(i)) << "square " << i;
  }
  c().SetItemText(25, L"Harbour at dusk");
  c().SetItemText(26, L"beach");
  EXPECT_STREQ(L"Harbour at dusk", c().GetItemText(25).GetString());
  EXPECT_STREQ(L"beach", c().GetItemText(26).GetString());
  // An item without text and an unknown id both give an empty string; EXPECT_STREQ would not take
  // a null pointer for one.
  EXPECT_STREQ(L"", c().GetItemText(23).GetString());
  EXPECT_STREQ(L"", c().GetItemText(99).GetString());
  EXPECT_EQ(nullptr, c().GetItemWnd(99));
  // Item 25 exists but is an edit, so asking for it as a histogram gives null.
  EXPECT_EQ(nullptr, c().GetHistogram(25));

  // A check box reads its state from the container's key.
  CExtPanelContainer second;
  KbaSaveRegBOOLW(L"Panels\\Second", L"Flag", TRUE, 0);
  ASSERT_TRUE(second.Create(&parent_, RECT{0, 0, kWidth, 100}, 51, L"Panels\\Second", FALSE, FALSE));
  // The start state passed here is FALSE, so the 1 read below can only come from the stored value.
  second.AddCheckBox(1, L"Flag", FALSE, L"Flag", 0x100);
  EXPECT_TRUE(second.GetItemValue(1, &value));
  EXPECT_EQ(1, value);
}

TEST_F(PanelContainerTest, SlidersCarryFloatsAndTheirTracks) {
  Make();
  // The slider's value is stored as text, under the name that AddSlider is given below, and has to
  // be there before the slider is added.
  KbaSaveRegStringW(kKey, L"Amount", L"2.5", 0);
  ASSERT_NE(nullptr, c().AddSlider(30, -4, 4, 0.5f, L"%3.1f", 1, L"", L"Exposure:", CThemeSlider::kWithSpin));
  ASSERT_NE(nullptr, c().AddSlider(31, 0, 10, 0.5f, L"%3.1f", 1, L"Amount", nullptr, 0));
  c().AddButton(32, L"Apply", 0x100);
  auto& slider = *dynamic_cast<CThemeSlider*>(c().GetItemWnd(30));
  float value = 0;
  ASSERT_TRUE(c().GetItemFloat(30, &value));
  EXPECT_EQ(1.0f, value);
  ASSERT_TRUE(c().GetItemFloat(31, &value));
  EXPECT_EQ(2.5f, value) << "the stored value overrides the start";
  // 1.3 / 0.5 is 2.6 steps, which rounds to 3 steps and so to 1.5.
  c().SetItemFloat(30, 1.3f);
  ASSERT_TRUE(c().GetItemFloat(30, &value));
  EXPECT_EQ(1.5f, value) << "rounded to the step";
  int whole = 0;
  // -2.5 lies on a step and is kept as it is, so the rounding to -3 happens only when it is read
  // as a whole number.
  c().SetItemFloat(30, -2.5f);
  EXPECT_TRUE(c().GetItemValue(30, &whole));
  EXPECT_EQ(-3, whole) << "half away from zero";
  value = -9;
  EXPECT_FALSE(c().GetItemFloat(32, &value)) << "a button carries no float";
  EXPECT_EQ(-9, value);
  // Writing a float to a button has no result to check; the call just has to come back.
  c().SetItemFloat(32, 3);
  EXPECT_NE(nullptr, c().FindItem(30)->pLabel) << "the label left of it";
  EXPECT_EQ(nullptr, c().FindItem(31)->pLabel);

  // 2 to 16 stops; more are cut to 16, fewer clear the track; a second set fills the lower half.
  std::vector<ThemeSliderStop> stops(20, ThemeSliderStop{0, RGB(1, 2, 3)});
  struct Case {
    int count;
    bool lower;
    int stops, tracks;
  };
  // The order matters: the third case has to clear what the second one set, second track included,
  // and the last one builds both tracks up again from nothing.
  for (const Case k : {Case{3, false, 3, 0}, Case{20, true, 16, 1}, Case{1, true, 0, 0}, Case{2, true, 2, 1}}) {
    c().SetItemGradient(30, stops.data(), k.count, k.lower ? stops.data() : nullptr);
    EXPECT_EQ(k.stops, slider.stopCount) << k.count;
    EXPECT_EQ(k.tracks, slider.twoTracks) << k.count;
  }
}

TEST_F(PanelContainerTest, TabStopsAtShownEnabledItemsWithoutWrapping) {
  Make();
  PanelItem* first = c().AddEdit(1, L"A:", 1, FALSE, 0x100);
  c().AddEdit(2, L"B:", 1, TRUE, 0x100);  // read-only: no tab stop
  PanelItem* third = c().AddEdit(3, L"C:", 1, FALSE, 0x100);
  PanelItem* fourth = c().AddHistoryCombo(4, L"D:", L"", 0x100);
  PanelItem* last = c().AddEdit(5, L"E:", 1, FALSE, 0x100);
  c().RecalcLayout();

  EXPECT_EQ(first, c().NextTabItem(nullptr, FALSE)) << "no focused item: the first";
  EXPECT_EQ(last, c().NextTabItem(nullptr, TRUE)) << "backward: the last";
  EXPECT_EQ(third, c().NextTabItem(first->hWnd, FALSE)) << "over the read-only edit";
  EXPECT_EQ(nullptr, c().NextTabItem(last->hWnd, FALSE)) << "no wrap at the end";
  EXPECT_EQ(nullptr, c().NextTabItem(first->hWnd, TRUE));
  // Disabled for one check only and enabled again below, because the second Tab in the keyboard
  // part has to land on this combo box.
  c().EnableItem(4, FALSE);
  EXPECT_FALSE(IsWindowEnabled(fourth->pLabel->m_hWnd)) << "the label follows";
  EXPECT_EQ(last, c().NextTabItem(third->hWnd, FALSE)) << "over the disabled combo box";
  c().EnableItem(4, TRUE);

  // The container takes Tab itself when asked, and selects an edit's text.
  c().bHandleTab = TRUE;
  c().SetItemText(3, L"three");
  SetFocus(first->hWnd);
  // The message is built by hand and walked up from the focused window to the owner, as a message
  // loop would do before dispatching it. TRUE means the container used the key up.
  MSG tab{first->hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(owner_, &tab));
  EXPECT_EQ(third->hWnd, GetFocus());
  // The start values 1 and 0 differ from the expected 0 and 5, so a call that writes nothing is
  // caught; 5 is the length of "three".
  DWORD start = 1, end = 0;
  SendMessageW(third->hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(5u, end);
  // The focus has moved, so the next Tab has to come from the window that now holds it.
  tab.hwnd = third->hWnd;
  CWnd::WalkPreTranslateTree(owner_, &tab);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  SendMessageW(fourth->hWnd, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The focus goes to the edit field inside the combo box if it has one, otherwise to the combo
  // box itself.
  EXPECT_EQ(info.hwndItem ? info.hwndItem : fourth->hWnd, GetFocus()) << "the combo box's edit field";
  // The result is a position, not an id: 3 is the fourth item, whose id is 4. It is found even
  // when the focused window is only a child of the item's own window.
  EXPECT_EQ(3, c().FindItemByWnd(GetFocus()));
}

TEST_F(PanelContainerTest, TheOwnerHearsOfUserChangesOnly) {
  Make();
  PanelItem* edit = c().AddEdit(30, L"Title:", 1, FALSE, 0x100);
  PanelItem* rating = c().AddRating(31, L"Rating:");
  PanelItem* button = c().AddButton(32, L"Apply", 0x100);
  c().RecalcLayout();

  c().SetItemText(30, L"set by the panel");
  // Pumping first means that a notification that was posted, not sent, would be seen too.
  null_host::PumpMessages();
  EXPECT_TRUE(commands_.empty()) << "the container's own text is not told";

  // Sets the text behind the container's back, so the edit's EN_CHANGE counts as a change by the
  // user, unlike SetItemText above.
  SetWindowTextW(edit->hWnd, L"typed");
  null_host::PumpMessages();
  ASSERT_EQ(1u, commands_.size());
  EXPECT_EQ(MAKEWPARAM(30, EN_CHANGE), commands_[0]);

  commands_.clear();
  auto* stars = dynamic_cast<CExtRatingCtrl*>(rating->pControl);
  ASSERT_NE(nullptr, stars);
  const RECT cell = stars->CellRect(3);
  // The middle of cell 3, which spans x from 42 to 56, so x is 49; Click takes screen coordinates,
  // hence the conversion below.
  POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ClientToScreen(rating->hWnd, &p);
  null_host::Click(p);
  null_host::PumpMessages();
  ASSERT_EQ(1u, commands_.size()) << "a pick is told as a change";
  EXPECT_EQ(MAKEWPARAM(31, EN_CHANGE), commands_[0]);
  // The control puts its old rating back on a nonzero answer, so a 3 here shows that the container
  // answered 0.
  EXPECT_EQ(3, stars->GetRating()) << "and accepted";

  commands_.clear();
  RECT place{};
  GetWindowRect(button->hWnd, &place);
  null_host::Click(POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
  null_host::PumpMessages();
  ASSERT_EQ(1u, commands_.size());
  EXPECT_EQ(MAKEWPARAM(32, BN_CLICKED), commands_[0]);

  commands_.clear();
  // With bForward off, the same change that was reported above no longer reaches the owner.
  c().bForward = FALSE;
  SetWindowTextW(edit->hWnd, L"quiet");
  null_host::PumpMessages();
  EXPECT_TRUE(commands_.empty());
}

TEST_F(PanelContainerTest, AHeaderImageTakesThePlaceOfTheItems) {
  Make();
  c().AddEdit(1, L"A:", 1, FALSE, 0x100);
  const HIMAGE image = KIMCreateImage(64, 40, 24);
  ASSERT_NE(0, image);
  c().SetHeaderImage(image);
  c().RecalcLayout();
  // The image's 40 rows plus 6; the edit added above contributes nothing to the height.
  EXPECT_EQ(46, c().nHeight);
}

TEST_F(PanelContainerTest, ExpandedAndVisibleComeFromTheKeyAndGoBackOnDestroy) {
  // Only Expanded is stored, so bVisible below shows the default for a missing value.
  KbaSaveRegIntW(kKey, L"Expanded", 0, 0);
  Make();
  EXPECT_FALSE(c().bExpanded);
  EXPECT_TRUE(c().bVisible);
  c().bVisible = FALSE;
  container_.reset();
  // Read with a default of 1, so the 0 must have been written when the container was destroyed.
  EXPECT_EQ(0, KbaLoadRegIntW(kKey, L"Visible", 1, INT_MIN, INT_MAX, 0));
  EXPECT_EQ(0, KbaLoadRegIntW(kKey, L"Expanded", 1, INT_MIN, INT_MAX, 0));
}

}  // namespace
