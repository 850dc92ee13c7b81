// SPDX-License-Identifier: GPL-3.0-or-later
// A background copy of eight large real files on a real desktop: a click starts it, its
// progress window appears by itself after a second, its pause button is clicked and the copy
// stands still with its file bar at the large file's own part (photographed), then Cancel is clicked and the question answered Yes; the copy
// ends with every file either whole or not there, and nothing half-written left behind.
// Exits 0 only when every check passes.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/fileops/file_operation_scheduler.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/tests/copy_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/progress.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr uintmax_t kFileSize = uintmax_t(1) << 30;

// One real gigabyte of data and seven more names of it: eight large files for one gigabyte
// of disk, so that the copy lasts long enough to be paused.
std::vector<fs::path> MakeLargeFiles(const fs::path& folder) {
  const std::string piece(8 << 20, '\x5a');
  {
    std::ofstream out(folder / "scan-1.tif", std::ios::binary);
    for (uintmax_t written = 0; written < kFileSize; written += piece.size()) out.write(piece.data(), piece.size());
    if (!out) throw std::runtime_error("the large file could not be written");
  }
  std::vector<fs::path> files{folder / "scan-1.tif"};
  for (int number = 2; number <= 8; ++number) {
    const fs::path name = folder / ("scan-" + std::to_string(number) + ".tif");
    fs::create_hard_link(files.front(), name);
    files.push_back(name);
  }
  return files;
}

// A visible window owned by the progress window that holds the item (the cancel question).
HWND QuestionOver(HWND progress) {
  struct Search {
    HWND owner, found = nullptr;
  } search{progress};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (::GetWindow(window, GW_OWNER) == s->owner && ::IsWindowVisible(window) && ::GetDlgItem(window, IDYES)) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_file_operation_window");
  const fs::path from = scratch.path() / "scans", to = scratch.path() / "copies";
  fs::create_directories(from);
  fs::create_directories(to);
  const std::vector<fs::path> files = MakeLargeFiles(from);
  std::wstring list;
  for (const fs::path& file : files) list += kp::Utf8ToWide(file.string()) + L'\0';
  const window_program::Session session({.registryRoot = "Software\\KelvoFileOperationWindow", .scheme = 0,
                                         .language = true});
  std::vector<std::string> failures;
  std::shared_ptr<CFileOperationProgress> progress;
  uint64_t pauseClickedAt = 0, pausedAt = 0;
  bool pausedTaken = false;
  int stillTicks = 0;
  const auto window = [&] { return progress ? progress->ProgressWindow() : nullptr; };
  const auto item = [&](int id) { return ::GetDlgItem(window(), id); };
  {
    CopyFrame frame(screenshot, list, kp::Utf8ToWide(to.string()));
    const ScriptStep start = CreateCopyFrame(frame, L"Copy the scans", &progress);
    frame.SetSteps({
        start,
        {"its progress window shows itself once the copy has run a second",
         [] {},
         [&] { return window() && ::IsWindowVisible(window()) && progress->BytesDone() > 0 && !::GetCapture(); }},
        {"the pause button stops the copy and offers to resume",
         [&] {
           // The window takes its clicks between the copy's pieces, so a click sent again while a
           // slow piece is written would resume the copy the first one paused: clicked again only
           // once the copy has gone on since the last click (it has copied bytes by now).
           if (progress->State() == FileOperationPaused || progress->BytesDone() == pauseClickedAt) return;
           pauseClickedAt = progress->BytesDone();
           qt::FakeClick(CentreOf(item(CFileOperationExDlg::kPauseId)));
         },
         [&] {
           return progress->State() == FileOperationPaused && TextOf(item(CFileOperationExDlg::kPauseId)) == L"Resume" &&
                  TextOf(window()).find(L"paused") != std::wstring::npos;
         }},
        {"the paused copy stands still",
         [&] {
           if (!std::exchange(pausedTaken, true)) pausedAt = progress->BytesDone(), stillTicks = 0;
         },
         [&] { return progress->BytesDone() == pausedAt && ++stillTicks > 5; }},
        {"the file bar shows how far the large file being copied is",
         [] {},
         [&] {
           const uint64_t size = progress->FileBytesSize();
           const LRESULT shown = ::SendMessageW(item(CFileOperationExDlg::kFileBarId), PBM_GETPOS, 0, 0);
           return size == kFileSize && shown == static_cast<LRESULT>(progress->FileBytesDone() * 100 / size);
         }},
        {"the screen photographed with the copy paused",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_paused.png"); }, [] { return true; }},
        {"Cancel asks before it stops the copy",
         [&] { qt::FakeClick(CentreOf(item(IDCANCEL))); },
         [&] { return QuestionOver(window()) != nullptr && !::GetCapture(); }},
        {"the screen photographed with the question open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_question.png"); }, [] { return true; }},
        {"Yes ends the copy and its window",
         [&] {
           if (const HWND question = QuestionOver(window())) qt::FakeClick(CentreOf(::GetDlgItem(question, IDYES)));
         },
         [&] { return RunningFileOperations().empty() && progress->Finished() && !window(); }},
    });
    failures = frame.Run(true);
  }
  // Whole files or none: no partial copy under its name or a hidden one.
  size_t whole = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(to)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".", 0) == 0) failures.push_back("a half-written copy was left: " + name);
    if (entry.file_size() != kFileSize) failures.push_back("a copy is not whole: " + name);
    ++whole;
  }
  if (whole >= files.size()) failures.push_back("the copy was not stopped: every file arrived");
  if (progress && progress->Cancelled() == false) failures.push_back("the copy was not cancelled");
  return window_program::ReportFailures("klu_file_operation_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_file_operation_window", Run); }
