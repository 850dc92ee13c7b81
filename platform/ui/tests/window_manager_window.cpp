// SPDX-License-Identifier: GPL-3.0-or-later
// A real window under a window manager (openbox): made full screen it covers the screen with
// the manager's full-screen and above states and leaves them again, also from and back to
// maximized; maximized it is sized once, at the manager's work area; put in the top-most band
// it is above; moved and sized from the keyboard through the X server; then a message box with
// an icon and an edit's balloon tip, each photographed.
// The manager's view is read with xprop and xwininfo. Arguments: the screenshot path; the
// full-screen, message-box and balloon pictures go beside it with those words added to its name.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/keys.h"
#include "platform/ui/monitor.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"
#include "tests/support/window_manager.h"

namespace {

constexpr wchar_t kTitle[] = L"Kelvo window manager test";
constexpr char kTitleUtf8[] = "Kelvo window manager test";
constexpr wchar_t kBoxCaption[] = L"Export";
constexpr UINT_PTR kScriptTimer = 1;
constexpr UINT kOpenBox = WM_APP + 1;
constexpr int kMinColours = 8;
constexpr RECT kNormal{100, 100, 580, 420};

HWND g_window = nullptr;
HWND g_edit = nullptr;
int g_size_moves = 0;  // WM_EXITSIZEMOVE seen
int g_sizes = 0;       // WM_SIZE seen

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(hwnd, &paint);
      RECT client{};
      GetClientRect(hwnd, &client);
      const HBRUSH brush = CreateSolidBrush(RGB(40, 90, 150));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_EXITSIZEMOVE:
      ++g_size_moves;
      return 0;
    case WM_SIZE:
      ++g_sizes;
      return 0;
    case kOpenBox:
      MessageBoxW(hwnd, L"The folder \"Holiday\" cannot be written. Choose another folder for the export.",
                  kBoxCaption, MB_OK | MB_ICONWARNING);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// What the window manager says of the window.
std::string ManagerStates() {
  std::string out;
  OutputOf({"xprop", "-name", kTitleUtf8, "_NET_WM_STATE"}, out);
  return out;
}
bool HasState(const char* state) { return ManagerStates().find(state) != std::string::npos; }

// The window's place on the screen as the X server has it.
RECT ServerRect() {
  std::string out;
  if (!OutputOf({"xwininfo", "-name", kTitleUtf8}, out)) return RECT{};
  const auto value = [&](const char* key) {
    const size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(key));
  };
  const int x = value("Absolute upper-left X:"), y = value("Absolute upper-left Y:");
  return RECT{x, y, x + value("Width:"), y + value("Height:")};
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

RECT CoreRect() {
  RECT rect{};
  GetWindowRect(g_window, &rect);
  return rect;
}

// The placement a frame gives itself on entering and leaving full screen.
void SetPlacement(UINT show, const RECT& normal) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  placement.showCmd = show;
  placement.rcNormalPosition = normal;
  SetWindowPlacement(g_window, &placement);
}

// The client area spans the X window less the borders of the window's style.
bool ClientMatchesServer() {
  RECT client{}, borders{};
  GetClientRect(g_window, &client);
  AdjustWindowRect(&borders, static_cast<DWORD>(GetWindowLongW(g_window, GWL_STYLE)), FALSE);
  const RECT server = ServerRect();
  return client.right == (server.right - server.left) - (borders.right - borders.left) &&
         client.bottom == (server.bottom - server.top) - (borders.bottom - borders.top);
}

HWND ShownBalloon() {
  for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip;
       tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (IsWindowVisible(tip) && (GetWindowLongW(tip, GWL_STYLE) & TTS_BALLOON)) return tip;
  }
  return nullptr;
}

std::string Beside(const std::string& png, const char* what) {
  const std::filesystem::path path(png);
  return (path.parent_path() / (path.stem().string() + "-" + what + path.extension().string())).string();
}

// Twenty-odd steps, each asking the manager through xprop: the budget leaves room for a loaded
// machine, where one tick can take far longer than its 50 ms, and for the first window programs
// of a run, started together on a machine at its busiest, whose windows have waited over a
// minute to be shown.
StepScript g_script(3600, 40);

void ScriptTick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_script.Tick()) PostQuitMessage(0);
}

