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

// The preview window: its control over its media bar, which hears the control's state and
// position through the window. The record is handed to the control here rather than through a
// cache, so the bar is placed and shown by the window itself.
class VideoView : public CKluPreviewRenderingBase {
 public:
  void RecalcLayout(BOOL redraw) override {
    previewCtrl.MoveWindow(0, 0, kViewWidth, kPictureHeight, redraw);
    mediaBar.MoveWindow(0, kPictureHeight, kViewWidth, CKluMediaBar::GetHeight(), redraw);
    mediaBar.ShowWindow(SW_SHOW);
  }
  void Reload() override {}
  Entry* GetCurrentEntry() override { return nullptr; }
};

class VideoFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;

  VideoView view;

 protected:
  // The 320x240 video lies at its own size in the middle of the larger control (never
  // enlarged); the bands around it are the window's background for videos.
  void Check() override {
    const COLORREF window = view.GetBackgroundColor(KDA_LOADED_VIDEO, TRUE);
    const HDC dc = ::GetDC(view.GetPreviewCtrl().m_hWnd);
    if (::GetPixel(dc, 5, kPictureHeight / 2) != window || ::GetPixel(dc, kViewWidth - 6, kPictureHeight / 2) != window) {
      failures_.push_back("the bands beside the video are not the control's background");
    }
    ::ReleaseDC(view.GetPreviewCtrl().m_hWnd, dc);
    const HWND video = ::FindWindowExW(view.GetPreviewCtrl().m_hWnd, nullptr, L"KdaVideoWindow", nullptr);
    RECT placed{};
    if (video) {
      ::GetWindowRect(video, &placed);
      ::MapWindowPoints(nullptr, view.GetPreviewCtrl().m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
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
    if (!view.Create(L"KLU_WND_VIDEOVIEW", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{20, 20, 20 + kViewWidth, 20 + height},
                     &frame, 1)) {
      throw std::runtime_error("the preview was not made");
    }
    view.RecalcLayout(TRUE);
    CKluPreviewCtrl& control = view.GetPreviewCtrl();
    CKluMediaBar& bar = view.GetMediaBar();
    control.SetResumePlayState(0);
    const auto clickPlay = [&](int unless) {
      if (control.GetPlayState() != unless) qt::FakeClick(CentreOf(bar.playButton.m_hWnd));
    };
    const auto position = [&] {
      float at = 0;
      control.GetPosition(&at);
      return at;
    };
    frame.SetSteps({
        {"the video is shown paused on its first frame", [&] { control.SetImage(&record, -1, FALSE); },
         [&] {
           const HWND video = ::FindWindowExW(control.m_hWnd, nullptr, L"KdaVideoWindow", nullptr);
           return video && ::IsWindowVisible(video) && control.GetPlayState() == 0;
         }},
        {"the play button clicked through the X server plays the video", [&] { clickPlay(2); },
         [&] { return control.GetPlayState() == 2 && bar.GetPlayState() == 2 && !::GetCapture(); }},
        {"the slider follows the playing video", [] {},
         [&] { return position() > 1.5f && bar.slider.GetValue() > 1.0f; }},
        {"the play button clicked again pauses it", [&] { clickPlay(1); },
         [&] { return control.GetPlayState() == 1 && bar.GetPlayState() == 1 && !::GetCapture(); }},
    });
    failures = frame.Run();
    control.Clear(TRUE, TRUE);
    frame.DestroyWindow();
  }
  KdaFreeLoadedImage(&record);
  return window_program::ReportFailures("klu_media_bar_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_media_bar_window", Run); }
