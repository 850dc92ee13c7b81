// SPDX-License-Identifier: GPL-3.0-or-later
// The sort wizard's scan on a real desktop: a source of 120 dated folders, more than the
// wizard scans without a progress window. The target is typed into the location page and Next
// is clicked through the X server; on the type page a click on Next starts the scan. In the
// middle of the scan, once the progress window's bar stands past a quarter, the screen is
// photographed ("<name>-scanning.png"): the window's filled part of the bar differs from its
// empty part on the screen. The folder page then counts every photo. Exits 0 only when every
// check passes.
#include <QCoreApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/tests/child_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/wizards/sort/sort_wizard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/process.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr int kFolders = 120;
// The bar's position (of its 1000 units) past which the photograph is taken.
constexpr int kPhotographedAt = CMultiProgress::kBarUnits / 4;
// How often the host gets to map and paint the window before the photograph counts as failed.
constexpr int kPaintRounds = 200;

struct ScanPhoto {
  std::string png;
  HWND progress = nullptr;
  bool taken = false;
  std::string failure = "the scan showed no progress window";
};
ScanPhoto g_photo;

RECT ScreenRectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

// Whether the photograph shows the bar's filled part (near its left end) in another colour
// than its empty part (near its right end).
bool BarShownFilled(const std::string& png, HWND bar) {
  const QImage screen(QString::fromStdString(png));
  const RECT r = ScreenRectOf(bar);
  const int y = (r.top + r.bottom) / 2, width = r.right - r.left;
  if (screen.isNull() || width < 20 || !screen.rect().contains(r.right - 3, y)) return false;
  return screen.pixel(r.left + width / 10, y) != screen.pixel(r.right - 3, y);
}

// Lets the host map and paint the progress window, photographing until the photograph shows it.
void PhotographScan(HWND progress) {
  const HWND bar = ::GetDlgItem(progress, CBrowseProgress::kBarId);
  std::vector<std::string> failures;
  for (int round = 0; round < kPaintRounds; ++round) {
    ::UpdateWindow(progress);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    failures.clear();
    PhotographScreen(g_photo.png, 8, failures);
    if (failures.empty() && ::IsWindowVisible(progress) && BarShownFilled(g_photo.png, bar)) {
      g_photo.taken = true;
      g_photo.failure.clear();
      return;
    }
  }
  g_photo.failure = failures.empty() ? "the photographed progress bar shows no filled part" : failures.front();
}

// Inside the scan: each step that moves the bar lets its paint message through, which comes
// here first; once the bar stands far enough the screen is photographed.
LRESULT WatchScanMessages(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* const msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_PAINT && g_photo.progress && !g_photo.taken &&
      msg->hwnd == ::GetDlgItem(g_photo.progress, CBrowseProgress::kBarId) &&
      ::SendMessageW(msg->hwnd, PBM_GETPOS, 0, 0) >= kPhotographedAt) {
    PhotographScan(g_photo.progress);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The progress window is known once its bar is made.
LRESULT WatchScanWindows(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* made = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    if (reinterpret_cast<INT_PTR>(made->hMenu) == CBrowseProgress::kBarId && made->hwndParent && !g_photo.progress) {
      g_photo.progress = made->hwndParent;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::string Beside(const std::string& screenshot, const std::string& suffix) {
  const fs::path path(screenshot);
  return (path.parent_path() / (path.stem().string() + "-" + suffix + path.extension().string())).string();
}

std::wstring ItemText(HWND window, int id) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(window, id, text, 256);
  return text;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("sort-progress-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSortProgressWindow", .media = true, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  // The folders' photos are tiny: no minimum size.
  KbaSaveRegBOOL("Dialogs\\SortImages\\Filter", "IsSizeLimited", FALSE, 0);
  const fs::path source = scratch.path() / "photos", target = scratch.path() / "sorted";
  for (int k = 0; k < kFolders; ++k) {
    const fs::path folder = source / ("2010-07-" + std::to_string(k));
    fs::create_directories(folder);
    std::ofstream(folder / "IMG.JPG") << "jpeg";
  }
  g_photo.png = Beside(screenshot, "scanning");
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot);
    frame.Create(L"Sort progress");
    CSortWizard wizard(&frame, 0, L"Dialogs\\SortWizard", source.wstring().c_str());
    if (!wizard.Create(&frame)) throw std::runtime_error("no wizard");
    wizard.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    wizard.ShowWindow(SW_SHOW);
    const HWND next = ::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT);
    HHOOK windows = nullptr, messages = nullptr;
    frame.SetSteps({
        {"the location page takes the target and Next, clicked, shows the type page",
         [&] {
           // Sent again only while the page stays, so that a late click cannot leave two pages.
           if (wizard.GetActivePage() != &wizard.formatPage) return;
           wizard.formatPage.target.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
           ::SetWindowTextW(::GetWindow(wizard.formatPage.target.m_hWnd, GW_CHILD), target.wstring().c_str());
           qt::FakeClick(CentreOf(next));
         },
         [&] { return wizard.GetActivePage() == &wizard.filterPage && ::IsWindowVisible(next); }},
        {"Next, clicked, scans behind the progress window and shows every photo on the folder page",
         [&] {
           if (wizard.GetActivePage() != &wizard.filterPage) return;
           if (!windows) windows = SetWindowsHookExW(WH_CBT, WatchScanWindows, nullptr, GetCurrentThreadId());
           if (!messages) messages = SetWindowsHookExW(WH_GETMESSAGE, WatchScanMessages, nullptr, GetCurrentThreadId());
           qt::FakeClick(CentreOf(next));
         },
         [&] {
           return wizard.GetActivePage() == &wizard.foldersPage &&
                  ItemText(wizard.foldersPage.m_hWnd, CSortFoldersTreePg::kFilesId) ==
                      std::to_wstring(kFolders) + L" / " + std::to_wstring(kFolders);
         }},
    });
    failures = frame.Run();
    if (windows) UnhookWindowsHookEx(windows);
    if (messages) UnhookWindowsHookEx(messages);
    if (!g_photo.taken) failures.push_back(g_photo.failure);
    wizard.DestroyWindow();
  }
  return window_program::ReportFailures("klu_sort_progress_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_sort_progress_window", Run); }
