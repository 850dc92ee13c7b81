// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's keyboard on a real desktop, every key typed through the X server: the
// letters of a name focus the photo they begin, the same letter again walks on to the next photo
// beginning with it and wraps round, Left, Right and Home move the focus, and F2 opens the rename edit over the
// focused photo, whose typed name Return gives the file on disk. Exits 0 only when every check
// passes.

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
constexpr unsigned kKeyRight = 0xFF53;
constexpr unsigned kKeyLeft = 0xFF51;
constexpr unsigned kKeyHome = 0xFF50;
const char* const kNames[] = {"apple", "apricot", "banana", "blueberry", "cherry", "date"};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_thumb_keys_window");
  const fs::path folder = scratch.path();
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 31 + i), folder / (std::string(kNames[i]) + ".jpg"));
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoThumbKeysWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  std::vector<std::string> failures;
  {
    window_program::ScriptedBrowserFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((folder / "date.jpg").string()).c_str());
    CBrowserFolder& shown = frame.browser.Folder();
    const HWND thumbs = frame.browser.Thumbs().m_hWnd;
    const auto focused = [&](const wchar_t* name) {
      return shown.GetFocusItem() != nullptr && shown.GetFocusItem() == shown.FindItemByFileName(name) &&
             shown.IsSingleSelection();
    };
    const auto editText = [&] {
      wchar_t text[MAX_PATH] = {};
      ::GetWindowTextW(frame.browser.RenameSession()->Edit()->m_hWnd, text, MAX_PATH);
      return std::wstring(text);
    };
    const std::string editing = screenshot.substr(0, screenshot.size() - 4) + "_editing.png";
    frame.SetSteps({
        {"the six photos listed, date focused", [] {},
         [&] { return shown.GetCounts().items == 6 && focused(L"date.jpg"); }},
        frame.ClickIntoThumbnails(),
        {"date focused and selected again", [&] { shown.FocusItemByName(L"date.jpg"); },
         [&] { return focused(L"date.jpg"); }},
        // The keys move the focus on from where it is: each goes again only while the focus has not moved.
        {"b then l focus blueberry",
         [&] {
           if (!focused(L"date.jpg")) return;
           qt::FakeKey('b');
           qt::FakeKey('l');
         },
         [&] { return focused(L"blueberry.jpg"); }},
        {"Left focuses banana and ends the typing",
         [&] {
           if (focused(L"blueberry.jpg")) qt::FakeKey(kKeyLeft);
         },
         [&] { return focused(L"banana.jpg"); }},
        {"b walks on to blueberry",
         [&] {
           if (focused(L"banana.jpg")) qt::FakeKey('b');
         },
         [&] { return focused(L"blueberry.jpg"); }},
        {"b again wraps round to banana",
         [&] {
           if (focused(L"blueberry.jpg")) qt::FakeKey('b');
         },
         [&] { return focused(L"banana.jpg"); }},
        {"Home focuses apple", [] { qt::FakeKey(kKeyHome); }, [&] { return focused(L"apple.jpg"); }},
        {"Right twice focuses banana",
         [&] {
           if (!focused(L"apple.jpg")) return;
           qt::FakeKey(kKeyRight);
           qt::FakeKey(kKeyRight);
         },
         [&] { return focused(L"banana.jpg"); }},
        {"c focuses cherry", [] { qt::FakeKey('c'); }, [&] { return focused(L"cherry.jpg"); }},
        {"F2 opens the edit over cherry's name with the keyboard in it",
         [&] {
           if (!frame.browser.IsRenaming()) qt::FakeKey(kKeyF2);
         },
         [&] {
           return frame.browser.IsRenaming() && ::GetFocus() == frame.browser.RenameSession()->Edit()->m_hWnd &&
                  ::GetParent(::GetFocus()) == thumbs;
         }},
        // Typed only while the edit still shows the old name: a second typing would append.
        {"the new name typed over the name before the extension",
         [&] {
           if (editText() == L"cherry.jpg") qt::FakeTyping(L"plum");
         },
         [&] { return editText() == L"plum.jpg"; }},
        {"the screen photographed while the name is edited", [&] { frame.Photograph(editing); }, [] { return true; }},
        // Return once the edit has closed would open the focused photo.
        {"Return renames the file on disk and the thumbnails take the keyboard back",
         [&] {
           if (frame.browser.IsRenaming()) qt::FakeKey(kKeyReturn);
         },
         [&] {
           return !frame.browser.IsRenaming() && fs::exists(folder / "plum.jpg") && !fs::exists(folder / "cherry.jpg") &&
                  ::GetFocus() == thumbs;
         }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  const std::set<std::string> expected{"apple.jpg", "apricot.jpg", "banana.jpg", "blueberry.jpg", "plum.jpg", "date.jpg"};
  if (folder_entries::EntryNames(folder) != expected) failures.push_back("the folder holds other names than expected");
  return window_program::ReportFailures("klu_thumb_keys_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_thumb_keys_window", Run); }
