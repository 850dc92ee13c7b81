// SPDX-License-Identifier: GPL-3.0-or-later
// The rating command's loop with the browser's own prompts on a real desktop: three photos are
// selected with Ctrl+A, one of them goes away before the folder notices (its rescans paused),
// and Ctrl+Shift+4 rates the selection. The question about the file that cannot be read names
// it over the browser; the screen is photographed, Ignore is clicked, and the two other photos
// carry four stars as exiftool reads them. Exits 0 only when every check passes.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{720, 480};
constexpr unsigned kKeyControl = 0xFFE3;
constexpr unsigned kKeyShift = 0xFFE1;

// The top-level window around the browser, which fills it.
class RatingLoopFrame : public window_program::ScriptedBrowserFrame {
 public:
  using ScriptedBrowserFrame::ScriptedBrowserFrame;

  // The question about a file that cannot be read, open over the browser, or null.
  HWND Question() const { return window_program::OpenMessageBox(m_hWnd, IDIGNORE); }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_rating_loop_window");
  const fs::path folder = scratch.path();
  window_program::MakePhotoSeries(folder, 3, 21, 3);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoRatingLoopWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  const fs::path gone = folder / "photo2.jpg";
  bool paused = false;
  std::vector<std::string> failures;
  {
    RatingLoopFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((folder / "photo1.jpg").string()).c_str());
    CBrowserFolder& shown = frame.browser.Folder();
    const std::string question = screenshot.substr(0, screenshot.size() - 4) + "_question.png";
    frame.SetSteps({
        {"the three photos listed", [] {}, [&] { return shown.GetCounts().items == 3; }},
        {"a click on the focused photo makes the window active; the browser gives its thumbnails the keyboard",
         [&] {
           qt::FakeClick(frame.FocusedCellCentre());
           frame.browser.SetFocus();
         },
         [&] { return ::GetFocus() == frame.browser.Thumbs().m_hWnd && !::GetCapture(); }},
        {"Ctrl+A selects the three photos", [&] { qt::FakeKeyChord('a', {kKeyControl}); },
         [&] { return shown.GetCounts().selected == 3; }},
        {"with the folder's rescans paused the second photo goes away and stays listed",
         [&] {
           KdaContextFolderRescan(session.media(), 0);
           paused = true;
           fs::remove(gone);
         },
         [&] { return !fs::exists(gone) && shown.GetCounts().items == 3; }},
        {"Ctrl+Shift+4 asks about the photo that cannot be read, naming it",
         [&] {
           // The earlier click on the focused photo may have opened its name for editing (the
           // keyboard then sits in that edit); the browser gives its thumbnails the keyboard again.
           frame.browser.SetFocus();
           qt::FakeKeyChord('4', {kKeyControl, kKeyShift});
         },
         [&] {
           const HWND open = frame.Question();
           return open && ItemText(open, CWarningDlg::kTextId).find(kp::Utf8ToWide(gone.string())) != std::wstring::npos;
         }},
        {"the screen photographed with the question open", [&] { frame.Photograph(question); }, [] { return true; }},
        {"Ignore skips it and the two others carry four stars, as exiftool reads them",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.Question(), IDIGNORE))); },
         [&] {
           return !frame.Question() && window_program::ExiftoolRating(folder / "photo1.jpg") == "4" &&
                  window_program::ExiftoolRating(folder / "photo3.jpg") == "4";
         }},
    });
    failures = frame.Run(true);
    if (paused) KdaContextFolderRescan(session.media(), 1);
    frame.browser.DestroyWindow();
  }
  if (fs::exists(gone)) failures.push_back("the removed photo came back");
  return window_program::ReportFailures("klu_rating_loop_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_rating_loop_window", Run); }
