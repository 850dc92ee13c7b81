// SPDX-License-Identifier: GPL-3.0-or-later
// Property sheets at the message level: what each page hears and in which order, the answers
// that refuse, Apply, the modal and modeless ends, wizards and child sheets.
#include "platform/ui/property_sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/tab_control.h"

namespace {

using namespace dialog_test;

// Drives property sheets through window messages and compares what the pages heard with an
// expected list. The fixture builds three page templates in memory and opens a sheet on them; the
// pages share one dialog procedure, which records each notification and answers it from a table
// the test fills in beforehand. Record, answers and page windows live in function-level statics,
// because a plain dialog procedure cannot reach the fixture. SetUp clears the first two, and tests
// clear the record again just before a step they measure. The helpers pump the message loop after
// injected input, so that its effects are in before the checks.
constexpr int kPageEdit = 100;

// One thing a page heard: its number and the notification (or 0 for WM_INITDIALOG).
struct Heard {
  int page;
  UINT code;
  // The lParam of the notification. For PSN_APPLY it is TRUE when OK was pressed and FALSE for
  // Apply; expected lists leave it out where it is 0.
  LPARAM param = 0;
  bool operator==(const Heard&) const = default;
};

// Filled in when a page gets WM_INITDIALOG and not cleared between tests, so read an entry only
// after that page has been made in the running test.
std::map<int, HWND>& PageWindows() {
  static std::map<int, HWND> windows;
  return windows;
}

std::vector<Heard>& Heards() {
  static std::vector<Heard> heard;
  return heard;
}

// The answer a page gives to a notification; 0 when not set.
std::map<std::pair<int, UINT>, LRESULT>& Answers() {
  static std::map<std::pair<int, UINT>, LRESULT> answers;
  return answers;
}

// The page's number travels in the lParam of its page record, which WM_INITDIALOG receives; later
// messages do not carry the record, so the number is kept in DWLP_USER.
INT_PTR PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    SetWindowLongPtrW(page, DWLP_USER, record->lParam);
    PageWindows()[static_cast<int>(record->lParam)] = page;
    Heards().push_back({static_cast<int>(record->lParam), 0});
    // TRUE leaves the focus to the dialog manager, which gives it to the first control; the first
    // test checks this.
    return TRUE;
  }
  // The only control on a page is an edit, which reports through WM_COMMAND, so a WM_NOTIFY is
  // read as a PSHNOTIFY from the sheet.
  if (message != WM_NOTIFY) return FALSE;
  const auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
  const int number = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
  // Recorded before the answer is looked up, so a notification that gets refused still appears in
  // the list.
  Heards().push_back({number, notify->hdr.code, notify->lParam});
  const auto answer = Answers().find({number, notify->hdr.code});
  // The return value of a dialog procedure only says that the message was handled; the real answer
  // goes through DWLP_MSGRESULT. It is written even when no answer is set, so that an earlier one
  // cannot linger.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, answer == Answers().end() ? 0 : answer->second);
  return TRUE;
}

// Sizes are in dialog units. The title matters beyond the window: it becomes the label of the
// page's tab.
std::vector<std::byte> PageTemplate(const wchar_t* title, SHORT cx) {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  spec.cx = cx;
  spec.cy = 60;
  spec.title = title;
  spec.items = {kp::ui::DialogItem(WC_EDITW, L"", kPageEdit, WS_TABSTOP | WS_BORDER, 7, 7, 80, 12)};
  return kp::ui::DialogTemplateBytes(spec);
}

