// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager tab bar on a real desktop: a frame hosts the bar with its default layout (the
// navigator above the preview, the browser, the information panel). Through the X server the
// information panel is pressed by its caption and dragged: it floats in the translucent drag
// window while the dock spots show (photographed), and is dropped on the spot below the
// preview. The layout is stored and read back into the bar, and a click on the navigator's
// timeline tab switches its mode. Then the navigator is dragged by its caption after the last
// column (photographed while it floats), and a bar made anew from the stored layout shows it
// there; the program checks the panels' places and the stored values, photographs the window
// and exits 0 only when every check passes.
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/navigator_panel_view.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/shown_cursor.h"
#include "klu/tests/window_program.h"
#include "klu/utils/control_window.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{900, 600};
// The language module's cursors of the stacked and side-by-side splitters and of a panel drag.
constexpr UINT kStackedSplitterCursor = 22609, kSideBySideSplitterCursor = 22610, kDragCursor = 21569;
// The dock spot below the last panel of the navigator's column, in the spots' order.
constexpr size_t kBelowPreviewSpot = 3;

using Columns = std::vector<std::vector<int>>;

// The layout after the navigator was dropped after the last column.
const Columns kNavigatorLast = {{kPanelPreview, kPanelInformation}, {kPanelBrowse}, {kPanelNavigator}};

Columns ColumnsOf(CTabPanel& root) {
  Columns columns;
  for (int i = 0; i < root.ChildCount(); ++i) {
    std::vector<int> types;
    for (int j = 0; j < root.Child(i)->ChildCount(); ++j) types.push_back(root.Child(i)->GetChildView(j)->GetPanelType());
    columns.push_back(types);
  }
  return columns;
}

class PanelsFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;
  CManagerTabBar bar;

  // A point on the caption of the panel of the type, on the screen.
  POINT OnCaption(int type, int dx) {
    return ScreenPoint(bar.FindPanelViewOfType(type)->GetSafeHwnd(), 60 + dx, CPanelView::CaptionHeight() / 2);
  }
  // Moves the pointer from the panel's caption by the offset, the button held.
  void MoveFromCaption(int type, int dx, int dy) {
    POINT to = OnCaption(type, 0);
    to.x += dx;
    to.y += dy;
    qt::FakeMouse(to, 0, false);
  }
  // A point on the splitter before the panel of the type: a pixel above it when it is stacked
  // under another, else a pixel left of it, halfway along its edge; on the screen.
  POINT BeforePanel(int type, bool stacked) {
    RECT r{};
    ::GetWindowRect(bar.FindPanelViewOfType(type)->GetSafeHwnd(), &r);
    return stacked ? POINT{(r.left + r.right) / 2, r.top - 1} : POINT{r.left - 1, (r.top + r.bottom) / 2};
  }
  POINT SpotCentre(size_t index) { return CentreOf(bar.DockSpots()[index]->GetSafeHwnd()); }
  CNavigatorPanelView* Navigator() { return dynamic_cast<CNavigatorPanelView*>(bar.FindPanelViewOfType(kPanelNavigator)); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && bar.GetSafeHwnd() != nullptr) {
      ::MoveWindow(bar.GetSafeHwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

  void Check() override {
    if (ColumnsOf(bar.Root()) != kNavigatorLast) failures_.push_back("the layout read back is not the dropped one");
    if (KbaLoadRegIntW(CManagerTabBar::kLayoutKey, L"version", 0, INT32_MIN, INT32_MAX, 0) != 1) {
      failures_.push_back("the stored layout has no version 1");
    }
    if (KbaLoadRegIntW(L"Tabs\\0\\Manager\\Panel2\\Panel0", L"PanelType", 0, INT32_MIN, INT32_MAX, 0) !=
        kPanelNavigator) {
      failures_.push_back("the navigator is not stored as the last column");
    }
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoPanelsWindow", .scheme = 0, .language = true});
  KbaDeleteRegKeyRecursiveW(L"Tabs", 0);
  if (!RegisterControlClass(L"KLU_WND_EXTPANEL", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS) ||
      !RegisterControlClass(L"KLU_WND_EXTPOPUP", 0)) {
    throw std::runtime_error("the panel classes could not be registered");
  }
  std::vector<std::string> failures;
  {
    PanelsFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Panels", kFramePlace, kFrameSize);
    if (!frame.bar.Create(&frame, CMasterTabBar::kManager)) throw std::runtime_error("the tab bar could not be made");
    RECT client{};
    ::GetClientRect(frame.m_hWnd, &client);
    ::MoveWindow(frame.bar.GetSafeHwnd(), 0, 0, client.right, client.bottom, TRUE);
    frame.bar.LoadLayout(CManagerTabBar::kLayoutKey);
    POINT dropAt{};
    std::string cursorDifference;
    const auto cursorIs = [&](UINT id) {
      const std::string photo = screenshot.substr(0, screenshot.size() - 4) + "_cursor" + std::to_string(id) + ".png";
      cursorDifference = shown_cursor::Differences(id, photo);
      if (!cursorDifference.empty()) cursorDifference = "cursor " + std::to_string(id) + ": " + cursorDifference;
      return cursorDifference.empty();
    };
    frame.SetSteps({
        {"the default layout stands", [] {},
         [&] {
           const Columns expected = {{kPanelNavigator, kPanelPreview}, {kPanelBrowse}, {kPanelInformation}};
           return ColumnsOf(frame.bar.Root()) == expected && ::IsWindowVisible(frame.m_hWnd);
         }},
        {"the splitter cursor between the stacked navigator and preview",
         [&] { qt::FakeMouse(frame.BeforePanel(kPanelPreview, true), 0, false); },
         [&] { return cursorIs(kStackedSplitterCursor); }},
        {"the splitter cursor between the side-by-side columns",
         [&] { qt::FakeMouse(frame.BeforePanel(kPanelBrowse, false), 0, false); },
         [&] { return cursorIs(kSideBySideSplitterCursor); }},
        {"a press on the information panel's caption arms the drag with the drag cursor",
         [&] { qt::FakeMouse(frame.OnCaption(kPanelInformation, 0), 1, true); },
         [&] { return ::GetCapture() == frame.bar.GetSafeHwnd() && cursorIs(kDragCursor); }},
        {"moving the pointer makes the panel float with the dock spots",
         [&] { frame.MoveFromCaption(kPanelInformation, -120, 60); },
         [&] {
           return frame.bar.IsDragging() && ::IsWindowVisible(frame.bar.DragWindow().GetSafeHwnd()) &&
                  frame.bar.DockSpots().size() > kBelowPreviewSpot;
         }},
        {"the pointer over the spot below the preview lights it",
         [&] {
           dropAt = frame.SpotCentre(kBelowPreviewSpot);
           qt::FakeMouse(dropAt, 0, false);
         },
         [&] { return frame.bar.DockSpots()[kBelowPreviewSpot]->IsHovered() && frame.bar.DragWindow().IsOverSpot(); }},
        {"the screen photographed while the panel floats",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_drag.png"); }, [] { return true; }},
        {"releasing the button docks the panel below the preview", [&] { qt::FakeMouse(dropAt, 1, false); },
         [&] {
           const Columns docked = {{kPanelNavigator, kPanelPreview, kPanelInformation}, {kPanelBrowse}};
           return !frame.bar.IsDragging() && ColumnsOf(frame.bar.Root()) == docked && !::GetCapture() &&
                  ::IsWindowVisible(frame.bar.FindPanelViewOfType(kPanelInformation)->GetSafeHwnd());
         }},
        {"the layout is stored and read back",
         [&] {
           frame.bar.SaveLayout(CManagerTabBar::kLayoutKey);
           frame.bar.LoadLayout(CManagerTabBar::kLayoutKey);
         },
         [&] { return frame.bar.GetPanelCount() == 4; }},
        {"a click on the navigator's timeline tab switches it to the timeline",
         [&] {
           CPanelViewTabCtrl* strip = frame.Navigator()->GetTabStrip();
           const RECT tab = strip->GetTabRect(1);
           qt::FakeClick(ScreenPoint(strip->GetSafeHwnd(), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
         },
         [&] {
           return frame.Navigator()->GetMode() == CNavigatorPanelView::kTimelineMode &&
                  frame.Navigator()->GetTabStrip()->GetSelectedTab() == 1;
         }},
        {"a press on the navigator's caption arms the drag",
         [&] { qt::FakeMouse(frame.OnCaption(kPanelNavigator, 0), 1, true); },
         [&] { return ::GetCapture() == frame.bar.GetSafeHwnd(); }},
        {"moving the pointer makes the navigator float",
         [&] { frame.MoveFromCaption(kPanelNavigator, 150, 80); },
         [&] { return frame.bar.IsDragging() && !frame.bar.DockSpots().empty(); }},
        {"the pointer over the spot after the last column lights it",
         [&] {
           dropAt = frame.SpotCentre(frame.bar.DockSpots().size() - 1);
           qt::FakeMouse(dropAt, 0, false);
         },
         [&] { return frame.bar.DockSpots().back()->IsHovered(); }},
        {"the screen photographed while the navigator floats",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_navigator_drag.png"); },
         [] { return true; }},
        {"releasing the button makes the navigator the last column", [&] { qt::FakeMouse(dropAt, 1, false); },
         [&] { return !frame.bar.IsDragging() && ColumnsOf(frame.bar.Root()) == kNavigatorLast; }},
        {"a bar made anew from the stored layout keeps the navigator where it was dropped",
         [&] {
           frame.bar.SaveLayout(CManagerTabBar::kLayoutKey);
           frame.bar.CloseAllPanelViews();
           if (!frame.bar.Create(&frame, CMasterTabBar::kManager)) return;
           RECT area{};
           ::GetClientRect(frame.m_hWnd, &area);
           ::MoveWindow(frame.bar.GetSafeHwnd(), 0, 0, area.right, area.bottom, TRUE);
           frame.bar.LoadLayout(CManagerTabBar::kLayoutKey);
         },
         [&] {
           return ColumnsOf(frame.bar.Root()) == kNavigatorLast &&
                  ::IsWindowVisible(frame.bar.FindPanelViewOfType(kPanelNavigator)->GetSafeHwnd());
         }},
    });
    failures = frame.Run();
    if (!cursorDifference.empty()) failures.push_back(cursorDifference);
    frame.bar.DestroyPanels();
  }
  return window_program::ReportFailures("klu_panels_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_panels_window", Run); }
