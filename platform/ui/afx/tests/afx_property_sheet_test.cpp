// SPDX-License-Identifier: GPL-3.0-or-later
// CPropertySheet and CPropertyPage on the headless host: which virtual functions run in which
// order, what their answers refuse, the pages' data and the sheet's results.
#include "platform/ui/afx/afxsheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/afx/tests/afx_resource_test_support.h"
#include "platform/ui/keys.h"

namespace {

using afx_test::PumpWithPreTranslate;
using afx_test::WhenIdle;

// Drives property sheets on the headless host and compares the order in which the pages' virtual
// functions ran with an expected list. Pages, host dialog and caption strings come from the script
// below, so the ids here must match it. The pages write to one shared log, which the fixture
// empties before a test. Actions are queued before DoModal and run one per wait of its loop, so
// keys injected by one action are handled before the next action looks at the result.
constexpr UINT kGeneralPage = 100;
constexpr UINT kColourPage = 101;
constexpr UINT kOutputPage = 102;
constexpr UINT kHostDialog = 300;
constexpr UINT kCaption = 400;
constexpr UINT kColourCaption = 401;
// The three page templates use the same edit id, so the control must be looked up through the
// window of the page meant.
constexpr int kName = 1001;

constexpr char kScript[] = R"(
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_VISIBLE 0x10000000
#define WS_CAPTION 0x00C00000
#define WS_TABSTOP 0x00010000
#define DS_SETFONT 0x40

100 DIALOGEX 0, 0, 160, 60
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "General"
FONT 8, "MS Shell Dlg"
BEGIN
  EDITTEXT 1001, 7, 7, 100, 12
END

101 DIALOGEX 0, 0, 160, 60
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Colour"
FONT 8, "MS Shell Dlg"
BEGIN
  EDITTEXT 1001, 7, 7, 100, 12
END

102 DIALOGEX 0, 0, 160, 60
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Output"
FONT 8, "MS Shell Dlg"
BEGIN
  EDITTEXT 1001, 7, 7, 100, 12
END

300 DIALOGEX 10, 10, 240, 140
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Host"
FONT 8, "MS Shell Dlg"
BEGIN
  PUSHBUTTON "Close", 2, 180, 120, 50, 14
END

STRINGTABLE
BEGIN
  400 "Options"
  401 "Colours"
END
)";

// Answers a reference to one static list, so entries from different pages keep their relative
// order.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Presses in the order given and releases in reverse: {VK_CONTROL, VK_TAB} becomes Ctrl down, Tab
// down, Tab up, Ctrl up, which holds Ctrl down for the whole of the Tab stroke.
void PressInLoop(std::initializer_list<UINT> keys) {
  for (UINT key : keys) kp::ui::InjectKey(key, true);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) kp::ui::InjectKey(*it, false);
}

// A page that logs its virtual functions as "<tag>:<what>" and keeps its edit in m_name.
class LoggingPage : public CPropertyPage {
 public:
  LoggingPage(UINT id, const char* tag, UINT caption = 0) : CPropertyPage(id, caption), tag_(tag) {}

  CString m_name;
  BOOL keep = FALSE;         // OnKillActive refuses
  BOOL refuse_cancel = FALSE;
  LRESULT next = 0;          // OnWizardNext's answer
  DWORD wizard_buttons = 0;  // posted from OnSetActive when not 0

  // Runs in both directions: it fills the edit from m_name when the page is made and reads it back
  // when the page is left.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kName, m_name); }
  BOOL OnSetActive() override {
    Note("set");
    // The cast relies on the page's parent window being the sheet itself.
    if (wizard_buttons != 0) static_cast<CPropertySheet*>(GetParent())->SetWizardButtons(wizard_buttons);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    Note("kill");
    // With keep set the base class is not called, so the edit is not read back and the page stays
    // active.
    return !keep && CPropertyPage::OnKillActive();
  }
  BOOL OnApply() override {
    Note("apply");
    return CPropertyPage::OnApply();
  }
  void OnReset() override { Note("reset"); }
  BOOL OnQueryCancel() override {
    Note("query");
    return !refuse_cancel;
  }
  // 0 goes on to the following page, while a page's template id jumps straight to that page.
  LRESULT OnWizardNext() override {
    Note("next");
    return next;
  }
  BOOL OnWizardFinish() override {
    Note("finish");
    return TRUE;
  }
  BOOL OnInitDialog() override {
    Note("init");
    return CPropertyPage::OnInitDialog();
  }

