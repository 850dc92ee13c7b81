// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/tests/afx_resource_test_support.h"
#include "platform/ui/host_null.h"
#include "platform/ui/window_host.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using afx_test::PumpWithPreTranslate;
using afx_test::WhenIdle;

// The dialog and control numbers repeat those written out in kScript and must be changed together
// with it. 999 has no entry there, so looking it up has to fail.
constexpr UINT kRenameDialog = 100;
constexpr UINT kPanelDialog = 200;
constexpr UINT kHostDialog = 300;
constexpr UINT kMissingDialog = 999;
constexpr int kName = 1001;
constexpr int kCount = 1002;
constexpr int kKeep = 1003;
constexpr int kPanelEdit = 2001;
constexpr int kPanelApply = 2002;
constexpr int kHostEdit = 3001;

// Buttons 1 and 2 are IDOK and IDCANCEL, which ties them to Enter and Escape. Dialog 100 lacks
// WS_VISIBLE, so a modeless test has to show it itself, while 200 and 300 appear on creation.
constexpr char kScript[] = R"(
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_VISIBLE 0x10000000
#define WS_CAPTION 0x00C00000
#define WS_SYSMENU 0x00080000
#define WS_TABSTOP 0x00010000
#define DS_MODALFRAME 0x80
#define DS_SETFONT 0x40
#define DS_CONTROL 0x400

100 DIALOGEX 0, 0, 180, 80
STYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Rename"
FONT 8, "MS Shell Dlg"
BEGIN
  LTEXT "&Name:", -1, 7, 9, 30, 8
  EDITTEXT 1001, 40, 7, 130, 12
  EDITTEXT 1002, 40, 23, 40, 12
  AUTOCHECKBOX "&Keep the extension", 1003, 40, 40, 100, 10, WS_TABSTOP
  DEFPUSHBUTTON "OK", 1, 66, 58, 50, 14
  PUSHBUTTON "Cancel", 2, 120, 58, 50, 14
END

200 DIALOGEX 0, 40, 120, 40
STYLE DS_CONTROL | DS_SETFONT | WS_CHILD | WS_VISIBLE
FONT 8, "MS Shell Dlg"
BEGIN
  EDITTEXT 2001, 5, 5, 60, 12
  PUSHBUTTON "&Apply", 2002, 5, 20, 50, 14
END

300 DIALOGEX 10, 10, 160, 100
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Settings"
FONT 8, "MS Shell Dlg"
BEGIN
  EDITTEXT 3001, 5, 5, 60, 12
  PUSHBUTTON "Close", 2, 70, 5, 50, 14
END
)";

// Handlers append here in the order they run, so a test can compare whole sequences. The list
// outlives a single test, which is why SetUp empties it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Only queues the key down and up. A modal loop that is already running has to fetch them, so this
// belongs inside a WhenIdle step.
void PressInLoop(UINT vk) {
  kp::ui::InjectKey(vk, true);
  kp::ui::InjectKey(vk, false);
}

// For modeless dialogs, where no modal loop runs: each half of the key press is pumped through
// before the next, so focus and button state are settled when the call returns.
void PressPumping(UINT vk) {
  kp::ui::InjectKey(vk, true);
  PumpWithPreTranslate();
  kp::ui::InjectKey(vk, false);
  PumpWithPreTranslate();
}

// The rename dialog: a name, a count from 1 to 99 and a check box.
class RenameDialog : public CDialog {
 public:
  CString m_name;
  int m_count = 1;
  int m_keep = BST_UNCHECKED;

  RenameDialog(CWnd* parent) : CDialog(kRenameDialog, parent) {}

  // The same sequence loads the controls and saves them, depending on the direction held in pDX.
  // The range check directly follows the exchange of kCount because a failed check returns focus
  // to the control exchanged last. With 100 in the field the check fails, and focus ends on kCount
  // rather than kKeep.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kName, m_name);
    DDX_Text(pDX, kCount, m_count);
    DDV_MinMaxInt(pDX, m_count, 1, 99);
    DDX_Check(pDX, kKeep, m_keep);
  }
};

class Dialogs : public afx_test::ResourceTest {
 protected:
  Dialogs() : ResourceTest(kScript) {}
  void SetUp() override {
    // Drops entries left by an earlier test in the same process, which would otherwise break the
    // exact comparisons.
    Log().clear();
    ResourceTest::SetUp();
  }

  HWND Item(const CWnd& dialog, int id) const { return GetDlgItem(dialog.m_hWnd, id); }
};

