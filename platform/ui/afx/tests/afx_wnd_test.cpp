// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/hooks.h"
#include "platform/ui/host_null.h"
#include "platform/ui/notify.h"
#include "platform/ui/scroll.h"
#include "platform/win/process.h"

namespace {

constexpr UINT kButtonId = 10;
constexpr UINT kOtherButtonId = 11;
constexpr UINT kMenuId = 20;
constexpr UINT kPing = WM_USER + 5;
const UINT kRegisteredPing = RegisterWindowMessageW(L"KelvoAfxWndTestPing");

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// A top-level window with handlers for commands and notifications of its children.
class ParentWnd : public CWnd {
 public:
  HBRUSH parent_brush = nullptr;
  UINT ctlcolor_kind = 0;

  int OnCreate(LPCREATESTRUCTW) {
    Log().push_back(FromHandlePermanent(m_hWnd) == this ? "create attached" : "create detached");
    return 0;
  }
  void OnSize(UINT, int cx, int cy) { Log().push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
  void OnLButtonDown(UINT flags, CPoint point) {
    Log().push_back("down " + std::to_string(flags) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void OnTimer(UINT_PTR id) { Log().push_back("timer " + std::to_string(id)); }
  void OnButtonClicked() { Log().push_back("parent clicked"); }
  void OnButtonCommand() { Log().push_back("parent command"); }
  void OnChildClick(NMHDR*, LRESULT* result) {
    Log().push_back("parent click");
    *result = 2;
  }
  void OnChildDoubleClick(NMHDR*, LRESULT*) { Log().push_back("parent double click"); }
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT kind) {
    ctlcolor_kind = kind;
    return parent_brush;
  }
  LRESULT OnPing(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + 1; }
  LRESULT OnRegisteredPing(WPARAM, LPARAM lParam) { return lParam * 2; }
  BOOL PreTranslateMessage(MSG*) override {
    Log().push_back("parent pretranslate");
    return FALSE;
  }
  void PostNcDestroy() override { Log().push_back("post nc destroy"); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
  ON_CONTROL(BN_CLICKED, kButtonId, OnButtonClicked)
  ON_CONTROL(BN_CLICKED, kOtherButtonId, OnButtonClicked)
  ON_COMMAND(kMenuId, OnButtonCommand)
  ON_NOTIFY(NM_CLICK, kButtonId, OnChildClick)
  ON_NOTIFY(NM_DBLCLK, kButtonId, OnChildDoubleClick)
  ON_MESSAGE(kPing, OnPing)
  ON_REGISTERED_MESSAGE(kRegisteredPing, OnRegisteredPing)
END_MESSAGE_MAP()

// A button control that handles its own notifications first.
class ReflectingButton : public CWnd {
 public:
  HBRUSH own_brush = nullptr;
  BOOL pass_clicks_on = FALSE;
  HWND subclassed_hwnd = nullptr;

  void PreSubclassWindow() override { subclassed_hwnd = m_hWnd; }
  void OnReflectedClicked() { Log().push_back("child clicked"); }
  BOOL OnReflectedClick(NMHDR*, LRESULT* result) {
    Log().push_back("child click");
    *result = 1;
    return !pass_clicks_on;
  }
  void OnReflectedDoubleClick(NMHDR*, LRESULT*) { Log().push_back("child double click"); }
  HBRUSH CtlColor(CDC*, UINT) { return own_brush; }
  BOOL PreTranslateMessage(MSG*) override {
    Log().push_back("child pretranslate");
    return FALSE;
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingButton, CWnd)
  ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClicked)
  ON_NOTIFY_REFLECT_EX(NM_CLICK, OnReflectedClick)
  ON_NOTIFY_REFLECT(NM_DBLCLK, OnReflectedDoubleClick)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// A child that answers the remaining crackers and logs their arguments.
class CrackerWnd : public CWnd {
 public:
  void OnKeyDown(UINT key, UINT repeat, UINT flags) {
    Log().push_back("key " + std::to_string(key) + " " + std::to_string(repeat) + " " + std::to_string(flags));
  }
  void OnSetFocus(CWnd* old) { Log().push_back(old != nullptr ? "focus from window" : "focus from none"); }
  BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
    Log().push_back("cursor " + std::to_string(wnd == this) + " " + std::to_string(hit) + " " +
                    std::to_string(message));
    return TRUE;
  }
  LRESULT OnNcHitTest(CPoint point) {
    Log().push_back("hit " + std::to_string(point.x) + "," + std::to_string(point.y));
    return HTCAPTION;
  }
  BOOL OnEraseBkgnd(CDC* dc) {
    Log().push_back(dc != nullptr ? "erase" : "erase without dc");
    return TRUE;
  }
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    Log().push_back("hscroll " + std::to_string(code) + " " + std::to_string(pos) + " " +
                    std::to_string(bar == nullptr));
  }
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    Log().push_back("draw " + std::to_string(id) + " " + std::to_string(item->itemID));
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CrackerWnd, CWnd)
  ON_WM_KEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_SETCURSOR()
  ON_WM_NCHITTEST()
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class AfxWndTest : public ::testing::Test {
 protected:
  AfxWndTest() {
    kp::ui::RegisterStandardControlClasses();
    Log().clear();
    EXPECT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                                 nullptr));
    kp::ui::null_host::PumpMessages();
  }

