// SPDX-License-Identifier: GPL-3.0-or-later
// Creation and destruction of windows: the message sequences, classes, fields and the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

using kp::ui::null_host::MessageLog;

// Checks the life of a window from creation to destruction through the order of its messages. The
// windows share the log's class, so one log holds the messages of parents, children and owned
// windows in the order they arrived. A test may set a handler that answers a message itself, such
// as refusing creation or destroying a window from inside its own handler. It then compares the
// filtered log with an expected sequence and asks IsWindow whether the handle is gone. Filters
// leave out other messages, so a match proves order among the listed ones, not that nothing came
// between them.
class WindowLifecycle : public testing::Test {
 protected:
  kp::ui::null_host::Scope host_;
  MessageLog log_{L"LifecycleLog"};

  HWND Create(DWORD style, HWND parent = nullptr, int id = 0, DWORD ex_style = 0) {
    // The menu argument holds the control id for a child window. For other windows it would be a
    // menu, so their id stays 0.
    return CreateWindowExW(ex_style, log_.ClassName().c_str(), L"title", style, 10, 20, 300, 200, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
};

TEST_F(WindowLifecycle, OverlappedWindowCreationSendsTheWindowsSequence) {
  const HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(hwnd);
  // The activation messages sit between the two position messages because the window is activated
  // while it is being shown, before that change is reported as finished.
  const std::vector<UINT> sequence{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                   WM_SIZE,          WM_MOVE,     WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                   WM_NCACTIVATE,    WM_ACTIVATE, WM_SETFOCUS,   WM_WINDOWPOSCHANGED};
  EXPECT_EQ(log_.MessagesOf(hwnd, sequence), sequence);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  wchar_t text[16] = {};
  // The returned length leaves out the terminating null.
  EXPECT_EQ(GetWindowTextW(hwnd, text, 16), 5);
  EXPECT_STREQ(text, L"title");
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowLifecycle, ChildCreationNotifiesTheParentAfterItsOwnSizeAndMove) {
  const HWND parent = Create(WS_OVERLAPPEDWINDOW);
  log_.Clear();
  const HWND child = Create(WS_CHILD | WS_VISIBLE, parent, 42);
  ASSERT_TRUE(child);
  const auto& entries = log_.Entries();
  std::vector<std::pair<HWND, UINT>> seen;
  // Parent and child are kept apart by pairing each message with its window; the sequence alone
  // would not show who received it.
  for (const auto& entry : entries) {
    if (entry.message == WM_CREATE || entry.message == WM_SIZE || entry.message == WM_MOVE ||
        entry.message == WM_PARENTNOTIFY || entry.message == WM_SHOWWINDOW || entry.message == WM_NCCREATE) {
      seen.emplace_back(entry.hwnd, entry.message);
    }
  }
  const std::vector<std::pair<HWND, UINT>> expected{{child, WM_NCCREATE}, {child, WM_CREATE}, {child, WM_SIZE},
                                                    {child, WM_MOVE},     {parent, WM_PARENTNOTIFY},
                                                    {child, WM_SHOWWINDOW}};
  EXPECT_EQ(seen, expected);
  const auto notify = std::find_if(entries.begin(), entries.end(),
                                   [](const auto& e) { return e.message == WM_PARENTNOTIFY; });
  // WM_PARENTNOTIFY packs the event into the low word and the child's id into the high word.
  EXPECT_EQ(notify->wParam, MAKEWPARAM(WM_CREATE, 42));
  EXPECT_EQ(notify->lParam, reinterpret_cast<LPARAM>(child));
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  EXPECT_EQ(GetDlgItem(parent, 42), child);
  EXPECT_EQ(GetParent(child), parent);
  DestroyWindow(parent);
}

TEST_F(WindowLifecycle, NoParentNotifyStyleKeepsTheParentUninformed) {
  const HWND parent = Create(WS_OVERLAPPEDWINDOW);
  const HWND child = Create(WS_CHILD, parent, 1, WS_EX_NOPARENTNOTIFY);
  ASSERT_TRUE(child);
  // Creation and destruction would both notify the parent, so the empty list below covers the two.
  DestroyWindow(child);
  EXPECT_TRUE(log_.MessagesOf(parent, {WM_PARENTNOTIFY}).empty());
  DestroyWindow(parent);
}

TEST_F(WindowLifecycle, CreateAnsweringMinusOneDestroysTheWindowAndFails) {
  log_.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CREATE) return -1;
    return std::nullopt;
  });
  // Creation returns no handle, so the log is searched by message for whichever window it was.
  // WM_SHOWWINDOW is in the filter to prove that the window was not shown, in spite of WS_VISIBLE.
  EXPECT_EQ(Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
  const std::vector<UINT> tail{WM_CREATE, WM_DESTROY, WM_NCDESTROY};
  EXPECT_EQ(log_.Messages({WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_SHOWWINDOW}), tail);
}