TEST_F(Dialogs, EnterEndsWithOkAndSavesTheMembers) {
  RenameDialog dialog(&owner_);
  dialog.m_name = L"old.jpg";
  dialog.m_count = 3;
  bool owner_disabled = false;
  std::wstring shown;
  // The step is queued before DoModal because that call blocks until the dialog ends. It runs
  // inside the modal loop, with the members already copied into the controls.
  WhenIdle({[&] {
    // Sampled while the dialog is open, since DoModal enables the owner again before it returns.
    owner_disabled = !IsWindowEnabled(owner_.m_hWnd);
    CString text;
    dialog.GetDlgItemText(kName, text);
    shown = text.str();
    // Changes the controls only; the members keep "old.jpg" and 3 until Enter triggers OK and the
    // exchange runs in the saving direction.
    SetDlgItemTextW(dialog.m_hWnd, kName, L"new.jpg");
    SetDlgItemTextW(dialog.m_hWnd, kCount, L"42");
    CheckDlgButton(dialog.m_hWnd, kKeep, BST_CHECKED);
    PressInLoop(VK_RETURN);
  }});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(owner_disabled);
  EXPECT_EQ(shown, L"old.jpg");
  EXPECT_EQ(dialog.m_name, L"new.jpg");
  EXPECT_EQ(dialog.m_count, 42);
  EXPECT_EQ(dialog.m_keep, BST_CHECKED);
  // The window is gone after DoModal, but the C++ object and its saved members remain readable.
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner_.m_hWnd));
}

// Counts the kicks its modal loop gives it while idle.
class KickedDialog : public RenameDialog {
 public:
  explicit KickedDialog(CWnd* parent) : RenameDialog(parent) {}
  int kicks = 0;
  // Counts only kicks whose wParam is MSGF_DIALOGBOX, the code for a dialog's modal loop; a
  // WM_KICKIDLE with another code is ignored.
  LRESULT OnKickIdle(WPARAM wParam, LPARAM) {
    if (wParam == MSGF_DIALOGBOX) ++kicks;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KickedDialog, RenameDialog)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST_F(Dialogs, TheModalLoopKicksTheDialogWhenItRunsOutOfMessages) {
  KickedDialog dialog(&owner_);
  int kicks_when_idle = 0;
  WhenIdle({[&] {
    // Copied before Escape is queued, so the check covers only kicks that came before any input.
    kicks_when_idle = dialog.kicks;
    PressInLoop(VK_ESCAPE);
  }});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_GE(kicks_when_idle, 1);
}

TEST_F(Dialogs, EscapeCancelsAndLeavesTheMembers) {
  RenameDialog dialog(&owner_);
  dialog.m_name = L"old.jpg";
  WhenIdle({[&] {
    // The edit makes the test meaningful: the control holds "new.jpg" at cancel time, and the
    // member must still hold "old.jpg" because cancelling skips the saving exchange.
    SetDlgItemTextW(dialog.m_hWnd, kName, L"new.jpg");
    PressInLoop(VK_ESCAPE);
  }});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.m_name, L"old.jpg");
  EXPECT_EQ(dialog.m_count, 1);
}

TEST_F(Dialogs, FailedValidationKeepsTheDialogOpenOnTheFailingControl) {
  RenameDialog dialog(&owner_);
  int focus_after_box = 0;
  bool open_after_box = false;
  // The three steps run at successive idle points: first in the dialog, then in the message box
  // opened by the failed check, then in the dialog again. Without the middle step the box would
  // stay open and DoModal would not return.
  WhenIdle({[&] {
              // 100 is one above the upper limit of 99, so it parses as a number and fails only
              // the range check.
              SetDlgItemTextW(dialog.m_hWnd, kCount, L"100");
              PressInLoop(VK_RETURN);
            },
            [] { PressInLoop(VK_RETURN); },  // closes the message box
            [&] {
              focus_after_box = GetDlgCtrlID(GetFocus());
              open_after_box = IsWindowVisible(dialog.m_hWnd);
              SetDlgItemTextW(dialog.m_hWnd, kCount, L"7");
              PressInLoop(VK_RETURN);
            }});
  // On this host the text of the message box arrives on stderr, so capturing has to start before
  // DoModal.
  testing::internal::CaptureStderr();
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Enter an integer between 1 and 99.\n");
  EXPECT_TRUE(open_after_box);
  EXPECT_EQ(focus_after_box, kCount);
  EXPECT_EQ(dialog.m_count, 7);
}

// A dialog whose map takes WM_INITDIALOG, IDOK and a key of its own, and whose OnCancel is
// an override that the default IDCANCEL entry reaches.
class MappedDialog : public CDialog {
 public:
  // Starts at -1 so that a handler that never ran can be told from one that ran and found the
  // object unattached (0).
  int create_attached = -1;

