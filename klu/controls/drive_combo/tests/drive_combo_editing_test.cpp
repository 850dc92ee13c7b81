// SPDX-License-Identifier: GPL-3.0-or-later
// The location chooser's parts on the headless host: the layout of the combo and its buttons
// over the parent's background, entries drawn with highlight and headings, headings that a
// click in the open list cannot choose, and the in-place edit: opened by a click on the
// field, committed by Enter, the command button or the focus moving away, cancelled by
// Escape, its text resolved against the folder the parent answers with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/drive_combo/drive_combo_edit.h"
#include "klu/controls/drive_combo/tests/drive_combo_fixture.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/utils/tests/canvas.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tooltip.h"
#include "platform/win/module.h"

namespace {

using namespace drive_combo_test;

constexpr COLORREF kParentColour = RGB(200, 40, 40);
// Used only to fill a canvas beforehand: a pixel that still has this colour was not drawn on.
constexpr COLORREF kUntouched = RGB(1, 2, 3);

// RECT has no comparison of its own; a vector can be compared and is printed in full when a check
// fails.
std::vector<LONG> Edges(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

std::wstring WindowTextOf(HWND hwnd) {
  // Zeroed, so a window without text gives an empty string.
  wchar_t text[1024] = {};
  ::GetWindowTextW(hwnd, text, 1024);
  return text;
}

// A parent that erases its background in one colour and records the chooser's notices.
class PaintedParent : public NoticeRecorder {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Other messages go on to the recorder, which would otherwise miss the chooser's notices.
    if (message != WM_ERASEBKGND) return NoticeRecorder::WindowProc(message, wParam, lParam);
    RECT client{};
    GetClientRect(&client);
    const HBRUSH brush = CreateSolidBrush(kParentColour);
    FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
    DeleteObject(brush);
    // Nonzero says that the background has been erased.
    return 1;
  }
};

// A canvas filled with a colour nothing draws.
class Canvas : public klu_test::Canvas {
 public:
  Canvas(int width, int height) : klu_test::Canvas(width, height) {
    const RECT all{0, 0, width, height};
    const HBRUSH brush = CreateSolidBrush(kUntouched);
    FillRect(dc(), &all, brush);
    DeleteObject(brush);
  }
};

class DriveComboEditingTest : public DriveComboBoxTest {
 protected:
  // The base fixture is set up first and, in TearDown, taken down last, as the windows here are
  // built on what it provides.
  void SetUp() override {
    DriveComboBoxTest::SetUp();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 500, 200, nullptr, nullptr));
  }
  void TearDown() override {
    // Some tests never make the chooser and others destroy it themselves, so its window is checked
    // first. It goes before its parent.
    if (chooser_.m_hWnd) chooser_.DestroyWindow();
    owner_.DestroyWindow();
    DriveComboBoxTest::TearDown();
  }
  // Gives each test the same list: location a at 0, the heading "Places" at 1 and location c at 2,
  // with a selected.
  void MakeChooser(DWORD style) {
    ASSERT_TRUE(chooser_.Create(&owner_, RECT{10, 10, 310, 34}, 7, style));
    chooser_.combo.AddLocation(-1, Path("a").Get(), FALSE);
    chooser_.combo.AddHeading(L"Places", SDriveComboEntry::kOrdinary);
    chooser_.combo.AddLocation(-1, Path("c").Get(), FALSE);
    chooser_.SetCurSel(0);
  }
  // A child's place in the chooser's client coordinates; the two corners of the rectangle are
  // converted from the screen as two points.
  RECT ChildRect(int id) const {
    RECT rect{};
    ::GetWindowRect(GetDlgItem(chooser_.m_hWnd, id), &rect);
    ::MapWindowPoints(nullptr, chooser_.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  // Clicks at the given x, halfway down the combo, with press and release both sent straight to
  // it.
  void ClickField(int x) {
    RECT field{};
    chooser_.combo.GetClientRect(&field);
    const LPARAM at = MAKELPARAM(x, (field.top + field.bottom) / 2);
    chooser_.combo.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    chooser_.combo.SendMessage(WM_LBUTTONUP, 0, at);
    null_host::AdvanceClock(1000);  // the next click is no double click
  }
  void Type(const wchar_t* text) {
    // Without an open edit the next line would go through a null pointer.
    ASSERT_TRUE(chooser_.IsEditing());
    chooser_.combo.GetEdit()->SetWindowText(text);
  }
  // Sent straight to the window, so the key is handled in the edit's WindowProc and not in its
  // PreTranslateMessage. The edit must be open, and Enter or Escape closes it, so each opening
  // takes one such key.
  void Key(WPARAM key) { chooser_.combo.GetEdit()->SendMessage(WM_KEYDOWN, key, 0); }
  // The first location of the selection, which is the whole of it for an entry that is no group.
  kp::ComPtr<IKluPath> Selected() const {
    kp::ComPtr<IKluPath> path;
    chooser_.GetSelectedPathPart(0, path.Put());
    return path;
  }

  PaintedParent owner_;
  CDriveComboBox chooser_;
};

TEST_F(DriveComboEditingTest, ButtonsAreSquaresAtTheRightOverTheParentsBackground) {
  MakeChooser(kDriveComboEditable | kDriveComboCommandButton | kDriveComboBrowseButton);
  // Height 24: the browse square takes 276..300, the command square 251..275.
  EXPECT_EQ(Edges(ChildRect(CDriveComboBox::kBrowseId)), (std::vector<LONG>{276, 0, 300, 24}));
  // One pixel separates the parts: the browse square starts at 276, so the command square ends at
  // 275 and, being 24 wide, starts at 251.
  EXPECT_EQ(Edges(ChildRect(CDriveComboBox::kCommandId)), (std::vector<LONG>{251, 0, 275, 24}));
  // The combo ends one pixel before the command square.
  EXPECT_EQ(ChildRect(CDriveComboBox::kComboId).right, 250);
  // Height 30 makes both squares 30 wide: 170 to 200, then 139 to 169 after the gap, and the combo
  // ends at 138.
  chooser_.SetWindowPos(nullptr, 0, 0, 200, 30, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(Edges(ChildRect(CDriveComboBox::kBrowseId)), (std::vector<LONG>{170, 0, 200, 30}));
  EXPECT_EQ(Edges(ChildRect(CDriveComboBox::kCommandId)), (std::vector<LONG>{139, 0, 169, 30}));
  EXPECT_EQ(ChildRect(CDriveComboBox::kComboId).right, 138);

  Canvas canvas(200, 30);
  // The device context travels in wParam, so the canvas receives what the chooser paints as its
  // background.
  EXPECT_TRUE(chooser_.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0));
  // The chooser fills nothing of its own here: the colour is the one that only the parent uses.
  EXPECT_EQ(canvas.At(100, 15), kParentColour);

  // A second chooser with an empty style, to show that the buttons exist only when asked for.
  CDriveComboBox plain;
  ASSERT_TRUE(plain.Create(&owner_, RECT{10, 50, 310, 74}, 8, 0));
  EXPECT_EQ(GetDlgItem(plain.m_hWnd, CDriveComboBox::kCommandId), nullptr);
  EXPECT_EQ(GetDlgItem(plain.m_hWnd, CDriveComboBox::kBrowseId), nullptr);
  plain.DestroyWindow();
}

// The tip the chooser's tip control shows over one of its buttons.
std::wstring TipOf(CDriveComboBox& chooser, CWnd& button) {
  // Starts empty, so a tool without a tip gives an empty string.
  wchar_t text[256] = {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  // The tip control finds a tool by this window and the id together; here the id is the button's
  // window handle, so both have to match the way the chooser registered the button.
  info.hwnd = chooser.m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(button.m_hWnd);
  info.lpszText = text;
  // For this message wParam is the room in the text buffer, counted in characters.
  chooser.tooltip.SendMessage(TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
  return text;
}

// The texts come from the resource module, the command's name from the command table.
TEST_F(DriveComboEditingTest, TheButtonsTipsFollowTheCommandButtonsMode) {
  const HMODULE texts = LoadLibraryW(L"KLURes.res");
  ASSERT_NE(texts, nullptr);
  AfxSetResourceHandle(texts);
  // Filled before the chooser is made, as the command button's tip is taken from this table.
  CCommandTable::Initialize();
  MakeChooser(kDriveComboEditable | kDriveComboCommandButton | kDriveComboBrowseButton);
  // The default module's menus may not name the command: then its tip is empty.
  const wchar_t* name = CCommandTable::GetName(10538);
  // The tip is compared with the name the table really gives, so the test holds with or without
  // one.
  const std::wstring command = name ? name : L"";
  EXPECT_EQ(TipOf(chooser_, chooser_.commandButton), command);
  EXPECT_EQ(TipOf(chooser_, chooser_.browseButton), L"Choose a folder");
  EXPECT_EQ(chooser_.commandButton.GetIcon(), 65);
  // Opens the edit, which turns the command button into the one that commits the typed text; tip
  // and icon must both change.
  ClickField(40);
  EXPECT_EQ(TipOf(chooser_, chooser_.commandButton), L"Go to the typed location");
  EXPECT_EQ(chooser_.commandButton.GetIcon(), 1);
  Key(VK_ESCAPE);
  // Cancelling the edit brings the first tip back.
  EXPECT_EQ(TipOf(chooser_, chooser_.commandButton), command);
  EXPECT_EQ(chooser_.tooltip.GetDelayTime(TTDT_INITIAL), 300);
  // Destroyed before the table and the module it takes its texts from are gone.
  chooser_.DestroyWindow();
  CCommandTable::Shutdown(false);
  AfxSetResourceHandle(nullptr);
  FreeLibrary(texts);
}

TEST_F(DriveComboEditingTest, EntriesAreDrawnOnTheHighlightAndHeadingsNever) {
  MakeChooser(0);
  const int scheme = theThemeManager.GetScheme(chooser_.combo.useScheme);
  // Colours are asked for in the scheme the combo itself draws with, so the test does not depend
  // on the theme.
  const COLORREF highlight = theThemeManager.GetSysColor(COLOR_HIGHLIGHT, scheme);
  const COLORREF window = theThemeManager.GetSysColor(COLOR_WINDOW, scheme);
  const COLORREF grey = theThemeManager.GetSysColor(COLOR_GRAYTEXT, scheme);
  // The background is filled from 2 up to, but not including, 198, so 2 and 197 are its outermost
  // columns and 1 and 198 lie outside it.
  const RECT item{0, 0, 200, 20};
  const struct {
    int index;
    BOOL selected;
    COLORREF back;
  } cases[] = {{0, TRUE, highlight}, {0, FALSE, window}, {1, TRUE, window}, {1, FALSE, window}};
  // Each case gets a fresh canvas, so no pixel of an earlier drawing can satisfy a check.
  for (const auto& c : cases) {
    Canvas canvas(200, 20);
    chooser_.combo.DrawComboItem(canvas.dc(), &item, c.index, c.selected, 1, ODT_LISTBOX);
    // Row 1 is free of icon and text, which both start at row 2 in an item of this height, so the
    // pixel shows the background alone.
    EXPECT_EQ(canvas.At(2, 1), c.back) << c.index << " " << c.selected;
    EXPECT_EQ(canvas.At(197, 1), c.back);
    EXPECT_EQ(canvas.At(1, 1), kUntouched) << "two pixels are left at each side";
    EXPECT_EQ(canvas.At(198, 1), kUntouched);
    // The checks that follow concern the line and grey text of a heading; a location has neither.
    if (c.index != 1) continue;
    // The line runs from 3 to 195 at half the height, (0 + 20) / 2 = 10, with its end left out, so
    // 194 is its last pixel.
    EXPECT_EQ(canvas.At(194, 10), grey) << "the heading's line ends 5 pixels before the right";
    EXPECT_EQ(canvas.At(195, 10), window);
    // The text's darkest (least smoothed) pixels are grey, never darker.
    int darkest = 255;
    for (int x = 3; x < 60; ++x) {
      for (int y = 2; y < 18; ++y) darkest = std::min(darkest, static_cast<int>(GetRValue(canvas.At(x, y))));
    }
    // Smoothing blends the letters with the background, so the comparison allows 8 below the grey
    // and 40 above it.
    EXPECT_GE(darkest, GetRValue(grey) - 8);
    EXPECT_LE(darkest, GetRValue(grey) + 40) << "the heading's text is drawn";
  }
}

TEST_F(DriveComboEditingTest, AClickOnAHeadingInTheOpenListChoosesNothing) {
  MakeChooser(0);
  chooser_.combo.SendMessage(CB_SHOWDROPDOWN, TRUE);
  ASSERT_TRUE(chooser_.combo.GetDroppedState());
  // The list is a window of its own; it is needed for the item rectangles and for the double click
  // sent to it directly.
  const HWND list = chooser_.combo.GetListBox()->m_hWnd;
  const auto pointOf = [&](int index) {
    // Filled in the list's client coordinates, while the presses below go to the combo, hence the
    // conversion of the centre point.
    RECT rect{};
    ::SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::MapWindowPoints(list, chooser_.combo.m_hWnd, &point, 1);
    return MAKELPARAM(point.x, point.y);
  };
  // The open list's presses reach the combo, which holds the mouse; a list that gets them
  // itself ignores those on headings too.
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) chooser_.combo.SendMessage(message, 0, pointOf(1));
  ::SendMessageW(list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 1 * chooser_.combo.GetItemHeight(0) + 2));
  // A press on a heading must neither close the list, move the selection nor tell the parent, so
  // all three are checked.
  EXPECT_TRUE(chooser_.combo.GetDroppedState());
  EXPECT_EQ(chooser_.combo.GetCurSel(), 0);
  EXPECT_TRUE(owner_.notices.empty());

  // The same press and release on a location closes the list and is told once, which shows that
  // the headings alone were held back.
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) chooser_.combo.SendMessage(message, 0, pointOf(2));
  EXPECT_FALSE(chooser_.combo.GetDroppedState());
  ASSERT_EQ(owner_.Codes(), (std::vector<UINT>{kDriveComboSelChange}));
  EXPECT_EQ(owner_.notices[0].path, Folder("c"));
}

