// SPDX-License-Identifier: GPL-3.0-or-later
// The setting page base on the headless host, on a page of its own template: what a page relies
// on in the class library (notifications dropped while the page exchanges data, the exchange of
// combo boxes, radio groups and check boxes, the order of activation in a sheet), the shared
// change handlers, the hint balloon and the preview's and colour buttons' messages.
#include "klu/filters/filter_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/tooltip.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kTemplate = 4000;
// The radio buttons take the consecutive ids 103 to 105, because the group is addressed as the
// first id plus an index; the check box follows at 106.
constexpr int kEdit = 100, kSlider = 101, kCombo = 102, kFirstRadio = 103, kCheck = 106;

// A page that binds its controls to the shared handlers and writes down what reached it.
class ProtocolPage : public CFilterPage2 {
 public:
  explicit ProtocolPage(std::vector<std::string>* log = nullptr) : CFilterPage2(kTemplate), log_(log) {}

  // The slider is not a control of the template: it is built in the place of the placeholder
  // kSlider, which needs the page's window to exist, so the base class goes first.
  BOOL OnInitDialog() override {
    if (!CFilterPage2::OnInitDialog()) return FALSE;
    slider.CreateFromPlaceholder(kSlider, this, 0, 100, 1, 10, L"%3.0f", ESF_EDIT);
    return TRUE;
  }
  // Counting the calls, instead of enabling anything, lets the tests see which handlers ask for an
  // update.
  void UpdateControls() override { ++updates; }
  void OnPickedColor(COLORREF colour) override { colours.push_back(colour); }
  void OnPreviewPoint(int x, int y) override { points.push_back({x, y}); }
  // The entry is written before the base class acts, so the log keeps the order in which the sheet
  // asks its pages.
  BOOL OnSetActive() override {
    Log("set");
    return CFilterPage2::OnSetActive();
  }
  BOOL OnKillActive() override {
    Log("kill");
    return CFilterPage2::OnKillActive();
  }

  CExtSliderCtrl slider;
  int edited = 0, position = 10, combo = 0, radio = 0, check = 0, updates = 0;
  std::vector<COLORREF> colours;
  std::vector<POINT> points;
  std::string name;

 protected:
  // One list serves both directions: UpdateData(FALSE) puts the fields into the controls and
  // UpdateData(TRUE) reads them back. The radio field holds the index within the group, not a
  // control id.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kEdit, edited);
    DDX_ExtSliderInt(pDX, slider, position);
    DDX_CBIndex(pDX, kCombo, combo);
    DDX_Radio(pDX, kFirstRadio, radio);
    DDX_Check(pDX, kCheck, check);
  }
  DECLARE_MESSAGE_MAP()

 private:
  void Log(const char* what) {
    if (log_ != nullptr) log_->push_back(std::string(what) + " " + name);
  }
  // Borrowed from the test and possibly null, in which case nothing is logged; two pages can share
  // one log to show their common order.
  std::vector<std::string>* log_;
};

// The edit and the slider both report changes as EN_CHANGE, and OnModeChanged calls
// UpdateControls, so the updates counter tells whether a notification got through.
BEGIN_MESSAGE_MAP(ProtocolPage, CFilterPage2)
  ON_EN_CHANGE(kEdit, OnModeChanged)
  ON_EN_CHANGE(kSlider, OnModeChanged)
END_MESSAGE_MAP()