  int OnCreate(LPCREATESTRUCTW) {
    // FromHandlePermanent looks up existing attachments without making a temporary wrapper, so a
    // match proves the object was tied to its window by the time WM_CREATE arrived.
    create_attached = FromHandlePermanent(m_hWnd) == this;
    return 0;
  }
  // Default() passes the message on to the standard handling, which calls the virtual
  // OnInitDialog. That is why the map entry is logged first; without the call OnInitDialog would
  // not run.
  LRESULT OnInitDialogMessage(WPARAM, LPARAM) {
    Log().push_back("map WM_INITDIALOG");
    return Default();
  }
  BOOL OnInitDialog() override {
    Log().push_back("OnInitDialog");
    return CDialog::OnInitDialog();
  }
  // Ends with IDYES, a result the standard OK handling does not give, so the return value shows
  // which handler took the command.
  void OnAccept() {
    Log().push_back("map IDOK");
    EndDialog(IDYES);
  }
  void OnCancel() override {
    Log().push_back("OnCancel");
    CDialog::OnCancel();
  }
  // Returning TRUE stops the key before it is translated or dispatched. Other messages go to the
  // base class, which provides the dialog keys such as Enter and Escape.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5) {
      Log().push_back("F5 taken");
      return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MappedDialog, CDialog)
  ON_WM_CREATE()
  ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
  ON_COMMAND(IDOK, OnAccept)
END_MESSAGE_MAP()

TEST_F(Dialogs, MapSeesInitDialogAndTakesTheCommandsBeforeTheDefaults) {
  MappedDialog accepted;
  // The default constructor names no template, so the template and the parent are set by hand
  // before DoModal reads them.
  accepted.m_lpszTemplateName = MAKEINTRESOURCEW(kRenameDialog);
  accepted.m_pParentWnd = &owner_;
  int focus_at_start = 0;
  WhenIdle({[&] {
    focus_at_start = GetDlgCtrlID(GetFocus());
    PressInLoop(VK_F5);
    PressInLoop(VK_RETURN);
  }});
  EXPECT_EQ(accepted.DoModal(), IDYES);
  EXPECT_EQ(accepted.create_attached, 1);
  EXPECT_EQ(focus_at_start, kName);
  EXPECT_EQ(Log(), (std::vector<std::string>{"map WM_INITDIALOG", "OnInitDialog", "F5 taken", "map IDOK"}));

  // The second run has its own expected sequence, this time without a parent window.
  Log().clear();
  MappedDialog cancelled;
  cancelled.m_lpszTemplateName = MAKEINTRESOURCEW(kRenameDialog);
  WhenIdle({[] { PressInLoop(VK_ESCAPE); }});
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(Log(), (std::vector<std::string>{"map WM_INITDIALOG", "OnInitDialog", "OnCancel"}));
}

TEST_F(Dialogs, InMemoryTemplatesRunModallyAndModeless) {
  // The template holds one edit control and no buttons, so the modal run also shows that Enter
  // gives IDOK without a default button.
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
  spec.cx = 120;
  spec.cy = 60;
  spec.title = L"Memory";
  kp::ui::DialogItemSpec edit;
  edit.class_name = WC_EDITW;
  edit.id = kName;
  edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER;
  edit.cx = 60;
  edit.cy = 12;
  spec.items = {edit};
  const std::vector<std::byte> bytes = kp::ui::DialogTemplateBytes(spec);
  // Points into bytes, which therefore has to stay alive and unchanged while either dialog is
  // created from it.
  const auto* dialog_template = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());

  CDialog modal;
  ASSERT_TRUE(modal.InitModalIndirect(dialog_template, &owner_));
  WhenIdle({[] { PressInLoop(VK_RETURN); }});
  EXPECT_EQ(modal.DoModal(), IDOK);

  CDialog modeless;
  ASSERT_TRUE(modeless.CreateIndirect(dialog_template, &owner_));
  EXPECT_TRUE(IsWindowVisible(modeless.m_hWnd));
  EXPECT_EQ(GetWindow(modeless.m_hWnd, GW_OWNER), owner_.m_hWnd);
  EXPECT_NE(GetDlgItem(modeless.m_hWnd, kName), nullptr);
}

TEST_F(Dialogs, MissingTemplateAnswersMinusOne) {
  CDialog dialog(kMissingDialog, &owner_);
  // -1 means the dialog could not be created, as distinct from results such as IDOK and IDCANCEL.
  // The owner must not be left disabled on this path.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner_.m_hWnd));
  EXPECT_FALSE(dialog.Create(kMissingDialog, &owner_));
  // Dialog 100 exists in the script, so this failure comes from having no module to search, not
  // from an unknown number.
  AfxSetResourceHandle(nullptr);
  CDialog without_module(kRenameDialog);
  EXPECT_EQ(without_module.DoModal(), -1);
}

