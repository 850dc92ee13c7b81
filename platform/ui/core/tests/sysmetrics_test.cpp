// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/ui/monitor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

// Checks GetSystemMetrics and SystemParametersInfoW against each other and against the primary
// monitor, then the system colour brushes and the screen saver switch. Many expectations are
// relations between two queries, so they hold for whatever screen the host reports; the fixed
// numbers are the classic defaults. Settings written through SystemParametersInfoW outlast the
// test that writes them, so a test that changes one ends by putting it back or by leaving it
// switched on. Change notices are seen through a window procedure that fills a global list, screen
// saver requests through a substitute window host.
TEST(SystemMetrics, ScreenSizesFollowThePrimaryMonitor) {
  MONITORINFO info{sizeof info, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), info.rcMonitor.right - info.rcMonitor.left);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), info.rcMonitor.bottom - info.rcMonitor.top);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CXSCREEN));
  // The full-screen client height is the work area less one caption: a work area 560 high with a
  // caption metric of 23 gives 537.
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN),
            info.rcWork.bottom - info.rcWork.top - GetSystemMetrics(SM_CYCAPTION));
}

TEST(SystemMetrics, ScrollBarSizesMatchTheNonClientMetrics) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), metrics.iScrollWidth);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), metrics.iScrollHeight);
  EXPECT_EQ(GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(GetSystemMetrics(SM_CYVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
  // The menu and caption metrics count one pixel more than the structure's heights, so an
  // iMenuHeight of 19 is reported as 20.
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), metrics.iMenuHeight + 1);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), metrics.iCaptionHeight + 1);
  // A negative lfHeight asks for a character height rather than a cell height; the two bounds
  // accept -99 to -1.
  EXPECT_GT(metrics.lfMessageFont.lfHeight, -100);
  EXPECT_LT(metrics.lfMessageFont.lfHeight, 0);
  EXPECT_NE(metrics.lfMenuFont.lfFaceName[0], L'\0');
}

TEST(SystemMetrics, ClassicSizesAt96Dpi) {
  // The last two rows are indexes that name no metric, and these must yield 0.
  const struct {
    int index;
    int value;
  } cases[] = {
      {SM_CXBORDER, 1},  {SM_CYBORDER, 1},  {SM_CXEDGE, 2},      {SM_CYEDGE, 2},      {SM_CXICON, 32},
      {SM_CYICON, 32},   {SM_CXSMICON, 16}, {SM_CYSMICON, 16},   {SM_CXDRAG, 4},      {SM_CYDRAG, 4},
      {SM_CXMENUCHECK, 13}, {SM_CYMENUCHECK, 13}, {SM_MOUSEPRESENT, 1}, {12345, 0}, {-1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

TEST(SystemParameters, NonClientMetricsTakeTheOldAndTheWindowsSizes) {
  // Four sizes are accepted: the structure as declared here, the same cut off before
  // iPaddedBorderWidth, and the fixed pair 500 and 504, which differ by that one 4-byte field.
  for (const UINT size : {UINT{sizeof(NONCLIENTMETRICSW)}, UINT{offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth)},
                          UINT{500}, UINT{504}}) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = size;
    // 77 is a marker: a layout that includes the field overwrites it with 0, a shorter one must
    // leave it at 77.
    metrics.iPaddedBorderWidth = 77;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &metrics, 0)) << size;
    // The caller's size comes back as given, not replaced by the size of the full structure.
    EXPECT_EQ(metrics.cbSize, size);
    EXPECT_EQ(metrics.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
    // The layout without the padded border leaves that field alone.
    const bool old_layout = size == 500 || size == offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    EXPECT_EQ(metrics.iPaddedBorderWidth, old_layout ? 77 : 0) << size;
  }
  NONCLIENTMETRICSW wrong{};
  // Both size arguments say 100, so the call is refused for the size itself and not because the
  // two disagree.
  wrong.cbSize = 100;
  SetLastError(0);
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 100, &wrong, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(SystemParameters, SettingNonClientMetricsChangesTheScrollBarMetrics) {
  NONCLIENTMETRICSW saved{};
  saved.cbSize = sizeof saved;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0));
  // Starting from a copy of the current values keeps every field but the scroll width unchanged
  // when the structure is written back.
  NONCLIENTMETRICSW wider = saved;
  wider.iScrollWidth = 25;
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof wider, &wider, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 25);
  EXPECT_EQ(GetSystemMetrics(SM_CXHTHUMB), 25);
  // The checks above are EXPECTs, which do not leave the test, so this restore still runs when one
  // of them fails.
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), saved.iScrollWidth);
}

