// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop host with real windows on a virtual X server: pixels reach the screen, input
// from the desktop reaches the windows as Windows messages, and the message loop waits in
// the desktop's event processing.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/ui/bell.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/keys.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"
#include "tests/support/test_support.h"

namespace {

constexpr COLORREF kPaint = RGB(200, 30, 60);
constexpr UINT kTimerId = 7;

// What the test window received, besides what it painted.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

bool Logged(UINT message) {
  for (const Received& r : Log()) {
    if (r.message == message) return true;
  }
  return false;
}

LRESULT TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      HBRUSH brush = CreateSolidBrush(kPaint);
      RECT client{};
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_TIMER:
    case WM_APP:
      Log().push_back({message, wParam, lParam});
      return 0;
    case WM_SYSCOMMAND:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      Log().push_back({message, wParam, lParam});
      return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// A child window filled with the colour it is given in its user data.
LRESULT PatchWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &ps);
  return 0;
}

using desktop_test::DesktopWindowOf;
using desktop_test::kGiveUpMs;
using desktop_test::PumpUntil;

QColor ScreenColorAt(POINT screen) {
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, screen.x, screen.y, 1, 1);
  return shot.toImage().pixelColor(0, 0);
}

class DesktopHost : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = L"DesktopHostTestWindow";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
  }

  HWND Open(DWORD style = WS_OVERLAPPEDWINDOW) {
    window_ = CreateWindowExW(0, L"DesktopHostTestWindow", L"host test", style | WS_VISIBLE, 120, 90, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
    return window_;
  }

  // The window shown on the desktop and painted there.
  QWindow* OpenShown(DWORD style = WS_OVERLAPPEDWINDOW) {
    const HWND hwnd = Open(style);
    if (!hwnd) return nullptr;
    QWindow* window = nullptr;
    PumpUntil([&] {
      window = DesktopWindowOf(hwnd);
      return window && window->isExposed();
    });
    return window;
  }

  kp::ui::qt_host::Scope host_;
  HWND window_ = nullptr;
};

TEST_F(DesktopHost, AWindowsPaintReachesTheScreen) {
  ASSERT_NE(OpenShown(WS_POPUP), nullptr);
  POINT middle{120 + 150, 90 + 100};
  EXPECT_TRUE(PumpUntil([&] { return ScreenColorAt(middle) == QColor(200, 30, 60); }));
  POINT outside{120 + 310, 90 + 100};
  EXPECT_NE(ScreenColorAt(outside), QColor(200, 30, 60));

  const std::string path = (kelvo::test::MakeTempDir() / "screen.png").string();
  ASSERT_TRUE(kp::ui::qt_host::GrabScreenPng(path));
  const QImage grabbed(QString::fromStdString(path));
  ASSERT_FALSE(grabbed.isNull());
  EXPECT_EQ(grabbed.size(), QGuiApplication::primaryScreen()->geometry().size());
  EXPECT_EQ(grabbed.pixelColor(middle.x, middle.y), QColor(200, 30, 60));
}

// A child painted again reaches the screen at its own place, and only there.
TEST_F(DesktopHost, APartPaintedAgainReachesTheScreenInItsPlace) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PatchWindowProc;
  wc.lpszClassName = L"DesktopHostTestPatch";
  RegisterClassW(&wc);
  const HWND top = Open(WS_POPUP);
  const HWND patch = CreateWindowExW(0, L"DesktopHostTestPatch", L"", WS_CHILD | WS_VISIBLE, 100, 60, 40, 30, top,
                                     nullptr, nullptr, nullptr);
  ASSERT_NE(patch, nullptr);
  SetWindowLongPtrW(patch, GWLP_USERDATA, static_cast<LONG_PTR>(kPaint));
  const POINT inside{120 + 120, 90 + 75}, corner{120 + 2, 90 + 2}, beside{120 + 145, 90 + 75};
  ASSERT_TRUE(PumpUntil([&] { return ScreenColorAt(inside) == QColor(200, 30, 60); }));
  SetWindowLongPtrW(patch, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(20, 160, 90)));
  InvalidateRect(patch, nullptr, FALSE);
  EXPECT_TRUE(PumpUntil([&] { return ScreenColorAt(inside) == QColor(20, 160, 90); }));
  EXPECT_EQ(ScreenColorAt(corner), QColor(200, 30, 60));
  EXPECT_EQ(ScreenColorAt(beside), QColor(200, 30, 60));
}