TEST_F(Dialogs, ModelessDialogNavigatesThroughPreTranslateMessage) {
  RenameDialog dialog(&owner_);
  ASSERT_TRUE(dialog.Create(kRenameDialog, &owner_));
  dialog.ShowWindow(SW_SHOW);
  PumpWithPreTranslate();
  ASSERT_EQ(GetFocus(), Item(dialog, kName));
  PressPumping(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(dialog, kCount));
  // NextDlgCtrl and PrevDlgCtrl move focus directly, following the same order as Tab: name, count,
  // check box.
  dialog.NextDlgCtrl();
  EXPECT_EQ(GetFocus(), Item(dialog, kKeep));
  // Without PreTranslateMessage the key would reach the check box itself.
  PressPumping('K');
  EXPECT_EQ(IsDlgButtonChecked(dialog.m_hWnd, kKeep), BST_CHECKED);
  dialog.PrevDlgCtrl();
  EXPECT_EQ(GetFocus(), Item(dialog, kCount));
  dialog.GotoDlgCtrl(CWnd::FromHandle(Item(dialog, kName)));
  EXPECT_EQ(GetFocus(), Item(dialog, kName));
  // Escape reaches OnCancel, which hides a modeless dialog.
  PressPumping(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));
  EXPECT_TRUE(IsWindow(dialog.m_hWnd));
}

TEST_F(Dialogs, DefaultButtonAndDialogUnits) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(kRenameDialog, &owner_));
  // DM_GETDEFID packs two values: the button's id in the low word and DC_HASDEFID in the high
  // word, so the id alone would not compare equal.
  EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
  dialog.SetDefID(IDCANCEL);
  EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELONG(IDCANCEL, DC_HASDEFID)));
  // The rectangle is in dialog units, whose pixel size depends on the font. The result is
  // therefore compared with the API's own conversion instead of fixed pixel numbers.
  RECT rect{0, 0, 4, 8};
  dialog.MapDialogRect(&rect);
  RECT expected{0, 0, 4, 8};
  ::MapDialogRect(dialog.m_hWnd, &expected);
  EXPECT_EQ(rect.right, expected.right);
  EXPECT_EQ(rect.bottom, expected.bottom);
  EXPECT_GT(rect.right, 0);
}

// A panel whose button reaches its own map.
class PanelDialog : public CDialog {
 public:
  void OnApply() { Log().push_back("panel apply"); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PanelDialog, CDialog)
  ON_BN_CLICKED(kPanelApply, OnApply)
END_MESSAGE_MAP()

TEST_F(Dialogs, ChildDialogJoinsTheKeyboardInterfaceOfItsParent) {
  CDialog host;
  ASSERT_TRUE(host.Create(kHostDialog, &owner_));
  PanelDialog panel;
  ASSERT_TRUE(panel.Create(kPanelDialog, &host));
  EXPECT_EQ(::GetParent(panel.m_hWnd), host.m_hWnd);
  EXPECT_TRUE(IsWindowVisible(panel.m_hWnd));
  // The script asks for no extended style, so creation has added it. Tab enters a child window's
  // controls only if the child carries this flag.
  EXPECT_TRUE(GetWindowLongW(panel.m_hWnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  // The panel's WM_INITDIALOG gave its first control the focus; start from the host's.
  host.GotoDlgCtrl(CWnd::FromHandle(Item(host, kHostEdit)));
  PumpWithPreTranslate();
  ASSERT_EQ(GetFocus(), Item(host, kHostEdit));

  // Tab runs from the host's controls through the panel's and back.
  const int order[] = {IDCANCEL, kPanelEdit, kPanelApply, kHostEdit};
  for (const int id : order) {
    PressPumping(VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
  }
  // Three presses from the host's edit pass Close and the panel's edit and stop on Apply.
  PressPumping(VK_TAB);
  PressPumping(VK_TAB);
  PressPumping(VK_TAB);
  ASSERT_EQ(GetFocus(), Item(panel, kPanelApply));
  // Space clicks the focused button, which notifies its own parent, the panel; hence the entry
  // comes from the panel's map and not from the host's.
  PressPumping(VK_SPACE);
  EXPECT_EQ(Log(), std::vector<std::string>{"panel apply"});
  // The panel has no modal loop of its own: Escape goes to the host.
  PressPumping(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(host.m_hWnd));
}

}  // namespace
