// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's GPS panel on a real desktop: the application starts in this process with
// settings of its own and the browser opens a catalogue query made here, whose rating condition
// shows the attribute panel. A click through the X server on the GPS toggle button shows the
// GPS panel under it with its caption, the dash of no position, the radius of 1 km and its
// buttons, and the refilter that follows adds no GPS condition; a position taken from two
// coordinate records then shows in the panel and the refilter opens the query with its area.
// The screen is photographed at the end. Exits 0 only when every check passes.
#include <string>

#include "klu/browser/bars/filter_bar.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/filter_bar_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;
using Gps = CKluBrowserFilterBar_GPS;
using filter_bar_program::OpenQuery;
using filter_bar_program::ScreenRect;
using filter_bar_program::TextOf;

constexpr int kGpsToggle = 2;

int Run(const std::string& screenshot) {
  filter_bar_program::Program program("klu_filter_gps_window", screenshot, L"GPS panel steps", L"index://rating: >=3");
  const auto bar = [&]() -> CKluBrowserFilterBar& { return program.Bar(); };
  const auto panel = [&]() -> Gps& { return bar().GpsPanel(); };
  const auto item = [&](int id) { return ::GetDlgItem(panel().GetSafeHwnd(), id); };
  const std::wstring caption = LoadText(Gps::kPositionText);
  return program.Run({
      program.Opening("the browser opens the catalogue query with its rating condition in the attribute panel; the "
                      "GPS panel stays hidden",
                      [&] {
                        return bar().IsWindowVisible() && bar().AttrPanel().IsWindowVisible() &&
                               !panel().IsWindowVisible();
                      }),
      {"a click on the GPS toggle shows the panel under the attribute panel without a position",
       // Clicked again only while unchecked: a second click would hide the panel.
       [&] {
         CThemeToolBarButton& toggle = bar().MainPanel().Button(kGpsToggle);
         if (!toggle.GetCheck()) qt::FakeClick(CentreOf(toggle.GetSafeHwnd()));
       },
       [&] {
         return panel().IsWindowVisible() && bar().MainPanel().Button(kGpsToggle).GetCheck() &&
                ScreenRect(panel().GetSafeHwnd()).top == ScreenRect(bar().AttrPanel().GetSafeHwnd()).bottom &&
                TextOf(item(Gps::kPositionId)) == caption + L" \u2014" &&
                TextOf(panel().RadiusSpin().GetEditWindow()).find(L"1.0 km") != std::wstring::npos;
       }},
      {"the refilter adds no GPS condition", [] {},
       [&] { return !bar().IsRefilterPending() && OpenQuery(program.Browser()) == L"index://rating: >=3"; }},
      {"a position of two coordinate records shows and the refilter opens its area",
       [&] {
         panel().TakePosition({48, 1, 8, 1, 15, 1, 'N'}, {11, 1, 34, 1, 30, 1, 'E'});
       },
       [&] {
         return TextOf(item(Gps::kPositionId)) == caption + L" 48\u00b0 08' 15\" N, 11\u00b0 34' 30\" E" &&
                OpenQuery(program.Browser()) == L"index://gps:48-8-15.00-N,11-34-30.00-E,1000m;rating: >=3";
       }},
  });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_filter_gps_window", Run); }
