// SPDX-License-Identifier: GPL-3.0-or-later
// A modal copy of a scan on a real desktop: a click on the window's button runs the copy modally,
// its progress window shows over the window (photographed) while the target disk, a small ext4
// image of the test's own, is frozen so the copy waits at its first write whatever the machine's
// speed; a click on Cancel through the X server closes the window while the copy still waits, and
// once the disk is thawed the copy stops: the call returns failure and the target folder is left
// empty. Exits 0 only when every check passes.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klu/browser/fileops/run_file_operation.h"
#include "klu/dialogs/progress/modal_progress.h"
#include "klu/tests/copy_frame.h"
#include "klu/tests/freezable_disk.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// A frame whose button runs the copy modally and notes what the call answered.
class ModalCopyFrame : public ScriptedFrame {
 public:
  ModalCopyFrame(std::string screenshot, std::wstring files, std::wstring target)
      : ScriptedFrame(std::move(screenshot)), files_(std::move(files)), target_(std::move(target)) {}
  CButton copy;
  bool running = false, returned = false;
  BOOL result = TRUE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // One copy: the frame takes clicks again once the cancelled window has closed, while the
    // call still waits for the copy to stop.
    if (message == WM_COMMAND && LOWORD(wParam) == kCopyId && HIWORD(wParam) == BN_CLICKED && !running && !returned) {
      running = true;
      result = RunFileOperationModal(m_hWnd, target_.c_str(), files_.c_str(), FileOperationCopy, FALSE, FALSE);
      running = false;
      returned = true;
      return 0;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

 private:
  std::wstring files_, target_;
};

// The visible modal progress window owned by the frame.
HWND ProgressOf(HWND frame) {
  struct Search {
    HWND frame, found;
  } search{frame, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!::IsWindowVisible(window) || !::GetDlgItem(window, CModalProgress::kBarId) ||
            ::GetWindow(window, GW_OWNER) != s->frame) {
          return TRUE;
        }
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_modal_copy_window");
  const fs::path from = scratch.path() / "scans", to = scratch.path() / "disk" / "archive";
  fs::create_directories(from);
  {
    std::ofstream out(from / "scan.tif", std::ios::binary);
    const std::string piece(1 << 20, 's');
    for (int i = 0; i < 8; ++i) out << piece;  // 8 MB of data, no holes
  }
  window_program::FreezableDisk disk(scratch.path() / "disk");
  std::vector<std::string> failures;
  if (!disk.Ready()) failures.push_back("no ext4 image could be mounted as the target disk");
  if (!failures.empty()) return window_program::ReportFailures("klu_modal_copy_window", failures);
  fs::create_directories(to);
  if (!disk.Freeze()) failures.push_back("the target disk could not be frozen");
  const std::wstring list = kp::Utf8ToWide((from / "scan.tif").string()) + L'\0';
  const window_program::Session session({.registryRoot = "Software\\KelvoModalCopyWindow", .scheme = 0,
                                         .language = true});
  ModalCopyFrame frame(screenshot, list, kp::Utf8ToWide(to.string()));
  window_program::CreateFrameWithButton(frame, L"Kelvo Lumiva 13 x64", POINT{40, 40}, SIZE{420, 200}, frame.copy,
                                        L"Copy the scan", kCopyId);
  int ticks = 0;
  frame.SetSteps({
      {"a click runs the copy with its progress window over the frame",
       [&] {
         if (!frame.running && !frame.returned) qt::FakeClick(CentreOf(frame.copy.m_hWnd));
       },
       [&] { return ProgressOf(frame.m_hWnd) && !::GetCapture(); }},
      {"the progress window has painted", [&] { ticks = 0; }, [&] { return ++ticks > 3; }},
      {"the screen photographed while the copy waits for the disk",
       [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_progress.png"); },
       [] { return true; }},
      {"Cancel closes the progress window while the copy still runs",
       [&] { qt::FakeClick(CentreOf(::GetDlgItem(ProgressOf(frame.m_hWnd), IDCANCEL))); },
       [&] { return !ProgressOf(frame.m_hWnd) && !frame.returned; }},
      {"with the disk thawed the cancelled copy stops and the call returns", [&] { disk.Thaw(); },
       [&] { return frame.returned; }},
  });
  const std::vector<std::string> ran = frame.Run(true);
  disk.Thaw();
  failures.insert(failures.end(), ran.begin(), ran.end());
  if (frame.result) failures.push_back("the cancelled copy answered success");
  if (!fs::is_empty(to)) failures.push_back("the cancelled copy left something in the target folder");
  return window_program::ReportFailures("klu_modal_copy_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_modal_copy_window", Run); }