class PropertySheets : public OwnerTest {
 protected:
  void SetUp() override {
    OwnerTest::SetUp();
    Heards().clear();
    Answers().clear();
    const std::array<const wchar_t*, 3> titles{L"General", L"Colour", L"Output"};
    for (size_t i = 0; i < titles.size(); ++i) {
      // The widths come out as 120, 140 and 160 units, so the last page is the largest; the size
      // check in the first test relies on 160 by 60.
      templates_.push_back(PageTemplate(titles[i], static_cast<SHORT>(120 + 20 * i)));
      PROPSHEETPAGEW page{};
      page.dwSize = sizeof(page);
      page.dwFlags = PSP_DLGINDIRECT;
      // The record refers to the template bytes, so templates_ has to keep them while pages are in
      // use. Growing templates_ moves the inner vectors but not the bytes they own.
      page.pResource = AsTemplate(templates_.back());
      page.pfnDlgProc = PageProc;
      page.lParam = static_cast<LPARAM>(i);
      pages_.push_back(page);
    }
    header_.dwSize = sizeof(header_);
    // PSH_PROPSHEETPAGE says that ppsp is an array of records and not of handles. PSH_MODELESS
    // makes PropertySheetW return the window at once, so the test can go on driving it.
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    header_.hwndParent = owner_;
    header_.pszCaption = L"Settings";
    header_.nPages = static_cast<UINT>(pages_.size());
    // Points into the storage of pages_. Tests may change its elements, but adding any would leave
    // this pointer dangling.
    header_.ppsp = pages_.data();
  }
  void TearDown() override {
    // A modeless sheet that ended by OK or Cancel still has its window, while a test may already
    // have destroyed it; hence the IsWindow check. The sheet goes before the base class tears
    // down.
    if (sheet_ != nullptr && IsWindow(sheet_)) DestroyWindow(sheet_);
    OwnerTest::TearDown();
  }

  // The header is read here, so a test changes header_, pages_ or the flags before this call.
  HWND Open() {
    sheet_ = reinterpret_cast<HWND>(PropertySheetW(&header_));
    Pump();
    return sheet_;
  }
  // The owner's loop of a modeless sheet.
  void Pump() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The sheet gets the first look at each message, which is how Tab, Ctrl+Tab and Escape work.
      // A message it has handled must not be dispatched a second time.
      if (sheet_ != nullptr && SendMessageW(sheet_, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg))) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  HWND Tab() const { return reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETTABCONTROL, 0, 0)); }
  HWND Current() const { return reinterpret_cast<HWND>(SendMessageW(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0)); }
  // Needs a current page: once the sheet has ended, Current() is null and a failed lookup would
  // look like page 0.
  int CurrentNumber() const { return static_cast<int>(GetWindowLongPtrW(Current(), DWLP_USER)); }
  void ClickTab(int index) {
    RECT rect{};
    SendMessageW(Tab(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    // The item rectangle is in the tab control's client coordinates, but injected input takes
    // screen points. The RECT is mapped as its two corner points.
    MapWindowPoints(Tab(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, centre);
    kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, centre);
    Pump();
  }
  void Click(int id) {
    SendMessageW(GetDlgItem(sheet_, id), BM_CLICK, 0, 0);
    Pump();
  }
  void Press(std::initializer_list<UINT> keys) {
    for (UINT key : keys) kp::ui::InjectKey(key, true);
    // Keys go up in the reverse order, so that a modifier is still held while the key it modifies
    // is released.
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) kp::ui::InjectKey(*it, false);
    Pump();
  }
  bool Usable(int id) const {
    HWND button = GetDlgItem(sheet_, id);
    return IsWindowVisible(button) && IsWindowEnabled(button);
  }

  std::vector<std::vector<std::byte>> templates_;
  std::vector<PROPSHEETPAGEW> pages_;
  PROPSHEETHEADERW header_{};
  HWND sheet_ = nullptr;
};