  HWND AddButton(UINT id, DWORD style = BS_PUSHBUTTON) {
    return CreateWindowExW(0, L"Button", L"Button", WS_CHILD | WS_VISIBLE | style, 10, 10, 80, 24, parent_.m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  }

  LRESULT SendNotify(HWND from, UINT id, UINT code) {
    NMHDR header{from, id, code};
    return parent_.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
  }

  kp::ui::null_host::Scope host_;
  ParentWnd parent_;
};

TEST_F(AfxWndTest, CreateAttachesTheObjectBeforeOnCreateAndDetachesAfterDestruction) {
  ASSERT_NE(parent_.m_hWnd, nullptr);
  EXPECT_EQ(Log().front(), "create attached");
  EXPECT_EQ(CWnd::FromHandlePermanent(parent_.m_hWnd), &parent_);
  HWND hwnd = parent_.m_hWnd;
  EXPECT_TRUE(parent_.DestroyWindow());
  EXPECT_EQ(parent_.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
  EXPECT_EQ(Log().back(), "post nc destroy");
}

TEST_F(AfxWndTest, DestroyingTheObjectDestroysItsWindow) {
  HWND hwnd = nullptr;
  {
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, L"Child", WS_VISIBLE, CRect(0, 0, 50, 50), &parent_, kOtherButtonId));
    hwnd = child.m_hWnd;
    EXPECT_TRUE(IsWindow(hwnd));
  }
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

// A creation hook installed before the object's own that refuses every window.
LRESULT RefuseCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(AfxWndTest, AWindowRefusedAfterTheObjectWasAttachedLeavesTheObjectDetached) {
  CWnd wnd;
  HHOOK refuse = SetWindowsHookExW(WH_CBT, &RefuseCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(refuse, nullptr);
  EXPECT_FALSE(wnd.CreateEx(0, nullptr, L"Refused", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
  UnhookWindowsHookEx(refuse);
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  // The object makes its window once nothing refuses it.
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"Made", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
}

TEST_F(AfxWndTest, CrackersUnpackTheirArguments) {
  Log().clear();
  parent_.MoveWindow(0, 0, 300, 200);
  CRect client;
  parent_.GetClientRect(&client);
  const std::string size = "size " + std::to_string(client.Width()) + "x" + std::to_string(client.Height());
  parent_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-5), 7));
  parent_.SetTimer(3, 50, nullptr);
  kp::ui::null_host::AdvanceClock(60);
  parent_.KillTimer(3);
  EXPECT_EQ(Log(), (std::vector<std::string>{size, "down 1 -5,7", "timer 3"}));
  EXPECT_EQ(parent_.SendMessage(kPing, 41), 42);
  EXPECT_EQ(parent_.SendMessage(kRegisteredPing, 0, 21), 42);
}

TEST_F(AfxWndTest, MoreCrackersUnpackTheirArguments) {
  CrackerWnd wnd;
  ASSERT_TRUE(wnd.Create(nullptr, L"Crackers", WS_VISIBLE, CRect(0, 0, 100, 100), &parent_, kOtherButtonId));
  HDC dc = GetDC(wnd.m_hWnd);
  Log().clear();
  wnd.SendMessage(WM_KEYDOWN, 0x41, MAKELPARAM(3, 0x1E));
  wnd.SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(-3), 40)), HTCAPTION);
  EXPECT_EQ(wnd.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), TRUE);
  wnd.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 25), 0);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_MENU;
  item.itemID = 6;
  EXPECT_EQ(wnd.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item)), TRUE);
  ReleaseDC(wnd.m_hWnd, dc);
  const std::vector<std::string> expected = {"key 65 3 30",
                                             "focus from none",
                                             "cursor 1 1 " + std::to_string(WM_MOUSEMOVE),
                                             "hit -3,40",
                                             "erase",
                                             "hscroll " + std::to_string(SB_THUMBPOSITION) + " 25 1",
                                             "draw 0 6"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(AfxWndTest, UnknownMessagesReachDefWindowProc) {
  parent_.SetWindowText(L"Renamed");
  CString text;
  parent_.GetWindowText(text);
  EXPECT_EQ(text, CString(L"Renamed"));
  EXPECT_EQ(parent_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(200, 150)), HTCLIENT);
  EXPECT_TRUE(parent_.ModifyStyle(0, WS_DISABLED));
  EXPECT_NE(parent_.GetStyle() & WS_DISABLED, 0u);
}

