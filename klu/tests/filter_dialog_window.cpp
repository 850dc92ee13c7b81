// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog on a real desktop: a Gaussian blur over a photo ImageMagick makes, its
// before-and-after preview with both histograms shown. Through the X server the histogram
// button of the preview's row is clicked, the result half is double-clicked, which brings
// both halves to 100 %, the middle button is held over the result (the source shows in its
// place) and let go, and the fit button is clicked; then the window manager sizes the dialog
// larger (xdotool windowsize): while it is being sized both halves draw fast, a second later
// well again, with the preview grown by the size's change and the OK button and the page
// moved with the bottom-right corner (photographed as "<name>-sized.png"). The program checks
// each of these, that the result arrived, and photographs the screen. Exits 0 only when every
// check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/filters/double_preview.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_page.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr int kBlurPage = 3108;
// How much larger the window manager makes the dialog.
constexpr int kWider = 160, kTaller = 100;

RECT ScreenRect(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

// "<name>-<suffix>.png" beside the program's photograph "<name>.png".
std::string Beside(const std::string& screenshot, const std::string& suffix) {
  const fs::path path(screenshot);
  return (path.parent_path() / (path.stem().string() + "-" + suffix + path.extension().string())).string();
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("filter-dialog-window");
  const window_program::Session session({.registryRoot = "Software\\KelvoFilterDialogWindow", .media = true,
                                         .scheme = 0, .language = true});
  SetAppMediaContext(session.media());
  // The dialog keeps its size from one run to the next: each run starts at the template's.
  KbaDeleteRegKeyW(nullptr, L"Dialogs\\Filter2");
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
    // The dialog, its preview, its OK button and its page before the sizing.
    std::vector<RECT> before;
    bool sawFastDrawing = false;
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
        // The histogram button and the double click toggle: each is sent again only while the old state stands.
        {"the histogram button shows both histograms",
         [&] {
           if (!preview.Button(8).GetCheck()) qt::FakeClick(centreOf(preview.Button(8).m_hWnd));
         },
         [&] {
           return preview.Button(8).GetCheck() && ::IsWindowVisible(preview.First().GetHistogramWnd()->m_hWnd) &&
                  ::IsWindowVisible(preview.Second().GetHistogramWnd()->m_hWnd);
         }},
        {"a double click on the result brings both halves to 100 %",
         [&] {
           if (preview.Second().GetZoom() != 0.0f) return;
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
        {"the window manager sizes the dialog larger and both halves draw fast meanwhile",
         [&] {
           before = {ScreenRect(dialog.m_hWnd), ScreenRect(preview.m_hWnd), ScreenRect(dialog.GetDlgItem(CFilterDialog2::kApplyId)->m_hWnd),
                     ScreenRect(::GetParent(dialog.GetActivePage()->m_hWnd))};
           CString title;
           dialog.GetWindowText(title);
           std::string window;
           ::OutputOf({"xdotool", "search", "--onlyvisible", "--name", "^" + kp::WideToUtf8(title.GetString()) + "$"},
                      window);
           window = window.substr(0, window.find('\n'));
           if (window.empty()) throw std::runtime_error("the dialog has no window of its title on the X server");
           std::string ignored;
           ::OutputOf({"xdotool", "windowsize", window, std::to_string(before[0].right - before[0].left + kWider),
                       std::to_string(before[0].bottom - before[0].top + kTaller)},
                      ignored);
         },
         [&] {
           sawFastDrawing = sawFastDrawing || (preview.First().IsFastDraw() && preview.Second().IsFastDraw());
           const RECT now = ScreenRect(dialog.m_hWnd);
           return sawFastDrawing && now.right - now.left == before[0].right - before[0].left + kWider &&
                  now.bottom - now.top == before[0].bottom - before[0].top + kTaller;
         }},
        {"a second later both halves draw well again, the preview grown and the buttons and page moved",
         [] {},
         [&] {
           if (preview.First().IsFastDraw() || preview.Second().IsFastDraw()) return false;
           const RECT grown = ScreenRect(preview.m_hWnd), ok = ScreenRect(dialog.GetDlgItem(CFilterDialog2::kApplyId)->m_hWnd),
                      page = ScreenRect(::GetParent(dialog.GetActivePage()->m_hWnd));
           const bool laidOut = grown.left == before[1].left && grown.top == before[1].top &&
                                grown.right == before[1].right + kWider && grown.bottom == before[1].bottom + kTaller &&
                                ok.left == before[2].left + kWider && ok.top == before[2].top + kTaller &&
                                page.left == before[3].left + kWider / 2 && page.top == before[3].top + kTaller;
           const bool done = laidOut && preview.First().GetLastQuality() > 0;
           if (done) frame.Photograph(Beside(screenshot, "sized"));
           return done;
         }},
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
