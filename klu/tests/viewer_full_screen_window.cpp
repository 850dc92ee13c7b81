// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer full screen on a real desktop: a window of its own on a folder of two photos made
// by ImageMagick goes full screen over the one monitor; the pointer moved through the X server
// to the monitor's top edge brings the full-screen bar in, fading to its full strength, and
// moved back to the middle lets it fade out again. The header caption moves down below the bar
// while the bar shows and back to the top once it is gone. Photographed with the bar over the
// photo and the header under it.
// Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/browser_program.h"
#include "klu/tests/child_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// The top of the viewer's header caption in the image window.
LONG HeaderTop(CKluViewer& viewer) {
  RECT rect{};
  ::GetWindowRect(viewer.GetSlideShow().GetHeaderBar().m_hWnd, &rect);
  ::MapWindowPoints(nullptr, viewer.GetSlideShow().m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  return rect.top;
}

bool Covers(HWND window, const RECT& screen) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect.left == screen.left && rect.top == screen.top && rect.right == screen.right &&
         rect.bottom == screen.bottom;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_viewer_full_screen_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoViewerFullScreenWindow", .media = true, .scheme = 0, .language = true});
  std::vector<fs::path> photos;
  for (int i = 0; i < 2; ++i) {
    photos.push_back(scratch.path() / ("dune" + std::to_string(i + 1) + ".jpg"));
    window_program::ConvertPicture(window_program::PlasmaPhoto("1600x1067", 90 + i), photos.back());
  }
  window_program::BrowserShell shell(session.media());
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const POINT middle{screen.right / 2, screen.bottom / 2};

  std::vector<std::string> failures;
  {
    ScriptedFrame script(screenshot);
    window_program::CreateFrameWindow(script, L"Script", POINT{0, 0}, SIZE{200, 150});
    auto* viewer = new CKluViewer(CKluViewer::kViewerFace);
    if (!viewer->StartSlideShowOnFile(photos[0].wstring().c_str(), FALSE, [] {})) {
      throw std::runtime_error("the viewer cannot be made");
    }
    const HWND bar = viewer->GetFullScreenBar().m_hWnd;
    script.SetSteps({
        {"the photo shown in a window of its own", [] {},
         [&] { return viewer->GetSlideShow().HasImage() && viewer->GetCurrentFile() == photos[0].wstring(); }},
        {"full screen over the monitor, without frame",
         [&] {
           viewer->GetSettings()->Monitor = 1;
           viewer->GetSettings()->Header = viewer->GetSettings()->Footer = TRUE;
           viewer->GetSlideShow().UpdateCaptionWindows();
           viewer->EnterFullScreen(TRUE, FALSE, FALSE);
           ::SetActiveWindow(viewer->GetSafeHwnd());
         },
         [&] {
           return viewer->IsFullScreen() && Covers(viewer->GetSafeHwnd(), screen) &&
                  Covers(viewer->GetSlideShow().m_hWnd, screen) &&
                  !(::GetWindowLongW(viewer->GetSafeHwnd(), GWL_STYLE) & WS_CAPTION);
         }},
        {"the pointer at the top edge through the X server fades the bar in",
         [&] { qt::FakeMouse(POINT{middle.x, 1}, 0, false); },
         [&] {
           return ::IsWindowVisible(bar) && viewer->IsBarAtTop() && viewer->GetBarAlpha() == 240 &&
                  HeaderTop(*viewer) == viewer->GetFullScreenBarHeight();
         }},
        {"the pointer back in the middle fades it out and the header goes back up",
         [&] { qt::FakeMouse(middle, 0, false); }, [&] { return !::IsWindowVisible(bar) && HeaderTop(*viewer) == 0; }},
        {"at the top edge again, the bar for the photograph, the header under it",
         [&] { qt::FakeMouse(POINT{middle.x, 1}, 0, false); },
         [&] {
           return ::IsWindowVisible(bar) && viewer->GetBarAlpha() == 240 &&
                  HeaderTop(*viewer) == viewer->GetFullScreenBarHeight();
         }},
    });
    failures = script.Run();
    viewer->CloseFullScreen();
    script.DestroyWindow();
  }
  return window_program::ReportFailures("klu_viewer_full_screen_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_viewer_full_screen_window", Run); }
