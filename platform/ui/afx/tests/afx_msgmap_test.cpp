// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/notify.h"

namespace {

// Checks how message maps choose a handler for commands, control codes, notifications and update
// requests. A derived target with overlapping entries sits on a base target, and each handler adds
// a line to calls, so a test sees which ones ran and in what order. Requests go straight into
// OnCmdMsg or DoUpdate without a window, mostly from tables of cases with a fresh target each.
constexpr UINT kEditChange = 0x0300;  // EN_CHANGE

class BaseTarget : public CCmdTarget {
 public:
  std::vector<std::string> calls;

  void OnBaseOpen() { calls.push_back("base open"); }
  void OnBaseSave() { calls.push_back("base save"); }
  void OnUpdateBaseOpen(CCmdUI*) { calls.push_back("base update open"); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseTarget, CCmdTarget)
  ON_COMMAND(100, OnBaseOpen)
  ON_COMMAND(200, OnBaseSave)
  ON_UPDATE_COMMAND_UI(100, OnUpdateBaseOpen)
END_MESSAGE_MAP()

class DerivedTarget : public BaseTarget {
 public:
  void OnOpenFirst() { calls.push_back("derived open first"); }
  void OnOpenSecond() { calls.push_back("derived open second"); }
  void OnRange(UINT id) { calls.push_back("range " + std::to_string(id)); }
  // FALSE reports the command as not handled. OnAfterPass is mapped to the same id after it and
  // must still not run.
  BOOL OnPassOn(UINT id) {
    calls.push_back("pass on " + std::to_string(id));
    return FALSE;
  }
  void OnAfterPass() { calls.push_back("after pass"); }
  void OnEditChange() { calls.push_back("edit change"); }
  void OnUpdateRange(CCmdUI* ui) { calls.push_back("update range " + std::to_string(ui->m_nID)); }
  // ContinueRouting marks the request as still open, so DoUpdate goes on as if no update handler
  // had answered.
  void OnUpdateOpenRoutes(CCmdUI* ui) {
    calls.push_back("derived update open");
    ui->ContinueRouting();
  }
  // The 7 is written through the pointer so that the test can see a handler's result arrive at the
  // sender.
  void OnClick(NMHDR*, LRESULT* result) {
    calls.push_back("click");
    *result = 7;
  }
  // Returns FALSE, so the notification counts as unhandled even though the handler ran, and the
  // result stays 0.
  BOOL OnClickEx(UINT id, NMHDR*, LRESULT*) {
    calls.push_back("click ex " + std::to_string(id));
    return FALSE;
  }
  void OnClickAfterEx(NMHDR*, LRESULT*) { calls.push_back("click after ex"); }
  void OnDoubleClickRange(UINT id, NMHDR*, LRESULT*) { calls.push_back("double click " + std::to_string(id)); }