TEST_F(WindowLifecycle, NcCreateAnsweringFalseFailsWithoutCreate) {
  log_.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_NCCREATE) return FALSE;
    return std::nullopt;
  });
  EXPECT_EQ(Create(WS_OVERLAPPEDWINDOW), nullptr);
  // Refusing this early skips WM_DESTROY as well, unlike a refusal in WM_CREATE: code that frees
  // in WM_DESTROY what it set up in WM_NCCREATE would not run.
  const std::vector<UINT> tail{WM_NCCREATE, WM_NCDESTROY};
  EXPECT_EQ(log_.Messages({WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}), tail);
}

TEST_F(WindowLifecycle, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  const HWND parent = Create(WS_OVERLAPPEDWINDOW);
  const HWND child = Create(WS_CHILD, parent, 1);
  const HWND grandchild = Create(WS_CHILD, child, 2);
  log_.Clear();
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> seen;
  for (const auto& entry : log_.Entries()) {
    if (entry.message == WM_DESTROY || entry.message == WM_NCDESTROY) seen.emplace_back(entry.hwnd, entry.message);
  }
  // WM_DESTROY runs down the tree, so a parent can still reach its children while handling it.
  // WM_NCDESTROY runs back up, so a parent's last message comes after those of its descendants.
  const std::vector<std::pair<HWND, UINT>> expected{
      {parent, WM_DESTROY},       {child, WM_DESTROY},    {grandchild, WM_DESTROY},
      {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY},  {parent, WM_NCDESTROY}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
}

// A window that frees the object behind a descendant or a later sibling from its own WM_DESTROY
// relies on that window being gone, with its WM_NCDESTROY sent, when DestroyWindow returns.
TEST_F(WindowLifecycle, NestedDestroyInsideATreeBeingDestroyedFinishesAtOnce) {
  // The values index the windows array below, so both must keep the same order.
  enum Role { kParent, kChild, kGrandchild, kSibling };
  struct NestedCase {
    const char* name;
    Role destroyer;
    Role victim;
    bool gone_on_return;  // false where the victim's own destruction is already under way
  };
  const NestedCase cases[] = {
      {"parent destroys its child", kParent, kChild, true},
      {"parent destroys its grandchild", kParent, kGrandchild, true},
      {"child destroys its later sibling", kChild, kSibling, true},
      {"grandchild destroys the dying parent", kGrandchild, kParent, false},
  };
  for (const NestedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND parent = Create(WS_OVERLAPPEDWINDOW);
    const HWND child = Create(WS_CHILD, parent, 1);
    const HWND grandchild = Create(WS_CHILD, child, 2);
    const HWND sibling = Create(WS_CHILD, parent, 3);
    const HWND windows[] = {parent, child, grandchild, sibling};
    log_.Clear();
    bool called = false;
    log_.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // Set before the nested call, called lets this branch run once, even if that call sends
      // further messages through the same handler.
      if (message != WM_DESTROY || window != windows[c.destroyer] || called) return std::nullopt;
      called = true;
      const HWND victim = windows[c.victim];
      // Destroying the parent that is already going still succeeds, but it cannot be finished on
      // return: the outer call has yet to send its WM_NCDESTROY.
      EXPECT_TRUE(DestroyWindow(victim));
      if (c.gone_on_return) {
        EXPECT_FALSE(IsWindow(victim));
        EXPECT_EQ(log_.MessagesOf(victim, {WM_DESTROY, WM_NCDESTROY}),
                  (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
        // The grandchild has to go along with the child that was destroyed.
        if (c.victim == kChild) EXPECT_FALSE(IsWindow(grandchild));
      }
      return 0;
    });
    ASSERT_TRUE(DestroyWindow(parent));
    // The handler refers to variables of this round, so it is removed before they go out of scope.
    log_.SetHandler(nullptr);
    EXPECT_TRUE(called);
    for (const HWND hwnd : windows) {
      EXPECT_FALSE(IsWindow(hwnd));
      // The comparison is exact: a window destroyed by the nested call must not get the pair a
      // second time when the outer call walks the tree.
      EXPECT_EQ(log_.MessagesOf(hwnd, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    }
  }
}

TEST_F(WindowLifecycle, OwnedWindowsGoBeforeTheirOwner) {
  const HWND owner = Create(WS_OVERLAPPEDWINDOW);
  // Without WS_CHILD the parent argument makes the other window the owner. GetParent reports an
  // owner too, for a popup.
  const HWND owned = Create(WS_POPUP, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);
  log_.Clear();
  DestroyWindow(owner);
  const auto entries = log_.Entries();
  ASSERT_FALSE(entries.empty());
  // The very first message of the call already goes to the owned window, so its destruction starts
  // before the owner hears anything.
  EXPECT_EQ(entries.front().hwnd, owned);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowLifecycle, ClassRegistryFollowsWindowsErrors) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"lifecycleLOG";  // the same name in another case
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  // The error is read directly after the failing call, since a later one may replace it.
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  // A child window needs a parent; the class itself is fine here.
  EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);

  // This window keeps the class in use, which makes unregistering fail. The lookups below also
  // need it.
  const HWND hwnd = Create(WS_POPUP);
  EXPECT_FALSE(UnregisterClassW(log_.ClassName().c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  // The BOOL result carries the class atom. The same atom must come from the window's class data
  // and serve in place of a name in FindWindowW, which also ignores the case of the title.
  const ATOM atom = static_cast<ATOM>(GetClassInfoExW(nullptr, L"LIFECYCLELOG", &info));
  EXPECT_NE(atom, 0);
  EXPECT_EQ(static_cast<ATOM>(GetClassLongPtrW(hwnd, GCW_ATOM)), atom);
  EXPECT_EQ(FindWindowW(MAKEINTATOM(atom), L"TITLE"), hwnd);
  DestroyWindow(hwnd);
}

// A subclass that counts what it sees and passes it on, as subclassing code does.
WNDPROC g_previous = nullptr;
// Counts messages other than WM_USER + 1, which the subclass marks by changing the answer instead.
int g_subclass_calls = 0;
LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Adding to the inner answer shows that both procedures took part: 7 from the log's handler
  // becomes 1007.
  if (message == WM_USER + 1) return 1000 + CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
  ++g_subclass_calls;
  return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowLifecycle, SubclassingChainsThroughCallWindowProc) {
  log_.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_USER + 1) return 7;
    return std::nullopt;
  });
  const HWND hwnd = Create(WS_POPUP);
  // The old procedure has to be stored before the next message arrives, because CountingProc
  // passes everything on to it.
  g_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  ASSERT_NE(g_previous, nullptr);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 0, 0), 1007);
  SetWindowTextW(hwnd, L"renamed");
  // Setting the text may bring more than one message, so this is a lower bound. The log must still
  // see WM_SETTEXT exactly once.
  EXPECT_GE(g_subclass_calls, 1);
  EXPECT_EQ(log_.MessagesOf(hwnd, {WM_SETTEXT}).size(), 1u);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
  // With the old procedure back in place, the answer is the handler's plain 7 again.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 0, 0), 7);
  DestroyWindow(hwnd);
}