std::vector<ScriptStep> Steps(const std::string& png, std::vector<std::string>& failures, RECT& screen,
                              RECT& work, RECT& before_move) {
  const LONG framed = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
  const auto place = [](HWND after, const RECT& r, UINT flags) {
    SetWindowPos(g_window, after, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  };
  return {
      {"the window is mapped at its place",
       [] {},
       [] { return Same(ServerRect(), CoreRect()); }},
      {"full screen covers the screen with the manager's full-screen and above states",
       [&, place] {
         SetWindowLongW(g_window, GWL_STYLE, framed & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME));
         place(HWND_TOPMOST, screen, SWP_FRAMECHANGED | SWP_NOACTIVATE);
       },
       [&] {
         return HasState("_NET_WM_STATE_FULLSCREEN") && HasState("_NET_WM_STATE_ABOVE") &&
                Same(ServerRect(), screen);
       }},
      {"the full screen is photographed", [&] { PhotographScreen(Beside(png, "fullscreen"), kMinColours, failures); },
       [] { return true; }},
      {"leaving full screen gives the window its place back, without the states",
       [&, place] {
         SetWindowLongW(g_window, GWL_STYLE, framed);
         place(HWND_NOTOPMOST, kNormal, SWP_FRAMECHANGED | SWP_NOACTIVATE);
       },
       [] {
         const std::string states = ManagerStates();
         return states.find("FULLSCREEN") == std::string::npos && states.find("ABOVE") == std::string::npos &&
                Same(ServerRect(), kNormal) && Same(CoreRect(), kNormal);
       }},
      // It is sized once: the core places it where the manager puts it. Maximized once, since
      // maximizing it again sends no WM_SIZE and would only start the count again.
      {"a maximized window is at the work area where the X server shows it",
       [maximized = false]() mutable {
         if (std::exchange(maximized, true)) return;
         g_sizes = 0;
         ShowWindow(g_window, SW_MAXIMIZE);
       },
       [&] {
         return HasState("_NET_WM_STATE_MAXIMIZED") && Same(ServerRect(), CoreRect()) && Same(CoreRect(), work) &&
                g_sizes == 1;
       }},
      {"a maximized window made full screen covers the screen",
       [&, place] {
         SetWindowLongW(g_window, GWL_STYLE, framed & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME));
         place(HWND_TOPMOST, screen, SWP_FRAMECHANGED | SWP_NOACTIVATE);
         SetPlacement(SW_SHOWNORMAL, screen);
       },
       [&] { return HasState("_NET_WM_STATE_FULLSCREEN") && Same(ServerRect(), screen) && Same(CoreRect(), screen); }},
      {"leaving full screen maximized again puts the X window where the core has it",
       [&] {
         SetWindowLongW(g_window, GWL_STYLE, framed);
         SetPlacement(SW_SHOWMAXIMIZED, screen);
         SetPlacement(SW_SHOWMAXIMIZED, kNormal);
         SetWindowPos(g_window, HWND_NOTOPMOST, 0, 0, 0, 0,
                      SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
       },
       [] {
         return !HasState("FULLSCREEN") && IsZoomed(g_window) && Same(ServerRect(), CoreRect()) &&
                ClientMatchesServer();
       }},
      // A loaded window manager may still answer the maximised geometry after the restore; a
      // second try then asks for the normal placement itself.
      {"restored, the window has its normal place",
       [] {
         if (IsZoomed(g_window)) {
           ShowWindow(g_window, SW_RESTORE);
         } else {
           SetPlacement(SW_SHOWNORMAL, kNormal);
         }
       },
       [] { return !IsZoomed(g_window) && Same(ServerRect(), kNormal) && Same(CoreRect(), kNormal); }},
      {"a window in the top-most band is above",
       [] { SetWindowPos(g_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); },
       [] { return HasState("_NET_WM_STATE_ABOVE") && !HasState("FULLSCREEN"); }},
      {"out of the band it is no longer above",
       [] { SetWindowPos(g_window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); },
       [] { return !HasState("_NET_WM_STATE_ABOVE"); }},
      {"the window has the keyboard", [] { SetForegroundWindow(g_window), SetFocus(g_window); },
       [] { return GetFocus() == g_window; }},
      {"Move from the system menu starts",
       // Posted once: a second one would come inside the move it starts.
       [&, posted = false]() mutable {
         if (std::exchange(posted, true)) return;
         before_move = CoreRect();
         PostMessageW(g_window, WM_SYSCOMMAND, SC_MOVE, 0);
       },
       [] { return GetCapture() == g_window; }},
      {"Right moves the window", [] { kp::ui::qt_host::FakeKey(0xFF53); },
       [&] { return CoreRect().left > before_move.left; }},
      {"Down moves the window", [] { kp::ui::qt_host::FakeKey(0xFF54); },
       [&] { return CoreRect().top > before_move.top; }},
      {"Return ends the move where the X server shows it",
       [] {
         if (GetCapture() == g_window) kp::ui::qt_host::FakeKey(0xFF0D);
       },
       [] { return g_size_moves == 1 && Same(ServerRect(), CoreRect()); }},
      {"Size from the system menu starts",
       [&, posted = false]() mutable {
         if (std::exchange(posted, true)) return;
         before_move = CoreRect();
         PostMessageW(g_window, WM_SYSCOMMAND, SC_SIZE, 0);
       },
       [] { return GetCapture() == g_window; }},
      {"Right picks the right edge and widens the window", [] { kp::ui::qt_host::FakeKey(0xFF53); },
       [&] { return CoreRect().right > before_move.right && CoreRect().left == before_move.left; }},
      {"Return ends the size where the X server shows it",
       [] {
         if (GetCapture() == g_window) kp::ui::qt_host::FakeKey(0xFF0D);
       },
       [] { return g_size_moves == 2 && Same(ServerRect(), CoreRect()); }},
      // Posted once: a second one would open a second box inside the first one's loop.
      {"a message box with the warning icon opens",
       [posted = false]() mutable {
         if (!std::exchange(posted, true)) PostMessageW(g_window, kOpenBox, 0, 0);
       },
       [] {
         const HWND box = FindWindowW(nullptr, kBoxCaption);
         return box && IsWindowVisible(box);
       }},
      {"the message box is photographed",
       [&] { PhotographScreen(Beside(png, "message-box"), kMinColours, failures); }, [] { return true; }},
      {"Return closes the message box",
       [] {
         if (FindWindowW(nullptr, kBoxCaption)) kp::ui::qt_host::FakeKey(0xFF0D);
       },
       [] { return FindWindowW(nullptr, kBoxCaption) == nullptr; }},
      {"the edit shows its balloon",
       [] {
         SetFocus(g_edit);
         EDITBALLOONTIP tip{sizeof(tip), L"Rename", L"A file name cannot contain the character /.", TTI_ERROR};
         SendMessageW(g_edit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
       },
       [] { return ShownBalloon() != nullptr; }},
      {"the balloon is photographed", [&] { PhotographScreen(Beside(png, "balloon"), kMinColours, failures); },
       [] { return true; }},
  };
}

pid_t StartManager() {
  char openbox[] = "openbox";
  char* const argv[] = {openbox, nullptr};
  pid_t child = 0;
  return posix_spawnp(&child, openbox, nullptr, nullptr, argv, environ) == 0 ? child : 0;
}

int Run(const std::string& png) {
  const pid_t manager = StartManager();
  if (!manager) throw std::runtime_error("openbox could not be started");
  std::vector<std::string> failures;
  {
    const kp::ui::qt_host::Scope desktop;
    if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = L"KelvoWindowManagerTest";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    // The manager manages new windows once it has taken the screen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!kelvo::test::WindowManagerRunning()) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("openbox did not take the screen");
      usleep(50000);
    }
    g_window = CreateWindowExW(0, wc.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               kNormal.left, kNormal.top, kNormal.right - kNormal.left, kNormal.bottom - kNormal.top,
                               nullptr, nullptr, nullptr, nullptr);
    g_edit = CreateWindowExW(0, L"Edit", L"IMG_2041.jpg", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 40, 60,
                             220, 26, g_window, nullptr, nullptr, nullptr);
    if (!g_window || !g_edit) throw std::runtime_error("the window could not be made");
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(g_window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT screen = monitor.rcMonitor;
    RECT work = monitor.rcWork;
    RECT before_move{};
    g_script.SetSteps(Steps(png, failures, screen, work, before_move));
    SetTimer(nullptr, kScriptTimer, 50, ScriptTick);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    PhotographScreen(png, kMinColours, failures);
    const std::vector<std::string> unfinished = g_script.Unfinished();
    failures.insert(failures.end(), unfinished.begin(), unfinished.end());
    if (!unfinished.empty()) {
      const RECT server = ServerRect(), core = CoreRect();
      char where[160];
      std::snprintf(where, sizeof(where), "at the end the X server has %d,%d-%d,%d and the core %d,%d-%d,%d",
                    static_cast<int>(server.left), static_cast<int>(server.top), static_cast<int>(server.right),
                    static_cast<int>(server.bottom), static_cast<int>(core.left), static_cast<int>(core.top),
                    static_cast<int>(core.right), static_cast<int>(core.bottom));
      failures.push_back(where);
      failures.push_back("the manager's states: " + ManagerStates());
      std::string all;
      OutputOf({"xprop", "-name", kTitleUtf8}, all);
      failures.push_back(all);
    }
    DestroyWindow(g_window);
  }
  kill(manager, SIGTERM);
  waitpid(manager, nullptr, 0);
  for (const std::string& failure : failures) std::fprintf(stderr, "platform_ui_window_manager_window: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunScreenshotProgram(argc, argv, "platform_ui_window_manager_window", Run);
}
