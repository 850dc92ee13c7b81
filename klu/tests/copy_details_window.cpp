// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of a photo into a folder that holds another photo of the same name, on a real desktop:
// the question on the taken name offers its details, a click on Details through the X server
// opens both pictures side by side with their verdict (photographed), and Replace there ends
// the question: the old photo is replaced whole by the new one and nothing else is left in the
// folder. Exits 0 only when every check passes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "klu/browser/fileops/file_operation_scheduler.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/dialogs/file_operations/overwrite_details_dialog.h"
#include "klu/dialogs/file_operations/overwrite_dialog.h"
#include "klu/tests/copy_frame.h"
#include "klu/tests/folder_entries.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// The visible details window, whoever owns it.
HWND DetailsWindow() { return VisibleWindowWithItem(CFileOperationOverwriteDetails::kVerdictTextId); }

// A photo drawn by ImageMagick: a gradient of the two colours.
bool DrawPhoto(const fs::path& path, const char* colours) {
  const std::string command =
      std::string("convert -size 640x480 gradient:") + colours + " -quality 92 '" + path.string() + "'";
  return std::system(command.c_str()) == 0 && fs::exists(path);
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_copy_details_window");
  const fs::path from = scratch.path() / "card", to = scratch.path() / "photos";
  fs::create_directories(from);
  fs::create_directories(to);
  if (!DrawPhoto(from / "harbour.jpg", "orange-navy") || !DrawPhoto(to / "harbour.jpg", "skyblue-darkgreen")) {
    return window_program::ReportFailures("klu_copy_details_window", {"ImageMagick could not draw the photos"});
  }
  const std::string incoming = Contents(from / "harbour.jpg");
  const std::wstring list = kp::Utf8ToWide((from / "harbour.jpg").string()) + L'\0';
  const window_program::Session session({.registryRoot = "Software\\KelvoCopyDetailsWindow", .media = true,
                                         .scheme = 0, .language = true});
  std::vector<std::string> failures;
  std::shared_ptr<CFileOperationProgress> progress;
  int ticks = 0;
  {
    CopyFrame frame(screenshot, list, kp::Utf8ToWide(to.string()));
    const ScriptStep start = CreateCopyFrame(frame, L"Copy the photo", &progress);
    const auto details = [] { return ::GetDlgItem(TakenNameQuestion(), CFileOperationOverwriteDlg::kDetailsId); };
    frame.SetSteps({
        start,
        {"the question on the taken name offers the details of a photo",
         [] {},
         [&] { return TakenNameQuestion() && ::IsWindowVisible(details()) && !::GetCapture(); }},
        {"a click on Details opens both pictures with their verdict",
         [&] { qt::FakeClick(CentreOf(details())); },
         [&] {
           const HWND window = DetailsWindow();
           return window && !ItemText(window, CFileOperationOverwriteDetails::kVerdictTextId).empty() && !::GetCapture();
         }},
        {"the details have painted", [&] { ticks = 0; }, [&] { return ++ticks > 15; }},
        {"the screen photographed with both pictures", [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_pictures.png"); }, [] { return true; }},
        {"the details show what the pictures are and how they differ",
         [&] {
           const HWND window = DetailsWindow();
           if (ItemText(window, CFileOperationOverwriteDetails::kSourceTextId).rfind(L"640 x 480\n", 0) != 0) {
             failures.push_back("the incoming photo's size is not shown");
           }
           if (ItemText(window, CFileOperationOverwriteDetails::kVerdictTextId).rfind(L"The files differ.", 0) != 0) {
             failures.push_back("the verdict does not say that the files differ");
           }
         },
         [] { return true; }},
        {"Replace in the details lets the copy go on to its end",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(DetailsWindow(), CFileOperationOverwriteDetails::kOverwriteId))); },
         [&] { return RunningFileOperations().empty() && progress->Finished(); }},
    });
    const std::vector<std::string> ran = frame.Run(true);
    failures.insert(failures.end(), ran.begin(), ran.end());
  }
  if (Contents(to / "harbour.jpg") != incoming) failures.push_back("the taken photo was not replaced by the new one");
  if (folder_entries::EntryNames(to) != std::set<std::string>{"harbour.jpg"}) failures.push_back("the folder holds other entries");
  return window_program::ReportFailures("klu_copy_details_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_copy_details_window", Run); }