TEST_F(WindowLifecycle, FieldsPropertiesAndStyleChanges) {
  const HWND hwnd = Create(WS_POPUP);
  // The call returns the previous value, which is 0 for a new window.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 1234);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);  // the class has no extra bytes

  EXPECT_TRUE(SetPropW(hwnd, L"AfxClosePending", reinterpret_cast<HANDLE>(5)));
  // Property names ignore case. The value is an opaque handle and is not followed as a pointer.
  EXPECT_EQ(GetPropW(hwnd, L"afxclosepending"), reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(RemovePropW(hwnd, L"AfxClosePending"), reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(GetPropW(hwnd, L"AfxClosePending"), nullptr);

  log_.Clear();
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
  const std::vector<UINT> style_messages{WM_STYLECHANGING, WM_STYLECHANGED};
  // The first message comes before the change and the second after it, within the SetWindowLongW
  // call.
  EXPECT_EQ(log_.MessagesOf(hwnd, style_messages), style_messages);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_BORDER, WS_BORDER);
  DestroyWindow(hwnd);
}

TEST_F(WindowLifecycle, ChildrenKeepCreationOrderAsZOrder) {
  const HWND parent = Create(WS_OVERLAPPEDWINDOW);
  const HWND first = Create(WS_CHILD, parent, 1);
  const HWND second = Create(WS_CHILD, parent, 2);
  const HWND third = Create(WS_CHILD, parent, 3);
  // New children go to the bottom of the order, so the first one created stays on top and the last
  // one is GW_HWNDLAST.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(third, GW_HWNDPREV), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDLAST), third);
  EXPECT_TRUE(IsChild(parent, third));
  EXPECT_EQ(GetAncestor(third, GA_ROOT), parent);
  EXPECT_EQ(GetAncestor(parent, GA_PARENT), GetDesktopWindow());
  std::vector<HWND> enumerated;
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM param) {
        // param carries the address of the vector, and TRUE asks for the next window.
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&enumerated));
  EXPECT_EQ(enumerated, (std::vector<HWND>{first, second, third}));
  // With HWND_TOP and no SWP_NOZORDER, this changes the order alone: the last child becomes the
  // first.
  SetWindowPos(third, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), third);
  DestroyWindow(parent);
}

