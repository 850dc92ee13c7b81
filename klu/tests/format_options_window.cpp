// SPDX-License-Identifier: GPL-3.0-or-later
// The option panels of the output formats on a real desktop, each in a page of its own: the
// JPEG panel and the TIFF panel of a true-colour output. Through the X server a click on the
// JPEG panel's Progressive box checks the optimised coding and locks it, and the TIFF panel
// with JPEG compression chosen offers its quality slider and no predictor; the screen is
// photographed with both. Exits 0 only when every check passes.
#include <string>
#include <vector>

#include "klu/filters/format_options_dialog.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;
using Dlg = CFormatOptionsDlg;

constexpr int kJpeg = 90, kTiff = 30;

// A visible page for a panel at the screen point.
HWND MakePage(const wchar_t* title, int x, int y) {
  return ::CreateWindowExW(0, L"Static", title, WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, x, y, 380, 220,
                           nullptr, nullptr, nullptr, nullptr);
}

POINT MiddleOf(HWND control) {
  RECT box{};
  ::GetWindowRect(control, &box);
  return POINT{(box.left + box.right) / 2 - 20, (box.top + box.bottom) / 2};
}

int Run(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoFormatOptionsWindow", .media = false,
                                         .scheme = 0, .language = true});
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot, 8);
    frame.Create(L"Format options");
    const HWND jpegPage = MakePage(L"JPEG", 40, 40), tiffPage = MakePage(L"TIFF", 460, 40);
    Dlg jpeg, tiff;
    jpeg.ShowForFormat(kJpeg, Dlg::kTrueColour, CWnd::FromHandle(jpegPage), 12, 12);
    tiff.ShowForFormat(kTiff, Dlg::kTrueColour, CWnd::FromHandle(tiffPage), 12, 12);
    tiff.SetColorCode(Dlg::kTrueColour);
    const HWND progressive = ::GetDlgItem(jpeg.m_hWnd, Dlg::kJpegProgressive);
    const HWND optimized = ::GetDlgItem(jpeg.m_hWnd, Dlg::kJpegOptimized);
    frame.SetSteps({
        {"both panels show", [] {},
         [&] { return ::IsWindowVisible(jpeg.m_hWnd) && ::IsWindowVisible(tiff.m_hWnd); }},
        {"a click on Progressive checks and locks the optimised coding",
         [&] {
           if (::IsDlgButtonChecked(jpeg.m_hWnd, Dlg::kJpegProgressive) == BST_CHECKED) return;
           const POINT at = MiddleOf(progressive);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [&] {
           return ::IsDlgButtonChecked(jpeg.m_hWnd, Dlg::kJpegOptimized) == BST_CHECKED &&
                  !::IsWindowEnabled(optimized);
         }},
        {"JPEG compression offers the TIFF quality and no predictor",
         [&] {
           const HWND combo = ::GetDlgItem(tiff.m_hWnd, Dlg::kTiffCompression);
           const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
           ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
           ::SendMessageW(tiff.m_hWnd, WM_COMMAND, MAKEWPARAM(Dlg::kTiffCompression, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo));
         },
         [&] {
           return ::IsWindowEnabled(::GetDlgItem(tiff.m_hWnd, Dlg::kTiffQuality)) &&
                  !::IsWindowEnabled(::GetDlgItem(tiff.m_hWnd, Dlg::kTiffPredictor));
         }},
    });
    failures = frame.Run();
    jpeg.UpdateData(TRUE);
    if (jpeg.progressive != 1 || jpeg.optimized != 1) failures.push_back("the JPEG panel's values were not taken");
    ::DestroyWindow(jpegPage);
    ::DestroyWindow(tiffPage);
  }
  return window_program::ReportFailures("klu_format_options_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_format_options_window", Run); }
