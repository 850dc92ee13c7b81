// SPDX-License-Identifier: GPL-3.0-or-later
// The own tool bar: item places in a row, a column and two columns, the group length, tables
// added twice and layouts loaded again, tips with hot keys, a button showing another command's
// image and tip, item values in the registry read back with the sqlite3 program, the owner's
// update handlers setting enable and check states on idle, and the overflow strip with its menu.
#include "klu/controls/bars/ext_tool_bar.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/bars/tests/hive_values.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/resource_module_suite.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/ui/host_null.h"
#include "platform/ui/menu.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// The numbers from 500 to 506 are ids the tests give to their own controls. Some tests also use
// kSpin + 10 and kSlider + 10, so 510 and 515 are taken as well, and 599 and 999 must stay free
// for the tests that need an id with no name or no item.
constexpr int kCopy = 10386, kPaste = 10420, kCut = 10391, kRename = 10434, kCopyTo = 10387;
constexpr int kSpin = 500, kCheck = 501, kUnstoredCheck = 502, kColour = 503, kCombo = 504;
constexpr int kSlider = 505, kComboBox = 506, kRating = 10431, kLabels = 10378;
constexpr UINT kLabelText = 30169;  // "No label"

// The parent of the bar in most tests. Its handlers give fixed answers: paste is disabled, while
// cut and the check box are checked.
class Owner : public CWnd {
 public:
  void OnUpdatePaste(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateCut(CCmdUI* ui) { ui->SetCheck(1); }
  void OnUpdateCheck(CCmdUI* ui) { ui->SetCheck(1); }
  DECLARE_MESSAGE_MAP()
};

// The copy, rename and combo button commands have no entry here. The idle test depends on that to
// see what happens to a command nobody handles.
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_UPDATE_COMMAND_UI(kPaste, OnUpdatePaste)
ON_UPDATE_COMMAND_UI(kCut, OnUpdateCut)
ON_UPDATE_COMMAND_UI(kCheck, OnUpdateCheck)
END_MESSAGE_MAP()

class ToolBarTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = resource_module_suite::Open("Software\\KelvoToolBarTest", "KLURes.res"); }
  static void TearDownTestSuite() { resource_module_suite::Close(module_); }
  // The keys are emptied before the command table and the bar are made, so that no test starts
  // with values stored by the one before it.
  void SetUp() override {
    KbaDeleteRegKeyRecursiveW(L"ToolBar", 0);
    KbaDeleteRegKeyRecursiveW(L"CommandConfig", 0);
    CCommandTable::Initialize();
    theThemeManager.Initialize(3, 0, 100, 0);
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr, nullptr));
    Make();
  }
  // The reverse of SetUp: the bar goes while its parent window still exists, since destroying the
  // owner would destroy the bar's window with it.
  void TearDown() override {
    bar_.reset();
    owner_.DestroyWindow();
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
  }
  // Replaces the bar of SetUp when a test calls it again, so item pointers and window handles from
  // before are then dead. The two flags are set before Create. A failed ASSERT here leaves only
  // this helper, not the calling test.
  void Make(BOOL horizontal = TRUE, BOOL twoColumns = FALSE) {
    bar_ = std::make_unique<CExtToolBarCtrl>();
    bar_->bHorizontal = horizontal;
    bar_->bTwoColumns = twoColumns;
    const RECT r{0, 0, 500, horizontal ? 35 : 200};
    ASSERT_TRUE(bar_->Create(&owner_, &r));
    // Must come before a test adds items, because these read their stored values while they are
    // being added.
    bar_->SetRegistryKey(L"ToolBar");
  }
  // The item's top left corner in the bar's client coordinates. The id must belong to an item, as
  // the result of FindItem is not checked. MapWindowPoints takes the rectangle as two points,
  // hence the count of 2.
  POINT At(int id) const {
    RECT r{};
    ::GetWindowRect(bar_->FindItem(id)->window, &r);
    ::MapWindowPoints(nullptr, bar_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return POINT{r.left, r.top};
  }
  int Width(HWND window) const {
    RECT r{};
    ::GetWindowRect(window, &r);
    return r.right - r.left;
  }
  // The cast is unchecked: the caller must name the class that matches the item's kind.
  template <typename Control>
  Control* ControlOf(int id) const {
    return static_cast<Control*>(bar_->FindItem(id)->control.get());
  }

  static HMODULE module_;
  // Declared before the owner and the bar, so it is constructed before them and destroyed after
  // them.
  null_host::Scope host_;
  Owner owner_;
  std::unique_ptr<CExtToolBarCtrl> bar_;
};

HMODULE ToolBarTest::module_ = nullptr;