TEST_F(PropertySheets, PagesAreMadeWhenFirstShownAndHandOverInOrder) {
  ASSERT_NE(Open(), nullptr);
  // A code of 0 stands for WM_INITDIALOG, so the page was created first and activated after that.
  EXPECT_EQ(Heards(), (std::vector<Heard>{{0, 0}, {0, PSN_SETACTIVE}})) << "only the first page exists";
  EXPECT_EQ(SendMessageW(Tab(), TCM_GETITEMCOUNT, 0, 0), 3);
  wchar_t text[32] = {};
  TCITEMW item{TCIF_TEXT, 0, 0, text, 32, 0, 0};
  SendMessageW(Tab(), TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, L"Output") << "the tab takes the template's caption";
  EXPECT_EQ(GetFocus(), GetDlgItem(Current(), kPageEdit)) << "the page's first control has the focus";

  Heards().clear();
  ClickTab(2);
  // The old page is asked to let go before the new one is even created, so a refusal costs
  // nothing.
  EXPECT_EQ(Heards(), (std::vector<Heard>{{0, PSN_KILLACTIVE}, {2, 0}, {2, PSN_SETACTIVE}}));
  EXPECT_EQ(CurrentNumber(), 2);
  EXPECT_TRUE(IsWindowVisible(Current()));
  EXPECT_FALSE(IsWindowVisible(PageWindows()[0])) << "the first page is hidden";
  RECT page{};
  GetClientRect(Current(), &page);
  // The size of the third template in dialog units; MapDialogRect turns it into pixels with the
  // page's font.
  RECT widest{0, 0, 160, 60};
  MapDialogRect(Current(), &widest);
  EXPECT_EQ(page.right, widest.right) << "every page takes the size of the largest";
  // Moves the focus away from the page first, so that the click below has to bring it back.
  SetFocus(Tab());
  HWND edit = GetDlgItem(Current(), kPageEdit);
  RECT box{};
  GetWindowRect(edit, &box);
  const POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, centre);
  kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, centre);
  Pump();
  EXPECT_EQ(GetFocus(), edit) << "a click on the page reaches its control through the tabs' display area";

  // TRUE to PSN_KILLACTIVE refuses to leave the page. The tab selection must stay too, although
  // the click landed on another tab.
  Answers()[{2, PSN_KILLACTIVE}] = TRUE;
  Heards().clear();
  ClickTab(0);
  EXPECT_EQ(Heards(), (std::vector<Heard>{{2, PSN_KILLACTIVE}})) << "a page that refuses to be left stays";
  EXPECT_EQ(CurrentNumber(), 2);
  EXPECT_EQ(SendMessageW(Tab(), TCM_GETCURSEL, 0, 0), 2);
}

TEST_F(PropertySheets, PageKeysSwitchPagesBothWays) {
  ASSERT_NE(Open(), nullptr);
  // The cases build on each other, each starting where the one before ended: 0 to 1, 1 to 2, 2
  // round to 0, then backwards 0 round to 2, and 2 to 1.
  const std::vector<std::pair<std::vector<UINT>, int>> cases{
      {{VK_CONTROL, VK_TAB}, 1},        {{VK_CONTROL, VK_NEXT}, 2},  {{VK_CONTROL, VK_TAB}, 0},
      {{VK_CONTROL, VK_SHIFT, VK_TAB}, 2}, {{VK_CONTROL, VK_PRIOR}, 1},
  };
  for (const auto& [keys, page] : cases) {
    for (UINT key : keys) kp::ui::InjectKey(key, true);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) kp::ui::InjectKey(*it, false);
    Pump();
    EXPECT_EQ(CurrentNumber(), page);
  }
  Press({VK_TAB});
  EXPECT_EQ(CurrentNumber(), 1) << "plain Tab moves the focus, not the page";
}

TEST_F(PropertySheets, ApplyGoesToEveryMadePageAndStopsWhereOneRefuses) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Usable(ID_APPLY_NOW)) << "nothing to apply yet";
  // Makes the second page. The third is never shown in this test, so it must be missing from the
  // lists below.
  ClickTab(1);
  SendMessageW(sheet_, PSM_CHANGED, reinterpret_cast<WPARAM>(Current()), 0);
  EXPECT_TRUE(Usable(ID_APPLY_NOW));

  Heards().clear();
  Click(ID_APPLY_NOW);
  // The active page is asked to let go first, then the made pages apply in page order, and the
  // active page is activated again because the sheet stays open.
  EXPECT_EQ(Heards(), (std::vector<Heard>{{1, PSN_KILLACTIVE}, {0, PSN_APPLY, FALSE}, {1, PSN_APPLY, FALSE},
                                           {1, PSN_SETACTIVE}}))
      << "the page never shown hears nothing";
  EXPECT_FALSE(Usable(ID_APPLY_NOW));

  SendMessageW(sheet_, PSM_CHANGED, reinterpret_cast<WPARAM>(Current()), 0);
  Answers()[{0, PSN_APPLY}] = PSNRET_INVALID;
  Heards().clear();
  Click(IDOK);
  // Page 0 refuses, so page 1 is not asked to apply although it was the active one, and the sheet
  // moves to page 0 instead of closing.
  EXPECT_EQ(Heards(), (std::vector<Heard>{{1, PSN_KILLACTIVE}, {0, PSN_APPLY, TRUE}, {0, PSN_SETACTIVE}}));
  EXPECT_EQ(CurrentNumber(), 0) << "the page that refused is shown";
  EXPECT_TRUE(Usable(ID_APPLY_NOW)) << "the change is still unsaved";

  Answers()[{0, PSN_APPLY}] = PSNRET_NOERROR;
  Click(IDOK);
  EXPECT_EQ(Current(), nullptr) << "the modeless sheet has ended; its owner destroys it";
}

