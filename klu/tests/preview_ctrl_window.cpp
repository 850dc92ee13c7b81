// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's preview control on a real desktop: a camera-size JPEG made by ImageMagick is
// handed to a fit-only control in a frame, which shows it fitted from its prescaled copy with
// the margins in the dark scheme's window colour and the histogram floating over it (kept
// visible under the owner's key). A click through the X server on the control, whose mouse
// target is the frame, reaches the frame at the point in its own coordinates. The screen is
// photographed; exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/preview_ctrl.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr SIZE kFrameSize{900, 640};
constexpr RECT kPreviewPlace{10, 10, 890, 600};
constexpr wchar_t kHistogramKey[] = L"Histogram\\Viewer";

class PreviewFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;

  CKluPreviewCtrl preview;
  POINT clicked{-1, -1};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) clicked = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

  // The picture in the middle, the window colour in the side margins of the 4:3 photo.
  void Check() override {
    const COLORREF window = theThemeManager.GetColorScheme(TRUE)->clrWindow;
    const HDC dc = ::GetDC(preview.m_hWnd);
    const int height = kPreviewPlace.bottom - kPreviewPlace.top, width = kPreviewPlace.right - kPreviewPlace.left;
    if (::GetPixel(dc, 3, height / 2) != window || ::GetPixel(dc, width - 4, height / 2) != window) {
      failures_.push_back("the margins beside the fitted photo are not the window colour");
    }
    if (::GetPixel(dc, width / 2, height / 2) == window) failures_.push_back("the photo is not in the middle");
    ::ReleaseDC(preview.m_hWnd, dc);
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_preview_ctrl_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoPreviewCtrlWindow", .scheme = 4, .language = true});
  const HIMAGE photo = window_program::LoadPicture(
      window_program::ConvertPicture(window_program::PlasmaPhoto("4000x3000", 45), scratch.path() / "camera.jpg"));
  KdaLoadedImage record{KDA_LOADED_IMAGE, reinterpret_cast<void*>(photo), 0};
  KbaSaveRegBOOLW(kHistogramKey, L"HistogramVisible", 1, 0);
  std::vector<std::string> failures;
  {
    PreviewFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Preview control", POINT{60, 60}, kFrameSize);
    frame.preview.SetRegistryKey(kHistogramKey);
    if (!frame.preview.Create(&frame, kPreviewPlace, 100)) throw std::runtime_error("the preview was not made");
    frame.preview.SetMouseTarget(frame.m_hWnd);
    const POINT inPreview{200, 300};
    frame.SetSteps({
        {"the photo is shown fitted from a copy at the window's size",
         [&] { frame.preview.SetImage(&record, -1, FALSE); },
         [&] {
           const HIMAGE copy = frame.preview.GetDisplayImage();
           return copy && KIMHeight(copy) == kPreviewPlace.bottom - kPreviewPlace.top &&
                  frame.preview.GetHistogram().IsWindowVisible();
         }},
        {"a click on the preview through the X server reaches the frame in its coordinates",
         [&] {
           POINT screen = inPreview;
           ::ClientToScreen(frame.preview.m_hWnd, &screen);
           qt::FakeClick(screen);
         },
         [&] {
           return frame.clicked.x == kPreviewPlace.left + inPreview.x &&
                  frame.clicked.y == kPreviewPlace.top + inPreview.y && !::GetCapture();
         }},
    });
    failures = frame.Run();
    frame.preview.DestroyWindow();
    frame.DestroyWindow();
  }
  KIMDeleteImage(photo);
  return window_program::ReportFailures("klu_preview_ctrl_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_preview_ctrl_window", Run); }