TEST_F(DesktopHost, AWindowOfAnotherThreadPaintsThroughTheHostsThread) {
  // The other thread paints its window again and again before this thread reads anything;
  // what it presented shows once this thread runs the desktop's events.
  std::atomic<DWORD> painter_id{0};
  std::thread painter([&painter_id] {
    const HWND hwnd = CreateWindowExW(0, L"DesktopHostTestWindow", L"other thread", WS_POPUP | WS_VISIBLE, 500, 400,
                                      100, 80, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 200 && hwnd; ++i) {
      InvalidateRect(hwnd, nullptr, FALSE);
      UpdateWindow(hwnd);
    }
    painter_id = GetCurrentThreadId();
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    DestroyWindow(hwnd);
  });
  const POINT inside{550, 440};
  EXPECT_TRUE(PumpUntil([&] { return painter_id != 0 && ScreenColorAt(inside) == QColor(200, 30, 60); }));
  ASSERT_TRUE(PumpUntil([&] { return painter_id != 0; }));
  PostThreadMessageW(painter_id, WM_QUIT, 0, 0);
  painter.join();
}

TEST_F(DesktopHost, KeysArriveWithVirtualKeysAndTheLayoutsText) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  SetFocus(window_);
  struct Case {
    int qt_key;
    Qt::KeyboardModifiers modifiers;
    quint32 x_keycode;
    QString text;
    WPARAM vk;
    UINT scan;
    std::vector<wchar_t> chars;
  };
  const std::vector<Case> cases = {
      {Qt::Key_E, Qt::NoModifier, 26, QString::fromUtf8("\u00e9"), 'E', 0x12, {L'\u00e9'}},
      {Qt::Key_Exclam, Qt::ShiftModifier, 10, "!", '1', 0x02, {L'!'}},  // the digit row by position
      {Qt::Key_Udiaeresis, Qt::NoModifier, 34, QString::fromUtf8("\u00fc"), VK_OEM_4, 0x1A, {L'\u00fc'}},
      {Qt::Key_F5, Qt::NoModifier, 71, "", VK_F5, 0x3F, {}},
      {Qt::Key_Left, Qt::NoModifier, 113, "", VK_LEFT, 0x4B, {}},
      {Qt::Key_5, Qt::KeypadModifier, 84, "5", VK_NUMPAD5, 0x4C, {L'5'}},
      {Qt::Key_Dead_Circumflex, Qt::NoModifier, 34, "", VK_OEM_4, 0x1A, {}},
  };
  for (const Case& c : cases) {
    Log().clear();
    QKeyEvent press(QEvent::KeyPress, c.qt_key, c.modifiers, c.x_keycode, 0, 0, c.text);
    QKeyEvent release(QEvent::KeyRelease, c.qt_key, c.modifiers, c.x_keycode, 0, 0, c.text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
    ASSERT_TRUE(PumpUntil([] { return Logged(WM_KEYUP); })) << c.qt_key;
    desktop_test::DispatchQueued();  // the characters that translating the press made
    std::vector<wchar_t> chars;
    for (const Received& r : Log()) {
      if (r.message == WM_KEYDOWN) {
        EXPECT_EQ(r.wParam, c.vk) << c.qt_key;
        EXPECT_EQ((r.lParam >> 16) & 0xFF, static_cast<LPARAM>(c.scan)) << c.qt_key;
      }
      if (r.message == WM_CHAR) chars.push_back(static_cast<wchar_t>(r.wParam));
    }
    EXPECT_EQ(chars, c.chars) << c.qt_key;
  }
}

