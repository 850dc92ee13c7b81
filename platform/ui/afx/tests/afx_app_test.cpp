// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/src/afx_temp_maps.h"
#include "platform/ui/host_null.h"

namespace {

// Drives the application object's message pump on the null host and checks the order in which
// windows, main frame and application see a message. The fixture builds a new application and a
// visible main frame per test. A test then either scripts steps with WhenIdle and calls Run, or
// calls OnIdle, IsIdleMessage or PreTranslateMessage directly. The probe classes append names to
// one shared log, and the tests compare it as a whole, so both order and absence count. A main
// frame that dies while it is m_pMainWnd leaves a quit request, which has to be consumed before
// the next test.
constexpr UINT kThreadPing = WM_APP + 1;
constexpr UINT kUnmappedThreadMessage = WM_APP + 2;
constexpr UINT kProbe = WM_USER + 9;
constexpr UINT kToolCmd = 300;
// Ends a pump whose idle processing never stops, so that a fault fails the test instead of
// hanging it.
constexpr size_t kIdleCallLimit = 1000;

// One vector for the whole process, so entries from different windows keep their relative order.
// It outlives a test, which is why the fixture clears it first.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class TestApp : public CWinApp {
 public:
  // The lCount of the OnIdle calls since the last clear; a test that splits a run into stretches
  // clears it between them.
  std::vector<LONG> idle_counts;