// The expected places add up from the left: the button takes 24, the separator 8, so the spin's
// label starts at 32. The spin follows its label directly and has a gap of 3 after it. The paste
// button takes 24 with no gap, and the colour button ends the row with its 46.
TEST_F(ToolBarTest, ARowPlacesLabelsBeforeTheirControlsAndGapsAllButButtonsAndTheLastEntry) {
  // Controls that need a range, a format or a colour are added one by one first; the table then
  // gives them their places in the row.
  ASSERT_TRUE(bar_->AddSpin(kSpin, 0, 100, 1, L"%3.0f", 5, L"", kLabelText));
  ASSERT_TRUE(bar_->AddColorButton(kColour, RGB(1, 2, 3), L""));
  // The first field of an entry is its group, and the entry with group -1 ends the table.
  const SExtToolBarEntry table[] = {{1, kCopy, TBI_BUTTON}, {1, 0, TBI_SEPARATOR}, {1, kSpin, TBI_SPIN},
                                    {1, kPaste, TBI_BUTTON}, {1, kColour, TBI_COLORBUTTON}, {-1, 0, 0}};
  bar_->AddButtons(table);
  bar_->SelectItemGroup(1);
  const SExtToolBarItem* spin = bar_->FindItem(kSpin);
  const int label = Width(spin->label->m_hWnd);
  EXPECT_EQ(At(kCopy).x, 0);
  EXPECT_EQ(spin->labelX, 24 + 8);
  EXPECT_EQ(At(kSpin).x, 32 + label);
  EXPECT_EQ(At(kPaste).x, 32 + label + spin->width + 3);
  EXPECT_EQ(At(kColour).x, 32 + label + spin->width + 3 + 24);
  // Vertically centred in the 35-pixel bar.
  EXPECT_EQ(At(kCopy).y, 6);
  // The colour button is the last entry: no gap after it.
  EXPECT_EQ(bar_->CalcGroupWidth(1), 32 + label + spin->width + 3 + 24 + 46);
  EXPECT_EQ(bar_->CalcMaxGroupWidth(), bar_->CalcGroupWidth(1));
  // A group without entries has no width.
  EXPECT_EQ(bar_->CalcGroupWidth(2), 0);
  // Hiding the spin takes away its label, its width and its gap together, so the paste button
  // moves up to 24 + 8 = 32.
  bar_->SetItemVisible(kSpin, FALSE);
  EXPECT_EQ(At(kPaste).x, 32);
  EXPECT_FALSE(::IsWindowVisible(spin->window));
}

// In one column the separator counts: copy ends at 24, paste starts at 32, and each further button
// lies 24 lower. In two columns it takes no space and does not disturb the alternation, so paste
// stands beside copy at 24, 0. The text entry at the end repeats the copy id and must not move
// that button.
TEST_F(ToolBarTest, ColumnsPlaceOnlyButtonsAndTwoColumnsAlternate) {
  const SExtToolBarEntry table[] = {{1, kCopy, TBI_BUTTON},   {1, 0, TBI_SEPARATOR},     {1, kPaste, TBI_BUTTON},
                                    {1, kCut, TBI_BUTTON},    {1, kRename, TBI_BUTTON},  {1, kCopyTo, TBI_BUTTON},
                                    {1, kCopy, TBI_TEXT},     {-1, 0, 0}};
  struct Case {
    BOOL twoColumns;
    std::vector<POINT> places;
  };
  const Case cases[] = {
      {FALSE, {{0, 0}, {0, 32}, {0, 56}, {0, 80}, {0, 104}}},
      {TRUE, {{0, 0}, {24, 0}, {0, 24}, {24, 24}, {0, 48}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twoColumns);
    // A new bar for each case, since the orientation and column flags are set before the window is
    // created.
    Make(FALSE, c.twoColumns);
    bar_->AddButtons(table);
    bar_->SelectItemGroup(1);
    std::vector<POINT> places;
    for (int id : {kCopy, kPaste, kCut, kRename, kCopyTo}) places.push_back(At(id));
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].x, c.places[i].x) << i;
      EXPECT_EQ(places[i].y, c.places[i].y) << i;
    }
  }
}

// Adding a table twice appends its entries again, giving 4, but keeps one window per button.
// LoadLayout instead replaces the entries, leaving 2, and selects the group itself.
TEST_F(ToolBarTest, TablesAddEachButtonOnceAndALoadedLayoutRecreatesButtonsWithCaptions) {
  const SExtToolBarEntry table[] = {{1, kCopy, TBI_BUTTON}, {1, kPaste, TBI_BUTTON}, {-1, 0, 0}};
  bar_->AddButtons(table);
  const HWND copy = bar_->FindItem(kCopy)->window;
  bar_->AddButtons(table);
  EXPECT_EQ(bar_->Entries().size(), 4u);
  EXPECT_EQ(bar_->FindItem(kCopy)->window, copy);

  bar_->LoadLayout({{1, kCopy, TBI_BUTTONTEXT}, {1, kPaste, TBI_BUTTON}});
  EXPECT_EQ(bar_->Entries().size(), 2u);
  EXPECT_EQ(bar_->GetItemGroup(), 1);
  // Looked up again because the copy button has changed kind from plain to captioned and was made
  // anew. The handle taken above belongs to the former button.
  const SExtToolBarItem* recreated = bar_->FindItem(kCopy);
  EXPECT_EQ(recreated->width, bar_->CalcButtonSize(kCopy, TRUE).cx);
  EXPECT_GT(recreated->width, 24);
  EXPECT_EQ(Width(recreated->window), recreated->width);
  EXPECT_TRUE(::IsWindowVisible(recreated->window));
  EXPECT_EQ(bar_->GetSpin(kCopy), nullptr);  // another kind
  EXPECT_NE(bar_->GetToolButton(kCopy), nullptr);
  EXPECT_EQ(bar_->GetToolButton(999), nullptr);
}