// The desktop can keep a modifier's release from the window (a window manager's Alt+F4 takes
// the keyboard until the keys are up): the next key that comes without the modifier finds it
// released first, and arrives as a plain key.
TEST_F(DesktopHost, AModifierTheNextKeyComesWithoutIsReleasedBeforeIt) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  SetFocus(window_);
  struct Case {
    int qt_key;
    Qt::KeyboardModifier modifier;
    quint32 x_keycode;
    UINT down, up;
    WPARAM vk;
  };
  const std::vector<Case> cases = {
      {Qt::Key_Alt, Qt::AltModifier, 64, WM_SYSKEYDOWN, WM_SYSKEYUP, VK_MENU},
      {Qt::Key_Control, Qt::ControlModifier, 37, WM_KEYDOWN, WM_KEYUP, VK_CONTROL},
      {Qt::Key_Shift, Qt::ShiftModifier, 50, WM_KEYDOWN, WM_KEYUP, VK_SHIFT},
  };
  const auto tabReleased = [] {
    return std::any_of(Log().begin(), Log().end(),
                       [](const Received& r) { return r.message == WM_KEYUP && r.wParam == VK_TAB; });
  };
  for (const Case& c : cases) {
    Log().clear();
    QKeyEvent held(QEvent::KeyPress, c.qt_key, c.modifier, c.x_keycode, 0, 0, "");
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, 23, 0, 0, "\t");
    QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, 23, 0, 0, "\t");
    QCoreApplication::sendEvent(window, &held);
    QCoreApplication::sendEvent(window, &tab);
    QCoreApplication::sendEvent(window, &tabUp);
    ASSERT_TRUE(PumpUntil(tabReleased)) << c.qt_key;
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const Received& r : Log()) {
      if (r.message != WM_CHAR && r.message != WM_SYSCOMMAND) keys.emplace_back(r.message, r.wParam);
    }
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {c.down, c.vk}, {c.up, c.vk}, {WM_KEYDOWN, VK_TAB}, {WM_KEYUP, VK_TAB}};
    EXPECT_EQ(keys, expected) << c.qt_key;
    EXPECT_EQ(GetKeyState(static_cast<int>(c.vk)) & 0x8000, 0) << c.qt_key;
  }
}

// Right Ctrl and right Alt carry the extended-key flag (bit 24 of lParam) that tells them from
// the left ones; the third-level shift of AltGr layouts is right Alt wherever its keycode is,
// and stays held through a key that comes with the desktop's AltGr state.
TEST_F(DesktopHost, RightHandModifiersAndAltGrAreExtendedKeys) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  SetFocus(window_);
  struct Case {
    int qt_key;
    Qt::KeyboardModifiers held;
    quint32 x_keycode;
    WPARAM vk;
    int sided_vk;
    bool extended;
  };
  const std::vector<Case> cases = {
      {Qt::Key_Control, Qt::ControlModifier, 37, VK_CONTROL, VK_LCONTROL, false},
      {Qt::Key_Control, Qt::ControlModifier, 105, VK_CONTROL, VK_RCONTROL, true},
      {Qt::Key_Alt, Qt::AltModifier, 64, VK_MENU, VK_LMENU, false},
      {Qt::Key_Alt, Qt::AltModifier, 108, VK_MENU, VK_RMENU, true},
      {Qt::Key_AltGr, Qt::GroupSwitchModifier, 108, VK_MENU, VK_RMENU, true},
      {Qt::Key_AltGr, Qt::GroupSwitchModifier, 92, VK_MENU, VK_RMENU, true},
  };
  const auto tabPressed = [] {
    return std::any_of(Log().begin(), Log().end(), [](const Received& r) { return r.wParam == VK_TAB; });
  };
  for (const Case& c : cases) {
    Log().clear();
    QKeyEvent press(QEvent::KeyPress, c.qt_key, c.held, c.x_keycode, 0, 0, "");
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, c.held, 23, 0, 0, "\t");
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &tab);
    ASSERT_TRUE(PumpUntil(tabPressed)) << c.qt_key << " " << c.x_keycode;
    ASSERT_FALSE(Log().empty());
    const Received& down = Log().front();
    EXPECT_EQ(down.wParam, c.vk) << c.x_keycode;
    EXPECT_EQ((down.lParam >> 24) & 1, c.extended ? 1 : 0) << c.x_keycode;
    EXPECT_NE(GetAsyncKeyState(c.sided_vk) & 0x8000, 0) << c.x_keycode << ": held through the next key";
    QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, c.held, 23, 0, 0, "\t");
    QKeyEvent release(QEvent::KeyRelease, c.qt_key, Qt::NoModifier, c.x_keycode, 0, 0, "");
    QCoreApplication::sendEvent(window, &tabUp);
    QCoreApplication::sendEvent(window, &release);
    ASSERT_TRUE(PumpUntil([&] { return (GetAsyncKeyState(c.sided_vk) & 0x8000) == 0; })) << c.x_keycode;
    desktop_test::DispatchQueued();
  }
}