TEST_F(PropertySheets, CancelCanBeRefusedAndResetsEveryMadePage) {
  ASSERT_NE(Open(), nullptr);
  ClickTab(1);
  Answers()[{1, PSN_QUERYCANCEL}] = TRUE;
  Heards().clear();
  Press({VK_ESCAPE});
  // Only the active page is asked about cancelling. Its TRUE refuses, so no page hears PSN_RESET.
  EXPECT_EQ(Heards(), (std::vector<Heard>{{1, PSN_QUERYCANCEL}}));
  EXPECT_NE(Current(), nullptr);

  Answers()[{1, PSN_QUERYCANCEL}] = FALSE;
  Heards().clear();
  Click(IDCANCEL);
  // Both made pages are reset in page order; the third was never made and hears nothing.
  EXPECT_EQ(Heards(), (std::vector<Heard>{{1, PSN_QUERYCANCEL}, {0, PSN_RESET}, {1, PSN_RESET}}));
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(PropertySheets, ModalSheetDisablesItsOwnerAndAnswersWhetherChangesWereSaved) {
  header_.dwFlags &= ~PSH_MODELESS;
  struct Case {
    std::vector<int> buttons;
    INT_PTR result;
  };
  // The last case applies first and cancels afterwards: the result is still 1, because changes had
  // been saved by then.
  for (const Case& c : {Case{{IDOK}, 1}, Case{{IDCANCEL}, 0}, Case{{ID_APPLY_NOW, IDCANCEL}, 1}}) {
    bool owner_enabled = true;
    size_t step = 0;
    // PropertySheetW does not return while a modal sheet is open, so the buttons are pressed from
    // this hook inside its loop.
    OnIdle() = [&](HWND sheet) {
      owner_enabled = IsWindowEnabled(owner_) != FALSE;
      // Marks the page as changed each time, because Apply has to be enabled before it can be
      // clicked.
      SendMessageW(sheet, PSM_CHANGED, SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
      // The step moves on before the click is sent, so an idle call made during the click would
      // not press the same button again.
      if (step < c.buttons.size()) SendMessageW(GetDlgItem(sheet, c.buttons[step++]), BM_CLICK, 0, 0);
    };
    EXPECT_EQ(PropertySheetW(&header_), c.result);
    EXPECT_FALSE(owner_enabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
}

TEST_F(PropertySheets, WizardTravelsRefusesAndSkipsPages) {
  header_.dwFlags |= PSH_WIZARD;
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Tab())) << "a wizard shows no tabs";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet_, IDOK)));
  // Sent and not posted, so that the buttons are already set when the next line looks at them.
  SendMessageW(sheet_, PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
  EXPECT_FALSE(Usable(ID_WIZBACK));
  EXPECT_TRUE(Usable(ID_WIZNEXT));
  EXPECT_EQ(LOWORD(SendMessageW(sheet_, DM_GETDEFID, 0, 0)), ID_WIZNEXT);

  Answers()[{0, PSN_WIZNEXT}] = -1;
  Heards().clear();
  Click(ID_WIZNEXT);
  EXPECT_EQ(Heards(), (std::vector<Heard>{{0, PSN_WIZNEXT}})) << "-1 keeps the page";

  Answers()[{0, PSN_WIZNEXT}] = 0;
  // Page 1 is still created and hears its activation, then answers -1; the sheet goes on to page 2
  // with no PSN_KILLACTIVE for page 1.
  Answers()[{1, PSN_SETACTIVE}] = -1;
  Heards().clear();
  Click(ID_WIZNEXT);
  EXPECT_EQ(Heards(), (std::vector<Heard>{{0, PSN_WIZNEXT}, {0, PSN_KILLACTIVE}, {1, 0}, {1, PSN_SETACTIVE},
                                           {2, 0}, {2, PSN_SETACTIVE}}))
      << "a page that answers -1 to its activation is passed over";
  EXPECT_EQ(CurrentNumber(), 2);

  EXPECT_FALSE(SendMessageW(sheet_, PSM_PRESSBUTTON, PSBTN_BACK, 0)) << "a disabled button is not pressed";
  SendMessageW(sheet_, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
  Heards().clear();
  EXPECT_TRUE(SendMessageW(sheet_, PSM_PRESSBUTTON, PSBTN_BACK, 0));
  EXPECT_EQ(Heards(), (std::vector<Heard>{{2, PSN_WIZBACK}, {2, PSN_KILLACTIVE}, {1, PSN_SETACTIVE},
                                           {0, PSN_SETACTIVE}}))
      << "passed over going back too";
  EXPECT_EQ(CurrentNumber(), 0);

  // Now pages 1 and 2 both answer -1, so Next from page 0 finds no page to stop at.
  Answers()[{2, PSN_SETACTIVE}] = -1;
  Click(ID_WIZNEXT);
  EXPECT_EQ(CurrentNumber(), 0) << "when every page after it passes, the page stays";
  EXPECT_TRUE(IsWindowVisible(Current()));

  RECT nextPlace{};
  // Taken before the buttons change, since Next is hidden afterwards.
  GetWindowRect(GetDlgItem(sheet_, ID_WIZNEXT), &nextPlace);
  SendMessageW(sheet_, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet_, ID_WIZNEXT))) << "Finish takes the place of Next";
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet_, ID_WIZFINISH)));
  RECT finishPlace{};
  GetWindowRect(GetDlgItem(sheet_, ID_WIZFINISH), &finishPlace);
  EXPECT_TRUE(EqualRect(&finishPlace, &nextPlace)) << "Finish, hidden at the layout, stands where Next stood";
  EXPECT_FALSE(SendMessageW(sheet_, PSM_PRESSBUTTON, PSBTN_FINISH, 0));

  // Setting the text also hides Back and enables Finish, which was disabled until now; the click
  // below depends on that.
  SendMessageW(sheet_, PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(L"Save"));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet_, ID_WIZBACK)));
  EXPECT_EQ(TextOf(GetDlgItem(sheet_, ID_WIZFINISH)), L"Save");
  Answers()[{0, PSN_WIZFINISH}] = TRUE;
  Click(ID_WIZFINISH);
  EXPECT_NE(Current(), nullptr) << "a refused finish keeps the wizard";
  Answers()[{0, PSN_WIZFINISH}] = FALSE;
  Heards().clear();
  Click(ID_WIZFINISH);
  // The page is asked to let go before PSN_WIZFINISH, and the wizard ends only when neither is
  // refused.
  EXPECT_EQ(Heards(), (std::vector<Heard>{{0, PSN_KILLACTIVE}, {0, PSN_WIZFINISH}}));
  EXPECT_EQ(Current(), nullptr);
}

