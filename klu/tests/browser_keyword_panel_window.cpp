// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's keyword panel on a real desktop: the real browser window over a real folder of
// three JPEG photos with a keywords file in the options' data folder. The panel is shown beside
// the thumbnails, its splitter dragged wider through the X server, a keyword row clicked through
// the X server, the screen photographed, and the panel's "add to the selection" command writes
// the keyword into the selected photo, read back from the file with exiftool. Exits 0 only when
// every check passes.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/keywords_file.h"
#include "kbadlgs/keyword_tree.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{760, 500};
constexpr UINT kKeywordPanelCommand = 10055;

// The keywords of the data folder: a category with a place and a keyword of its own.
void WriteKeywords(const std::wstring& folder) {
  fs::create_directories(kp::WideToUtf8(folder));
  CKdaKeywordSet<int> set;
  CKdaKeywordSet<int>::Entry* places = nullptr;
  set.AddKeyword(nullptr, L"Places", nullptr, nullptr, true, &places, nullptr);
  set.AddKeyword(places, L"Harbour", nullptr, nullptr, false, nullptr, nullptr);
  set.AddKeyword(nullptr, L"Sunset", nullptr, nullptr, false, nullptr, nullptr);
  KdaWriteKeywordsFile(set, folder.c_str());
}

std::string ExiftoolSubject(const fs::path& photo) {
  std::string out;
  OutputOf({"exiftool", "-s3", "-sep", ",", "-XMP-dc:Subject", photo.string()}, out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class KeywordPanelFrame : public window_program::ScriptedBrowserFrame {
 public:
  using ScriptedBrowserFrame::ScriptedBrowserFrame;

  CKwgKeywords& Panel() { return *browser.KeywordPanel(); }
  // The centre of a window's client area, or of a keyword's row, on the screen.
  static POINT Centre(HWND window, RECT rect) {
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(window, &centre);
    return centre;
  }
  POINT SplitterCentre() {
    const HWND splitter = ::GetDlgItem(browser.GetSafeHwnd(), CKluBrowser::kKeywordSplitterId);
    RECT client{};
    ::GetClientRect(splitter, &client);
    return Centre(splitter, client);
  }
  // A keyword's row as the panel's row tip holds it: a tool for each row in view, with the
  // keyword's node as its id.
  POINT RowCentre(const wchar_t* keyword) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = Panel().GetSafeHwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(Panel().FindKeyword(keyword));
    for (HWND tip = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip;
         tip = ::FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
      if (::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) break;
    }
    return Centre(tool.hwnd, tool.rect);
  }
  // The thumbnails' left edge in the browser's client area.
  int ThumbsLeft() {
    RECT rect{};
    ::GetWindowRect(browser.Thumbs().GetSafeHwnd(), &rect);
    ::MapWindowPoints(nullptr, browser.GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect.left;
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_browser_keyword_panel_window");
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  window_program::MakePhotoSeries(folder, 3, 21, 3);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoBrowserKeywordPanelWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  GetCoordinator()->SetDataFolder(kp::Utf8ToWide((scratch.path() / "Data").string()).c_str());
  WriteKeywords(GetCoordinator()->GetKeywordsDataFolder(false));
  std::vector<std::string> failures;
  {
    KeywordPanelFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.RefreshKeywordStorage();
    frame.browser.BrowseToPath(kp::Utf8ToWide((folder / "photo1.jpg").string()).c_str());
    CBrowserFolder& shown = frame.browser.Folder();
    POINT grip{};
    // The panel command shows or hides the panel, and the add command writes the photo: each is posted once.
    bool panelAsked = false, addAsked = false;
    frame.SetSteps({
        {"the three photos listed, the first focused", [] {}, [&] { return shown.GetCounts().items == 3; }},
        {"the keyword command shows the panel and its splitter left of the thumbnails",
         [&] {
           if (!std::exchange(panelAsked, true)) frame.browser.PostMessage(WM_COMMAND, kKeywordPanelCommand, 0);
         },
         [&] {
           return ::IsWindowVisible(frame.Panel().GetSafeHwnd()) && frame.ThumbsLeft() == 206 &&
                  frame.Panel().FindKeyword(L"Sunset") != nullptr;
         }},
        {"the left button pressed on the splitter",
         [&] {
           grip = frame.SplitterCentre();
           qt::FakeMouse(grip, 1, true);
         },
         [&] { return ::GetCapture() != nullptr; }},
        {"the pointer moved 100 pixels right widens the panel",
         [&] { qt::FakeMouse({grip.x + 100, grip.y}, 0, false); },
         [&] { return frame.browser.GetKeywordPanelWidth() == 300 && frame.ThumbsLeft() == 306; }},
        {"the button let go ends the drag", [&] { qt::FakeMouse({grip.x + 100, grip.y}, 1, false); },
         [&] { return ::GetCapture() == nullptr; }},
        {"a click on the keyword's row selects it", [&] { qt::FakeClick(frame.RowCentre(L"Sunset")); },
         [&] {
           return frame.Panel().IsKeywordSelected(frame.Panel().FindKeyword(L"Sunset")) && !::GetCapture() &&
                  frame.browser.SelectedKeywords() == std::wstring(L"Sunset\0", 8);
         }},
        {"the screen photographed with the panel and the chosen keyword", [&] { frame.Photograph(screenshot); },
         [] { return true; }},
        {"the panel's add-to-selection command writes the keyword into the selected photo, as exiftool reads it",
         [&] {
           if (std::exchange(addAsked, true)) return;
           frame.Panel().PostMessage(WM_COMMAND, CKwgKeywords::kAddToBrowseSelection, 0);
         },
         [&] { return ExiftoolSubject(folder / "photo1.jpg") == "Sunset"; }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  if (ExiftoolSubject(folder / "photo2.jpg") != "") failures.push_back("a photo not selected took the keyword");
  return window_program::ReportFailures("klu_browser_keyword_panel_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  return RunScreenshotProgram(argc, argv, "klu_browser_keyword_panel_window", Run);
}
