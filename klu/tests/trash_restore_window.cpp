// SPDX-License-Identifier: GPL-3.0-or-later
// A photo the desktop's own tool put into the trash comes back through the browser on a real
// desktop: `gio trash` takes one of three photos, the browser opens the trash's folder with it,
// Ctrl+A and Ctrl+X through the X server cut it, and Ctrl+V in its former folder moves it back.
// The photo is in place with its bytes and `trash-list` no longer lists it. Exits 0 only when
// every check passes.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{720, 480};
constexpr unsigned kKeyControl = 0xFFE3;

// What the trash's listing tool reports, one "<date> <time> <original path>" per line.
std::string TrashList() {
  std::string out;
  OutputOf({"trash-list"}, out);
  return out;
}

std::string Bytes(const fs::path& file) {
  std::string out;
  OutputOf({"cat", file.string()}, out);
  return out;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_trash_restore_window");
  // The trash of this run lies in its scratch folder, for the browser and the outside tools alike.
  setenv("XDG_DATA_HOME", (scratch.path() / "data").c_str(), 1);
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  window_program::MakePhotoSeries(folder, 3, 21, 3);
  const fs::path photo = folder / "photo2.jpg";
  const fs::path trashFiles = scratch.path() / "data" / "Trash" / "files";
  const std::string bytes = Bytes(photo);
  std::vector<std::string> failures;
  std::string trashed;
  if (!OutputOf({"gio", "trash", photo.string()}, trashed) || fs::exists(photo) ||
      TrashList().find(" " + photo.string() + "\n") == std::string::npos) {
    failures.push_back("gio trash did not put the photo into the trash that trash-list reads");
    return window_program::ReportFailures("klu_trash_restore_window", failures);
  }
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoTrashRestoreWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  {
    window_program::ScriptedBrowserFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((trashFiles / "photo2.jpg").string()).c_str());
    CBrowserFolder& shown = frame.browser.Folder();
    auto focusedIs = [&](const fs::path& file) {
      wchar_t path[MAX_PATH] = {};
      return shown.GetFocusedFilePath(path, MAX_PATH) && kp::WideToUtf8(path) == file.string();
    };
    frame.SetSteps({
        {"the trash's folder lists the trashed photo, focused", [] {},
         [&] { return shown.GetCounts().items == 1 && focusedIs(trashFiles / "photo2.jpg"); }},
        frame.ClickIntoThumbnails(),
        {"Ctrl+A selects the trashed photo", [&] { qt::FakeKeyChord('a', {kKeyControl}); },
         [&] { return shown.GetCounts().selected == 1; }},
        {"Ctrl+X cuts the photo to the clipboard", [&] { qt::FakeKeyChord('x', {kKeyControl}); },
         [&] { return ::IsClipboardFormatAvailable(CF_HDROP) != FALSE; }},
        {"its former folder opened, with the two photos left",
         [&] { frame.browser.BrowseToPath(kp::Utf8ToWide((folder / "photo1.jpg").string()).c_str()); },
         [&] { return shown.GetCounts().items == 2 && focusedIs(folder / "photo1.jpg"); }},
        {"the thumbnails take the keyboard again", [&] { ::SetFocus(frame.browser.Thumbs().m_hWnd); },
         [&] { return ::GetFocus() == frame.browser.Thumbs().m_hWnd && !frame.browser.IsRenaming(); }},
        {"Ctrl+V moves the photo back, and the trash forgets it", [&] { qt::FakeKeyChord('v', {kKeyControl}); },
         [&] {
           return fs::exists(photo) && fs::exists(folder / "photo1.jpg") && !fs::exists(trashFiles / "photo2.jpg") &&
                  shown.GetCounts().items == 3 &&
                  TrashList().find(photo.string()) == std::string::npos;
         }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  if (Bytes(photo) != bytes) failures.push_back("the restored photo's bytes differ");
  if (fs::exists(scratch.path() / "data" / "Trash" / "info" / "photo2.jpg.trashinfo")) {
    failures.push_back("the trash kept the restored photo's record");
  }
  return window_program::ReportFailures("klu_trash_restore_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_trash_restore_window", Run); }