// PSCB_PRECREATE hands over the sheet's dialog template in memory before the window is made, the
// moment at which its style can still be changed.
int MakeChild(HWND, UINT message, LPARAM lParam) {
  if (message != PSCB_PRECREATE) return 0;
  auto* bytes = reinterpret_cast<std::byte*>(lParam);
  DWORD style = 0;
  // In an extended dialog template the style follows two 16-bit and two 32-bit fields: 2 + 2 + 4 +
  // 4 = 12 bytes. It is copied out and back, so no alignment is assumed.
  std::memcpy(&style, bytes + 12, sizeof(style));
  // DS_SETFONT has to survive, since it says that font data follows in the template; without it
  // the rest would be read wrongly.
  style = WS_CHILD | WS_VISIBLE | (style & DS_SETFONT);
  std::memcpy(bytes + 12, &style, sizeof(style));
  return 0;
}

TEST_F(PropertySheets, ChildSheetShowsNoButtonsButStillAppliesOnOk) {
  header_.dwFlags |= PSH_USECALLBACK;
  header_.pfnCallback = MakeChild;
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(GetParent(sheet_), owner_);
  EXPECT_TRUE(GetWindowLongW(sheet_, GWL_STYLE) & WS_CHILD);
  for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet_, id)));
  RECT sheet{};
  RECT tab{};
  GetClientRect(sheet_, &sheet);
  GetWindowRect(Tab(), &tab);
  EXPECT_EQ(sheet.bottom, tab.bottom - tab.top) << "no button row";
  Heards().clear();
  // The OK button is hidden, yet PSM_PRESSBUTTON still runs the full OK sequence, with TRUE for
  // PSN_APPLY.
  EXPECT_TRUE(SendMessageW(sheet_, PSM_PRESSBUTTON, PSBTN_OK, 0));
  EXPECT_EQ(Heards(), (std::vector<Heard>{{0, PSN_KILLACTIVE}, {0, PSN_APPLY, TRUE}}));
}