// Builds the expected tip from the command table rather than from fixed text, so the test does not
// depend on which key is the default.
TEST_F(ToolBarTest, TipsAddTheFirstHotKeyInParentheses) {
  uint64_t key = 0;
  uint32_t flags = 0;
  ASSERT_NE(CCommandTable::FindHotkey(0, kCopy, &key, &flags, kContextAll), 0);
  wchar_t keyText[64]{};
  ASSERT_TRUE(CCommandTable::FormatHotkey(key, flags, keyText, 64));
  const CString name = CCommandTable::GetName(kCopy);
  EXPECT_EQ(ToolBarCommandTip(kCopy), name + L" (" + keyText + L")");
  // Takes the first of these commands for which FindHotkey returns 0, that is, finds no key. Zero
  // marks that none has been chosen yet, and the assertion below stops the test if it stays so.
  int bare = 0;
  for (int id : {kCopyTo, kRename, kCut, 10682, 10663}) {
    if (!bare && CCommandTable::FindHotkey(0, id, &key, &flags, kContextAll) == 0) bare = id;
  }
  ASSERT_NE(bare, 0) << "a command without a default hot key";
  EXPECT_EQ(ToolBarCommandTip(bare), CString(CCommandTable::GetName(bare)));
}

// A button shows another command's icon and tip, keeps sending its own command and keeps the tip
// through a later layout; its own command given again puts its own icon and tip back.
TEST_F(ToolBarTest, AButtonTakesTheImageAndTipOfAnotherCommandAndKeepsItsOwnCommand) {
  const SExtToolBarEntry table[] = {{1, kCopy, TBI_BUTTON}, {1, kPaste, TBI_BUTTON}, {-1, 0, 0}};
  bar_->AddButtons(table);
  bar_->SelectItemGroup(1);
  // With equal images the icon checks below would pass even if SetButtonImage did nothing.
  ASSERT_NE(CCommandTable::GetImageIndex(kCopy), CCommandTable::GetImageIndex(kPaste));
  const HWND copy = bar_->FindItem(kCopy)->window;
  // Asks the tooltip control for the text it holds for the copy button. The tool is identified by
  // the bar's window together with the button's handle, which TTF_IDISHWND announces. The wParam
  // is the size of the buffer in characters.
  const auto tip = [&] {
    wchar_t text[128] = {};
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = bar_->m_hWnd;
    info.uFlags = TTF_IDISHWND;
    info.uId = reinterpret_cast<UINT_PTR>(copy);
    info.lpszText = text;
    bar_->GetToolTip().SendMessage(TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
    return CString(text);
  };
  // The order matters: the first turn borrows the image of paste, the second gives the button its
  // own command again and must undo the first.
  for (const int image : {kPaste, kCopy}) {
    SCOPED_TRACE(image);
    bar_->SetButtonImage(kCopy, image);
    EXPECT_EQ(bar_->GetToolButton(kCopy)->GetIcon(), CCommandTable::GetImageIndex(image));
    EXPECT_EQ(tip(), ToolBarCommandTip(image));
    bar_->SelectItemGroup(1);
    EXPECT_EQ(tip(), ToolBarCommandTip(image)) << "after a new layout";
    // The control id is what WM_COMMAND carries, so it must stay the button's own whatever image
    // is shown.
    EXPECT_EQ(::GetDlgCtrlID(copy), kCopy);
  }
  // The button that lent its image keeps its own.
  EXPECT_EQ(bar_->GetToolButton(kPaste)->GetIcon(), CCommandTable::GetImageIndex(kPaste));
  bar_->SetButtonImage(999, kPaste);  // no such button: nothing to change
}

// Items are windows and the background comes with the erase; the paint must still end the
// whole update, frame included, or the bar is sent WM_PAINT without end.
TEST_F(ToolBarTest, APaintLeavesNoUpdatePending) {
  // RDW_UPDATENOW has the bar painted before the call returns. The system produces a WM_PAINT
  // message only while a window still has something to update, so finding none afterwards shows
  // that the paint validated everything.
  RedrawWindow(bar_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  MSG pending{};
  EXPECT_FALSE(PeekMessageW(&pending, bar_->m_hWnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(ToolBarTest, ValuesComeFromTheRegistryAndAreSavedUnderTheirNames) {
  // Stored before the spin is added, so the spin takes 12 instead of its default of 2.5.
  KbaSaveRegIntW(L"ToolBar", L"Size", 12, 0);
  ASSERT_TRUE(bar_->AddSpin(kSpin, 0, 100, 0.5f, L"%4.1f", 2.5f, L"Size", 0));
  ASSERT_TRUE(bar_->AddSpin(kSpin + 10, 0, 100, 0.5f, L"%4.1f", 2.5f, L"Missing", 0));
  ASSERT_TRUE(bar_->AddCheckBox(kCheck, kLabelText, 1, L"Snap"));
  ASSERT_TRUE(bar_->AddCheckBox(kUnstoredCheck, kLabelText, 0, L""));
  ASSERT_TRUE(bar_->AddColorButton(kColour, RGB(10, 20, 30), L"Colour"));
  EXPECT_EQ(bar_->GetItemValue(kSpin), 12);
  EXPECT_EQ(bar_->GetItemValue(kSpin + 10), 2);  // the default cut toward zero
  EXPECT_EQ(bar_->GetItemValue(kCheck), 1);
  EXPECT_EQ(bar_->GetItemValue(kColour), 0);  // read through the colour button
  EXPECT_EQ(bar_->GetColorButton(kColour)->GetColor(), RGB(10, 20, 30));
  EXPECT_EQ(bar_->GetItemValue(999), 0);

  // Saving cuts off the fraction as reading does: 7.75 is stored as 7, and the untouched default
  // of 2.5 as 2.
  bar_->SetItemValueFloat(kSpin, 7.75f);
  bar_->SetItemValue(kCheck, 0);
  bar_->SetItemValue(kUnstoredCheck, 1);
  EXPECT_TRUE(bar_->GetItemCheck(kUnstoredCheck));
  bar_->GetColorButton(kColour)->SetColor(RGB(200, 100, 50));
  bar_->SaveItemValues();
  // The maps are compared whole, so a value written under any further name would fail the test as
  // well.
  const std::map<std::string, int> expected = {
      {"Size", 7}, {"Missing", 2}, {"Snap", 0}, {"Colour", static_cast<int>(RGB(200, 100, 50))}};
  EXPECT_EQ(StoredDwords("KelvoToolBarTest", "ToolBar"), expected);
}

// Sends the idle message by hand and looks at the result in each kind of item. The owner is asked
// for every command of the current group, and an item without a handler ends up enabled and
// unchecked.
TEST_F(ToolBarTest, IdleUpdatesTakeTheOwnersHandlersAndLeaveUnhandledCommandsEnabled) {
  ASSERT_TRUE(bar_->AddCheckBox(kCheck, kLabelText, 0, L""));
  ASSERT_TRUE(bar_->AddComboButton(kCombo));
  const SExtToolBarEntry table[] = {{1, kCopy, TBI_BUTTON},      {1, kPaste, TBI_BUTTON}, {1, kCut, TBI_BUTTON},
                                    {1, kCheck, TBI_CHECKBOX},  {1, kCombo, TBI_COMBOBUTTON}, {2, kRename, TBI_BUTTON},
                                    {-1, 0, 0}};
  bar_->AddButtons(table);
  bar_->SelectItemGroup(1);
  struct Case {
    BOOL checkBoxesFollow;
    int checkAfter;
  };
  // The case that leaves check boxes alone must run first: the owner's handler checks the box in
  // the second, and nothing clears it between the turns.
  for (const Case c : {Case{FALSE, 0}, Case{TRUE, 1}}) {
    // The copy button is disabled by hand before each update, so that finding it enabled proves
    // the update did it.
    bar_->bCheckBoxesFollowCommands = c.checkBoxesFollow;
    ::EnableWindow(bar_->FindItem(kCopy)->window, FALSE);
    ::SendMessageW(bar_->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(::IsWindowEnabled(bar_->FindItem(kCopy)->window));  // no handler
    EXPECT_FALSE(bar_->GetItemCheck(kCopy));
    EXPECT_FALSE(::IsWindowEnabled(bar_->FindItem(kPaste)->window));
    EXPECT_TRUE(bar_->GetItemCheck(kCut));
    EXPECT_EQ(bar_->GetItemValue(kCheck), c.checkAfter);
    EXPECT_FALSE(bar_->GetComboButton(kCombo)->GetChecked());
  }
  // Only the current group is updated.
  ::EnableWindow(bar_->FindItem(kRename)->window, FALSE);
  ::SendMessageW(bar_->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
  // Rename has no handler either, so in the current group it would have been enabled like copy. It
  // stays disabled because it belongs to group 2.
  EXPECT_FALSE(::IsWindowEnabled(bar_->FindItem(kRename)->window));
}

// An owner window that records the commands and drop-down notifications its bar hands on; it
// answers every drop-down with 1.
struct Recorder : public CWnd {
  std::vector<UINT> commands;
  std::vector<SExtToolBarDropDown> notices;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Commands are noted and still passed on to the base class, whereas a drop-down notification
    // ends here with the answer 1.
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == kToolBarDropDownNotify) {
      // Copied, because the sender's structure can be relied on only while the message is being
      // handled.
      notices.push_back(*reinterpret_cast<const SExtToolBarDropDown*>(lParam));
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The recorder at the screen place and a bar in it.
void CreateRecorderWithBar(Recorder& recorder, CExtToolBarCtrl& bar, POINT place) {
  ASSERT_TRUE(recorder.CreateEx(0, nullptr, L"Recorder", WS_POPUP | WS_VISIBLE, place.x, place.y, 600, 100, nullptr,
                                nullptr));
  const RECT r{0, 0, 300, 35};
  ASSERT_TRUE(bar.Create(&recorder, &r));
}

// Two messages go to the bar, and they differ in lParam: the first names the button's window and
// is handed on, the second has 0 there and is not. The recorder therefore holds the copy command
// alone.
TEST_F(ToolBarTest, CommandsOfItsControlsGoToTheOwner) {
  Recorder recorder;
  CExtToolBarCtrl bar;
  CreateRecorderWithBar(recorder, bar, {0, 0});
  const SExtToolBarEntry table[] = {{1, kCopy, TBI_BUTTON}, {-1, 0, 0}};
  bar.AddButtons(table);
  bar.SelectItemGroup(1);
  const HWND button = bar.FindItem(kCopy)->window;
  ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(kCopy, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(kPaste, 0), 0);  // not from a control: the bar's own
  EXPECT_EQ(recorder.commands, (std::vector<UINT>{static_cast<UINT>(kCopy)}));
  // The bar goes first, while its parent window still exists.
  bar.DestroyWindow();
  recorder.DestroyWindow();
}

}  // namespace

namespace {

// The owner hears of a combo button's arrow (pressed, or the menu key) with the button's id and
// screen rectangle, and its answer reaches the button; a button given a drop-down of its own runs
// only that one.
TEST_F(ToolBarTest, AComboButtonsArrowNotifiesTheOwnerUnlessTheButtonHasItsOwnDropDown) {
  Recorder recorder;
  CExtToolBarCtrl bar;
  // Placed away from the screen's origin, so that a rectangle in the bar's own coordinates could
  // not pass for one on the screen.
  CreateRecorderWithBar(recorder, bar, {40, 30});
  constexpr int kSort = 10655, kView = 10502;
  ASSERT_TRUE(bar.AddComboButton(kSort));
  ASSERT_TRUE(bar.AddComboButton(kView));
  const SExtToolBarEntry table[] = {{1, kSort, TBI_COMBOBUTTON}, {1, kView, TBI_COMBOBUTTON}, {-1, 0, 0}};
  bar.AddButtons(table);
  bar.SelectItemGroup(1);
  static int ownRuns = 0;
  bar.GetComboButton(kView)->SetDropDownCallback([](HWND, void*) { return ++ownRuns; }, nullptr);
  const HWND sort = bar.FindItem(kSort)->window, view = bar.FindItem(kView)->window;
  // Two pixels inside the arrow part of the button, the part whose press opens the drop-down.
  const int arrowX = bar.GetComboButton(kSort)->ArrowLeft() + 2;
  ::SendMessageW(sort, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrowX, 5));
  ::SendMessageW(sort, WM_LBUTTONUP, 0, MAKELPARAM(arrowX, 5));
  ::SendMessageW(sort, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(sort), MAKELPARAM(-1, -1));
  ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrowX, 5));
  ::SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(arrowX, 5));
  RECT screen{};
  ::GetWindowRect(sort, &screen);
  // One notice comes from the mouse press and one from the menu key, which sends WM_CONTEXTMENU
  // with the position -1, -1. The press on the view button adds none, as it runs that button's own
  // callback.
  ASSERT_EQ(recorder.notices.size(), 2u);
  for (const SExtToolBarDropDown& notice : recorder.notices) {
    EXPECT_EQ(notice.hdr.hwndFrom, bar.m_hWnd);
    EXPECT_EQ(notice.hdr.idFrom, static_cast<UINT_PTR>(kSort));
    EXPECT_EQ(notice.id, kSort);
    EXPECT_TRUE(::EqualRect(&notice.button, &screen));
  }
  EXPECT_GT(screen.left, 0);  // on the screen, not in the bar
  EXPECT_EQ(ownRuns, 1);
  bar.DestroyWindow();
  recorder.DestroyWindow();
}

// Adds one control of each remaining kind and follows the row from left to right, each expected
// place being computed from the item before it.
TEST_F(ToolBarTest, SlidersCombosRatingsAndLabelsTakeTheirSizesAndLabelsInARow) {
  ASSERT_TRUE(bar_->AddSlider(kSlider, 0, 100, 1, L"%3.0f%%", 50, L"", kLabelText));
  ASSERT_NE(bar_->AddComboBox(kComboBox, 90, L"", 0), nullptr);
  ASSERT_TRUE(bar_->AddRating(kRating));
  ASSERT_TRUE(bar_->AddColorLabels(kLabels));
  const SExtToolBarEntry table[] = {{1, kSlider, TBI_SLIDER},   {1, kComboBox, TBI_COMBOBOX},
                                    {1, kRating, TBI_RATING},   {1, kLabels, TBI_COLORLABELS},
                                    {-1, 0, 0}};
  bar_->AddButtons(table);
  bar_->SelectItemGroup(1);
  const SExtToolBarItem* slider = bar_->FindItem(kSlider);
  const SExtToolBarItem* rating = bar_->FindItem(kRating);
  const SExtToolBarItem* labels = bar_->FindItem(kLabels);
  // The slider is as wide as a spin of its format plus 70; the others keep their own sizes.
  CExtToolBarCtrl spinWidth;
  // A second bar, used only to measure a spin with the same range and format, so that nothing is
  // added to the bar under test.
  ASSERT_TRUE(spinWidth.Create(&owner_, nullptr));
  ASSERT_TRUE(spinWidth.AddSpin(kSpin, 0, 100, 1, L"%3.0f%%", 50, L"", 0));
  EXPECT_EQ(slider->width, spinWidth.FindItem(kSpin)->width + 70);
  EXPECT_EQ(bar_->FindItem(kComboBox)->width, 90);
  EXPECT_EQ(rating->width, 84);
  EXPECT_EQ(rating->height, 14);
  EXPECT_EQ(labels->width, 140);
  EXPECT_EQ(labels->height, 14);
  // Rating and labels have their captions before them; every one of these kinds but the last
  // keeps the 3-pixel gap.
  ASSERT_NE(rating->label, nullptr);
  ASSERT_NE(labels->label, nullptr);
  CString caption;
  rating->label->GetWindowText(caption);
  EXPECT_EQ(caption, L"Rating");
  const int sliderLabel = Width(slider->label->m_hWnd);
  EXPECT_EQ(At(kSlider).x, sliderLabel);
  EXPECT_EQ(At(kComboBox).x, sliderLabel + slider->width + 3);
  EXPECT_EQ(rating->labelX, At(kComboBox).x + 90 + 3);
  EXPECT_EQ(At(kRating).x, rating->labelX + Width(rating->label->m_hWnd));
  EXPECT_EQ(labels->labelX, At(kRating).x + 84 + 3);
  // The last item adds no gap, so the group ends at the right edge of the 140-pixel labels.
  EXPECT_EQ(bar_->CalcGroupWidth(1), At(kLabels).x + 140);
  EXPECT_EQ(At(kRating).y, 11);  // 14 high, centred in 35 and rounded down
}

TEST_F(ToolBarTest, SlidersCombosRatingsAndLabelsTakeAndKeepTheirValues) {
  // Both values must be in the registry before the controls are added. The slider takes its 12 at
  // once, but the combo box still has no strings at that time and reports -1 in spite of the
  // stored 1.
  KbaSaveRegIntW(L"ToolBar", L"Strength", 12, 0);
  KbaSaveRegIntW(L"ToolBar", L"Mode", 1, 0);
  ASSERT_TRUE(bar_->AddSlider(kSlider, 0, 100, 0.5f, L"%4.1f", 30.5f, L"Strength", 0));
  ASSERT_TRUE(bar_->AddSlider(kSlider + 10, 0, 100, 0.5f, L"%4.1f", 30.5f, L"Missing", 0));
  CThemeComboBox* combo = bar_->AddComboBox(kComboBox, 90, L"Mode", 0);
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(bar_->AddRating(kRating));
  ASSERT_TRUE(bar_->AddColorLabels(kLabels));
  EXPECT_EQ(bar_->GetItemValue(kSlider), 12);
  EXPECT_EQ(bar_->GetItemValue(kSlider + 10), 30);  // the default cut toward zero
  // The owner fills and restores the combo box; the bar does not read its value.
  EXPECT_EQ(bar_->GetItemValue(kComboBox), -1);
  // The strings go in by hand, as the owner would do it. Only now is there an entry for the index
  // 2 set below.
  for (const wchar_t* text : {L"Fast", L"Fine", L"Best"}) combo->AddString(text);

  bar_->SetItemValue(kSlider, 64);
  bar_->SetItemValue(kComboBox, 2);
  bar_->SetItemValue(kRating, 4);
  EXPECT_EQ(bar_->GetItemValue(kSlider), 64);
  EXPECT_FLOAT_EQ(ControlOf<CThemeSlider>(kSlider)->GetValue(), 64.0f);
  EXPECT_EQ(bar_->GetItemValue(kComboBox), 2);
  EXPECT_EQ(ControlOf<CExtRatingCtrl>(kRating)->GetRating(), 4);
  EXPECT_EQ(bar_->GetItemValue(kRating), 0);  // told by its pick messages, not read
  // Sliders are never written; a combo box stores its selection's index.
  bar_->SaveItemValues();
  // Strength keeps the 12 from the start although the slider now stands at 64, and Missing does
  // not appear at all. Mode changes from 1 to 2 with the selection.
  const std::map<std::string, int> expected = {{"Strength", 12}, {"Mode", 2}};
  EXPECT_EQ(StoredDwords("KelvoToolBarTest", "ToolBar"), expected);
}

// Squares 1 and 2 show the two labels of the table in its order. In each case exactly one of the
// three squares must be checked, so choosing a label also has to clear the one before it.
TEST_F(ToolBarTest, ItemTextSelectsAColourLabelByNameInAnyCase) {
  const sLabelInfo table[] = {{L"Red", RGB(220, 0, 0)}, {L"Green", RGB(0, 180, 0)}};
  // The labels are set before the control is added and looked at.
  KimInfoSetLabelInfo(2, table);
  ASSERT_TRUE(bar_->AddColorLabels(kLabels));
  ASSERT_TRUE(bar_->AddSpin(kSpin, 0, 100, 1, L"%3.0f", 5, L"", 0));
  auto* labels = ControlOf<CExtColorLabelCtrl>(kLabels);
  struct Case {
    const wchar_t* text;
    int checkedSquare;
  };
  for (const Case c : {Case{L"gREEN", 2}, Case{L"Red", 1}, Case{L"", 0}}) {
    bar_->SetItemText(kLabels, c.text);
    for (int square = 0; square < 3; ++square) {
      EXPECT_EQ(labels->IsChecked(square), square == c.checkedSquare) << c.text << " " << square;
    }
  }
  bar_->SetItemText(kSpin, L"Green");  // other kinds ignore it
  EXPECT_EQ(bar_->GetItemValue(kSpin), 5);
}

// Ratings and labels need no Add call before a layout that names them. Loading the same layout
// again keeps the windows, because their kinds have not changed; the copy button in the test of
// loaded layouts changes kind and is made anew.
TEST_F(ToolBarTest, ALoadedLayoutMakesRatingAndLabelItemsOnce) {
  const std::vector<SExtToolBarEntry> layout = {{1, kRating, TBI_RATING}, {1, 0, TBI_SEPARATOR},
                                                {1, kLabels, TBI_COLORLABELS}};
  bar_->LoadLayout(layout);
  ASSERT_NE(bar_->FindItem(kRating), nullptr);
  ASSERT_NE(bar_->FindItem(kLabels), nullptr);
  const HWND rating = bar_->FindItem(kRating)->window;
  const HWND labels = bar_->FindItem(kLabels)->window;
  bar_->LoadLayout(layout);
  EXPECT_EQ(bar_->FindItem(kRating)->window, rating);
  EXPECT_EQ(bar_->FindItem(kLabels)->window, labels);
  EXPECT_TRUE(::IsWindowVisible(rating));
  EXPECT_TRUE(::IsWindowVisible(labels));
  EXPECT_EQ(bar_->FindItem(kRating)->kind, TBI_RATING);
  EXPECT_EQ(bar_->FindItem(kLabels)->kind, TBI_COLORLABELS);
}

// The owner's answer to a pick comes back through the bar: a refusal leaves the value.
TEST_F(ToolBarTest, RatingAndLabelPicksReachTheOwnerWhichMayRefuseThem) {
  // Notes each pick and replies with a preset answer. Anything but 0 refuses the pick, and 0 lets
  // the control take the new value.
  struct Judge : public CWnd {
    LRESULT answer = 0;
    std::vector<UINT> picks;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_EXT_RATINGPICKED || message == WM_EXT_COLORLABEL) {
        picks.push_back(message);
        return answer;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } judge;
  ASSERT_TRUE(judge.CreateEx(0, nullptr, L"Judge", WS_POPUP | WS_VISIBLE, 0, 0, 600, 100, nullptr, nullptr));
  const sLabelInfo table[] = {{L"Red", RGB(220, 0, 0)}, {L"Green", RGB(0, 180, 0)}};
  KimInfoSetLabelInfo(2, table);
  CExtToolBarCtrl bar;
  const RECT r{0, 0, 500, 35};
  ASSERT_TRUE(bar.Create(&judge, &r));
  bar.LoadLayout({{1, kRating, TBI_RATING}, {1, kLabels, TBI_COLORLABELS}});
  auto* rating = static_cast<CExtRatingCtrl*>(bar.FindItem(kRating)->control.get());
  auto* labels = static_cast<CExtColorLabelCtrl*>(bar.FindItem(kLabels)->control.get());
  // Presses and releases the left button in the middle of the given cell. SendMessage returns only
  // after the message has been handled, so the result can be checked right away.
  const auto click = [](HWND window, const RECT& at) {
    const LPARAM point = MAKELPARAM((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::SendMessageW(window, WM_LBUTTONUP, 0, point);
  };
  struct Case {
    LRESULT answer;
    int rating;
    const wchar_t* label;
  };
  // The refusal must come first, while both controls are still at their starting values; an
  // accepted pick would stay and spoil the comparison. With the answer 0, cell 2 gives the rating
  // 2 and square 2 the second label, Green.
  for (const Case c : {Case{1, 0, L""}, Case{0, 2, L"Green"}}) {
    SCOPED_TRACE(c.answer);
    judge.answer = c.answer;
    // The list would otherwise still hold the two picks of the turn before.
    judge.picks.clear();
    click(rating->m_hWnd, rating->CellRect(2));
    click(labels->m_hWnd, labels->SquareRect(2));
    EXPECT_EQ(judge.picks, (std::vector<UINT>{WM_EXT_RATINGPICKED, WM_EXT_COLORLABEL}));
    EXPECT_EQ(rating->GetRating(), c.rating);
    EXPECT_EQ(labels->GetValue(), c.label);
  }
  bar.DestroyWindow();
  judge.DestroyWindow();
}

// The command table's names come from the menus of the resource module: while it lives, the
// test module of the bars, which names the commands used here, is the resource module.
class NamingModule {
 public:
  explicit NamingModule(HMODULE restore) : restore_(restore) {
    module_ = LoadLibraryW(kp::Utf8ToWide((kelvo::test::TestBinDir() / "barmenus.res").string()).c_str());
    AfxSetResourceHandle(module_);
    // The table was already initialised with the former module by SetUp. It is shut down and set
    // up again so that it takes its names from the module just made current.
    CCommandTable::Shutdown(false);
    CCommandTable::Initialize();
  }
  ~NamingModule() {
    // The former handle is put back before the module is freed, so that the resource handle never
    // refers to a module already unloaded.
    AfxSetResourceHandle(restore_);
    if (module_) FreeLibrary(module_);
  }
  // A constructor cannot end the test with an ASSERT, so the test has to ask for the result
  // itself.
  bool Loaded() const { return module_ != nullptr; }

 private:
  HMODULE restore_;
  HMODULE module_ = nullptr;
};

// A column of five buttons over the 13-pixel strip: those reaching into it are hidden and
// offered, in layout order, above the menu resource's own items.
TEST_F(ToolBarTest, ButtonsBelowTheOverflowStripAreHiddenAndListedInItsMenu) {
  // Made here rather than through Make, because the overflow flag must be set before Create.
  bar_ = std::make_unique<CExtToolBarCtrl>();
  bar_->bHorizontal = FALSE;
  bar_->bOverflowButton = TRUE;
  const RECT r{0, 0, 24, 5 * 24 + 13};
  ASSERT_TRUE(bar_->Create(&owner_, &r));
  ASSERT_NE(bar_->GetOverflowButton(), nullptr);
  // Has to live as long as the menu is being built, since the listed commands take their names
  // from this module.
  const NamingModule names(module_);
  ASSERT_TRUE(names.Loaded());
  EXPECT_EQ(bar_->PrepareOverflowMenu(), nullptr);  // not laid out yet
  // An id the command table has no name for. Its button can be hidden like the others but must be
  // left out of the menu, and the assertion makes sure that the id really is nameless.
  const int nameless = 599;
  ASSERT_EQ(CCommandTable::GetName(nameless), nullptr);
  const SExtToolBarEntry table[] = {{1, kCopy, TBI_BUTTON},  {1, kPaste, TBI_BUTTON},  {1, kCut, TBI_BUTTON},
                                    {1, kRename, TBI_BUTTON}, {1, 0, TBI_SEPARATOR},   {1, kCopyTo, TBI_BUTTON},
                                    {1, nameless, TBI_BUTTON}, {-1, 0, 0}};
  bar_->AddButtons(table);
  bar_->SelectItemGroup(1);
  struct Case {
    int height;
    std::vector<int> hidden;
    std::vector<UINT> menu;  // 0: a separator
  };
  // At a height of 85 the strip starts at 72, just where the third button ends, so rename and all
  // after it are hidden. At 141 it starts at 128: four buttons end at 96, the separator at 104 and
  // the copy-to button at 128, which leaves only the nameless one below. With nothing to list, the
  // menu has no separator either.
  const Case cases[] = {
      // 3 buttons fit over the strip; Rename, Copy to and the nameless one do not.
      {3 * 24 + 13, {kRename, kCopyTo, nameless}, {kRename, kCopyTo, 0, 10323, 10324}},
      // Grown again, 5 buttons and the separator fit: only the nameless one is hidden, and
      // it is not listed.
      {5 * 24 + 8 + 13, {nameless}, {10323, 10324}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ::SetWindowPos(bar_->m_hWnd, nullptr, 0, 0, 24, c.height, SWP_NOMOVE | SWP_NOZORDER);
    RECT strip{};
    ::GetWindowRect(bar_->GetOverflowButton()->m_hWnd, &strip);
    ::MapWindowPoints(nullptr, bar_->m_hWnd, reinterpret_cast<POINT*>(&strip), 2);
    EXPECT_EQ(strip.top, c.height - 13);
    EXPECT_EQ(strip.bottom, c.height);
    EXPECT_TRUE(::IsWindowVisible(bar_->GetOverflowButton()->m_hWnd));
    std::vector<int> hidden;
    // The ids are tried in layout order, so the hidden ones can be compared as one list.
    for (const int id : {kCopy, kPaste, kCut, kRename, kCopyTo, nameless}) {
      if (!::IsWindowVisible(bar_->FindItem(id)->window)) hidden.push_back(id);
    }
    EXPECT_EQ(hidden, c.hidden);
    const HMENU menu = bar_->PrepareOverflowMenu();
    ASSERT_NE(menu, nullptr);
    const HMENU commands = GetSubMenu(menu, 0);
    std::vector<UINT> items;
    for (int i = 0; i < GetMenuItemCount(commands); ++i) items.push_back(GetMenuItemID(commands, i));
    // The test owns the menu it was given. Destroying it takes the submenu along, so the items are
    // read out before.
    DestroyMenu(menu);
    EXPECT_EQ(items, c.menu);
  }
}

}  // namespace
