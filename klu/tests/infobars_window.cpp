// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter info bar on a real desktop: the browser shows a folder of real photos made
// by ImageMagick; a file-name pattern typed through the X server into the filter sheet narrows
// the thumbnails, and the filter info bar appears across the top with the thumbnails below it;
// a click through the X server on the bar's clearing button brings every photo back and the bar
// goes. Photographed with the bar showing and at the end without it. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/tests/browser_sheet_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr unsigned kKeyReturn = 0xFF0D;
constexpr SIZE kFrameSize{760, 520};

// The frame around the browser window, which fills its client area.
class InfoBarFrame : public BrowserSheetFrame {
 public:
  explicit InfoBarFrame(std::string screenshot) : BrowserSheetFrame(std::move(screenshot)) {}

  // How many items the folder shows once it has listed them all; -1 before.
  int ShownCount() {
    IKdaFolder* folder = browser.Folder().GetFolder();
    if (folder == nullptr || !folder->IsSourceComplete()) return -1;
    return static_cast<int>(browser.Folder().GetItemArray(KDA_LIST_ITEMS).size());
  }
  // A child's rectangle in the browser's client area.
  RECT Place(HWND child) const {
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, browser.GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
    return place;
  }
  // Where the view below the rebar, with the address combo in its bar, begins.
  int ViewTop() { return Place(browser.GetReBar().GetSafeHwnd()).bottom; }
  // The bar shows across the top of the view with the thumbnails right below it.
  bool BarAboveThumbs() {
    CKluBrowserBar& bar = browser.FilterInfoBar();
    if (!bar.IsWindowVisible()) return false;
    const RECT place = Place(bar.GetSafeHwnd());
    RECT client{};
    browser.GetClientRect(&client);
    return place.top == ViewTop() && place.top > 0 && place.right == client.right && place.bottom - place.top == bar.GetBarHeight() &&
           Place(browser.Thumbs().GetSafeHwnd()).top == place.bottom;
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_infobars_window");
  const fs::path folder = scratch.path();
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoInfoBarsWindow", .media = true, .scheme = 0, .language = true});
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  const wchar_t* names[] = {L"beach_morning.jpg", L"beach_evening.jpg", L"city.jpg", L"forest.jpg"};
  int seed = 41;
  for (const wchar_t* name : names) {
    window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", seed++), folder / fs::path(name));
  }
  std::vector<std::string> failures;
  {
    InfoBarFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"The filter info bar", POINT{60, 40}, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    CKluBrowserBar& bar = frame.browser.FilterInfoBar();
    const std::string barShot = screenshot.substr(0, screenshot.size() - 4) + "_bar.png";
    frame.SetSteps({
        {"the browser shows every photo and no filter info bar", [] {},
         [&] { return frame.ShownCount() == 4 && !bar.IsWindowVisible(); }},
        // Posted once: a second command would open a second sheet inside the first one's loop.
        {"the filter command opens the filter sheet",
         [&, posted = false]() mutable {
           if (!std::exchange(posted, true)) {
             ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, CKluBrowser::kFilterDialogCommand, 0);
           }
         },
         [&] { return frame.Sheet() != nullptr; }},
        {"a pattern typed through the X server",
         [&] { window_program::TypeMissing(L"beach*", frame.Pattern(), frame.PatternWhollySelected()); },
         [&] { return frame.Pattern() == L"beach*"; }},
        {"Return narrows the thumbnails to the two beach photos under the filter info bar",
         // Sent again only while the sheet is open: in the browser Return would open the focused photo.
         [&] {
           if (frame.Sheet() != nullptr) qt::FakeKey(kKeyReturn);
         },
         [&] { return frame.Sheet() == nullptr && frame.ShownCount() == 2 && frame.BarAboveThumbs(); }},
        {"the bar's text and its two buttons are drawn", [&] { bar.Invalidate(); },
         [&] {
           return bar.Button(0).IsWindowVisible() && bar.Button(1).IsWindowVisible() && !bar.GetText().IsEmpty() &&
                  !bar.GetButtonCaption(0).IsEmpty() && !bar.GetButtonCaption(1).IsEmpty();
         }},
        {"the bar photographed over the narrowed thumbnails", [&] { frame.Photograph(barShot); }, [] { return true; }},
        {"a click on the bar's clearing button brings every photo back and the bar goes",
         [&] {
           // Clicked again only while the filter stands: on an empty filter the button opens the sheet.
           if (frame.browser.IsFilterEmpty()) return;
           RECT button{};
           ::GetWindowRect(bar.Button(0).GetSafeHwnd(), &button);
           const POINT at{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [&] {
           return frame.ShownCount() == 4 && frame.browser.IsFilterEmpty() && !bar.IsWindowVisible() &&
                  frame.Place(frame.browser.Thumbs().GetSafeHwnd()).top == frame.ViewTop();
         }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_infobars_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_infobars_window", Run); }
