// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's thumbnail view on a real desktop shows what it drew: the application starts in
// this process with settings of its own and its browser opens a folder of three photos made
// here. Once the frame is shown, after a click gives the view the keyboard, and after the
// browser, hidden meanwhile, moved to a folder of one photo and was shown again, the view's
// pixels on the screen are those of its back buffer, the buffer has the view's size and drawing
// the view anew changes nothing on the screen. The last view is photographed. Exits 0 only when
// every check passes.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/tests/child_program.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using std::chrono::seconds;

// The thumbnail view's area on the screen: the control's client area below its column header.
RECT ViewOnScreen(const CKluBrowserThumbCtrl& thumbs) {
  RECT view = thumbs.GetViewRect();
  POINT corner{view.left, view.top};
  ::ClientToScreen(thumbs.m_hWnd, &corner);
  ::OffsetRect(&view, corner.x - view.left, corner.y - view.top);
  return view;
}

// Whether the picture holds the pixels of the back buffer, which has the picture's size.
bool ShowsBuffer(const QImage& shown, HIMAGE buffer) {
  if (!buffer) return false;
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(buffer);
  const int height = std::abs(header->biHeight);
  if (header->biWidth != shown.width() || height != shown.height()) return false;
  const int stride = (header->biWidth * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = KIMGetBits(buffer) + (header->biHeight > 0 ? height - 1 - y : y) * stride;
    for (int x = 0; x < header->biWidth; ++x) {
      const BYTE* pixel = row + x * 3;
      if (shown.pixel(x, y) != qRgb(pixel[2], pixel[1], pixel[0])) return false;
    }
  }
  return true;
}

// The steps that check the view: it stands drawn with its thumbnails, the screen shows its back
// buffer, and a few ticks after the view is drawn anew the screen is as it was. A failure is kept
// for the report under the check's name.
void AddViewChecks(std::vector<ScriptStep>& script, const char* name, CKluBrowser*& browser, const std::string& grab,
                   std::vector<std::string>& failures) {
  struct Seen {
    QImage last, shown;
  };
  const auto seen = std::make_shared<Seen>();
  const auto fail = [&failures, name](const char* what) { failures.push_back(std::string(name) + ": " + what); };
  script.push_back({name, [] {},
                    [&browser, &grab, seen] {
                      const QImage now = screen_area::Now(grab, ViewOnScreen(browser->Thumbs()));
                      const bool drawn = screen_area::Colours(now) >= 1000 && now == seen->last;
                      seen->last = now;
                      return drawn;
                    }});
  script.push_back({"the screen shows the view's back buffer, then the view is drawn anew",
                    [&browser, seen, fail] {
                      seen->shown = seen->last;
                      if (!ShowsBuffer(seen->shown, browser->Thumbs().GetBackBuffer())) {
                        fail("the screen does not show the view's back buffer");
                      }
                      browser->Thumbs().Redraw(TRUE);
                    },
                    [ticks = 0]() mutable { return ++ticks >= 5; }});
  script.push_back({"the view drawn anew looks the same",
                    [&browser, &grab, seen, fail] {
                      if (screen_area::Now(grab, ViewOnScreen(browser->Thumbs())) != seen->shown) {
                        fail("the view drawn anew looks different");
                      }
                    },
                    [] { return true; }});
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-browser-thumbs-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  const fs::path three = root / "three", one = root / "one";
  fs::create_directories(three);
  fs::create_directories(one);
  window_program::MakePhotoSeries(three, 3, 11, 3);
  window_program::MakePhotoSeries(one, 1, 41, 2);
  const std::wstring threeFolder = kp::Utf8ToWide(three.string()), oneFolder = kp::Utf8ToWide(one.string());
  const std::string grab = (root / "grab.png").string();
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot);
    steps.Create(L"Browser thumbnails steps");
    CKluBrowser* browser = nullptr;
    const auto opened = [&](const std::wstring& folder, int items) {
      return ManagerSteps::FolderOf(browser) == folder && browser->Folder().GetCounts().items == items;
    };
    std::vector<ScriptStep> script{
        {"the browser opens the three photos", [&] { browser = OnlyBrowserOn(main, threeFolder); },
         [&] { return ::IsWindowVisible(main) && browser != nullptr && opened(threeFolder, 3); }}};
    AddViewChecks(script, "the shown frame's view stands drawn", browser, grab, failures);
    script.push_back({"a click below the cells gives the view the keyboard",
                      [&] {
                        const RECT area = ViewOnScreen(browser->Thumbs());
                        qt::FakeClick(POINT{area.right - 20, area.bottom - 20});
                      },
                      [&] { return ::GetFocus() == browser->Thumbs().m_hWnd && !::GetCapture(); }});
    AddViewChecks(script, "the focused view stands drawn", browser, grab, failures);
    script.push_back({"the browser, hidden, moves to the folder of one photo",
                      [&] {
                        browser->ShowWindow(SW_HIDE);
                        browser->BrowseToPath(oneFolder.c_str());
                      },
                      [&] { return !::IsWindowVisible(browser->GetSafeHwnd()) && opened(oneFolder, 1); }});
    script.push_back({"the browser is shown again", [&] { browser->ShowWindow(SW_SHOW); },
                      [&] { return ::IsWindowVisible(browser->Thumbs().m_hWnd) != FALSE; }});
    AddViewChecks(script, "the view of the other folder stands drawn", browser, grab, failures);
    for (const std::string& failure : RunAndClose(app, main, steps, std::move(script), 10)) failures.push_back(failure);
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_browser_thumbs_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_thumbs_window", Run); }
