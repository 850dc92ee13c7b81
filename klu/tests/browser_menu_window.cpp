// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's context menu on a real desktop: the browser window over a real folder of three
// JPEG photos, all selected, shows its thumbnails; a right click on them through the X server
// opens the context menu of the selection, whose items carry the states that the enabling
// rules give from the folder's selection record and the browser's item operations in their
// test mode (the sort order, by size descending, marked). The open menu is photographed; its
// sort sub-menu and the sort rows (filled as they open) are opened by their keys and
// photographed; Escape closes the menu. The sort button's drop-down then sorts by name with the
// direction kept. Exits 0 only when every check passes.

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{720, 480};
// Asks the browser for the sort button's drop-down, as the tool bar does.
constexpr UINT kShowSortDropDown = WM_APP + 1;

// The top-level window around the browser; it asks the browser for the sort button's drop-down
// as the tool bar does (the browser opens its context menu itself).
class BrowserMenuFrame : public ScriptedFrame {
 public:
  explicit BrowserMenuFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;
  bool menuOpen = false;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kShowSortDropDown: {
        menuOpen = true;
        const RECT button{kFramePlace.x + 20, kFramePlace.y + 60, kFramePlace.x + 80, kFramePlace.y + 84};
        browser.OnSortDropDown(button);
        menuOpen = false;
        return 0;
      }
      case WM_SIZE:
        if (browser.GetSafeHwnd()) browser.SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER);
        break;
      default:
        break;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

// The menu levels on the screen, and the height of the tallest.
int MenuLevels(int* tallest = nullptr) {
  int levels = 0;
  for (HWND level = ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); level;
       level = ::FindWindowExW(nullptr, level, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
    if (!::IsWindowVisible(level)) continue;
    ++levels;
    RECT place{};
    ::GetWindowRect(level, &place);
    if (tallest) *tallest = std::max<int>(*tallest, place.bottom - place.top);
  }
  return levels;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_browser_menu_window");
  window_program::MakePhotoSeries(scratch.path(), 3, 7, 3);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoBrowserMenuWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  std::vector<std::string> failures;
  {
    BrowserMenuFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(scratch.path().string()).c_str());
    CBrowserFolder& folder = frame.browser.Folder();
    const POINT click{kFramePlace.x + 360, kFramePlace.y + 300};
    frame.SetSteps({
        {"the three photos listed, all selected, sorted by size descending",
         [&] {
           folder.SelectAll();
           frame.browser.SetSortOrder(-3);
         },
         [&] { return folder.GetCounts().selected == 3 && frame.browser.GetSortOrder() == -3; }},
        {"a right click on the thumbnails through the X server opens the context menu of the selection",
         [&] {
           qt::FakeMouse(click, 3, true);
           qt::FakeMouse(click, 3, false);
         },
         [&] { return MenuLevels() == 1; }},
        {"the screen photographed with the menu open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_open.png"); }, [] { return true; }},
        {"the key of Sort by opens its sub-menu", [&] { qt::FakeKey('s'); }, [&] { return MenuLevels() == 2; }},
        {"the key of Information opens the sort rows, filled as the sub-menu opened",
         [&] { qt::FakeKey('i'); },
         [&] {
           // More than forty rows stand far taller than any of the browser's other menus.
           int tallest = 0;
           return MenuLevels(&tallest) == 3 && tallest > 600;
         }},
        {"the screen photographed with the sort rows open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_sort_rows.png"); },
         [] { return true; }},
        {"Escape closes the rows", [&] { qt::FakeKey(0xFF1B); }, [&] { return MenuLevels() == 2; }},
        {"Escape closes the sort sub-menu", [&] { qt::FakeKey(0xFF1B); }, [&] { return MenuLevels() == 1; }},
        {"Escape closes the menu", [&] { qt::FakeKey(0xFF1B); }, [&] { return MenuLevels() == 0; }},
        {"the sort button's drop-down opens at the button",
         [&] { ::PostMessageW(frame.m_hWnd, kShowSortDropDown, 0, 0); },
         [&] { return frame.menuOpen && MenuLevels() == 1; }},
        {"the key of Name sorts by name, keeping the descending direction",
         [&] { qt::FakeKey('n'); },
         [&] { return !frame.menuOpen && MenuLevels() == 0 && frame.browser.GetSortOrder() == -2; }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  return window_program::ReportFailures("klu_browser_menu_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_menu_window", Run); }
