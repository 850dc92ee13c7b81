// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog on a real desktop: a Gaussian blur over a photo ImageMagick makes, its
// before-and-after preview with both histograms shown. Through the X server the histogram
// button of the preview's row is clicked, the result half is double-clicked, which brings
// both halves to 100 %, the middle button is held over the result (the source shows in its
// place) and let go, and the fit button is clicked; the program checks each of these, that
// the result arrived, and photographs the screen. Exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/filters/double_preview.h"
#include "klu/filters/filter_dialog.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr int kBlurPage = 3108;

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("filter-dialog-window");
  const window_program::Session session({.registryRoot = "Software\\KelvoFilterDialogWindow", .media = true,
                                         .scheme = 0, .language = true});
  SetAppMediaContext(session.media());
  const fs::path photo = scratch.path() / "harbour.png";
  window_program::ConvertPicture(window_program::PlasmaPhoto("600x400", 11), photo);
  const HIMAGE image = window_program::LoadPicture(photo);
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot);
    frame.Create(L"Filter dialog");
    // Modeless here, so that the steps run beside it.
    CFilterDialog2 dialog(&frame, kBlurPage);
    const HIMAGE images[] = {image};
    const std::wstring name = photo.wstring();
    const wchar_t* names[] = {name.c_str()};
    dialog.AddImages(images, nullptr, names, 1, 0, 0);
    if (!dialog.CDialog::Create(CFilterDialog2::kTemplate, &frame)) throw std::runtime_error("no filter dialog");
    dialog.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog.ShowWindow(SW_SHOW);
    dialog.Queue().SetIntParam(0, L"Blur", 12);
    dialog.RefreshPreview();
    CDoublePreview2& preview = *dialog.GetPreview();
    const auto centreOf = [](HWND window) {
      RECT r{};
      ::GetClientRect(window, &r);
      POINT at{r.right / 2, r.bottom / 2};
      ::ClientToScreen(window, &at);
      return at;
    };
    const auto resultCentre = [&] {
      const RECT shown = preview.Second().GetImageRect();
      POINT at{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
      ::ClientToScreen(preview.Second().m_hWnd, &at);
      return at;
    };
    frame.SetSteps({
        {"the blurred result arrived", [] {}, [&] { return preview.GetTargetImage() != 0; }},
        {"the histogram button shows both histograms", [&] { qt::FakeClick(centreOf(preview.Button(8).m_hWnd)); },
         [&] {
           return preview.Button(8).GetCheck() && ::IsWindowVisible(preview.First().GetHistogramWnd()->m_hWnd) &&
                  ::IsWindowVisible(preview.Second().GetHistogramWnd()->m_hWnd);
         }},
        {"a double click on the result brings both halves to 100 %",
         [&] {
           const POINT at = resultCentre();
           for (int i = 0; i < 2; ++i) {
             qt::FakeMouse(at, 1, true);
             qt::FakeMouse(at, 1, false);
           }
         },
         [&] { return preview.First().GetZoom() == 1.0f && preview.Second().GetZoom() == 1.0f; }},
        {"the middle button held over the result shows the source there",
         [&] { qt::FakeMouse(resultCentre(), 2, true); }, [&] { return preview.Second().IsCompareShown(); }},
        {"letting it go shows the result again", [&] { qt::FakeMouse(resultCentre(), 2, false); },
         [&] { return !preview.Second().IsCompareShown(); }},
        {"the fit button fits both halves", [&] { qt::FakeClick(centreOf(preview.Button(3).m_hWnd)); },
         [&] { return preview.First().GetZoom() == 0.0f && preview.Second().GetZoom() == 0.0f; }},
    });
    failures = frame.Run();
    const HIMAGE result = preview.GetTargetImage();
    if (result == 0 || KIMWidth(result) != KIMWidth(image)) failures.push_back("no result of the photo's size");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    dialog.DestroyWindow();
  }
  KIMDeleteImage(image);
  SetAppMediaContext(nullptr);
  return window_program::ReportFailures("klu_filter_dialog_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_filter_dialog_window", Run); }