// A CBT hook that refuses every new window.
LRESULT RefuseCreation(int code, WPARAM, LPARAM) { return code == HCBT_CREATEWND ? 1 : 0; }

// How a window is brought to handle a message: a click, a timer or a paint.
struct HandlerCase {
  const char* name;
  // The message in whose handler the window destroys itself.
  UINT message;
  // A plain function pointer, so the lambdas in the table cannot capture and get the window as an
  // argument.
  void (*provoke)(HWND hwnd);
};

TEST_F(WindowLifecycle, WindowMayDestroyItselfInsideItsOwnHandler) {
  const HandlerCase cases[] = {
      {"click", WM_LBUTTONDOWN, [](HWND) { kp::ui::null_host::Click(POINT{50, 60}); }},
      {"double click", WM_LBUTTONDOWN, [](HWND) { kp::ui::null_host::DoubleClick(POINT{50, 60}); }},
      {"key", WM_KEYDOWN,
       [](HWND hwnd) {
         SetFocus(hwnd);
         kp::ui::null_host::PressKey(VK_RETURN);
       }},
      {"timer", WM_TIMER,
       [](HWND hwnd) {
         SetTimer(hwnd, 1, 10, nullptr);
         // Three ticks would fit into 30 ms; the window is gone after the first.
         kp::ui::null_host::AdvanceClock(30);
       }},
      {"paint", WM_PAINT,
       [](HWND hwnd) {
         InvalidateRect(hwnd, nullptr, TRUE);
         kp::ui::null_host::PumpMessages();
       }},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND hwnd = Create(WS_POPUP | WS_VISIBLE);
    // Pending paints are handled first, so that the paint case counts the one it provokes itself.
    kp::ui::null_host::PumpMessages();
    log_.Clear();
    log_.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != c.message) return std::nullopt;
      PAINTSTRUCT ps{};
      // The window is destroyed between BeginPaint and EndPaint, so EndPaint has to cope with a
      // handle that is no longer a window.
      if (message == WM_PAINT) BeginPaint(window, &ps);
      EXPECT_TRUE(DestroyWindow(window));
      if (message == WM_PAINT) EndPaint(window, &ps);
      return 0;
    });
    c.provoke(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    const auto seen = log_.MessagesOf(hwnd);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), c.message), 1);
    EXPECT_EQ(seen.back(), static_cast<UINT>(WM_NCDESTROY));  // nothing reaches the handle afterwards
    // The handler reads the current case, and the next round creates its window before it sets a
    // new one.
    log_.SetHandler(nullptr);
  }
}

TEST_F(WindowLifecycle, DestroyingAWindowDropsWhatWasPostedToIt) {
  const HWND doomed = Create(WS_POPUP);
  const HWND other = Create(WS_POPUP);
  PostMessageW(doomed, WM_USER, 1, 0);
  PostMessageW(other, WM_USER, 2, 0);
  // The posts to the two windows alternate, so removal has to pick out single entries instead of
  // cutting the queue at one point.
  PostMessageW(doomed, WM_USER, 3, 0);
  DestroyWindow(doomed);
  std::vector<std::pair<HWND, WPARAM>> left;
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) left.emplace_back(msg.hwnd, msg.wParam);
  // No entry for the doomed window may appear, not even with a dead handle.
  EXPECT_EQ(left, (std::vector<std::pair<HWND, WPARAM>>{{other, 2}}));
  DestroyWindow(other);
}

TEST_F(WindowLifecycle, CbtHookCanRefuseCreation) {
  const HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
  EXPECT_EQ(Create(WS_POPUP), nullptr);
  // The hook covers the whole thread, so it is taken off as soon as the attempt is over.
  UnhookWindowsHookEx(hook);
  // The refusal comes before the first message: not even WM_GETMINMAXINFO or WM_NCCREATE is sent.
  EXPECT_TRUE(log_.Messages().empty());
}

TEST_F(WindowLifecycle, WindowsOfAnEndedThreadGoAway) {
  HWND orphan = nullptr;
  // A window belongs to the thread that created it. join waits for that thread to end and also
  // makes its write to orphan readable here.
  std::thread([&] { orphan = Create(WS_OVERLAPPEDWINDOW); }).join();
  ASSERT_NE(orphan, nullptr);
  EXPECT_FALSE(IsWindow(orphan));
  // Sending to a handle that is gone must return 0 at once and not wait for a thread that has
  // ended.
  EXPECT_EQ(SendMessageW(orphan, WM_NULL, 0, 0), 0);
}

}  // namespace