TEST_F(AfxWndTest, HandleMapKeepsPermanentAndTemporaryObjectsApart) {
  HWND raw = AddButton(kOtherButtonId);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  CWnd* temporary = CWnd::FromHandle(raw);
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->m_hWnd, raw);
  EXPECT_EQ(CWnd::FromHandle(raw), temporary);
  EXPECT_EQ(parent_.GetDlgItem(kOtherButtonId), temporary);
  EXPECT_EQ(temporary->GetParent(), &parent_);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  CWnd::DeleteTempMap();
  EXPECT_TRUE(IsWindow(raw));

  CWnd attached;
  EXPECT_TRUE(attached.Attach(raw));
  EXPECT_FALSE(CWnd().Attach(raw));
  EXPECT_EQ(CWnd::FromHandle(raw), &attached);
  EXPECT_EQ(attached.Detach(), raw);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  EXPECT_TRUE(IsWindow(raw));
}

TEST_F(AfxWndTest, SubclassingAControlKeepsItsBehaviour) {
  HWND raw = AddButton(kButtonId, BS_AUTOCHECKBOX);
  const LONG_PTR original = GetWindowLongPtrW(raw, GWLP_WNDPROC);
  ReflectingButton button;
  ASSERT_TRUE(button.SubclassDlgItem(kButtonId, &parent_));
  EXPECT_EQ(button.subclassed_hwnd, raw);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), &button);
  // Messages without an entry reach the button's own procedure.
  button.SendMessage(BM_SETCHECK, BST_CHECKED);
  EXPECT_EQ(button.SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(button.UnsubclassWindow(), raw);
  EXPECT_EQ(GetWindowLongPtrW(raw, GWLP_WNDPROC), original);
  EXPECT_EQ(button.m_hWnd, nullptr);
}

TEST_F(AfxWndTest, ControlNotificationsGoToTheChildFirst) {
  ReflectingButton button;
  ASSERT_TRUE(button.Create(L"Button", L"Go", BS_PUSHBUTTON | WS_VISIBLE, CRect(10, 10, 90, 34), &parent_, kButtonId));
  HWND plain = AddButton(kOtherButtonId);
  Log().clear();
  parent_.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
  parent_.SendMessage(WM_COMMAND, MAKEWPARAM(kOtherButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(plain));
  // A menu command carries no control and goes to ON_COMMAND.
  parent_.SendMessage(WM_COMMAND, MAKEWPARAM(kMenuId, 0), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"child clicked", "parent clicked", "parent command"}));
}

