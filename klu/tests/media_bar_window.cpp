// SPDX-License-Identifier: GPL-3.0-or-later
// A video in the viewer's preview control with its media bar on a real desktop: a clip ffmpeg
// makes is shown paused on its first frame in its window in the middle of the control; the bar's play
// button, clicked through the X server, plays it, the slider follows the position, and a
// second click pauses it. The screen is photographed while paused; exits 0 only when every
// check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/media_loader.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/media_bar.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_wnd.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr SIZE kFrameSize{620, 460};
constexpr int kViewWidth = 560, kPictureHeight = 360;

// The preview window: the control over the bar, which hears the control's state and position.
class VideoView : public CKluPreviewRenderingBase, public CKluPreviewCtrl::Customize {
 public:
  void RecalcLayout(BOOL) override {}
  void OnPositionChanged() override {
    float position = 0, duration = 0;
    if (previewCtrl.GetDuration(&duration) && previewCtrl.GetPosition(&position)) bar.SetPosition(position, duration);
  }
  void OnPlayStateChanged() override { bar.SetPlayState(previewCtrl.GetPlayState()); }

  CKluMediaBar bar;
};

class VideoFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;

  VideoView view;

 protected:
  // The 320x240 video lies at its own size in the middle of the larger control (never
  // enlarged); the bands around it are the control's background.
  void Check() override {
    const COLORREF window = theThemeManager.GetColorScheme(TRUE)->clrWindow;
    const HDC dc = ::GetDC(view.previewCtrl.m_hWnd);
    if (::GetPixel(dc, 5, kPictureHeight / 2) != window || ::GetPixel(dc, kViewWidth - 6, kPictureHeight / 2) != window) {
      failures_.push_back("the bands beside the video are not the control's background");
    }
    ::ReleaseDC(view.previewCtrl.m_hWnd, dc);
    const HWND video = ::FindWindowExW(view.previewCtrl.m_hWnd, nullptr, L"KdaVideoWindow", nullptr);
    RECT placed{};
    if (video) {
      ::GetWindowRect(video, &placed);
      ::MapWindowPoints(nullptr, view.previewCtrl.m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
    }
    if (!video || placed.left != 120 || placed.right != 440 || placed.top != 60 || placed.bottom != 300) {
      failures_.push_back("the video window is not fitted in the middle of the control");
    }
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_media_bar_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoMediaBarWindow", .media = true, .scheme = 4, .language = true});
  const fs::path clip = scratch.path() / "clip.mp4";
  std::string ignored;
  if (!OutputOf({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4",
                 "-pix_fmt", "yuv420p", clip.string()},
                ignored)) {
    throw std::runtime_error("ffmpeg did not make the clip");
  }
  KdaLoadedImage record{};
  if (!KdaGetFileImageW(nullptr, clip.wstring().c_str(), &record) || record.kind != KDA_LOADED_VIDEO) {
    throw std::runtime_error("the clip did not load as a video");
  }
  std::vector<std::string> failures;
  {
    VideoFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Video", POINT{60, 60}, kFrameSize);
    VideoView& view = frame.view;
    const int height = kPictureHeight + CKluMediaBar::GetHeight();
    if (!view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{20, 20, 20 + kViewWidth, 20 + height},
                     &frame, 1) ||
        !view.previewCtrl.Create(&view, RECT{0, 0, kViewWidth, kPictureHeight}, 100) ||
        !view.bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, kPictureHeight, kViewWidth, height}, &view,
                         101)) {
      throw std::runtime_error("the preview was not made");
    }
    view.bar.owner = &view;
    view.previewCtrl.SetCustomize(&view);
    view.previewCtrl.SetResumePlayState(0);
    const auto clickPlay = [&](int unless) {
      if (view.previewCtrl.GetPlayState() != unless) qt::FakeClick(CentreOf(view.bar.playButton.m_hWnd));
    };
    const auto position = [&] {
      float at = 0;
      view.previewCtrl.GetPosition(&at);
      return at;
    };
    frame.SetSteps({
        {"the video is shown paused on its first frame", [&] { view.previewCtrl.SetImage(&record, -1, FALSE); },
         [&] {
           const HWND video = ::FindWindowExW(view.previewCtrl.m_hWnd, nullptr, L"KdaVideoWindow", nullptr);
           return video && ::IsWindowVisible(video) && view.previewCtrl.GetPlayState() == 0;
         }},
        {"the play button clicked through the X server plays the video", [&] { clickPlay(2); },
         [&] { return view.previewCtrl.GetPlayState() == 2 && view.bar.GetPlayState() == 2 && !::GetCapture(); }},
        {"the slider follows the playing video", [] {},
         [&] { return position() > 1.5f && view.bar.slider.GetValue() > 1.0f; }},
        {"the play button clicked again pauses it", [&] { clickPlay(1); },
         [&] { return view.previewCtrl.GetPlayState() == 1 && view.bar.GetPlayState() == 1 && !::GetCapture(); }},
    });
    failures = frame.Run();
    view.previewCtrl.Clear(TRUE, TRUE);
    frame.DestroyWindow();
  }
  KdaFreeLoadedImage(&record);
  return window_program::ReportFailures("klu_media_bar_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_media_bar_window", Run); }