TEST(SystemParameters, SimpleValues) {
  UINT value = 0;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &value, 0));
  EXPECT_EQ(value, 400u);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &value, 0));
  EXPECT_EQ(value, 3u);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  MONITORINFO info{sizeof info, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  EXPECT_TRUE(EqualRect(&work, &info.rcWork));

  BOOL active = FALSE;
  // Setting passes the new state in the second argument with no pointer, while getting writes
  // through the pointer. Going off first and on last leaves the screen saver active for later
  // tests.
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_FALSE(active);
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active);

  SetLastError(0);
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The output pointer is valid here, so the failure comes from the unknown action alone.
  EXPECT_FALSE(SystemParametersInfoW(0xBEEF, 0, &value, 0));
}

// Nothing empties this list, so a second test using it would have to clear it first.
std::vector<WPARAM> g_setting_changes;

// Keeps only the wParam of WM_SETTINGCHANGE, which holds the SPI_ action. Everything still goes on
// to DefWindowProcW, without which window creation would fail.
LRESULT SettingWatcherProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE) g_setting_changes.push_back(wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(SystemParameters, ChangesAreAnnouncedWhenAsked) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = SettingWatcherProc;
  window_class.lpszClassName = L"SettingWatcher";
  RegisterClassExW(&window_class);
  // The notice is addressed to top-level windows, hence a popup without a parent; it need not be
  // visible.
  const HWND watcher = CreateWindowExW(0, L"SettingWatcher", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                       nullptr);
  ASSERT_NE(watcher, nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, SPIF_SENDCHANGE));
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_TRUE(g_setting_changes.empty());  // reading and quiet changes announce nothing
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, SPIF_SENDCHANGE));
  // Comparing the whole list proves exactly one notice. No message loop runs in between, so the
  // notice must have been delivered before the call returned.
  EXPECT_EQ(g_setting_changes, std::vector<WPARAM>{SPI_SETNONCLIENTMETRICS});
  DestroyWindow(watcher);
}

TEST(SystemColors, BrushesPaintTheSystemColourAndSurviveDeletion) {
  for (const int index : {COLOR_BTNFACE, COLOR_WINDOW, COLOR_HIGHLIGHT, COLOR_SCROLLBAR}) {
    const HBRUSH brush = GetSysColorBrush(index);
    ASSERT_NE(brush, nullptr);
    // Repeated calls hand out the same brush, so callers share it and do not own it.
    EXPECT_EQ(GetSysColorBrush(index), brush);
    LOGBRUSH description{};
    ASSERT_EQ(GetObjectW(brush, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.lbColor, GetSysColor(index));
  }
  // Deleting a shared brush must have no effect, as other callers may still hold the handle; the
  // next query must still describe it.
  DeleteObject(GetSysColorBrush(COLOR_WINDOW));
  LOGBRUSH description{};
  EXPECT_EQ(GetObjectW(GetSysColorBrush(COLOR_WINDOW), sizeof description, &description),
            static_cast<int>(sizeof description));
  // Index 25 is a gap inside the range of system colours, while the next two lie just below and
  // just above it.
  EXPECT_EQ(GetSysColorBrush(25), nullptr);
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_MENUBAR + 1), nullptr);
}

// A host that records what the core asks of the desktop's screen saver.
class ScreenSaverHost final : public kp::ui::WindowHost {
 public:
  std::vector<kp::ui::HostScreen> Screens() override { return {{{0, 0, 800, 600}, {0, 0, 800, 600}, 96, true}}; }
  uint64_t NowMs() override { return 0; }
  POINT CursorPos() override { return {}; }
  void SetCursorPos(POINT) override {}
  void SetCursorShape(HCURSOR) override {}
  void TopLevelCreated(HWND) override {}
  void TopLevelMoved(HWND, const RECT&) override {}
  void TopLevelShown(HWND, bool) override {}
  void TopLevelDestroyed(HWND) override {}
  void Present(HWND, const RECT&) override {}
  // Appends each request instead of keeping the latest state, so that a repeated request would
  // show up as an extra entry.
  void InhibitScreenSaver(bool inhibit) override { requests.push_back(inhibit); }

  std::vector<bool> requests;
};

TEST(SystemMetrics, TurningTheScreenSaverOffInhibitsItOnceUntilItIsTurnedOn) {
  ScreenSaverHost host;
  // The substitute is a local object, so the previous host has to be kept and put back before the
  // test ends.
  kp::ui::WindowHost* const previous = kp::ui::SetWindowHost(&host);
  // Only a change of state reaches the host, with the sense inverted: off sends true, the second
  // off nothing, on sends false, the second on nothing, then off and on send true and false. The
  // first entry relies on the screen saver being active beforehand.
  const UINT steps[] = {FALSE, FALSE, TRUE, TRUE, FALSE, TRUE};
  for (const UINT active : steps) ASSERT_TRUE(SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active, nullptr, 0));
  EXPECT_EQ(host.requests, (std::vector<bool>{true, false, true, false}));
  BOOL active = FALSE;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active);
  kp::ui::SetWindowHost(previous);
}

}  // namespace