TEST_F(AfxWndTest, NotificationsReflectFirstAndExEntriesPassThemOn) {
  ReflectingButton button;
  ASSERT_TRUE(button.Create(L"Button", L"Go", BS_PUSHBUTTON, CRect(10, 10, 90, 34), &parent_, kButtonId));
  struct NotifyCase {
    UINT code;
    BOOL pass_on;
    LRESULT result;
    std::vector<std::string> calls;
  };
  const std::vector<NotifyCase> cases = {
      {NM_CLICK, FALSE, 1, {"child click"}},
      {NM_CLICK, TRUE, 2, {"child click", "parent click"}},
      {NM_DBLCLK, FALSE, 0, {"child double click"}},
  };
  for (const NotifyCase& c : cases) {
    Log().clear();
    button.pass_clicks_on = c.pass_on;
    EXPECT_EQ(SendNotify(button.m_hWnd, kButtonId, c.code), c.result);
    EXPECT_EQ(Log(), c.calls);
  }
}

TEST_F(AfxWndTest, ControlColoursReflectUnlessTheChildAnswersNoBrush) {
  ReflectingButton button;
  ASSERT_TRUE(button.Create(L"Button", L"Go", BS_PUSHBUTTON, CRect(10, 10, 90, 34), &parent_, kButtonId));
  HBRUSH own = CreateSolidBrush(RGB(1, 2, 3));
  HBRUSH parents = CreateSolidBrush(RGB(4, 5, 6));
  parent_.parent_brush = parents;
  HDC dc = GetDC(button.m_hWnd);
  const auto ask = [&] {
    return reinterpret_cast<HBRUSH>(
        parent_.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button.m_hWnd)));
  };
  button.own_brush = own;
  EXPECT_EQ(ask(), own);
  button.own_brush = nullptr;
  EXPECT_EQ(ask(), parents);
  EXPECT_EQ(parent_.ctlcolor_kind, static_cast<UINT>(WM_CTLCOLORBTN - WM_CTLCOLORMSGBOX));
  ReleaseDC(button.m_hWnd, dc);
  DeleteObject(own);
  DeleteObject(parents);
}

TEST_F(AfxWndTest, PreTranslateRunsFromTheMessagesWindowUpToTheStop) {
  ReflectingButton button;
  ASSERT_TRUE(button.Create(L"Button", L"Go", BS_PUSHBUTTON, CRect(10, 10, 90, 34), &parent_, kButtonId));
  Log().clear();
  MSG msg{button.m_hWnd, WM_KEYDOWN, 0, 0, 0, {}};
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(parent_.m_hWnd, &msg));
  EXPECT_EQ(Log(), (std::vector<std::string>{"child pretranslate", "parent pretranslate"}));
  Log().clear();
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(button.m_hWnd, &msg));
  EXPECT_EQ(Log(), std::vector<std::string>{"child pretranslate"});
}

TEST_F(AfxWndTest, UpdateRequestsChangeTheirControl) {
  CWnd box;
  ASSERT_TRUE(box.Create(L"Button", L"Box", BS_AUTOCHECKBOX, CRect(10, 10, 90, 34), &parent_, kButtonId));
  CCmdUI ui;
  ui.m_nID = kButtonId;
  ui.m_pOther = &box;
  ui.Enable(FALSE);
  EXPECT_FALSE(box.IsWindowEnabled());
  ui.SetCheck(1);
  EXPECT_EQ(box.SendMessage(BM_GETCHECK), BST_CHECKED);
  ui.SetRadio(FALSE);
  EXPECT_EQ(box.SendMessage(BM_GETCHECK), BST_UNCHECKED);
  ui.SetText(L"Renamed");
  CString text;
  box.GetWindowText(text);
  EXPECT_EQ(text, CString(L"Renamed"));
  // The parent has a command handler for the id and no update handler: enabled again.
  ui.m_nID = kMenuId;
  EXPECT_TRUE(ui.DoUpdate(&parent_, TRUE));
  EXPECT_TRUE(box.IsWindowEnabled());
}

}  // namespace
