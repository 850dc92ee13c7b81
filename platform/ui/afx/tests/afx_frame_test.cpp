// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"

namespace {

// Exercises frame windows on the null host: command routing, menu updates, frame lookup, messages
// to descendants, layout, activation, accelerators and lifetime. The application, routing target,
// pane and frame all handle kSharedCmd, and each handler writes its own text to the shared Log(),
// so the entry shows which object won. The fixture supplies the host and application, then builds
// frames that delete themselves, so a test ends a frame with DestroyWindow or WM_CLOSE and must
// not touch it afterwards.
constexpr UINT kSharedCmd = 100;
constexpr UINT kFrameCmd = 101;
constexpr UINT kTargetCmd = 102;
constexpr UINT kAppCmd = 103;
constexpr UINT kUnknownCmd = 104;

// Ids of the menu fixture. Their update handlers are spread over the routing chain: enable,
// disable and radio in the frame, check in the target, text in the application. The two plain ids
// have none.
constexpr UINT kEnableCmd = 200;
constexpr UINT kDisableCmd = 201;
constexpr UINT kCheckCmd = 202;
constexpr UINT kRadioCmd = 203;
constexpr UINT kTextCmd = 204;
constexpr UINT kPlainCmd = 205;
constexpr UINT kGrayedPlainCmd = 206;
constexpr UINT kSubmenuCmd = 207;

constexpr UINT kPing = WM_USER + 7;

// The log is a function-local static that outlives a single test, so whatever an earlier test left
// in it must be cleared before entries are compared.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

LRESULT Logged(const char* text) {
  Log().push_back(text);
  return 0;
}

class TestApp : public CWinApp {
 public:
  void OnShared() { Log().push_back("app shared"); }
  void OnAppCommand() { Log().push_back("app command"); }
  void OnUpdateText(CCmdUI* ui) { ui->SetText(L"Renamed"); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_COMMAND(kSharedCmd, OnShared)
  ON_COMMAND(kAppCmd, OnAppCommand)
  ON_UPDATE_COMMAND_UI(kTextCmd, OnUpdateText)
END_MESSAGE_MAP()

class Target : public CCmdTarget {
 public:
  void OnShared() { Log().push_back("target shared"); }
  void OnTargetCommand() { Log().push_back("target command"); }
  void OnUpdateCheck(CCmdUI* ui) { ui->SetCheck(1); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Target, CCmdTarget)
  ON_COMMAND(kSharedCmd, OnShared)
  ON_COMMAND(kTargetCmd, OnTargetCommand)
  ON_UPDATE_COMMAND_UI(kCheckCmd, OnUpdateCheck)
END_MESSAGE_MAP()

// A pane window that takes the shared command while it exists.
class PaneWnd : public CWnd {
 public:
  void OnShared() { Log().push_back("pane shared"); }
  LRESULT OnPing(WPARAM, LPARAM) { return Logged("pane ping"); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaneWnd, CWnd)
  ON_COMMAND(kSharedCmd, OnShared)
  ON_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
 public:
  // Counts RecalcLayout calls. Tests zero it after creating or restoring a frame, so that only the
  // calls under test are counted.
  int layouts = 0;
  // Points at a flag owned by the test, which the destructor sets. The frame itself cannot be
  // asked once it is gone, so the flag has to outlive it.
  bool* deleted = nullptr;

  ~TestFrame() override {
    if (deleted != nullptr) *deleted = true;
  }
  void RecalcLayout(BOOL) override { ++layouts; }
  void OnShared() { Log().push_back("frame shared"); }
  void OnFrameCommand() { Log().push_back("frame command"); }
  void OnUpdateEnable(CCmdUI* ui) { ui->Enable(TRUE); }
  void OnUpdateDisable(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateRadio(CCmdUI* ui) { ui->SetRadio(TRUE); }
  // Mapped to id 0 and to the submenu's command, which opening the outer popup must not update. A
  // wrong call would show twice: as a log entry and as a grayed item.
  void OnUpdateSkipped(CCmdUI* ui) {
    Log().push_back("skipped item updated " + std::to_string(ui->m_nID));
    ui->Enable(FALSE);
  }
  LRESULT OnPing(WPARAM, LPARAM) { return Logged("frame ping"); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
  ON_COMMAND(kSharedCmd, OnShared)
  ON_COMMAND(kFrameCmd, OnFrameCommand)
  ON_UPDATE_COMMAND_UI(kEnableCmd, OnUpdateEnable)
  ON_UPDATE_COMMAND_UI(kDisableCmd, OnUpdateDisable)
  ON_UPDATE_COMMAND_UI(kRadioCmd, OnUpdateRadio)
  ON_UPDATE_COMMAND_UI(kSubmenuCmd, OnUpdateSkipped)
  ON_UPDATE_COMMAND_UI(0, OnUpdateSkipped)
  ON_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

// Offers commands to the application before its own routing.
class AppFirstFrame : public TestFrame {
 public:
  // The base routing runs only when the application has no handler. kSharedCmd therefore ends at
  // the application, while kTargetCmd is declined there and goes on to the routing target.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (AfxGetApp()->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
};

class AfxFrameTest : public ::testing::Test {
 protected:
  AfxFrameTest() { Log().clear(); }

  // A visible top-level frame at a known place; the object deletes itself with its window.
  template <typename Frame = TestFrame>
  Frame* MakeFrame(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, CWnd* parent = nullptr) {
    auto* frame = new Frame;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(frame->Create(nullptr, L"Frame", style, RECT{20, 20, 620, 420}, parent));
    // Queued messages are delivered here, so that they do not mix with what the test does next.
    kp::ui::null_host::PumpMessages();
    return frame;
  }

  // SendMessage returns after the handlers have run, so the log is complete when it is read. Zero
  // in the high word and in lParam is the form a menu command has. The result is a copy, which the
  // next call's Clear does not affect.
  static std::vector<std::string> Command(CFrameWnd* frame, UINT id) {
    Log().clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return Log();
  }

  // Declared before app_, so the host is set up first and torn down last.
  kp::ui::null_host::Scope host_;
  TestApp app_;
};

TEST_F(AfxFrameTest, CommandsGoToTheRoutingTargetThenTheFrameThenTheApplication) {
  TestFrame* frame = MakeFrame();
  Target target;
  frame->SetRoutingTarget(&target);
  EXPECT_EQ(frame->GetRoutingTarget(), &target);
  struct Case {
    UINT id;
    std::vector<std::string> calls;
  };
  // Each row expects at most one entry: although three objects handle kSharedCmd, routing stops at
  // the first that does.
  const std::vector<Case> cases = {
      {kSharedCmd, {"target shared"}},
      {kTargetCmd, {"target command"}},
      {kFrameCmd, {"frame command"}},
      {kAppCmd, {"app command"}},
      {kUnknownCmd, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Command(frame, c.id), c.calls) << c.id;
  frame->SetRoutingTarget(nullptr);
  EXPECT_EQ(Command(frame, kSharedCmd), std::vector<std::string>{"frame shared"});
  frame->DestroyWindow();
}

TEST_F(AfxFrameTest, AnOverrideCanOfferCommandsToTheApplicationFirst) {
  AppFirstFrame* frame = MakeFrame<AppFirstFrame>();
  Target target;
  frame->SetRoutingTarget(&target);
  EXPECT_EQ(Command(frame, kSharedCmd), std::vector<std::string>{"app shared"});
  EXPECT_EQ(Command(frame, kTargetCmd), std::vector<std::string>{"target command"});
  frame->DestroyWindow();
}

TEST_F(AfxFrameTest, ADestroyedPaneIsNoLongerARoutingTarget) {
  TestFrame* frame = MakeFrame();
  // Held by pointer so that the pane can be destroyed in the middle of the test while the frame
  // lives on.
  auto pane = std::make_unique<PaneWnd>();
  ASSERT_TRUE(pane->Create(nullptr, L"Pane", WS_VISIBLE, CRect(0, 0, 100, 100), frame, 1));
  frame->SetRoutingTarget(pane.get());
  EXPECT_EQ(Command(frame, kSharedCmd), std::vector<std::string>{"pane shared"});
  // Deleting the pane must also clear the frame's target. Otherwise the next command would be
  // routed through a dangling pointer.
  pane.reset();
  EXPECT_EQ(frame->GetRoutingTarget(), nullptr);
  EXPECT_EQ(Command(frame, kSharedCmd), std::vector<std::string>{"frame shared"});
  // The frame is offered its own commands once only.
  frame->SetRoutingTarget(frame);
  EXPECT_EQ(frame->GetRoutingTarget(), nullptr);
  frame->DestroyWindow();
}

class MenuUpdateTest : public AfxFrameTest {
 protected:
  MenuUpdateTest() {
    menu_ = CreatePopupMenu();
    submenu_ = CreatePopupMenu();
    AppendMenuW(submenu_, MF_STRING, kSubmenuCmd, L"Inside");
    // The starting states are the opposite of what the handlers set: kEnableCmd begins grayed and
    // kDisableCmd enabled, so an update that did not run cannot pass for one that did.
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, kEnableCmd, L"Enable");
    AppendMenuW(menu_, MF_STRING, kDisableCmd, L"Disable");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING, kCheckCmd, L"Check");
    AppendMenuW(menu_, MF_STRING, kRadioCmd, L"Radio");
    AppendMenuW(menu_, MF_STRING, kTextCmd, L"Text");
    AppendMenuW(menu_, MF_STRING, kPlainCmd, L"Plain");
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, kGrayedPlainCmd, L"Grayed plain");
    AppendMenuW(menu_, MF_STRING, 0, L"No command");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu_), L"Submenu");
  }
  // Destroying the menu also destroys the submenu attached to it with MF_POPUP, so submenu_ needs
  // no call of its own.
  ~MenuUpdateTest() override { DestroyMenu(menu_); }

  UINT State(UINT id) const { return GetMenuState(menu_, id, MF_BYCOMMAND); }
  // The radio mark is a type flag of the item and not part of its state, hence the separate query.
  // Whether the item is checked comes from State().
  bool IsRadio(UINT id) const {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(menu_, id, FALSE, &info);
    return (info.fType & MFT_RADIOCHECK) != 0;
  }
  std::wstring Text(UINT id) const {
    wchar_t text[64] = {};
    GetMenuStringW(menu_, id, text, 64, MF_BYCOMMAND);
    return text;
  }

  HMENU menu_ = nullptr;
  HMENU submenu_ = nullptr;
};

TEST_F(MenuUpdateTest, OpeningAPopupRunsTheUpdateHandlersOfItsItems) {
  TestFrame* frame = MakeFrame();
  Target target;
  frame->SetRoutingTarget(&target);
  // The high word of lParam tells whether the popup is the system menu: FALSE here, so the items
  // are updated.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu_), MAKELPARAM(0, FALSE));
  EXPECT_EQ(State(kEnableCmd) & MF_GRAYED, 0u);
  EXPECT_EQ(State(kDisableCmd) & MF_GRAYED, MF_GRAYED);
  // The routing target's handler checks, the application's renames.
  EXPECT_EQ(State(kCheckCmd) & MF_CHECKED, MF_CHECKED);
  // SetCheck leaves an ordinary check mark. SetRadio below sets the checked state as well as the
  // radio type.
  EXPECT_FALSE(IsRadio(kCheckCmd));
  EXPECT_EQ(State(kRadioCmd) & MF_CHECKED, MF_CHECKED);
  EXPECT_TRUE(IsRadio(kRadioCmd));
  EXPECT_EQ(Text(kTextCmd), L"Renamed");
  // Items without an update handler stay as they are.
  EXPECT_EQ(State(kPlainCmd) & MF_GRAYED, 0u);
  EXPECT_EQ(State(kGrayedPlainCmd) & MF_GRAYED, MF_GRAYED);
  // Items of id 0, separators and submenus are left alone.
  EXPECT_EQ(Log(), std::vector<std::string>{});
  EXPECT_EQ(GetMenuState(submenu_, kSubmenuCmd, MF_BYCOMMAND) & MF_GRAYED, 0u);
  frame->DestroyWindow();
}

// Same popup with the system menu flag set. Both items keep the states the fixture gave them,
// which shows that neither handler ran.
TEST_F(MenuUpdateTest, TheSystemMenuGetsNoUpdate) {
  TestFrame* frame = MakeFrame();
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu_), MAKELPARAM(0, TRUE));
  EXPECT_EQ(State(kEnableCmd) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(State(kDisableCmd) & MF_GRAYED, 0u);
  frame->DestroyWindow();
}

TEST_F(MenuUpdateTest, MenuMarksReplaceEachOther) {
  // Used directly, without a frame or routing, to test only what the setters do to the menu item.
  CMenuCmdUI ui;
  ui.m_hMenu = menu_;
  // A zero-based position that counts the separator: Enable 0, Disable 1, separator 2, Check 3.
  // Adding an item above it in the fixture would shift this index.
  ui.m_nIndex = 3;  // "Check"
  ui.SetRadio(TRUE);
  EXPECT_TRUE(IsRadio(kCheckCmd));
  // The value 2 still gives a plain check mark, and it must take away the radio type set just
  // before.
  ui.SetCheck(2);
  EXPECT_FALSE(IsRadio(kCheckCmd));
  EXPECT_EQ(State(kCheckCmd) & MF_CHECKED, MF_CHECKED);
  ui.SetCheck(0);
  EXPECT_EQ(State(kCheckCmd) & MF_CHECKED, 0u);
  // Null text is accepted and leaves the item with an empty string.
  ui.SetText(nullptr);
  EXPECT_EQ(Text(kCheckCmd), L"");
}

// The windows form one chain, raw inside pane inside child inside main, with frames at the two
// outer levels.
TEST_F(AfxFrameTest, FramesAreFoundAboveAWindow) {
  TestFrame* main = MakeFrame();
  TestFrame* child = MakeFrame(WS_CHILD | WS_VISIBLE, main);
  PaneWnd pane;
  ASSERT_TRUE(pane.Create(nullptr, L"Pane", WS_VISIBLE, CRect(0, 0, 50, 50), child, 1));
  HWND raw = CreateWindowExW(0, AfxWndClassName(), L"Raw", WS_CHILD, 0, 0, 10, 10, pane.m_hWnd, nullptr, nullptr,
                             nullptr);
  EXPECT_EQ(pane.GetParentFrame(), child);
  EXPECT_EQ(pane.GetTopLevelFrame(), main);
  // The raw window was created without a CWnd object, so FromHandle supplies one. The search then
  // climbs past the pane to the child frame.
  EXPECT_EQ(CWnd::FromHandle(raw)->GetParentFrame(), child);
  // The parent search starts above the window, so a frame does not answer itself. The top-level
  // search may, as main does below.
  EXPECT_EQ(child->GetParentFrame(), main);
  EXPECT_EQ(child->GetTopLevelFrame(), main);
  EXPECT_EQ(main->GetParentFrame(), nullptr);
  EXPECT_EQ(main->GetTopLevelFrame(), main);
  EXPECT_EQ(CWnd().GetParentFrame(), nullptr);
  pane.DestroyWindow();
  // The child frame needs no call of its own: its window goes with its parent's, and the object is
  // deleted with the window.
  main->DestroyWindow();
}

TEST_F(AfxFrameTest, MessagesReachDescendantsAsAsked) {
  TestFrame* main = MakeFrame();
  TestFrame* child = MakeFrame(WS_CHILD | WS_VISIBLE, main);
  PaneWnd pane;
  ASSERT_TRUE(pane.Create(nullptr, L"Pane", WS_VISIBLE, CRect(0, 0, 50, 50), child, 1));
  // Gives the raw window a class that records its messages, since no CWnd object exists to handle
  // them.
  kp::ui::null_host::MessageLog raw_log(L"KelvoFrameTestRaw");
  HWND raw =
      CreateWindowExW(0, L"KelvoFrameTestRaw", L"Raw", WS_CHILD, 0, 0, 10, 10, main->m_hWnd, nullptr, nullptr, nullptr);
  // The main frame itself gets no ping, so the single "frame ping" is the child's. Without deep
  // the pane, a grandchild, is left out. With only_permanent the raw window is skipped because no
  // lasting CWnd belongs to it.
  struct Case {
    BOOL deep;
    BOOL only_permanent;
    std::vector<std::string> calls;
    size_t raw_pings;
  };
  const std::vector<Case> cases = {
      {TRUE, FALSE, {"frame ping", "pane ping"}, 1},
      {FALSE, FALSE, {"frame ping"}, 1},
      {TRUE, TRUE, {"frame ping", "pane ping"}, 0},
  };
  for (const Case& c : cases) {
    Log().clear();
    raw_log.Clear();
    main->SendMessageToDescendants(kPing, 0, 0, c.deep, c.only_permanent);
    EXPECT_EQ(Log(), c.calls);
    EXPECT_EQ(raw_log.MessagesOf(raw, {kPing}).size(), c.raw_pings);
  }
  pane.DestroyWindow();
  main->DestroyWindow();
}

TEST_F(AfxFrameTest, SizingAndDelayedLayoutRecalculateTheLayout) {
  TestFrame* frame = MakeFrame();
  frame->layouts = 0;
  // The frame goes from 600 x 400 to 500 x 300, and this one change of size must give exactly one
  // layout.
  frame->MoveWindow(0, 0, 500, 300);
  EXPECT_EQ(frame->layouts, 1);
  // Minimizing must not lay out the frame, so the count stays at 1.
  frame->ShowWindow(SW_MINIMIZE);
  EXPECT_EQ(frame->layouts, 1);
  frame->ShowWindow(SW_RESTORE);
  frame->layouts = 0;
  // This only requests a layout. The first idle update carries it out and clears the request, so
  // the second adds nothing and the count ends at 1.
  frame->DelayRecalcLayout();
  EXPECT_EQ(frame->layouts, 0);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(frame->layouts, 1);
  frame->DestroyWindow();
}

TEST_F(AfxFrameTest, ActivateFrameShowsAndRestoresTheFrame) {
  // Without WS_VISIBLE the frame starts hidden, so that showing it is left to ActivateFrame.
  TestFrame* frame = MakeFrame(WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(frame->IsWindowVisible());
  frame->ActivateFrame();
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);
  frame->ShowWindow(SW_MINIMIZE);
  frame->ActivateFrame();
  EXPECT_FALSE(IsIconic(frame->m_hWnd));
  // An explicit show command is applied as given, even when it hides the frame.
  frame->ActivateFrame(SW_HIDE);
  EXPECT_FALSE(frame->IsWindowVisible());
  frame->DestroyWindow();
}

TEST_F(AfxFrameTest, AcceleratorsOfTheFrameBecomeCommands) {
  TestFrame* frame = MakeFrame();
  ACCEL entries[] = {{FVIRTKEY, VK_F5, kFrameCmd}};
  frame->m_hAccelTable = CreateAcceleratorTableW(entries, 1);
  // The message is built by hand and never queued. TRUE from PreTranslateMessage means the key was
  // consumed as a command; F6 has no table entry and is left for normal dispatch.
  MSG key{frame->m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
  EXPECT_TRUE(frame->PreTranslateMessage(&key));
  EXPECT_EQ(Log(), std::vector<std::string>{"frame command"});
  MSG other{frame->m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {}};
  EXPECT_FALSE(frame->PreTranslateMessage(&other));
  // The test created the table and destroys it itself, while the frame can still be read for the
  // handle.
  DestroyAcceleratorTable(frame->m_hAccelTable);
  frame->DestroyWindow();
}

TEST_F(AfxFrameTest, AFrameDeletesItselfWithItsWindow) {
  bool deleted = false;
  TestFrame* frame = MakeFrame();
  frame->deleted = &deleted;
  // Copied now, because the frame object no longer exists after WM_CLOSE and m_hWnd could not be
  // read from it.
  HWND hwnd = frame->m_hWnd;
  frame->SendMessage(WM_CLOSE);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(AfxFrameTest, CreationPlacesTheFrameOrRefusesAMenuName) {
  auto* placed = new TestFrame;
  // Created with the default style and rectangle, so the exact place is open and the test asks
  // only for a non-empty, non-child window.
  ASSERT_TRUE(placed->Create(nullptr, L"Placed"));
  CRect rect;
  placed->GetWindowRect(&rect);
  EXPECT_GT(rect.Width(), 0);
  EXPECT_GT(rect.Height(), 0);
  EXPECT_EQ(placed->GetStyle() & WS_CHILD, 0u);
  placed->DestroyWindow();

  bool deleted = false;
  auto* refused = new TestFrame;
  refused->deleted = &deleted;
  // A menu name makes Create fail, and the failed frame still deletes itself. The caller must
  // neither use nor delete the pointer afterwards.
  EXPECT_FALSE(refused->Create(nullptr, L"Refused", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr, L"#100"));
  EXPECT_TRUE(deleted);
}

}  // namespace
