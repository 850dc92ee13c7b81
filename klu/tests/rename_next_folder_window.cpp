// SPDX-License-Identifier: GPL-3.0-or-later
// A rename asked for by a click on the focused photo's name belongs to that photo and its folder,
// on a real desktop. A click through the X server on the selected photo's name opens the rename
// edit over it after the click delay, and Escape closes it with nothing renamed. Then another
// click asks for the rename again, and another folder opens before the asked rename arrives (the
// delay is cut short, as on a busy desktop where the folder change comes between the timer and
// the posted request): no edit opens over the new folder's photo, Ctrl+V with a name on the
// clipboard types nowhere, and no file is renamed on disk. Exits 0 only when every check passes.

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/folder_entries.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/clipboard_put.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{720, 480};
constexpr unsigned kKeyControl = 0xFFE3;
constexpr unsigned kKeyEscape = 0xFF1B;
// Longer than the click delay of a rename, so one would have opened by then.
constexpr std::chrono::milliseconds kWatch{1200};
using Clock = std::chrono::steady_clock;
using folder_entries::EntryNames;

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_rename_next_folder_window");
  const fs::path photos = scratch.path() / "photos";
  const fs::path others = scratch.path() / "others";
  fs::create_directories(photos);
  fs::create_directories(others);
  window_program::MakePhotoSeries(photos, 3, 21, 3);
  window_program::MakePhotoSeries(others, 2, 11, 2);
  const std::set<std::string> photoNames = EntryNames(photos);
  const std::set<std::string> otherNames = EntryNames(others);
  std::vector<std::string> failures;
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoRenameNextFolderWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  {
    window_program::ScriptedBrowserFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((photos / "photo2.jpg").string()).c_str());
    CBrowserFolder& shown = frame.browser.Folder();
    const HWND thumbs = frame.browser.Thumbs().m_hWnd;
    const auto shows = [&](const fs::path& folder, int items) {
      wchar_t text[MAX_PATH] = {};
      return frame.browser.GetCurrentFolderText(text, MAX_PATH) && kp::WideToUtf8(text) == folder.string() &&
             shown.GetCounts().items == items;
    };
    Clock::time_point watchFrom;
    bool editSeen = false;
    frame.SetSteps({
        {"the photos' folder lists three photos, photo2 focused", [] {},
         [&] { return shows(photos, 3) && shown.GetFocusItem() != nullptr; }},
        frame.ClickIntoThumbnails(),
        {"photo2 focused and selected again", [&] { shown.FocusItemByName(L"photo2.jpg"); },
         [&] { return shown.GetCounts().selected == 1 && shown.GetFocusItem() != nullptr; }},
        {"a click on the focused photo's name opens the rename edit over it after the click delay",
         [&] { qt::FakeClick(frame.FocusedLabelCentre()); }, [&] { return frame.browser.IsRenaming(); }},
        {"Escape closes the edit, nothing renamed", [&] { qt::FakeKey(kKeyEscape); },
         [&] { return !frame.browser.IsRenaming() && ::GetFocus() == thumbs && EntryNames(photos) == photoNames; }},
        {"another click on the focused photo's name asks for its rename",
         [&] { qt::FakeClick(frame.FocusedLabelCentre()); }, [&] { return !::GetCapture(); }},
        {"the other folder opens before the asked rename arrives",
         [&] {
           // The click delay runs out at once: the rename is posted, and the folder changes
           // before it is taken from the queue.
           ::SendMessageW(frame.browser.m_hWnd, WM_TIMER, kPendingFocusTimer, 0);
           frame.browser.BrowseToPath(kp::Utf8ToWide((others / "photo1.jpg").string()).c_str());
           watchFrom = Clock::now();
         },
         [&] {
           editSeen = editSeen || frame.browser.IsRenaming();
           return shows(others, 2) && Clock::now() - watchFrom > kWatch;
         }},
        {"the thumbnails take the keyboard, a name is on the clipboard",
         [&] {
           ::SetFocus(thumbs);
           PutTextOnClipboard(L"photo9.jpg", frame.browser.m_hWnd);
         },
         [&] { return ::GetFocus() == thumbs && ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }},
        {"Ctrl+V types the name nowhere", [&] {
           qt::FakeKeyChord('v', {kKeyControl});
           watchFrom = Clock::now();
         },
         [&] {
           editSeen = editSeen || frame.browser.IsRenaming();
           return Clock::now() - watchFrom > kWatch / 2 && shows(others, 2);
         }},
    });
    failures = frame.Run(true);
    if (editSeen) failures.push_back("a rename edit opened over the other folder's photo");
    frame.browser.DestroyWindow();
  }
  if (EntryNames(photos) != photoNames) failures.push_back("a photo of the first folder was renamed");
  if (EntryNames(others) != otherNames) failures.push_back("a photo of the other folder was renamed");
  return window_program::ReportFailures("klu_rename_next_folder_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_rename_next_folder_window", Run); }
