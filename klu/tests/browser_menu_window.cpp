// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's context menu and tool-bar drop-downs on a real desktop: the browser window over a
// real folder of three JPEG photos, all selected, shows its thumbnails below a tool bar with the
// back, forward, sort and view-mode buttons; a right click on the thumbnails through the X server
// opens the context menu of the selection, whose items carry the states that the enabling rules
// give from the folder's selection record and the browser's item operations in their test mode
// (the sort order, by size descending, marked). The open menu is photographed; its sort sub-menu
// and the sort rows (filled as they open) are opened by their keys and photographed; Escape
// closes the menu. A click on the sort button's arrow then drops the sort menu down under the
// button, photographed, and its key of Name sorts by name with the direction kept. Exits 0 only
// when every check passes.

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/bars/ext_tool_bar.h"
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
constexpr int kBarHeight = 35;
constexpr int kSortButton = 10655;
constexpr SExtToolBarEntry kNavigationBar[] = {
    {0, 10364, TBI_COMBOBUTTON}, {0, 10366, TBI_COMBOBUTTON}, {0, kSortButton, TBI_COMBOBUTTON},
    {0, 10502, TBI_COMBOBUTTON}, {-1, 0, 0}};

// The top-level window around the browser and the navigation tool bar above it; it hands the
// bar's notifications to the browser, as the Manager does for its active browser.
class BrowserMenuFrame : public ScriptedFrame {
 public:
  explicit BrowserMenuFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  void CreateToolBar() {
    const RECT place{0, 0, kFrameSize.cx, kBarHeight};
    if (!bar.Create(this, &place)) throw std::runtime_error("the tool bar could not be made");
    for (const SExtToolBarEntry& entry : kNavigationBar) {
      if (entry.group >= 0 && !bar.AddComboButton(entry.id)) throw std::runtime_error("no combo button");
    }
    bar.AddButtons(kNavigationBar);
    bar.SelectItemGroup(0);
    Place();
  }
  // The screen point of the sort button's arrow.
  POINT SortArrow() const {
    RECT button{};
    ::GetWindowRect(bar.FindItem(kSortButton)->window, &button);
    return {bar.GetComboButton(kSortButton)->ArrowLeft() + button.left + 4, (button.top + button.bottom) / 2};
  }

  CKluBrowser browser;
  CExtToolBarCtrl bar;
  int dropDowns = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == kToolBarDropDownNotify) ++dropDowns;
        if (browser.GetSafeHwnd()) return ::SendMessageW(browser.GetSafeHwnd(), message, wParam, lParam);
        break;
      case WM_SIZE:
        Place();
        break;
      default:
        break;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

 private:
  void Place() {
    RECT client{};
    GetClientRect(&client);
    const int top = bar.GetSafeHwnd() ? kBarHeight : 0;
    if (bar.GetSafeHwnd()) bar.SetWindowPos(nullptr, 0, 0, client.right, kBarHeight, SWP_NOZORDER);
    if (browser.GetSafeHwnd()) {
      browser.SetWindowPos(nullptr, 0, top, client.right, client.bottom - top, SWP_NOZORDER);
    }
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
    frame.CreateToolBar();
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
        {"a click on the sort button's arrow through the X server drops the sort menu down under the button",
         [&] {
           qt::FakeMouse(frame.SortArrow(), 1, true);
           qt::FakeMouse(frame.SortArrow(), 1, false);
         },
         [&] { return frame.dropDowns == 1 && MenuLevels() == 1; }},
        {"the screen photographed with the sort drop-down open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_sort_drop_down.png"); },
         [] { return true; }},
        {"the key of Name sorts by name, keeping the descending direction",
         [&] { qt::FakeKey('n'); },
         [&] { return MenuLevels() == 0 && frame.browser.GetSortOrder() == -2; }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  return window_program::ReportFailures("klu_browser_menu_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_menu_window", Run); }
