// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's bars on a real desktop: a dark window stands for the image, one full-screen bar
// lies along its top edge (its separator line at the bottom) and one along its bottom edge
// (the line at the top), both sized to the window as the viewer sizes them to the monitor;
// the viewer's rebar with its two stored tool bars lies under the top bar. Through the X
// server the top bar's Next button, the bottom bar's Close button and the rebar's Zoom in
// button are clicked; each command must reach the window the bars work for, and nothing else
// may. The screen is photographed with the bars shown. Exits 0 only when every check passes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/viewer_commands.h"
#include "klu/viewer/viewer_fs_bar.h"
#include "klu/viewer/viewer_rebar.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;
namespace cmd = viewer_command;

constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 240, kPatience = 12, kMinColours = 32;
constexpr POINT kPlace{40, 40};
constexpr SIZE kSize{1100, 420};
constexpr COLORREF kImage = RGB(30, 45, 70);

class ImageWindow : public ScriptedWindow<CWnd> {
 public:
  explicit ImageWindow(std::string screenshot) : script_(kMaxTicks, kPatience), screenshot_(std::move(screenshot)) {}

  void Start() {
    RECT client{};
    GetClientRect(&client);
    POINT origin{0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    const int width = client.right;
    // The bars are sized after creation, as the viewer does, so that they lay themselves out.
    for (CViewerFSBar* bar : {&top_, &bottom_}) {
      if (!bar->Create(this, RECT{origin.x, origin.y, origin.x + 100, origin.y + bar->GetBarHeight()})) {
        failures.push_back("a full-screen bar was not created");
      }
    }
    top_.lineAtBottom = TRUE;
    bottom_.lineAtBottom = FALSE;
    const int height = top_.GetBarHeight();
    top_.SetWindowPos(nullptr, origin.x, origin.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    bottom_.SetWindowPos(nullptr, origin.x, origin.y + client.bottom - height, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The rebar as the module tab set shows it, working for this window.
    if (!rebar_.CreateBars(RECT{0, height + 20, width, height + 20 + rebar_.GetButtonHeight() + 8}, this,
                           CViewerReBar::kControlId)) {
      failures.push_back("the rebar was not created");
    }
    rebar_.SetNotifyWindow(this);
    rebar_.ShowWindow(SW_SHOW);
    script_.SetSteps(Steps());
    StartTicks(kTickMs);
  }
  std::vector<std::string> failures;

 protected:
  void OnScriptTick() override {
    if (finished_) return;
    if (script_.Tick()) return;
    finished_ = true;
    StopTicks();
    for (const std::string& failure : script_.Unfinished()) failures.push_back(failure);
    // A resent click may repeat its command; any other command is stray.
    for (const int command : commands_) {
      if (command == cmd::kNext || command == cmd::kClose || command == cmd::kZoomIn) continue;
      failures.push_back("stray command " + std::to_string(command));
    }
    ::PostQuitMessage(0);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND: commands_.push_back(LOWORD(wParam)); return 0;
      case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(&client);
        const HBRUSH brush = ::CreateSolidBrush(kImage);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        ::DeleteObject(brush);
        return 1;
      }
      case WM_DESTROY:
        top_.DestroyWindow();
        bottom_.DestroyWindow();
        rebar_.DestroyWindow();
        break;
      default: break;
    }
    return ScriptedWindow::WindowProc(message, wParam, lParam);
  }

 private:
  bool Received(int command) const { return std::count(commands_.begin(), commands_.end(), command) != 0; }
  static bool Shown(CViewerFSBar& bar) {
    return ::IsWindowVisible(bar.m_hWnd) && ::IsWindowVisible(bar.GetCentreToolBar().m_hWnd);
  }
  static HWND Button(CExtToolBarCtrl& bar, int id) { return bar.GetToolButton(id)->m_hWnd; }

  std::vector<ScriptStep> Steps() {
    return {
        {"both bars show", [] {}, [this] { return Shown(top_) && Shown(bottom_); }},
        {"a click on the top bar's Next button reaches the window",
         [this] { qt::FakeClick(CentreOf(Button(top_.GetCentreToolBar(), cmd::kNext))); },
         [this] { return Received(cmd::kNext) && ::GetCapture() == nullptr; }},
        {"a click on the bottom bar's Close button reaches the window",
         [this] { qt::FakeClick(CentreOf(Button(bottom_.GetRightToolBar(), cmd::kClose))); },
         [this] { return Received(cmd::kClose) && ::GetCapture() == nullptr; }},
        {"a click on the rebar's Zoom in button reaches the window",
         [this] { qt::FakeClick(CentreOf(Button(rebar_.GetMainToolBar(), cmd::kZoomIn))); },
         [this] { return Received(cmd::kZoomIn) && ::GetCapture() == nullptr; }},
        {"the screen photographed", [this] { PhotographScreen(screenshot_, kMinColours, failures); },
         [] { return true; }},
    };
  }

  StepScript script_;
  std::string screenshot_;
  CViewerFSBar top_;
  CViewerFSBar bottom_;
  CViewerReBar rebar_;
  std::vector<int> commands_;
  bool finished_ = false;
};

int Run(const std::string& screenshot) {
  window_program::Session session({.registryRoot = "Software\\KelvoViewerFSBarWindow", .scheme = 3, .language = true});
  ImageWindow window(screenshot);
  window_program::CreateFrameWindow(window, L"Viewer", kPlace, kSize);
  window.Start();
  window_program::RunMessageLoop(window.m_hWnd);
  window.DestroyWindow();
  for (const std::string& failure : window.failures) {
    std::fprintf(stderr, "viewer_fs_bar_window: %s\n", failure.c_str());
  }
  return window.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "viewer_fs_bar_window", Run); }
