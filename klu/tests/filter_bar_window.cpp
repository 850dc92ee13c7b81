// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter bar on a real desktop with its own text and attribute panels: the
// application starts in this process with settings of its own and the browser opens a catalogue
// query made here. The bar shows its main panel at the top of the thumbnail area and the text
// panel under it with the query's words in its field; a click through the X server on the
// attribute panel's toggle button shows that panel under the text panel, checks the button and
// moves the thumbnails down by the panel's height; clicks on its "at most" button and on the
// third star give the query its rating condition, and the refilter keeps the words. The screen
// is photographed at the end. Exits 0 only when every check passes.
#include <string>

#include "klu/browser/bars/filter_bar.h"
#include "klu/browser/bars/filter_bar_attr.h"
#include "klu/browser/bars/filter_bar_text.h"
#include "klu/tests/filter_bar_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

using Attr = CKluBrowserFilterBar_Attr;
using Text = CKluBrowserFilterBar_Text;
using filter_bar_program::OpenQuery;
using filter_bar_program::ScreenRect;
using filter_bar_program::TextOf;

constexpr int kTextToggle = 0;
constexpr int kAttrToggle = 1;
constexpr int kNoneToggle = 3;

int Run(const std::string& screenshot) {
  filter_bar_program::Program program("klu_filter_bar_window", screenshot, L"Filter bar steps", L"index://ft:harbour");
  RECT thumbsBefore{};
  const auto bar = [&]() -> CKluBrowserFilterBar& { return program.Bar(); };
  const auto toggle = [&](int index) -> CThemeToolBarButton& { return bar().MainPanel().Button(index); };
  const auto place = [&](CWnd& window) { return ScreenRect(window.GetSafeHwnd()); };
  const auto thumbs = [&] { return ScreenRect(program.Browser()->Thumbs().GetSafeHwnd()); };
  return program.Run({
      program.Opening("the browser opens the catalogue query; the bar shows its main panel and the text panel with "
                      "the words",
                      [&] {
                        if (!bar().IsWindowVisible()) return false;
                        Text& text = bar().TextPanel();
                        thumbsBefore = thumbs();
                        return place(bar().MainPanel()).top == place(bar()).top &&
                               place(text).top == place(bar().MainPanel()).bottom &&
                               place(bar()).bottom == thumbsBefore.top && text.IsWindowVisible() &&
                               TextOf(::GetDlgItem(text.GetSafeHwnd(), Text::kEditId)) == L"harbour" &&
                               toggle(kTextToggle).GetCheck() && !toggle(kNoneToggle).GetCheck() &&
                               !bar().AttrPanel().IsWindowVisible();
                      }),
      {"a click on the attribute toggle shows its panel under the text panel and moves the thumbnails down",
       // Clicked again only while unchecked: a second click would hide the panel.
       [&] {
         if (!toggle(kAttrToggle).GetCheck()) qt::FakeClick(CentreOf(toggle(kAttrToggle).GetSafeHwnd()));
       },
       [&] {
         const RECT shown = place(bar().AttrPanel());
         return bar().AttrPanel().IsWindowVisible() && toggle(kAttrToggle).GetCheck() &&
                toggle(kTextToggle).GetCheck() && shown.top == place(bar().TextPanel()).bottom &&
                thumbs().top - thumbsBefore.top == shown.bottom - shown.top;
       }},
      {"a click on \"at most\" checks it and enables the stars",
       [&] { qt::FakeClick(CentreOf(bar().AttrPanel().ComparisonButton(Attr::kAtMost).GetSafeHwnd())); },
       [&] {
         Attr& attr = bar().AttrPanel();
         return attr.Comparison() == Attr::kAtMost && attr.ComparisonButton(Attr::kAtMost).GetCheck() &&
                attr.RatingControl().IsWindowEnabled() && !bar().IsRefilterPending();
       }},
      {"a click on the third star gives the query its rating condition and keeps the words",
       [&] {
         CExtRatingCtrl& stars = bar().AttrPanel().RatingControl();
         const RECT cell = stars.CellRect(3);
         POINT centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
         ::ClientToScreen(stars.GetSafeHwnd(), &centre);
         qt::FakeClick(centre);
       },
       [&] {
         return bar().AttrPanel().RatingValue() == 3 && !bar().IsRefilterPending() &&
                OpenQuery(program.Browser()) == L"index://rating: <=3;ft:harbour";
       }},
  });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_filter_bar_window", Run); }