// A key held on the desktop repeats as further presses, each saying the key was down before,
// and is released once: the X server is asked to send no release between the repeats, which
// Qt could take for the key let go when the press behind it has not arrived yet.
TEST_F(DesktopHost, AHeldKeyRepeatsAsPressesAloneUntilItIsLetGo) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  SetFocus(window_);
  EXPECT_TRUE(kp::ui::qt_host::KeysRepeatAsPressesAlone());

  Log().clear();
  RECT frame{};
  GetWindowRect(window_, &frame);
  const std::string at = std::to_string((frame.left + frame.right) / 2) + " " + std::to_string((frame.top + frame.bottom) / 2);
  ASSERT_EQ(std::system(("xdotool mousemove " + at + " keydown a").c_str()), 0);
  const auto presses = [] {
    return std::count_if(Log().begin(), Log().end(),
                         [](const Received& r) { return r.message == WM_KEYDOWN && r.wParam == 'A'; });
  };
  // The server's repeat starts after its delay and goes on at its rate.
  const bool repeated = PumpUntil([&] { return presses() >= 3; });
  ASSERT_EQ(std::system("xdotool keyup a"), 0);
  ASSERT_TRUE(repeated);
  ASSERT_TRUE(PumpUntil([] { return Logged(WM_KEYUP); }));
  desktop_test::DispatchQueued();
  std::vector<Received> keys;
  std::copy_if(Log().begin(), Log().end(), std::back_inserter(keys),
               [](const Received& r) { return (r.message == WM_KEYDOWN || r.message == WM_KEYUP) && r.wParam == 'A'; });
  ASSERT_GE(keys.size(), 4u);
  constexpr LPARAM kWasDown = LPARAM{1} << 30;
  EXPECT_EQ(keys.front().lParam & kWasDown, 0);
  for (size_t i = 1; i + 1 < keys.size(); ++i) {
    EXPECT_EQ(keys[i].message, static_cast<UINT>(WM_KEYDOWN)) << i;
    EXPECT_EQ(keys[i].lParam & kWasDown, kWasDown) << i;
  }
  EXPECT_EQ(keys.back().message, static_cast<UINT>(WM_KEYUP));
}

TEST_F(DesktopHost, AClickArrivesAtItsClientPoint) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  POINT client_origin{0, 0};
  ClientToScreen(window_, &client_origin);
  const QPointF global(client_origin.x + 40, client_origin.y + 25);
  const QPointF local = global - QPointF(window->geometry().topLeft());
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &press);
  QCoreApplication::sendEvent(window, &release);
  ASSERT_TRUE(PumpUntil([] { return Logged(WM_LBUTTONUP); }));
  for (const Received& r : Log()) {
    if (r.message != WM_LBUTTONDOWN && r.message != WM_LBUTTONUP) continue;
    EXPECT_EQ(GET_X_LPARAM(r.lParam), 40);
    EXPECT_EQ(GET_Y_LPARAM(r.lParam), 25);
  }
  EXPECT_TRUE(Logged(WM_LBUTTONDOWN));
}

TEST_F(DesktopHost, AMoveByTheWindowManagerReachesTheCore) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  window->setPosition(200, 150);  // as a window manager moves it
  RECT rect{};
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(window_, &rect);
    return rect.left == 200 && rect.top == 150;
  }));
  EXPECT_EQ(rect.right - rect.left, 300);
  // The core's own moves reach the desktop and stay.
  SetWindowPos(window_, nullptr, 60, 70, 320, 210, SWP_NOZORDER);
  desktop_test::DispatchQueued();
  EXPECT_EQ(window->geometry(), QRect(60, 70, 320, 210));
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.left, 60);
}

// The window manager gives the desktop window new states (no window manager runs here: its
// notification is sent as it would arrive).
void DesktopSets(QWindow& window, Qt::WindowStates states) {
  const Qt::WindowStates before = window.windowStates();
  window.setWindowStates(states);
  QWindowStateChangeEvent change(before);
  QCoreApplication::sendEvent(&window, &change);
}

TEST_F(DesktopHost, TheMaximisedStateIsSharedWithTheDesktop) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  ShowWindow(window_, SW_MAXIMIZE);
  desktop_test::DispatchQueued();
  EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowMaximized));
  ShowWindow(window_, SW_RESTORE);
  desktop_test::DispatchQueued();
  EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowMaximized));
  // The window manager maximises and restores it.
  DesktopSets(*window, Qt::WindowMaximized);
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(window_) != FALSE; }));
  RECT rect{};
  GetWindowRect(window_, &rect);
  EXPECT_GT(rect.right - rect.left, 300) << "the core's maximised place";
  DesktopSets(*window, Qt::WindowNoState);
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(window_) == FALSE; }));
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.right - rect.left, 300) << "the normal place again";
}