TEST_F(DriveComboEditingTest, AClickOnTheFieldOpensTheEditWithTheSelectedPath) {
  MakeChooser(kDriveComboEditable | kDriveComboCommandButton);
  // Mode 1 is the state without an open edit; it changes to 0 below while one is open.
  EXPECT_EQ(chooser_.GetCommandMode(), 1);
  RECT field{};
  chooser_.combo.GetClientRect(&field);
  // Two pixels inside the drop-down button, which takes the width of a scroll bar at the right
  // end.
  ClickField(field.right - ::GetSystemMetrics(SM_CXVSCROLL) + 2);  // the drop-down button
  EXPECT_FALSE(chooser_.IsEditing());
  EXPECT_TRUE(chooser_.combo.GetDroppedState());
  // Closed again, since a click while the list is open would be a press for the list and not for
  // the field.
  chooser_.combo.ShowDropDown(FALSE);

  // A point well left of the button, on the field itself.
  ClickField(40);
  ASSERT_TRUE(chooser_.IsEditing());
  CDriveComboEditCtl* edit = chooser_.combo.GetEdit();
  EXPECT_EQ(GetDlgItem(chooser_.combo.m_hWnd, CDriveComboEditCtl::kId), edit->m_hWnd);
  // The edit starts with the full file-system path, not a short name.
  EXPECT_EQ(std::wstring(WindowTextOf(edit->m_hWnd)), Folder("a"));
  DWORD start = 0, end = 0;
  edit->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  // The selection runs from 0 to the length of the text, so the first typed character replaces all
  // of it.
  EXPECT_EQ(end, Folder("a").size()) << "all of it selected";
  EXPECT_EQ(::GetFocus(), edit->m_hWnd);
  EXPECT_EQ(chooser_.GetCommandMode(), 0);
  RECT place{};
  ::GetWindowRect(edit->m_hWnd, &place);
  ::MapWindowPoints(nullptr, chooser_.combo.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  // The edit ends 3 pixels before the drop-down button, which stays free for clicks, and 3 above
  // the bottom.
  EXPECT_EQ(Edges(place), (std::vector<LONG>{23, 5, field.right - ::GetSystemMetrics(SM_CXVSCROLL) - 3, field.bottom - 3}));

  // Escape marks the edit as cancelled and hands the focus to the combo; the focus loss then
  // closes it through CommitEdit, the same way as Enter but without a text to tell.
  Key(VK_ESCAPE);
  EXPECT_FALSE(chooser_.IsEditing());
  EXPECT_EQ(chooser_.GetCommandMode(), 1);
  // The focus is back on the combo, not lost with the edit's window.
  EXPECT_EQ(::GetFocus(), chooser_.combo.m_hWnd);
  EXPECT_TRUE(owner_.notices.empty()) << "a cancelled edit asks and tells nothing";

  CDriveComboBox fixed;  // not editable: the click drops the list
  // The command button alone does not make the field editable; that takes its own style.
  ASSERT_TRUE(fixed.Create(&owner_, RECT{10, 50, 310, 74}, 8, kDriveComboCommandButton));
  fixed.combo.AddLocation(-1, Path("a").Get(), FALSE);
  fixed.SetCurSel(0);
  // The press is enough to drop the list, so no release is sent.
  fixed.combo.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
  EXPECT_FALSE(fixed.IsEditing());
  EXPECT_TRUE(fixed.combo.GetDroppedState());
  fixed.DestroyWindow();
}

TEST_F(DriveComboEditingTest, TypedTextIsCommittedAgainstTheParentsFolder) {
  MakeChooser(kDriveComboEditable | kDriveComboCommandButton);
  // The three ways to end an edit with its text kept; all of them have to lead to the same result.
  enum class Commit { kEnter, kButton, kFocus };
  const struct {
    std::wstring text;
    Commit commit;
    bool parentHasFolder;
    kp::ComPtr<IKluPath> expected;  // null: the selection stays
  } cases[] = {
      {L"b", Commit::kEnter, true, Path("b")},
      {L"c", Commit::kButton, true, Path("c")},
      {L"b", Commit::kFocus, true, Path("b")},
      {L"missing", Commit::kEnter, true, nullptr},
      {Folder("c"), Commit::kEnter, false, Path("c")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    // Each row starts with a selected. The index is looked up anew because the rows before may
    // have put further locations into the list.
    chooser_.SetCurSel(chooser_.combo.SelectLocation(Path("a").Get()));
    // Cleared after the selection is set up, so only the notices of this row's edit are counted.
    owner_.notices.clear();
    // Without a folder from the parent, the row's absolute path has to be found on its own.
    owner_.base = c.parentHasFolder ? kp::ComPtr<IKluPath>(Path("")) : nullptr;
    ClickField(40);
    Type(c.text.c_str());
    switch (c.commit) {
      // The key only moves the focus; the edit's focus loss is what commits.
      case Commit::kEnter: Key(VK_RETURN); break;
      case Commit::kButton:
        // While the edit is open this button commits the typed text instead of telling a command.
        chooser_.SendMessage(WM_COMMAND, MAKEWPARAM(CDriveComboBox::kCommandId, 0),
                             reinterpret_cast<LPARAM>(chooser_.commandButton.m_hWnd));
        break;
      // No key at all: the focus goes to the parent, and that alone commits.
      case Commit::kFocus: owner_.SetFocus(); break;
    }
    EXPECT_FALSE(chooser_.IsEditing());
    EXPECT_EQ(chooser_.GetCommandMode(), 1);
    // Ends the test if nothing was told, as the next lines read the first notice.
    ASSERT_GE(owner_.notices.size(), 1u);
    // The folder is asked for before the text is resolved, in every row, even where the text is
    // absolute.
    EXPECT_EQ(owner_.notices[0].code, kDriveComboBaseFolder);
    EXPECT_FALSE(owner_.notices[0].location) << "the request carries no location";
    if (!c.expected) {
      // A text that leads nowhere is asked about but never told as a choice, and a stays selected.
      EXPECT_EQ(owner_.Codes(), (std::vector<UINT>{kDriveComboBaseFolder}));
      EXPECT_EQ(Selected()->IsEqual(Path("a").Get()), S_OK);
      continue;
    }
    // The order matters: first the question for the folder, then the new selection.
    ASSERT_EQ(owner_.Codes(), (std::vector<UINT>{kDriveComboBaseFolder, kDriveComboSelChange}));
    EXPECT_EQ(owner_.notices[1].location->IsEqual(c.expected.Get()), S_OK);
    EXPECT_EQ(Selected()->IsEqual(c.expected.Get()), S_OK);
  }

  // In command mode the button tells the selected location as the command.
  owner_.notices.clear();
  // The same message as in the row committed by the button, but now no edit is open.
  chooser_.SendMessage(WM_COMMAND, MAKEWPARAM(CDriveComboBox::kCommandId, 0),
                       reinterpret_cast<LPARAM>(chooser_.commandButton.m_hWnd));
  ASSERT_EQ(owner_.Codes(), (std::vector<UINT>{kDriveComboCommand}));
  // c is what the last row left selected.
  EXPECT_EQ(owner_.notices[0].location->IsEqual(Path("c").Get()), S_OK);
}

}  // namespace
