// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of two photos into a folder that already holds one of them, on a real desktop: a click
// starts the copy, its progress window comes to the front with the question on the taken name
// (photographed), Replace is clicked through the X server, and the copy ends with the old photo
// replaced whole by the new one, the other photo beside it and nothing else in the folder.
// Exits 0 only when every check passes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "klu/browser/fileops/file_operation_scheduler.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/dialogs/file_operations/overwrite_dialog.h"
#include "klu/tests/copy_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;


void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_copy_replace_window");
  const fs::path from = scratch.path() / "card", to = scratch.path() / "photos";
  fs::create_directories(from);
  fs::create_directories(to);
  const std::string harbour(300000, 'h'), beach(200000, 'b');
  Write(from / "harbour.jpg", harbour);
  Write(from / "beach.jpg", beach);
  Write(to / "harbour.jpg", "the older harbour photo");
  std::wstring list;
  for (const char* name : {"harbour.jpg", "beach.jpg"}) list += kp::Utf8ToWide((from / name).string()) + L'\0';
  const window_program::Session session({.registryRoot = "Software\\KelvoCopyReplaceWindow", .scheme = 0,
                                         .language = true});
  std::vector<std::string> failures;
  std::shared_ptr<CFileOperationProgress> progress;
  int ticks = 0;
  {
    CopyFrame frame(screenshot, list, kp::Utf8ToWide(to.string()));
    const ScriptStep start = CreateCopyFrame(frame, L"Copy the photos", &progress);
    frame.SetSteps({
        start,
        {"the question on the taken name shows over the progress window",
         [] {},
         [&] {
           const HWND question = TakenNameQuestion();
           return question && progress->ProgressWindow() && ::IsWindowVisible(progress->ProgressWindow()) &&
                  ::GetWindow(question, GW_OWNER) == progress->ProgressWindow() && !::GetCapture();
         }},
        {"the question and the progress window have painted", [&] { ticks = 0; }, [&] { return ++ticks > 10; }},
        {"the screen photographed with the question open", [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_question.png"); }, [] { return true; }},
        {"Replace lets the copy go on to its end",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(TakenNameQuestion(), CFileOperationOverwriteDlg::kReplaceId))); },
         [&] { return RunningFileOperations().empty() && progress->Finished(); }},
    });
    failures = frame.Run(true);
  }
  if (Contents(to / "harbour.jpg") != harbour) failures.push_back("the taken photo was not replaced by the new one");
  if (Contents(to / "beach.jpg") != beach) failures.push_back("the other photo did not arrive whole");
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(to)) names.insert(entry.path().filename().string());
  if (names != std::set<std::string>{"beach.jpg", "harbour.jpg"}) {
    failures.push_back("the folder holds other entries than the two photos (" + std::to_string(names.size()) + ")");
  }
  if (Contents(from / "harbour.jpg") != harbour) failures.push_back("the copy changed its source");
  return window_program::ReportFailures("klu_copy_replace_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_copy_replace_window", Run); }