// Full screen and the top-most band become the desktop window's states (the window manager's
// view of them is checked under a real manager by the window-manager program); while full
// screen the desktop window keeps the place the manager gives it.
TEST_F(DesktopHost, FullScreenAndTopMostBecomeTheDesktopWindowsStates) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  const LONG style = GetWindowLongW(window_, GWL_STYLE);
  const std::vector<kp::ui::HostScreen> screens = kp::ui::HostScreens();
  ASSERT_FALSE(screens.empty());
  const RECT screen = screens[0].monitor;
  SetWindowLongW(window_, GWL_STYLE, style & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME));
  SetWindowPos(window_, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
               screen.bottom - screen.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);
  desktop_test::DispatchQueued();
  EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowFullScreen));
  EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
  // The desktop takes full screen away; the core's next placement over the screen gives it back.
  DesktopSets(*window, Qt::WindowNoState);
  desktop_test::DispatchQueued();
  SetWindowPos(window_, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
               screen.bottom - screen.top, SWP_NOACTIVATE);
  desktop_test::DispatchQueued();
  EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowFullScreen)) << "given again after the desktop took it";
  SetWindowLongW(window_, GWL_STYLE, style);
  SetWindowPos(window_, HWND_NOTOPMOST, 60, 70, 320, 210, SWP_FRAMECHANGED | SWP_NOACTIVATE);
  desktop_test::DispatchQueued();
  EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowFullScreen));
  EXPECT_FALSE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window->geometry(), QRect(60, 70, 320, 210)) << "the normal place again";
}

// A top-level window's region shapes its desktop window; no region shows all of it.
TEST_F(DesktopHost, TheWindowsRegionShapesTheDesktopWindow) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  const HRGN shape = CreateRectRgn(0, 0, 100, 50);
  const HRGN more = CreateRectRgn(20, 50, 60, 80);
  CombineRgn(shape, shape, more, RGN_OR);
  DeleteObject(more);
  SetWindowRgn(window_, shape, TRUE);
  desktop_test::DispatchQueued();
  EXPECT_EQ(window->mask(), QRegion(0, 0, 100, 50) + QRegion(20, 50, 40, 30));
  SetWindowRgn(window_, nullptr, TRUE);
  desktop_test::DispatchQueued();
  EXPECT_TRUE(window->mask().isEmpty());
}

TEST_F(DesktopHost, TheWindowsIconBecomesTheDesktopWindowsIcon) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  std::vector<uint32_t> pixels(32 * 32, 0xFF2050A0u);
  const HBITMAP colour = CreateBitmap(32, 32, 1, 32, pixels.data());
  const HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
  ICONINFO parts{TRUE, 0, 0, mask, colour};
  const HICON icon = CreateIconIndirect(&parts);
  DeleteObject(colour);
  DeleteObject(mask);
  ASSERT_NE(icon, nullptr);
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  desktop_test::DispatchQueued();
  ASSERT_FALSE(window->icon().isNull());
  const QImage shown = window->icon().pixmap(32, 32).toImage();
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(0x20, 0x50, 0xA0));
  SendMessageW(window_, WM_SETICON, ICON_BIG, 0);
  desktop_test::DispatchQueued();
  EXPECT_TRUE(window->icon().isNull());
  DestroyIcon(icon);
}

// A minimum track size that a window answers once it wants one (as a frame does once placed).
LRESULT MinimumWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETMINMAXINFO && GetPropW(hwnd, L"minimum")) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{400, 300};
    return 0;
  }
  return TestWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DesktopHost, TheTitleAndTheMinimumSizeReachTheDesktopWindow) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title(), QStringLiteral("host test"));
  SetWindowTextW(window_, L"Renamed \u00e9t\u00e9");
  desktop_test::DispatchQueued();
  EXPECT_EQ(window->title(), QString::fromWCharArray(L"Renamed \u00e9t\u00e9"));
  // The limit the window answers reaches the desktop when its frame changes, not before.
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MinimumWindowProc));
  SetPropW(window_, L"minimum", reinterpret_cast<HANDLE>(1));
  desktop_test::DispatchQueued();
  EXPECT_LT(window->minimumSize().width(), 400);
  SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  desktop_test::DispatchQueued();
  EXPECT_EQ(window->minimumSize(), QSize(400, 300));
  RemovePropW(window_, L"minimum");
}