  DECLARE_MESSAGE_MAP()
};

// The order of entries matters: ids 100 and 400, and click on 61, appear twice, and the earlier
// entry decides.
BEGIN_MESSAGE_MAP(DerivedTarget, BaseTarget)
  ON_COMMAND(100, OnOpenFirst)
  ON_COMMAND(100, OnOpenSecond)
  ON_COMMAND_RANGE(300, 310, OnRange)
  ON_COMMAND_EX(400, OnPassOn)
  ON_COMMAND(400, OnAfterPass)
  ON_CONTROL(kEditChange, 50, OnEditChange)
  ON_UPDATE_COMMAND_UI_RANGE(300, 310, OnUpdateRange)
  ON_UPDATE_COMMAND_UI(100, OnUpdateOpenRoutes)
  ON_NOTIFY(NM_CLICK, 60, OnClick)
  ON_NOTIFY_EX(NM_CLICK, 61, OnClickEx)
  ON_NOTIFY(NM_CLICK, 61, OnClickAfterEx)
  ON_NOTIFY_RANGE(NM_DBLCLK, 70, 79, OnDoubleClickRange)
END_MESSAGE_MAP()

struct CommandCase {
  UINT id;
  int code;
  BOOL handled;
  std::vector<std::string> calls;
};

// Id 100 stops at the first derived entry, so neither the second one nor the base's runs. Id 200
// is found only in the base map. The range includes both 300 and 310, and 311 falls just outside.
// Id 50 answers to its control code but not to a plain command.
TEST(MessageMapTest, RoutesCommandsInTableOrderThenToTheBaseClass) {
  const std::vector<CommandCase> cases = {
      {100, CN_COMMAND, TRUE, {"derived open first"}},
      {200, CN_COMMAND, TRUE, {"base save"}},
      {300, CN_COMMAND, TRUE, {"range 300"}},
      {310, CN_COMMAND, TRUE, {"range 310"}},
      {311, CN_COMMAND, FALSE, {}},
      // The first entry decides: an _EX handler that passes leaves it to the next target.
      {400, CN_COMMAND, FALSE, {"pass on 400"}},
      {50, static_cast<int>(kEditChange), TRUE, {"edit change"}},
      {50, CN_COMMAND, FALSE, {}},
      {999, CN_COMMAND, FALSE, {}},
  };
  for (const CommandCase& c : cases) {
    DerivedTarget target;
    EXPECT_EQ(target.OnCmdMsg(c.id, c.code, nullptr, nullptr), c.handled) << c.id;
    EXPECT_EQ(target.calls, c.calls) << c.id;
  }
}

TEST(MessageMapTest, RoutesNotificationsWithExEntriesPassingOn) {
  struct NotifyCase {
    UINT id;
    UINT code;
    BOOL handled;
    LRESULT result;
    std::vector<std::string> calls;
  };
  const std::vector<NotifyCase> cases = {
      {60, NM_CLICK, TRUE, 7, {"click"}},
      {61, NM_CLICK, FALSE, 0, {"click ex 61"}},
      {75, NM_DBLCLK, TRUE, 0, {"double click 75"}},
      {80, NM_DBLCLK, FALSE, 0, {}},
      {60, NM_RCLICK, FALSE, 0, {}},
  };
  for (const NotifyCase& c : cases) {
    DerivedTarget target;
    NMHDR header{nullptr, c.id, c.code};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, &header};
    // The notification code goes in the low word and WM_NOTIFY in the high word. Codes such as
    // NM_CLICK are negative, so only their low 16 bits are kept: -2 becomes 0xFFFE.
    const int code = static_cast<int>(MAKELONG(LOWORD(c.code), WM_NOTIFY));
    EXPECT_EQ(target.OnCmdMsg(c.id, code, &notify, nullptr), c.handled) << c.id;
    EXPECT_EQ(result, c.result) << c.id;
    EXPECT_EQ(target.calls, c.calls) << c.id;
  }
}

TEST(MessageMapTest, HandlerInfoFindsTheHandlerWithoutCallingIt) {
  DerivedTarget target;
  AFX_CMDHANDLERINFO info{};
  // With a handler info passed in, OnCmdMsg fills it instead of calling the handler, so calls
  // stays empty. The handler is found in the base map, but pTarget is the derived object asked.
  EXPECT_TRUE(target.OnCmdMsg(200, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &target);
  EXPECT_EQ(info.pmf, kp::afx::Handler<void()>(&BaseTarget::OnBaseSave));
  EXPECT_FALSE(target.OnCmdMsg(999, CN_COMMAND, nullptr, &info));
  EXPECT_TRUE(target.calls.empty());
}

// Records each Enable call after passing it on, so a test can tell an item that was enabled from
// one that was never touched.
class RecordingCmdUI : public CCmdUI {
 public:
  std::vector<BOOL> enables;
  void Enable(BOOL bOn) override {
    CCmdUI::Enable(bOn);
    enables.push_back(bOn);
  }
};

TEST(MessageMapTest, UpdateHandlersRunAndCommandsWithoutOneStayEnabled) {
  struct UpdateCase {
    UINT id;
    BOOL disable_if_no_handler;
    BOOL handled;
    std::vector<BOOL> enables;
    std::vector<std::string> calls;
  };
  const std::vector<UpdateCase> cases = {
      // The derived class's entry comes first; routing on leaves the request unhandled
      // here, so only the command handler's presence enables it.
      {100, TRUE, TRUE, {TRUE}, {"derived update open"}},
      {100, FALSE, FALSE, {}, {"derived update open"}},
      {305, TRUE, TRUE, {}, {"update range 305"}},
      // A command handler without an update handler: stays enabled.
      {200, TRUE, TRUE, {TRUE}, {}},
      {200, FALSE, FALSE, {}, {}},
      // No handler at all: disabled only when asked to.
      {999, TRUE, TRUE, {FALSE}, {}},
      {999, FALSE, FALSE, {}, {}},
  };
  for (const UpdateCase& c : cases) {
    DerivedTarget target;
    RecordingCmdUI ui;
    ui.m_nID = c.id;
    // For id 100 the handler routes on, so with TRUE the fallback looks for a command handler,
    // finds one and calls Enable(TRUE). For 305 the handler settles the request and Enable is not
    // called. With FALSE there is no fallback, and the request stays unhandled.
    EXPECT_EQ(ui.DoUpdate(&target, c.disable_if_no_handler), c.handled) << c.id;
    EXPECT_EQ(ui.enables, c.enables) << c.id;
    EXPECT_EQ(target.calls, c.calls) << c.id;
  }
  // Asked directly, the base runs its own update handler. That counts as handled although it never
  // calls Enable, so the fallback does not enable the item either.
  BaseTarget base;
  RecordingCmdUI ui;
  ui.m_nID = 100;
  EXPECT_TRUE(ui.DoUpdate(&base, TRUE));
  EXPECT_EQ(base.calls, std::vector<std::string>{"base update open"});
  EXPECT_TRUE(ui.enables.empty());
}

// A window is a command target by inheritance, but a plain command target is not a window.
TEST(MessageMapTest, RuntimeClassesOfTheTargets) {
  CWnd wnd;
  EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CObject)));
  DerivedTarget target;
  EXPECT_FALSE(target.IsKindOf(RUNTIME_CLASS(CWnd)));
}

}  // namespace
