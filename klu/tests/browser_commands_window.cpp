// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands from the keyboard on a real desktop: the real browser window over a
// real folder of three JPEG photos; a click through the X server makes the window active and the
// thumbnails take the keyboard, F2 opens the edit over the focused photo's name, a typed name
// and Return rename the file on disk (the edit photographed while open), and Ctrl+Shift+3 gives
// the renamed photo three stars, read back from the file with exiftool. Exits 0 only when every
// check passes.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{720, 480};
constexpr unsigned kKeyF2 = 0xFFBF;
constexpr unsigned kKeyReturn = 0xFF0D;
constexpr unsigned kKeyControl = 0xFFE3;
constexpr unsigned kKeyShift = 0xFFE1;

// The top-level window around the browser, which fills it.
class BrowserCommandsFrame : public window_program::ScriptedBrowserFrame {
 public:
  using ScriptedBrowserFrame::ScriptedBrowserFrame;

  // The name of the focused photo; empty without one.
  std::wstring FocusedName() const {
    wchar_t path[MAX_PATH] = {};
    if (!browser.Folder().GetFocusedFilePath(path, MAX_PATH)) return {};
    const std::wstring text = path;
    return text.substr(text.find_last_of(L'/') + 1);
  }
  std::wstring EditText() const {
    wchar_t text[MAX_PATH] = {};
    if (browser.IsRenaming()) ::GetWindowTextW(browser.RenameSession()->Edit()->m_hWnd, text, MAX_PATH);
    return text;
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_browser_commands_window");
  const fs::path folder = scratch.path();
  window_program::MakePhotoSeries(folder, 3, 21, 3);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoBrowserCommandsWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  const fs::path renamed = folder / "harbour at dawn.jpg";
  std::vector<std::string> failures;
  {
    BrowserCommandsFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((folder / "photo1.jpg").string()).c_str());
    CBrowserFolder& shown = frame.browser.Folder();
    const std::string editing = screenshot.substr(0, screenshot.size() - 4) + "_editing.png";
    frame.SetSteps({
        {"the three photos listed, the first focused", [] {},
         [&] { return shown.GetCounts().items == 3 && frame.FocusedName() == L"photo1.jpg"; }},
        {"a click on the focused photo makes the window active; the browser gives its thumbnails the keyboard",
         [&] {
           qt::FakeClick(frame.FocusedCellCentre());
           frame.browser.SetFocus();
         },
         [&] { return ::GetFocus() == frame.browser.Thumbs().m_hWnd && !::GetCapture(); }},
        {"F2 opens the edit over the photo's name with the keyboard in it", [&] { qt::FakeKey(kKeyF2); },
         [&] {
           return frame.browser.IsRenaming() && ::GetFocus() == frame.browser.RenameSession()->Edit()->m_hWnd &&
                  frame.browser.IsTextInputActive() && frame.EditText().find(L"photo1") == 0;
         }},
        // Typed only while the edit still shows the old name: a second typing would append.
        {"the new name typed replaces the name before the extension",
         [&] {
           if (frame.EditText() == L"photo1.jpg") qt::FakeTyping(L"harbour at dawn");
         },
         [&] { return frame.EditText().find(L"harbour at dawn") == 0; }},
        {"the screen photographed while the name is edited", [&] { frame.Photograph(editing); }, [] { return true; }},
        // Return once the edit has closed would open the focused photo.
        {"Return renames the file on disk and the thumbnails take the keyboard back",
         [&] {
           if (frame.browser.IsRenaming()) qt::FakeKey(kKeyReturn);
         },
         [&] {
           if (frame.browser.IsRenaming() || !fs::exists(renamed) || fs::exists(folder / "photo1.jpg")) return false;
           return frame.FocusedName() == L"harbour at dawn.jpg" && ::GetFocus() == frame.browser.Thumbs().m_hWnd;
         }},
        {"Ctrl+Shift+3 writes three stars into the renamed photo, as exiftool reads them",
         [&] { qt::FakeKeyChord('3', {kKeyControl, kKeyShift}); },
         [&] { return window_program::ExiftoolRating(renamed) == "3"; }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  if (!fs::exists(folder / "photo2.jpg") || !fs::exists(folder / "photo3.jpg")) {
    failures.push_back("another photo went away");
  }
  return window_program::ReportFailures("klu_browser_commands_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_commands_window", Run); }
