// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer opened from the browser on a real desktop: the application starts in this process
// with user folders of its own, and its Manager's browser opens a folder of three flat photos
// (red, green and blue, made by ImageMagick) and a short video with a sine sound (made by
// ffmpeg) at the green photo, which it focuses. Through the X server a click on the main bar's
// viewer button shows the focused photo in a viewer tab: the middle of the viewer is green on
// the screen. Right steps to the blue photo and on to the video, under which the media bar
// shows; its play/pause button, clicked through the X server, plays the video, whose picture
// then changes on the screen, pauses it, whose picture then stays the same, and plays it
// again. The viewer with the green photo and with the paused video is photographed.
#include <QImage>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/viewer_screen.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/media_bar.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// The main window with the browser's thumbnails, or the viewer over a flat photo and a video.
constexpr int kMinColours = 100;
// X key symbols.
constexpr unsigned kRightKey = 0xFF53;
// Media bar play states.
constexpr int kPaused = 1, kPlaying = 2;
// Ticks of 100 ms a paused video is watched for a change of its picture.
constexpr int kStillTicks = 10;

// The viewer of the active tab, or null when the active tab is no viewer.
CKluViewer* ActiveViewer() {
  if (theModuleTabSet.GetActiveKind() != ModuleTab::kViewer) return nullptr;
  auto* bar = dynamic_cast<CViewerTabBar*>(theModuleTabSet.GetTab(theModuleTabSet.GetActiveIndex()).pBar.get());
  return bar != nullptr ? bar->GetModuleFrame() : nullptr;
}

std::wstring FocusedPath(CKluBrowser* browser) {
  wchar_t path[MAX_PATH] = {};
  return browser != nullptr && browser->Folder().GetFocusedFilePath(path, MAX_PATH) ? path : L"";
}

// The part of a photograph of the screen that a window covers.
QImage Region(const std::string& png, HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  return QImage(QString::fromStdString(png)).copy(place.left, place.top, place.right - place.left,
                                                  place.bottom - place.top);
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-viewer-from-browser-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  if (!viewer_screen::MakeColourPhotos(photos)) {
    throw std::runtime_error("ImageMagick's convert did not make the photos");
  }
  const fs::path clip = photos / "video.mp4";
  std::string ignored;
  if (!OutputOf({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=30", "-f",
                 "lavfi", "-i", "sine=frequency=440:duration=30", "-pix_fmt", "yuv420p", "-shortest", clip.string()},
                ignored)) {
    throw std::runtime_error("ffmpeg did not make the video");
  }
  const std::wstring folder = kp::Utf8ToWide(photos.string());
  const std::wstring green = kp::Utf8ToWide((photos / "photo1.jpg").string());
  const std::wstring blue = kp::Utf8ToWide((photos / "photo2.jpg").string());
  const std::wstring video = clip.wstring();
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  const std::string scratch = stem + "_step.png";
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot, kMinColours);
    steps.Create(L"Viewer from browser steps");
    CKluBrowser* browser = nullptr;
    CKluViewer* viewer = nullptr;
    const auto current = [&] { return viewer != nullptr ? viewer->GetCurrentFile() : std::wstring(); };
    const auto slideShow = [&] { return viewer->GetSlideShow().GetSafeHwnd(); };
    // The colour in the middle of the viewer's picture on a new photograph of the screen.
    const auto viewerColour = [&] {
      if (viewer == nullptr || !kp::ui::qt_host::GrabScreenPng(scratch)) return std::string("none");
      const QImage picture = Region(scratch, slideShow());
      return viewer_screen::ColourName(picture.pixel(picture.width() / 2, picture.height() / 2));
    };
    const auto mediaBar = [&]() -> CKluMediaBar& { return viewer->GetSlideShow().GetMediaBar(); };
    const auto playState = [&] { return viewer->GetSlideShow().GetPreviewCtrl().GetPlayState(); };
    const auto clickPlay = [&](int unless) {
      if (playState() != unless) qt::FakeClick(CentreOf(mediaBar().playButton.m_hWnd));
    };
    const auto videoWindow = [&] {
      return ::FindWindowExW(viewer->GetSlideShow().GetPreviewCtrl().m_hWnd, nullptr, L"KdaVideoWindow", nullptr);
    };
    // The video's picture on the screen, photographed anew on each call.
    const auto picture = [&] {
      kp::ui::qt_host::GrabScreenPng(scratch);
      return Region(scratch, videoWindow());
    };
    QImage seen;
    // Playing in the state asked for, the picture changes between two photographs.
    const auto plays = [&](int state) {
      if (playState() != state || mediaBar().GetPlayState() != state || ::GetCapture()) return false;
      const QImage now = picture();
      const bool changed = !seen.isNull() && seen != now;
      seen = now;
      return changed;
    };
    int stillTicks = 0;
    const std::vector<std::string> unfinished = RunAndClose(app, main, steps, {
        {"the Manager opened at the green photo shows the three photos and the video, the green one focused",
         [&] { browser = OnlyBrowserOn(main, green); },
         [&] {
           return ::IsWindowVisible(main) && browser != nullptr && ManagerSteps::FolderOf(browser) == folder &&
                  browser->Folder().GetCounts().items == 4 && FocusedPath(browser) == green;
         }},
        {"the main bar's viewer button shows the green photo in a viewer tab",
         [&] { qt::FakeClick(CentreOf(theModuleTabSet.GetMainBar()->ModuleButton(kViewerButton).GetSafeHwnd())); },
         [&] {
           viewer = ActiveViewer();
           return current() == green && ::IsWindowVisible(slideShow()) && viewerColour() == "green";
         }},
        {"the viewer with the green photo is photographed", [&] { steps.Photograph(stem + "_green.png"); },
         [] { return true; }},
        {"Right steps to the blue photo",
         [&] {
           if (current() == green) qt::FakeKey(kRightKey);
         },
         [&] { return current() == blue && viewerColour() == "blue"; }},
        {"Right steps on to the video, under which the media bar shows",
         [&] {
           if (current() == blue) qt::FakeKey(kRightKey);
         },
         [&] {
           return current() == video && ::IsWindowVisible(mediaBar().GetSafeHwnd()) &&
                  ::IsWindowVisible(mediaBar().playButton.m_hWnd) && ::IsWindowVisible(videoWindow());
         }},
        {"the video plays, its picture changing", [&] { clickPlay(kPlaying); }, [&] { return plays(kPlaying); }},
        {"the play/pause button pauses the video", [&] { clickPlay(kPaused); },
         [&] { return playState() == kPaused && mediaBar().GetPlayState() == kPaused && !::GetCapture(); }},
        {"the paused video's picture stays the same", [&] { seen = picture(); },
         [&] {
           if (++stillTicks < kStillTicks) return false;
           if (picture() != seen) failures.push_back("the paused video's picture changed on the screen");
           return true;
         }},
        {"the paused video with its media bar is photographed", [&] { steps.Photograph(stem + "_video.png"); },
         [] { return true; }},
        {"the play/pause button plays the video again, its picture changing", [&] { clickPlay(kPlaying); },
         [&] { return plays(kPlaying); }},
    });
    failures.insert(failures.end(), unfinished.begin(), unfinished.end());
  }
  std::error_code gone;
  fs::remove_all(root, gone);
  return window_program::ReportFailures("klu_viewer_from_browser_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_viewer_from_browser_window", Run); }