TEST_F(DesktopHost, AWindowWithoutFrameOverAWholeScreenIsFullScreenToTheDesktop) {
  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const LONG_PTR framed = GetWindowLongPtrW(window_, GWL_STYLE);
  SetWindowLongPtrW(window_, GWL_STYLE, framed & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME));
  SetWindowPos(window_, nullptr, screen.x(), screen.y(), screen.width(), screen.height(),
               SWP_FRAMECHANGED | SWP_NOZORDER);
  desktop_test::DispatchQueued();
  EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowFullScreen));
  // Framed again and smaller, it is an ordinary window.
  SetWindowLongPtrW(window_, GWL_STYLE, framed);
  SetWindowPos(window_, nullptr, 120, 90, 300, 200, SWP_FRAMECHANGED | SWP_NOZORDER);
  desktop_test::DispatchQueued();
  EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowFullScreen));
}

// The keyboard's bell settings as the X server holds them: pitch and duration.
std::pair<int, int> BellSettings() {
  xcb_connection_t* const connection =
      qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  xcb_get_keyboard_control_reply_t* const reply =
      xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr);
  if (!reply) return {-1, -1};
  const std::pair<int, int> settings{reply->bell_pitch, reply->bell_duration};
  std::free(reply);
  return settings;
}

TEST_F(DesktopHost, ABeepRingsTheBellAndKeepsTheUsersBellSettings) {
  const std::pair<int, int> before = BellSettings();
  ASSERT_NE(before.first, -1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Beep(1500, 40));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  EXPECT_EQ(BellSettings(), before);
}

TEST_F(DesktopHost, APressOnTheCaptionOrABorderAsksToMoveOrSize) {
  ASSERT_NE(OpenShown(), nullptr);
  const struct {
    WPARAM hit;
    WPARAM command;
  } cases[] = {{HTCAPTION, SC_MOVE | HTCAPTION}, {HTBOTTOMRIGHT, SC_SIZE | 8}, {HTLEFT, SC_SIZE | 1}, {HTCLIENT, 0}};
  for (const auto& c : cases) {
    Log().clear();
    DefWindowProcW(window_, WM_NCLBUTTONDOWN, c.hit, MAKELPARAM(200, 100));
    if (c.command) {
      ASSERT_EQ(Log().size(), 1u) << c.hit;
      EXPECT_EQ(Log()[0].wParam, c.command);
    } else {
      EXPECT_TRUE(Log().empty());
    }
  }
}

TEST_F(DesktopHost, PopupsAndToolWindowsGetTheirKindOfDesktopWindow) {
  QWindow* const owner = OpenShown();
  ASSERT_NE(owner, nullptr);
  const struct {
    DWORD style;
    DWORD ex_style;
    Qt::WindowType type;
    bool takes_focus;
    bool on_top;
  } cases[] = {
      // A pop-up (a menu level, a tip, a drop-down list) shows outside the window manager.
      {WS_POPUP, 0, Qt::ToolTip, false, false},
      {WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, Qt::ToolTip, false, true},
      {WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOPMOST, Qt::ToolTip, false, true},
      // A popup with a caption or a sizing frame is a window the manager moves and focuses.
      {WS_POPUP | WS_CAPTION, 0, Qt::Tool, true, false},
      {WS_POPUP | WS_THICKFRAME, 0, Qt::Tool, true, false},
      {WS_OVERLAPPED | WS_CAPTION, WS_EX_TOOLWINDOW, Qt::Tool, true, false},
  };
  int offset = 0;
  for (const auto& c : cases) {
    offset += 10;
    const HWND popup = CreateWindowExW(c.ex_style, L"DesktopHostTestWindow", L"popup", c.style | WS_VISIBLE,
                                       400 + offset, 300 + offset, 80, 60, window_, nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    QWindow* window = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (window = DesktopWindowOf(popup)) != nullptr; }));
    EXPECT_EQ(window->type(), c.type) << c.style << " " << c.ex_style;
    EXPECT_EQ(!window->flags().testFlag(Qt::WindowDoesNotAcceptFocus), c.takes_focus);
    EXPECT_EQ(window->flags().testFlag(Qt::WindowStaysOnTopHint), c.on_top);
    EXPECT_EQ(window->transientParent(), owner);
    DestroyWindow(popup);
  }
}

