// SPDX-License-Identifier: GPL-3.0-or-later
// The map kit's viewer window on a real desktop over the map kit library the GPS tests build: a
// map with the position's red ring in a dialog, dragged through the X server (the map and the
// ring follow), a right click on the ring opens the context menu, which is photographed, and a
// click on its first item hands the ring's position to the dialog. Exits 0 only when every
// check passes.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "klu/controls/menus/ext_menu.h"
#include "klu/gps/map_kit_viewer.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr double kLatitude = 48.5, kLongitude = 11.25;
constexpr RECT kViewerPlace{10, 10, 430, 300};
constexpr int kDragX = 30, kDragY = 20;

// A dialog of the suite's (the tracking login's template) given over to the viewer window.
class ViewerHost : public CDialog {
 public:
  explicit ViewerHost(HMODULE library) : CDialog(3021, nullptr), library_(library) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      ::ShowWindow(child, SW_HIDE);
    }
    ::SetWindowTextW(m_hWnd, L"Map kit viewer");
    ::SetWindowPos(m_hWnd, nullptr, 200, 150, 460, 360, SWP_NOZORDER);
    if (viewer.CreateViewer(library_, kViewerPlace, this, 100) && viewer.OpenMap(L"/maps/fake")) {
      viewer.CenterOnPosition(kLatitude, kLongitude);
      viewer.SetMarker(kLatitude, kLongitude);
    }
    return TRUE;
  }
  CPLMapViewerWnd viewer;
  std::optional<std::pair<double, double>> position;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CPLMapViewerWnd::kPositionMessage && lParam == 0) {
      const auto* values = reinterpret_cast<const double*>(wParam);
      position = std::pair{values[0], values[1]};
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }

 private:
  HMODULE library_;
};

class ViewerWindow : public ScriptedModal<ViewerHost> {
 public:
  ViewerWindow(const std::string& screenshot, HMODULE library)
      : ScriptedModal(screenshot, IDCANCEL, library),
        calls_(reinterpret_cast<const char* (*)()>(GetProcAddress(library, "FakeMapKitCalls"))) {}

 private:
  // The viewer's client point on the screen.
  POINT OnScreen(POINT client) {
    ::ClientToScreen(viewer.m_hWnd, &client);
    return client;
  }
  // Where the ring stands: the middle of the drawing size, moved by the drag once it happened.
  POINT Ring() {
    RECT client{};
    ::GetClientRect(viewer.m_hWnd, &client);
    const POINT middle{(client.right - 2) / 2, (client.bottom - 2) / 2};
    return dragged_ ? POINT{middle.x + kDragX, middle.y + kDragY} : middle;
  }
  bool Logged(const char* call) {
    if (calls_) log_ += calls_();
    return log_.find(call) != std::string::npos;
  }
  HWND Menu() const { return ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the map opens in the dialog", [] {},
         [this] { return ::IsWindowVisible(m_hWnd) && viewer.IsMapOpen() && Logged("open"); }},
        {"a drag through the X server pans the map",
         [this] {
           const POINT from = OnScreen({100, 100});
           qt::FakeMouse(from, 1, true);
           qt::FakeMouse({from.x + kDragX / 2, from.y + kDragY / 2}, 0, false);
           qt::FakeMouse({from.x + kDragX, from.y + kDragY}, 0, false);
           qt::FakeMouse({from.x + kDragX, from.y + kDragY}, 1, false);
         },
         [this] {
           dragged_ = Logged("pan");
           return dragged_;
         }},
        {"a right click on the ring opens the context menu",
         [this] {
           if (Menu()) return;
           qt::FakeMouse(OnScreen(Ring()), 3, true);
           qt::FakeMouse(OnScreen(Ring()), 3, false);
         },
         [this] { return Menu() != nullptr && ::IsWindowVisible(Menu()); }},
        PhotographStep(),
        {"a click on the menu's first item hands the ring's position over",
         [this] {
           auto* level = dynamic_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(Menu()));
           if (level == nullptr) return;
           RECT item = level->Item(0).rcItem;
           ::MapWindowPoints(level->m_hWnd, nullptr, reinterpret_cast<POINT*>(&item), 2);
           qt::FakeClick(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
         },
         [this] {
           return position && std::abs(position->first - kLatitude) < 0.002 &&
                  std::abs(position->second - kLongitude) < 0.002;
         }},
    };
  }

  const char* (*calls_)();
  std::string log_;
  bool dragged_ = false;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoMapKitWindow", .media = false, .scheme = 0, .language = true});
  std::vector<std::string> failures;
  const HMODULE library = LoadLibraryW(kp::Utf8ToWide(KELVO_FAKE_MAP_KIT).c_str());
  if (library == nullptr) return window_program::ReportFailures("klu_map_kit_window", {"the map kit did not load"});
  {
    ViewerWindow dialog(screenshot, library);
    dialog.DoModal();
    failures = dialog.failures;
  }
  FreeLibrary(library);
  return window_program::ReportFailures("klu_map_kit_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_map_kit_window", Run); }