TEST_F(PropertySheets, PagesAddedLaterAndPageHandles) {
  UINT alive = 0;
  std::vector<UINT> told;
  // A page callback is a plain function pointer, so the lambda cannot capture; it reaches the
  // local list through this static.
  static std::vector<UINT>* callbacks = nullptr;
  callbacks = &told;
  PROPSHEETPAGEW record = pages_[2];
  record.dwFlags |= PSP_USEREFPARENT | PSP_USECALLBACK | PSP_USETITLE;
  // The count goes up when the handle is created and down when it is destroyed, which shows who
  // still holds the page.
  record.pcRefParent = &alive;
  record.pszTitle = L"Later";
  record.pfnCallback = [](HWND, UINT message, PROPSHEETPAGEW*) -> UINT {
    callbacks->push_back(message);
    return 1;
  };
  HPROPSHEETPAGE later = CreatePropertySheetPageW(&record);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(alive, 1u);
  // The sheet opens with pages 0 and 1 only, so the added page becomes the third tab.
  header_.nPages = 2;
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(SendMessageW(sheet_, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(later)));
  EXPECT_EQ(SendMessageW(Tab(), TCM_GETITEMCOUNT, 0, 0), 3);
  // The page is chosen by its handle in lParam. It reports number 2 because the record was copied
  // from the third page along with its lParam.
  EXPECT_TRUE(SendMessageW(sheet_, PSM_SETCURSEL, 0, reinterpret_cast<LPARAM>(later)));
  EXPECT_EQ(CurrentNumber(), 2);
  DestroyWindow(sheet_);
  EXPECT_EQ(alive, 0u) << "the sheet destroys the handles it holds";
  // The reference is taken when the handle is made, the page is created only when first shown, and
  // the release comes with the sheet's end.
  EXPECT_EQ(told, (std::vector<UINT>{PSPCB_ADDREF, PSPCB_CREATE, PSPCB_RELEASE}));
}

TEST_F(PropertySheets, RemovedPagesLeaveTheTabsAndTheActivePageHandsOver) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(SendMessageW(sheet_, PSM_SETCURSEL, 2, 0));
  const HWND output = Current();
  EXPECT_TRUE(SendMessageW(sheet_, PSM_REMOVEPAGE, 0, 0));
  EXPECT_EQ(SendMessageW(Tab(), TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(Current(), output) << "removing another page keeps the active one";
  // With the first page gone the indexes have shifted: Colour is 0 and Output, the active page, is
  // 1.
  EXPECT_TRUE(SendMessageW(sheet_, PSM_REMOVEPAGE, 1, 0));
  EXPECT_FALSE(IsWindow(output));
  // This 1 is the number the page was given in SetUp, not its index, which is now 0.
  EXPECT_EQ(CurrentNumber(), 1) << "the predecessor becomes active";
  EXPECT_FALSE(SendMessageW(sheet_, PSM_REMOVEPAGE, 1, 0));
}

TEST_F(PropertySheets, BadRequestsFail) {
  EXPECT_EQ(PropertySheetW(nullptr), -1);
  PROPSHEETHEADERW header = header_;
  header.nPages = 0;
  EXPECT_EQ(PropertySheetW(&header), -1);
  header = header_;
  header.dwSize = 8;
  EXPECT_EQ(PropertySheetW(&header), -1);
  PROPSHEETPAGEW page = pages_[0];
  page.dwSize = 12;
  EXPECT_EQ(CreatePropertySheetPageW(&page), nullptr);
  page = pages_[0];
  page.pResource = nullptr;
  EXPECT_EQ(CreatePropertySheetPageW(&page), nullptr);
  EXPECT_FALSE(DestroyPropertySheetPage(nullptr));
  pages_[0].dwFlags |= PSP_USECALLBACK;
  // Answering 0 to PSPCB_CREATE refuses the page; other messages get 1.
  pages_[0].pfnCallback = [](HWND, UINT message, PROPSHEETPAGEW*) -> UINT { return message == PSPCB_CREATE ? 0 : 1; };
  EXPECT_EQ(PropertySheetW(&header_), -1) << "a first page that refuses to be made leaves no sheet";
}

}  // namespace