 private:
  void Note(const char* what) { Log().push_back(std::string(tag_) + ":" + what); }
  const char* tag_;
};

class PropertySheetClasses : public afx_test::ResourceTest {
 protected:
  PropertySheetClasses() : ResourceTest(kScript) {}
  void SetUp() override {
    // The log is static and outlives a test, so entries of the previous one would otherwise lead
    // the list.
    Log().clear();
    ResourceTest::SetUp();
  }
};

TEST_F(PropertySheetClasses, ModalSheetSavesThePagesDataOnOk) {
  CPropertySheet sheet(kCaption, &owner_);
  LoggingPage general(kGeneralPage, "g");
  LoggingPage colour(kColourPage, "c", kColourCaption);
  LoggingPage output(kOutputPage, "o");
  for (CPropertyPage* page : {&general, &colour, &output}) sheet.AddPage(page);
  general.m_name = L"first";
  std::wstring caption;
  std::wstring colour_tab;
  bool apply_enabled = false;
  WhenIdle({[&] {
    CString text;
    sheet.GetWindowText(text);
    caption = text.str();
    wchar_t tab_text[32] = {};
    TCITEMW item{TCIF_TEXT, 0, 0, tab_text, 32, 0, 0};
    sheet.GetTabControl()->GetItem(1, &item);
    colour_tab = tab_text;
    general.SetDlgItemText(kName, L"changed");
    general.SetModified();
    // Read here because the button exists only while the sheet is open; the check itself waits
    // until DoModal has returned.
    apply_enabled = IsWindowEnabled(GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW)) != FALSE;
    EXPECT_TRUE(sheet.SetActivePage(&colour));
    EXPECT_EQ(sheet.GetActivePage(), &colour);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // Enter presses the default button, OK, which ends the loop with IDOK.
    PressInLoop({VK_RETURN});
  }});
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(caption, L"Options");
  EXPECT_EQ(colour_tab, L"Colours") << "the caption string names the tab";
  EXPECT_TRUE(apply_enabled);
  EXPECT_EQ(general.m_name, L"changed") << "kept when the page was left";
  // g:kill comes from SetActivePage and c:kill from OK. Both pages leave before either is applied,
  // and applying follows the order in which they were added.
  EXPECT_EQ(Log(), (std::vector<std::string>{"g:init", "g:set", "g:kill", "c:init", "c:set", "c:kill", "g:apply",
                                             "c:apply"}))
      << "the page never shown is neither made nor applied";
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner_.m_hWnd));
}

// Three actions are needed because the effect of a key can be seen only after the loop has handled
// it.
TEST_F(PropertySheetClasses, RefusalsKeepThePageAndTheSheet) {
  CPropertySheet sheet(L"Options", &owner_);
  LoggingPage general(kGeneralPage, "g");
  LoggingPage colour(kColourPage, "c");
  sheet.AddPage(&general);
  sheet.AddPage(&colour);
  general.keep = TRUE;
  general.refuse_cancel = TRUE;
  int active_after_refusal = -1;
  WhenIdle({[&] {
              PressInLoop({VK_CONTROL, VK_TAB});
            },
            [&] {
              active_after_refusal = sheet.GetActiveIndex();
              PressInLoop({VK_ESCAPE});
            },
            [&] {
              // The first Escape was refused, so the sheet is still open for this one. That gives
              // two g:query entries but a single g:reset.
              general.refuse_cancel = FALSE;
              PressInLoop({VK_ESCAPE});
            }});
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(active_after_refusal, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"g:init", "g:set", "g:kill", "g:query", "g:query", "g:reset"}));
}