// The desktop windows of the root, bottom first, as the X server stacks them.
std::vector<xcb_window_t> StackedWindows() {
  xcb_connection_t* const connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_query_tree_reply_t* const reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
  std::vector<xcb_window_t> stacked;
  if (!reply) return stacked;
  const xcb_window_t* const children = xcb_query_tree_children(reply);
  stacked.assign(children, children + xcb_query_tree_children_length(reply));
  std::free(reply);
  return stacked;
}

// Whether the desktop stacks `upper`'s window over `lower`'s.
bool StackedOver(HWND upper, HWND lower) {
  const std::vector<xcb_window_t> stacked = StackedWindows();
  const auto at = [&](HWND hwnd) {
    QWindow* const window = DesktopWindowOf(hwnd);
    return window ? std::find(stacked.begin(), stacked.end(), static_cast<xcb_window_t>(window->winId())) : stacked.end();
  };
  return at(upper) != stacked.end() && at(lower) != stacked.end() && at(upper) > at(lower);
}

// A window placed at the top of its band goes over the others on the desktop too, also when
// it was made and shown before them.
TEST_F(DesktopHost, AWindowPlacedOnTopIsStackedOverTheOthers) {
  const auto popup = [](int x, DWORD ex_style) {
    return CreateWindowExW(ex_style, L"DesktopHostTestWindow", L"popup", WS_POPUP | WS_VISIBLE, x, 100, 120, 80,
                           nullptr, nullptr, nullptr, nullptr);
  };
  for (const HWND insert_after : {HWND_TOP, HWND_TOPMOST}) {
    const HWND first = popup(100, WS_EX_NOACTIVATE), second = popup(150, 0);
    ASSERT_TRUE(PumpUntil([&] { return StackedOver(second, first); })) << "made later, stacked higher";
    SetWindowPos(first, insert_after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return StackedOver(first, second); }));
    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    desktop_test::DispatchQueued();
    EXPECT_TRUE(StackedOver(first, second)) << "SWP_NOZORDER keeps the order";
    DestroyWindow(first);
    DestroyWindow(second);
  }
}

TEST_F(DesktopHost, ScreensAndCursorShapesComeFromTheDesktop) {
  const std::vector<kp::ui::HostScreen> screens = kp::ui::HostScreens();
  ASSERT_FALSE(screens.empty());
  EXPECT_TRUE(screens[0].primary);
  EXPECT_EQ(screens[0].monitor.right - screens[0].monitor.left, 1280);  // the virtual server's screen
  EXPECT_EQ(screens[0].monitor.bottom - screens[0].monitor.top, 1024);
  EXPECT_GT(screens[0].dpi, 0);

  QWindow* const window = OpenShown();
  ASSERT_NE(window, nullptr);
  const struct {
    LPCWSTR id;
    Qt::CursorShape shape;
  } cases[] = {{IDC_IBEAM, Qt::IBeamCursor}, {IDC_SIZEWE, Qt::SizeHorCursor}, {IDC_HAND, Qt::PointingHandCursor},
               {IDC_ARROW, Qt::ArrowCursor}};
  for (const auto& c : cases) {
    SetCursor(LoadCursorW(nullptr, c.id));
    EXPECT_EQ(window->cursor().shape(), c.shape);
  }
  SetCursor(nullptr);
  EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);
}

// The serial of the cursor the X server shows now, read through its XFIXES extension; 0 when
// it cannot tell.
uint32_t ShownCursorSerial(xcb_connection_t* x) {
  xcb_xfixes_get_cursor_image_reply_t* reply =
      xcb_xfixes_get_cursor_image_reply(x, xcb_xfixes_get_cursor_image(x), nullptr);
  const uint32_t serial = reply ? reply->cursor_serial : 0;
  free(reply);
  return serial;
}