class FilterPageTest : public filters_test::FilterDialogFixture {
 protected:
  void SetUp() override {
    FilterDialogFixture::SetUp();
    templates_ = LoadLibraryW(kp::Utf8ToWide((kelvo::test::TestBinDir() / "pageprotocol.res").string()).c_str());
    ASSERT_NE(templates_, nullptr);
    // The page's template is looked up through the resource handle, so this must be set before a
    // sheet creates its pages.
    AfxSetResourceHandle(templates_);
  }
  // The order matters: the sheet goes while its templates are still loaded, and the resource
  // handle is put back before the library it points to is freed.
  void TearDown() override {
    sheet_.reset();
    AfxSetResourceHandle(module_);
    FreeLibrary(templates_);
    FilterDialogFixture::TearDown();
  }
  // The pages in a sheet inside the owner window, the first one shown.
  void Show(std::initializer_list<CFilterPage2*> pages) {
    sheet_ = std::make_unique<CModelessPropertySheet>();
    for (CFilterPage2* page : pages) sheet_->AddPage(page);
    ASSERT_TRUE(CreatePropertySheetEx(sheet_.get(), Owner(), WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT));
  }
  static HWND Item(CWnd& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
  // The hint balloon of the page: the tooltip whose one tool is the page.
  static HWND Balloon(CWnd& page) {
    struct Search {
      HWND page, found;
    } search{page.m_hWnd, nullptr};
    // The callback must be a plain function pointer and cannot capture, so the page and the result
    // travel through the LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          wchar_t kind[64]{};
          ::GetClassNameW(window, kind, 64);
          // The class is checked first, since the tooltip message has a meaning only for tooltip
          // windows.
          if (std::wstring(kind) != TOOLTIPS_CLASSW) return TRUE;
          TOOLINFOW tool{};
          tool.cbSize = sizeof(tool);
          // A tool is identified by its window and id together; the id stays 0 from the
          // initialisation.
          tool.hwnd = s->page;
          if (::SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != 0) {
            s->found = window;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  static bool Shown(HWND balloon) { return balloon != nullptr && ::IsWindowVisible(balloon) != FALSE; }

  HMODULE templates_ = nullptr;
  std::unique_ptr<CModelessPropertySheet> sheet_;
};

}  // namespace

TEST_F(FilterPageTest, WhatThePageItselfPushesNeverReachesItsHandlers) {
  ProtocolPage page;
  Show({&page});
  // A failed assertion inside Show only leaves Show, so the test checks for itself that the page
  // has a window.
  ASSERT_NE(page.m_hWnd, nullptr);
  // Creating the page may already have counted updates, so the count starts afresh here.
  page.updates = 0;
  // The edit and the slider both tell the page of the values the exchange puts in.
  page.edited = 42;
  page.position = 70;
  page.UpdateData(FALSE);
  EXPECT_EQ(page.updates, 0) << "notifications sent while the page exchanges data are dropped";
  wchar_t text[16]{};
  ::GetWindowTextW(Item(page, kEdit), text, 16);
  EXPECT_EQ(std::wstring(text), L"42");
  // Reading the controls back proves that the slider really took the 70, although its notification
  // was dropped.
  page.UpdateData(TRUE);
  EXPECT_EQ(page.position, 70);
  // The same change made by the user reaches the handler.
  ::SetWindowTextW(Item(page, kEdit), L"43");
  EXPECT_EQ(page.updates, 1);
}

TEST_F(FilterPageTest, CombosRadioGroupsAndChecksExchangeTheirIndexesBothWays) {
  ProtocolPage page;
  Show({&page});
  const struct {
    int combo, radio, check;
  } cases[] = {{0, 0, 0}, {2, 1, 1}, {1, 2, 0}};
  // The user's choice is made to differ from the row in every field: {2, 1, 1} becomes combo
  // (2+1)%3 = 0, radio (1+2)%3 = 0 and check 0. A field that was not read back would therefore be
  // noticed.
  for (const auto& c : cases) {
    page.combo = c.combo;
    page.radio = c.radio;
    page.check = c.check;
    page.UpdateData(FALSE);
    EXPECT_EQ(::SendMessageW(Item(page, kCombo), CB_GETCURSEL, 0, 0), c.combo);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(::SendMessageW(Item(page, kFirstRadio + i), BM_GETCHECK, 0, 0), i == c.radio ? BST_CHECKED : 0);
    }
    EXPECT_EQ(::SendMessageW(Item(page, kCheck), BM_GETCHECK, 0, 0), c.check ? BST_CHECKED : 0);
    // The user's choice comes back into the fields.
    const int combo = (c.combo + 1) % 3, radio = (c.radio + 2) % 3;
    ::SendMessageW(Item(page, kCombo), CB_SETCURSEL, combo, 0);
    // BM_SETCHECK does not clear the other buttons of a group, so all three are set explicitly.
    for (int i = 0; i < 3; ++i) ::SendMessageW(Item(page, kFirstRadio + i), BM_SETCHECK, i == radio, 0);
    ::SendMessageW(Item(page, kCheck), BM_SETCHECK, !c.check, 0);
    // Selecting and checking by message sends the page no notification, so this call is what
    // brings the new state into the fields.
    page.UpdateData(TRUE);
    EXPECT_EQ(page.combo, combo);
    EXPECT_EQ(page.radio, radio);
    EXPECT_EQ(page.check, c.check ? 0 : 1);
  }
}

TEST_F(FilterPageTest, TheLeavingPageIsAskedBeforeTheNextIsShown) {
  std::vector<std::string> log;
  ProtocolPage first(&log), second(&log);
  first.name = "first";
  second.name = "second";
  Show({&first, &second});
  // Showing the sheet has already activated the first page; that entry is dropped so that only the
  // switch is compared.
  log.clear();
  ASSERT_TRUE(sheet_->SetActivePage(1));
  EXPECT_EQ(log, (std::vector<std::string>{"kill first", "set second"}));
  log.clear();
  ASSERT_TRUE(sheet_->SetActivePage(0));
  EXPECT_EQ(log, (std::vector<std::string>{"kill second", "set first"}));
}

// A handler may show a hint and then commit the same change, so the hint survives exactly one
// commit. The commit after that belongs to a later change and hides it.
TEST_F(FilterPageTest, TheHintBalloonOutlivesTheCommitThatFollowsIt) {
  ProtocolPage page;
  Show({&page});
  const HWND balloon = Balloon(page);
  ASSERT_NE(balloon, nullptr);
  EXPECT_NE(::GetWindowLongW(balloon, GWL_STYLE) & TTS_BALLOON, 0);
  EXPECT_FALSE(Shown(balloon));
  page.ShowHint(CWnd::FromHandle(Item(page, kCombo)), L"Choose one");
  EXPECT_TRUE(Shown(balloon));
  wchar_t text[64]{};
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = page.m_hWnd;
  // The tooltip copies its text into this buffer; the 64 sent along is the buffer's size in
  // characters.
  tool.lpszText = text;
  ::SendMessageW(balloon, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::wstring(text), L"Choose one");
  page.CommitChange(0);
  EXPECT_TRUE(Shown(balloon)) << "the commit right after the hint leaves it up";
  page.CommitChange(0);
  EXPECT_FALSE(Shown(balloon)) << "the next one takes it down";
  // A hint needs no control to point at: with null it is still shown.
  page.ShowHint(nullptr, L"Again");
  EXPECT_TRUE(Shown(balloon));
  page.ShowHint(nullptr, L"");
  EXPECT_FALSE(Shown(balloon)) << "an empty text hides the balloon";
}

// The hint serves as a detector for commits: the first call of a handler uses up the one commit it
// survives and the second hides it. A handler that did not commit would leave it up.
TEST_F(FilterPageTest, TheSharedHandlersPullUpdateAndCommitAsTheyAreMeantTo) {
  ProtocolPage page;
  Show({&page});
  const HWND balloon = Balloon(page);
  using Handler = void (CFilterPage2::*)();
  const struct {
    const char* name;
    Handler handler;
    bool pulls, updates;
  } cases[] = {
      {"OnValueChanged", &CFilterPage2::OnValueChanged, false, false},
      {"OnModeChanged", &CFilterPage2::OnModeChanged, false, true},
      {"OnValueEdited", &CFilterPage2::OnValueEdited, true, true},
      {"OnValuePulled", &CFilterPage2::OnValuePulled, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    page.check = 0;
    // Field and control are made to disagree, 0 in the field and checked on screen, so page.check
    // becomes 1 only if the handler pulls the controls.
    page.UpdateData(FALSE);
    ::SendMessageW(Item(page, kCheck), BM_SETCHECK, BST_CHECKED, 0);
    page.updates = 0;
    page.ShowHint(nullptr, L"Hint");
    (page.*c.handler)();
    EXPECT_TRUE(Shown(balloon));
    EXPECT_EQ(page.check, c.pulls ? 1 : 0) << "whether the controls were pulled into the fields";
    // This is read before the second call, which would raise the count to 2 for the handlers that
    // update.
    EXPECT_EQ(page.updates, c.updates ? 1 : 0) << "whether the enabling was updated";
    (page.*c.handler)();
    EXPECT_FALSE(Shown(balloon)) << "each call commits, and the second commit hides the hint";
  }
}

TEST_F(FilterPageTest, PreviewAndColourButtonMessagesReachThePagesOperations) {
  ProtocolPage page;
  Show({&page});
  // The colour travels in the first message parameter; for a point the first is x and the second
  // is y.
  EXPECT_EQ(::SendMessageW(page.m_hWnd, CFilterPage2::kPickedColourMessage, RGB(10, 20, 30), 0), 0);
  EXPECT_EQ(::SendMessageW(page.m_hWnd, CFilterPage2::kPickedPointMessage, 7, 9), 0);
  ASSERT_EQ(page.colours, std::vector<COLORREF>{RGB(10, 20, 30)});
  ASSERT_EQ(page.points.size(), 1u);
  EXPECT_EQ(page.points[0].x, 7);
  EXPECT_EQ(page.points[0].y, 9);
  // A chosen colour commits; without a dialog picking neither starts nor ends.
  const HWND balloon = Balloon(page);
  page.ShowHint(nullptr, L"Hint");
  // This uses up the commit the hint survives, so the next one, from the chosen colour, must hide
  // it.
  page.CommitChange(0);
  ASSERT_TRUE(Shown(balloon));
  EXPECT_EQ(::SendMessageW(page.m_hWnd, WM_KLU_COLORCHOSEN, kCheck, 0), 0);
  EXPECT_FALSE(Shown(balloon)) << "a chosen colour is a change";
  EXPECT_EQ(::SendMessageW(page.m_hWnd, WM_KLU_PICKSTARTED, kCheck, 0), 0);
  EXPECT_FALSE(page.IsPickActive());
  EXPECT_EQ(::SendMessageW(page.m_hWnd, WM_KLU_PICKENDED, kCheck, 0), 0);
  EXPECT_FALSE(page.IsPickActive());
}
