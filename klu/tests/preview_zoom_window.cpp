// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's zoomed preview on a real desktop: a 1600x1200 photo made by ImageMagick is shown
// fitted in a zoom-enabled control whose owner hands the mouse to the control's tools, as the
// slide show does. Three turns of the wheel through the X server zoom it from fit to 1/2, 2/3
// and 100 %; a drag with the pan tool's left button then scrolls it up and left by the drag's
// length. At the end every fourth pixel of the control must be the photo's own pixel at the
// scroll offsets (100 % draws the picture unscaled), and the screen is photographed.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/tests/preview_tool_owner.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr SIZE kFrameSize{900, 640};
constexpr RECT kPreviewPlace{10, 10, 890, 600};
constexpr int kWheelForward = 4;
constexpr POINT kDragStart{600, 400}, kDragMiddle{540, 360}, kDragEnd{480, 320};

class ZoomFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;

  CKluPreviewCtrl preview;
  HIMAGE photo = 0;
  POINT offsetsBeforeDrag{};
  int pressed = 0, released = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    pressed += message == WM_LBUTTONDOWN;
    released += message == WM_LBUTTONUP;
    if (preview.m_hWnd) {
      if (const std::optional<LRESULT> routed = RouteToPreviewTool(preview, m_hWnd, message, wParam, lParam)) {
        return *routed;
      }
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

  // At 100 % the control shows the photo's pixels at the scroll offsets.
  void Check() override {
    const POINT offsets = preview.GetScrollOffsets();
    if (preview.GetZoom() != 1) failures_.push_back("the photo is not at 100 %");
    if (offsets.x != offsetsBeforeDrag.x + (kDragStart.x - kDragEnd.x) ||
        offsets.y != offsetsBeforeDrag.y + (kDragStart.y - kDragEnd.y)) {
      failures_.push_back("the drag did not scroll the photo by its length");
    }
    const HDC dc = ::GetDC(preview.m_hWnd);
    int wrong = 0;
    for (int y = 0; y < kPreviewPlace.bottom - kPreviewPlace.top; y += 4) {
      for (int x = 0; x < kPreviewPlace.right - kPreviewPlace.left; x += 4) {
        const BYTE* p = KIMGetBits(photo) +
                        static_cast<size_t>(KIMHeight(photo) - 1 - (y + offsets.y)) * KIMGetScanBytes(photo) +
                        (x + offsets.x) * 3;
        wrong += ::GetPixel(dc, x, y) != RGB(p[2], p[1], p[0]);
      }
    }
    ::ReleaseDC(preview.m_hWnd, dc);
    if (wrong != 0) failures_.push_back(std::to_string(wrong) + " pixels differ from the photo at 100 %");
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_preview_zoom_window");
  const window_program::Session session({.registryRoot = "Software\\KelvoPreviewZoomWindow", .scheme = 4});
  const HIMAGE photo = window_program::LoadPicture(
      window_program::ConvertPicture(window_program::PlasmaPhoto("1600x1200", 103), scratch.path() / "photo.png"));
  KdaLoadedImage record{KDA_LOADED_IMAGE, reinterpret_cast<void*>(photo), 0};
  std::vector<std::string> failures;
  {
    ZoomFrame frame(screenshot);
    frame.photo = photo;
    window_program::CreateFrameWindow(frame, L"Preview zoom", POINT{60, 60}, kFrameSize);
    frame.preview.EnableZoom(TRUE);
    if (!frame.preview.Create(&frame, kPreviewPlace, 100)) throw std::runtime_error("the preview was not made");
    frame.preview.SetMouseTarget(frame.m_hWnd);
    const auto screen = [&](POINT client) {
      ::ClientToScreen(frame.preview.m_hWnd, &client);
      return client;
    };
    const auto wheel = [&] {
      qt::FakeMouse(screen(POINT{440, 295}), kWheelForward, true);
      qt::FakeMouse(screen(POINT{440, 295}), kWheelForward, false);
    };
    // Each turn zooms one step on from where it is: sent again only while the zoom is below the step's.
    const auto wheelBelow = [&](float zoom) {
      return [&, zoom] {
        if (frame.preview.GetZoom() < zoom) wheel();
      };
    };
    frame.SetSteps({
        {"the photo is shown fitted", [&] { frame.preview.SetImage(&record, -1, FALSE); },
         [&] { return frame.preview.GetRecord() == &record && frame.preview.GetZoom() == 0; }},
        {"the wheel zooms from fit to 1/2", wheelBelow(0.5f), [&] { return frame.preview.GetZoom() >= 0.5f; }},
        {"the wheel zooms to 2/3", wheelBelow(0.6f), [&] { return frame.preview.GetZoom() >= 0.6f; }},
        {"the wheel zooms to 100 %", wheelBelow(1), [&] { return frame.preview.GetZoom() >= 1; }},
        {"the pan tool's button goes down",
         [&] {
           frame.preview.SelectTool(2);
           frame.offsetsBeforeDrag = frame.preview.GetScrollOffsets();
           qt::FakeMouse(screen(kDragStart), 1, true);
         },
         [&] { return frame.pressed > 0; }},
        {"the first move scrolls", [&] { qt::FakeMouse(screen(kDragMiddle), 0, false); },
         [&] { return frame.preview.GetScrollOffsets().x > frame.offsetsBeforeDrag.x; }},
        {"the second move scrolls on", [&] { qt::FakeMouse(screen(kDragEnd), 0, false); },
         [&] { return frame.preview.GetScrollOffsets().x == frame.offsetsBeforeDrag.x + (kDragStart.x - kDragEnd.x); }},
        {"the button goes up", [&] { qt::FakeMouse(screen(kDragEnd), 1, false); },
         [&] { return frame.released > 0 && !::GetCapture(); }},
    });
    failures = frame.Run();
    frame.preview.DestroyWindow();
    frame.DestroyWindow();
  }
  KIMDeleteImage(photo);
  return window_program::ReportFailures("klu_preview_zoom_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_preview_zoom_window", Run); }