// A window shows the desktop's cursor until the pointer first enters it: it has none of its
// own while it appears. The pointer's entry gives it the core's, which the server shows from
// then on.
TEST_F(DesktopHost, AWindowShowsTheDesktopsCursorUntilThePointerFirstEntersIt) {
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> x(xcb_connect(nullptr, nullptr),
                                                                           xcb_disconnect);
  ASSERT_FALSE(xcb_connection_has_error(x.get()));
  free(xcb_xfixes_query_version_reply(x.get(), xcb_xfixes_query_version(x.get(), 4, 0), nullptr));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
  xcb_warp_pointer(x.get(), XCB_NONE, root, 0, 0, 0, 0, 5, 5);  // away from the window to come
  const uint32_t desktop = ShownCursorSerial(x.get());
  ASSERT_NE(desktop, 0u);
  ASSERT_NE(OpenShown(WS_POPUP), nullptr);
  // The server shows what the window has as the pointer enters, before the host hears of it.
  xcb_warp_pointer(x.get(), XCB_NONE, root, 0, 0, 0, 0, 200, 150);
  EXPECT_EQ(ShownCursorSerial(x.get()), desktop) << "the window had a cursor before the pointer entered it";
  EXPECT_TRUE(PumpUntil([&] { return ShownCursorSerial(x.get()) != desktop; }))
      << "the core's cursor never showed over the window";
}

// The pointer moves between a post and its read: the message keeps the position of its post,
// however often it is looked at, and the position known to other threads is the newer one.
TEST_F(DesktopHost, APostedMessageCarriesThePointersPositionAtItsPost) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(SetCursorPos(200, 150));
  ASSERT_TRUE(PostMessageW(window_, WM_APP, 1, 0));
  ASSERT_TRUE(SetCursorPos(400, 300));
  MSG peeked{};
  ASSERT_TRUE(PeekMessageW(&peeked, window_, WM_APP, WM_APP, PM_NOREMOVE));
  MSG read{};
  ASSERT_GT(GetMessageW(&read, window_, WM_APP, WM_APP), 0);
  for (const POINT& at : {peeked.pt, read.pt}) {
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(at.y, 150);
  }
  EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(200, 150)));
  POINT elsewhere{};
  std::thread([&elsewhere] { GetCursorPos(&elsewhere); }).join();
  EXPECT_EQ(elsewhere.x, 400);
  EXPECT_EQ(elsewhere.y, 300);
}

TEST_F(DesktopHost, APostFromAnotherThreadWakesTheBlockedLoop) {
  ASSERT_NE(Open(), nullptr);
  const HWND target = window_;
  // The poster waits a little, so that the loop is asleep in the desktop's dispatcher.
  std::thread poster([target] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PostMessageW(target, WM_APP, 5, 0);
  });
  // Nothing but the post wakes the loop before the time to give up.
  PumpUntil([] { return Logged(WM_APP); }, kGiveUpMs);
  poster.join();
  ASSERT_TRUE(Logged(WM_APP));
  EXPECT_EQ(Log().back().wParam, 5u);
}

TEST_F(DesktopHost, ATimerFiresWhileTheLoopWaits) {
  ASSERT_NE(Open(), nullptr);
  const uint64_t start = kp::ui::HostNowMs();
  SetTimer(window_, kTimerId, 100, nullptr);
  PumpUntil([] { return Logged(WM_TIMER); }, kGiveUpMs);
  KillTimer(window_, kTimerId);
  EXPECT_GE(kp::ui::HostNowMs() - start, 100u);
}

// The dialog presses Escape on the desktop once its own loop runs.
INT_PTR EscapingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetTimer(dialog, kTimerId, 50, nullptr);
      return TRUE;
    case WM_TIMER: {
      QWindow* const window = DesktopWindowOf(dialog);
      if (!window) return TRUE;  // not on the desktop yet
      KillTimer(dialog, kTimerId);
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0, "\x1b");
      QCoreApplication::sendEvent(window, &press);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 77);
      return TRUE;
    default: return FALSE;
  }
}

TEST_F(DesktopHost, AModalDialogRunsItsLoopInsideTheDesktopsEvents) {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  spec.x = 20;
  spec.y = 20;
  spec.cx = 160;
  spec.cy = 80;
  spec.title = L"Modal";
  kp::ui::DialogItemSpec ok;
  ok.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
  ok.x = 50;
  ok.y = 50;
  ok.cx = 50;
  ok.cy = 14;
  ok.id = IDOK;
  ok.class_name = L"Button";
  ok.title = L"OK";
  spec.items.push_back(ok);
  ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  const std::vector<std::byte> bytes = kp::ui::DialogTemplateBytes(spec);
  const INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                                                 EscapingDialog, 0);
  EXPECT_EQ(result, 77);
}

}  // namespace