  BOOL OnIdle(LONG lCount) override {
    idle_counts.push_back(lCount);
    // The count is stored before this check, so call 1001 is the one that gives up. It posts -1,
    // which differs from the exit codes the tests expect of Run, and answers FALSE to stop asking
    // for idle work.
    if (idle_counts.size() > kIdleCallLimit) {
      PostQuitMessage(-1);
      return FALSE;
    }
    return CWinApp::OnIdle(lCount);
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    // The base class runs the window chain first, so "app" lands in the log after the windows'
    // names and is missing when one of them took the message.
    if (CWinApp::PreTranslateMessage(pMsg)) return TRUE;
    if (pMsg->message == kProbe) Log().push_back("app");
    return FALSE;
  }
  int ExitInstance() override {
    // Logged so that a test can see that Run ended through ExitInstance, once, after the last
    // message.
    Log().push_back("exit");
    return CWinApp::ExitInstance();
  }
  void OnThreadPing(WPARAM wParam, LPARAM lParam) {
    Log().push_back("thread ping " + std::to_string(wParam) + " " + std::to_string(lParam));
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_THREAD_MESSAGE(kThreadPing, OnThreadPing)
END_MESSAGE_MAP()

// A window that names itself in the pre-translation chain and when a probe reaches it.
class ProbeWnd : public CWnd {
 public:
  std::string name;
  // Answered for probes with wParam 1.
  BOOL consume = FALSE;

  // Non-probe messages are answered FALSE without asking the base class, so this window holds back
  // nothing but the probes it is told to consume.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message != kProbe) return FALSE;
    Log().push_back(name);
    return consume && pMsg->wParam == 1;
  }
  // Reached through the message map, so this entry proves that the message got past
  // pre-translation and was dispatched.
  LRESULT OnProbe(WPARAM, LPARAM) {
    Log().push_back(name + " dispatched");
    return 0;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeWnd, CWnd)
  ON_MESSAGE(kProbe, OnProbe)
END_MESSAGE_MAP()

class MainFrame : public CFrameWnd {
 public:
  // FALSE from the start: a newly created button is enabled, so a disabled one shows that the
  // update handler really ran.
  BOOL tool_enabled = FALSE;
  // Set by the owner of the flag and may stay null. The frame frees itself when its window is
  // destroyed, so a flag outside it is the way to learn of that.
  bool* deleted = nullptr;

  ~MainFrame() override {
    if (deleted != nullptr) *deleted = true;
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message != kProbe) return CFrameWnd::PreTranslateMessage(pMsg);
    Log().push_back("frame");
    // Probes with wParam 2 stop at the frame; 0 and 1 pass on to the application.
    return pMsg->wParam == 2;
  }
  void OnUpdateTool(CCmdUI* ui) { ui->Enable(tool_enabled); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MainFrame, CFrameWnd)
  ON_UPDATE_COMMAND_UI(kToolCmd, OnUpdateTool)
END_MESSAGE_MAP()

// A bar inside the frame that updates its button from the frame's handlers on idle.
class ToolBarWnd : public CWnd {
 public:
  CWnd button;

  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    CCmdUI ui;
    ui.m_nID = kToolCmd;
    ui.m_pOther = &button;
    // GetParentFrame climbs from the bar to the nearest CFrameWnd, whose message map answers for
    // kToolCmd. The answer is applied to m_pOther, the button, so the frame's tool_enabled ends up
    // as the button's enabled state.
    ui.DoUpdate(GetParentFrame(), FALSE);
    return 0;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ToolBarWnd, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

class AfxAppTest : public ::testing::Test {
 protected:
  AfxAppTest() {
    Log().clear();
    frame_ = new MainFrame;
    EXPECT_TRUE(frame_->Create(nullptr, L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 610, 410}));
    frame_->deleted = &frame_deleted_;
    app_.m_pMainWnd = frame_;
    // Empties the queue of what creating the frame posted, so that a later Run starts from a quiet
    // queue and the idle counts belong to the test.
    kp::ui::null_host::PumpMessages();
  }
  ~AfxAppTest() override {
    // The frame has already freed itself, so frame_ dangles and must not be touched.
    if (frame_deleted_) return;
    // Not as the main window: its end would leave a quit request in the thread's queue.
    app_.m_pMainWnd = nullptr;
    frame_->DestroyWindow();
  }

  // Declared first, so the host exists before the application and its windows and goes after them.
  kp::ui::null_host::Scope host_;
  TestApp app_;
  MainFrame* frame_ = nullptr;
  bool frame_deleted_ = false;
};

TEST_F(AfxAppTest, TheApplicationIsTheThreadAndKnowsTheMainWindow) {
  EXPECT_EQ(AfxGetApp(), &app_);
  EXPECT_EQ(AfxGetThread(), &app_);
  EXPECT_EQ(AfxGetMainWnd(), frame_);
  {
    // A second application object does not take over.
    CWinApp second;
    EXPECT_EQ(AfxGetApp(), &app_);
  }
  EXPECT_EQ(AfxGetApp(), &app_);
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  EXPECT_NE(AfxGetStaticModuleState(), nullptr);
}

TEST_F(AfxAppTest, IdleCountsRiseUntilOnIdleAnswersFalseAndRestartAfterIdleMessages) {
  using Counts = std::vector<LONG>;
  std::vector<Counts> seen;
  // Wraps a step so that the counts gathered since the step before are saved and cleared first;
  // they therefore belong to the message that the previous step posted. The step is captured by
  // value because the wrapper runs long after note_and has returned.
  const auto note_and = [&](auto next) {
    return [&, next] {
      seen.push_back(app_.idle_counts);
      app_.idle_counts.clear();
      next();
    };
  };
  kp::ui::null_host::WhenIdle(note_and([&] { frame_->PostMessage(WM_USER); }));
  kp::ui::null_host::WhenIdle(note_and([&] { frame_->PostMessage(WM_MOUSEMOVE); }));
  // The same point again: no new idle processing.
  kp::ui::null_host::WhenIdle(note_and([&] { frame_->PostMessage(WM_MOUSEMOVE); }));
  kp::ui::null_host::WhenIdle(note_and([&] { frame_->PostMessage(WM_PAINT); }));
  kp::ui::null_host::WhenIdle(note_and([] { PostQuitMessage(3); }));
  EXPECT_EQ(app_.Run(), 3);
  // By step: start-up gives 0, 1; WM_USER gives 0, 1 again; the first mouse move gives 0, 1; the
  // same move repeated gives nothing; WM_PAINT gives nothing. OnIdle(0) asks for more and
  // OnIdle(1) ends the round.
  const std::vector<Counts> expected = {{0, 1}, {0, 1}, {0, 1}, {}, {}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Log(), std::vector<std::string>{"exit"});
}

TEST_F(AfxAppTest, IsIdleMessageSkipsRepeatedMovesPaintAndTheCaretTimer) {
  struct Case {
    UINT message;
    POINT pt;
    BOOL idle;
  };
  // The order matters, since a move is compared with the one before it. (5,5) counts once, (6,5)
  // is a new point, and WM_NCMOUSEMOVE at (6,5) counts again because the message differs although
  // the point does not.
  const std::vector<Case> cases = {
      {WM_MOUSEMOVE, {5, 5}, TRUE},   {WM_MOUSEMOVE, {5, 5}, FALSE},  {WM_MOUSEMOVE, {6, 5}, TRUE},
      {WM_NCMOUSEMOVE, {6, 5}, TRUE}, {WM_NCMOUSEMOVE, {6, 5}, FALSE}, {WM_PAINT, {}, FALSE},
      {0x0118, {}, FALSE},            {WM_TIMER, {}, TRUE},           {WM_KEYDOWN, {}, TRUE},
  };
  for (const Case& c : cases) {
    MSG msg{frame_->m_hWnd, c.message, 0, 0, 0, c.pt};
    EXPECT_EQ(app_.IsIdleMessage(&msg), c.idle) << c.message << " at " << c.pt.x;
  }
}

TEST_F(AfxAppTest, IdleUpdatesReachDescendantsAndTemporaryWrappersGo) {
  // Earlier tests on this thread may have left wrappers of their own.
  CWnd::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CDC::DeleteTempMap();
  ToolBarWnd bar;
  ASSERT_TRUE(bar.Create(nullptr, L"Bar", WS_VISIBLE, CRect(0, 0, 200, 30), frame_, 1));
  ASSERT_TRUE(bar.button.Create(nullptr, L"Button", WS_VISIBLE, CRect(0, 0, 30, 30), &bar, 2));
  // Made without a class object, so the FromHandle call that follows has to create a temporary
  // wrapper. The frame, the bar and the button have permanent objects and do not add to that
  // count.
  HWND raw = CreateWindowExW(0, AfxWndClassName(), L"Raw", WS_CHILD, 0, 0, 10, 10, frame_->m_hWnd, nullptr, nullptr,
                             nullptr);
  ASSERT_NE(CWnd::FromHandle(raw), nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  ASSERT_NE(CDC::FromHandle(memory), nullptr);
  ASSERT_NE(CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), nullptr);
  EXPECT_EQ(kp::afx::TemporaryWindowCount(), 1u);
  // Two wrappers: the memory DC and the stock brush.
  EXPECT_EQ(kp::afx::TemporaryGdiWrapperCount(), 2u);

  // These start with the values that would fail, so a WhenIdle step that never ran cannot pass for
  // a successful one.
  size_t windows_after_idle = 1;
  size_t wrappers_after_idle = 2;
  BOOL enabled_after_idle = TRUE;
  kp::ui::null_host::WhenIdle([&] {
    windows_after_idle = kp::afx::TemporaryWindowCount();
    wrappers_after_idle = kp::afx::TemporaryGdiWrapperCount();
    enabled_after_idle = bar.button.IsWindowEnabled();
    PostQuitMessage(0);
  });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_EQ(windows_after_idle, 0u);
  EXPECT_EQ(wrappers_after_idle, 0u);
  EXPECT_FALSE(enabled_after_idle);
  DeleteDC(memory);
}

TEST_F(AfxAppTest, AHiddenMainWindowGetsNoIdleUpdate) {
  ToolBarWnd bar;
  ASSERT_TRUE(bar.Create(nullptr, L"Bar", WS_VISIBLE, CRect(0, 0, 200, 30), frame_, 1));
  ASSERT_TRUE(bar.button.Create(nullptr, L"Button", WS_VISIBLE, CRect(0, 0, 30, 30), &bar, 2));
  frame_->ShowWindow(SW_HIDE);
  // OnIdle is called directly, without the pump, so the visible state of the frame is the one
  // thing that differs between the two calls.
  EXPECT_TRUE(app_.OnIdle(0));
  EXPECT_TRUE(bar.button.IsWindowEnabled());
  frame_->ShowWindow(SW_SHOW);
  EXPECT_TRUE(app_.OnIdle(0));
  EXPECT_FALSE(bar.button.IsWindowEnabled());
}

TEST_F(AfxAppTest, EveryVisibleFrameOfTheThreadGetsTheIdleUpdate) {
  struct Case {
    bool visible;
    BOOL enabled_after;
  };
  // A visible second frame has its button disabled by the update; a hidden one is skipped and its
  // button stays enabled. Neither is the main window, so destroying it below leaves no quit
  // request.
  for (const Case c : {Case{true, FALSE}, Case{false, TRUE}}) {
    auto* other = new MainFrame;
    ASSERT_TRUE(other->Create(nullptr, L"Other", WS_OVERLAPPEDWINDOW | (c.visible ? WS_VISIBLE : 0),
                              RECT{30, 30, 330, 230}));
    ToolBarWnd bar;
    ASSERT_TRUE(bar.Create(nullptr, L"Bar", WS_VISIBLE, CRect(0, 0, 200, 30), other, 1));
    ASSERT_TRUE(bar.button.Create(nullptr, L"Button", WS_VISIBLE, CRect(0, 0, 30, 30), &bar, 2));
    EXPECT_TRUE(app_.OnIdle(0));
    EXPECT_EQ(bar.button.IsWindowEnabled(), c.enabled_after) << c.visible;
    other->DestroyWindow();
  }
}

// A frame whose layout destroys it once what it shows is gone.
class SelfClosingFrame : public CFrameWnd {
 public:
  // The destructor writes through this without a check, so it must be set before the frame can
  // end.
  bool* deleted = nullptr;
  bool contents_gone = false;

  ~SelfClosingFrame() override { *deleted = true; }
  void RecalcLayout(BOOL) override {
    // Does nothing until the test sets contents_gone, so layouts during creation leave the frame
    // alone.
    if (contents_gone) DestroyWindow();
  }
};

TEST_F(AfxAppTest, AnIdleUpdateThatDestroysTheMainFrameEndsThere) {
  bool deleted = false;
  auto* closing = new SelfClosingFrame;
  closing->deleted = &deleted;
  ASSERT_TRUE(closing->Create(nullptr, L"Closing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 220, 220}));
  app_.m_pMainWnd = closing;
  closing->contents_gone = true;
  // Marks the layout as due. The OnIdle call then runs RecalcLayout, which destroys and frees the
  // frame in the middle of its own idle update; OnIdle must not use the frame after that.
  closing->DelayRecalcLayout();
  EXPECT_TRUE(app_.OnIdle(0));
  EXPECT_TRUE(deleted);
  EXPECT_EQ(app_.m_pMainWnd, nullptr);
  // The main window's end asked the pump to stop.
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(AfxAppTest, PreTranslationRunsFromTheWindowUpToTheMainWindowThenTheApplication) {
  ProbeWnd pane;
  pane.name = "pane";
  ASSERT_TRUE(pane.Create(nullptr, L"Pane", WS_VISIBLE, CRect(0, 0, 50, 50), frame_, 1));
  ProbeWnd popup;
  popup.name = "popup";
  // The frame is the popup's owner, and GetParent answers the owner for a pop-up window, so the
  // walk goes from the popup to the frame just as it does for a child.
  ASSERT_TRUE(popup.CreateEx(0, nullptr, L"Popup", WS_POPUP, 0, 0, 50, 50, frame_->m_hWnd, nullptr));
  ProbeWnd other;
  other.name = "other";
  ASSERT_TRUE(other.CreateEx(0, nullptr, L"Other", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
  struct Case {
    HWND hwnd;
    WPARAM wParam;
    BOOL handled;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {pane.m_hWnd, 0, FALSE, {"pane", "frame", "app"}},
      {popup.m_hWnd, 0, FALSE, {"popup", "frame", "app"}},
      // A window of its own still passes the main window on its way.
      {other.m_hWnd, 0, FALSE, {"other", "frame", "app"}},
      {pane.m_hWnd, 2, TRUE, {"pane", "frame"}},
  };
  for (const Case& c : cases) {
    Log().clear();
    MSG msg{c.hwnd, kProbe, c.wParam, 0, 0, {}};
    EXPECT_EQ(app_.PreTranslateMessage(&msg), c.handled);
    EXPECT_EQ(Log(), c.calls);
  }
  popup.DestroyWindow();
  other.DestroyWindow();
}

// A window of its own whose pre-translation closes the main frame.
class FrameClosingWnd : public CWnd {
 public:
  CWnd* main = nullptr;

  BOOL PreTranslateMessage(MSG* pMsg) override {
    // Answers FALSE after destroying the frame, so the walk goes on and has to notice that its
    // next stop is gone.
    if (pMsg->message == kProbe) main->DestroyWindow();
    return FALSE;
  }
};

TEST_F(AfxAppTest, AMainFrameClosedDuringPreTranslationIsNotCalledAfterwards) {
  FrameClosingWnd other;
  other.main = frame_;
  ASSERT_TRUE(other.CreateEx(0, nullptr, L"Other", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
  MSG msg{other.m_hWnd, kProbe, 0, 0, 0, {}};
  EXPECT_FALSE(app_.PreTranslateMessage(&msg));
  EXPECT_TRUE(frame_deleted_);
  // The closed main frame has asked the thread's loop to end (the next test's loop must not
  // find that request).
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  other.DestroyWindow();
}

TEST_F(AfxAppTest, ThePumpDispatchesOnlyWhatPreTranslationLeaves) {
  ProbeWnd pane;
  pane.name = "pane";
  pane.consume = TRUE;
  ASSERT_TRUE(pane.Create(nullptr, L"Pane", WS_VISIBLE, CRect(0, 0, 50, 50), frame_, 1));
  kp::ui::null_host::WhenIdle([&] {
    pane.PostMessage(kProbe, 1);
    pane.PostMessage(kProbe, 0);
    // A null window makes this a message of the thread itself, which the application's
    // ON_THREAD_MESSAGE entry answers with "thread ping 7 8". The unmapped one after it leaves no
    // trace.
    PostMessageW(nullptr, kThreadPing, 7, 8);
    PostMessageW(nullptr, kUnmappedThreadMessage, 0, 0);
  });
  kp::ui::null_host::WhenIdle([] { PostQuitMessage(0); });
  EXPECT_EQ(app_.Run(), 0);
  // The first "pane" is the probe with wParam 1, consumed there: no frame, no dispatch. The second
  // is the probe with 0, which passes pane, frame and application and is then dispatched.
  const std::vector<std::string> expected = {"pane", "pane", "frame", "app", "pane dispatched", "thread ping 7 8",
                                             "exit"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(AfxAppTest, ClosingTheMainFrameEndsTheRunWithCodeZero) {
  kp::ui::null_host::WhenIdle([&] { frame_->PostMessage(WM_CLOSE); });
  // WM_CLOSE destroys the main frame, whose end posts the quit request that Run turns into its
  // result. Run takes that request off the queue, so nothing is left to drain.
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_TRUE(frame_deleted_);
  EXPECT_EQ(app_.m_pMainWnd, nullptr);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  EXPECT_EQ(Log(), std::vector<std::string>{"exit"});
}

}  // namespace