TEST_F(PropertySheetClasses, WizardJumpsToTheNamedPageAndFinishes) {
  CPropertySheet sheet(L"Import", &owner_);
  sheet.SetWizardMode();
  LoggingPage general(kGeneralPage, "g");
  LoggingPage colour(kColourPage, "c");
  LoggingPage output(kOutputPage, "o");
  for (CPropertyPage* page : {&general, &colour, &output}) sheet.AddPage(page);
  general.wizard_buttons = PSWIZB_NEXT;
  general.next = kOutputPage;
  output.wizard_buttons = PSWIZB_BACK | PSWIZB_FINISH;
  bool next_shown = true;
  // The first Enter presses Next, and the answer 102 skips the colour page, which therefore leaves
  // no entry in the log. The second Enter presses Finish.
  WhenIdle({[&] { PressInLoop({VK_RETURN}); },
            [&] {
              next_shown = IsWindowVisible(GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)) != FALSE;
              PressInLoop({VK_RETURN});
            }});
  EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
  EXPECT_FALSE(next_shown) << "the last page shows Finish instead of Next";
  // The last page is asked to give up its activation before OnWizardFinish runs.
  EXPECT_EQ(Log(), (std::vector<std::string>{"g:init", "g:set", "g:next", "g:kill", "o:init", "o:set", "o:kill",
                                             "o:finish"}));
}

// A dialog that holds a sheet as a child window, as the suite's dialogs embed them.
class HostDialog : public CDialog {
 public:
  // Keeps a reference, so the sheet must outlive the dialog; the test declares the sheet first.
  HostDialog(CWnd* parent, CPropertySheet& sheet) : CDialog(kHostDialog, parent), sheet_(sheet) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    EXPECT_TRUE(sheet_.Create(this, WS_CHILD | WS_VISIBLE, 0));
    // Lets the dialog's keyboard navigation go down into the sheet's controls instead of treating
    // the sheet as one control.
    sheet_.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    return TRUE;
  }

 private:
  CPropertySheet& sheet_;
};

TEST_F(PropertySheetClasses, ChildSheetInADialogTakesPageKeysAndPressedOk) {
  CPropertySheet sheet;
  LoggingPage general(kGeneralPage, "g");
  LoggingPage colour(kColourPage, "c");
  sheet.AddPage(&general);
  HostDialog host(&owner_, sheet);
  int active_after_keys = -1;
  int pages_after_add = 0;
  WhenIdle({[&] {
              EXPECT_EQ(sheet.GetParent(), &host);
              // Added while the sheet's window already exists, so the tab control has to grow from
              // one item to two.
              sheet.AddPage(&colour);
              pages_after_add = sheet.GetTabControl()->GetItemCount();
              // The focus must be inside the sheet, since Ctrl+Page Down is handled on the way up
              // from the focused window.
              SetFocus(GetDlgItem(general.m_hWnd, kName));
              PressInLoop({VK_CONTROL, VK_NEXT});
            },
            [&] {
              active_after_keys = sheet.GetActiveIndex();
              EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
              // The host runs the modal loop here, so it is ended by its own call.
              host.EndDialog(IDOK);
            }});
  EXPECT_EQ(host.DoModal(), IDOK);
  EXPECT_EQ(pages_after_add, 2);
  EXPECT_EQ(active_after_keys, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"g:init", "g:set", "g:kill", "c:init", "c:set", "c:kill", "g:apply",
                                             "c:apply"}));
}

TEST_F(PropertySheetClasses, ModelessSheetGoesWhenClosed) {
  CPropertySheet sheet(L"Options", &owner_);
  LoggingPage general(kGeneralPage, "g");
  sheet.AddPage(&general);
  // Create returns at once and no modal loop runs, so the test pumps the messages itself, once to
  // show the sheet and once for Escape.
  ASSERT_TRUE(sheet.Create(&owner_));
  PumpWithPreTranslate();
  EXPECT_TRUE(sheet.IsWindowVisible());
  EXPECT_EQ(sheet.GetActivePage(), &general);
  SetFocus(GetDlgItem(general.m_hWnd, kName));
  PressInLoop({VK_ESCAPE});
  PumpWithPreTranslate();
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_EQ(Log(), (std::vector<std::string>{"g:init", "g:set", "g:query", "g:reset"}));
}

}  // namespace
