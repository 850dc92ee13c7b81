// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's information input panel on a real desktop: a folder of three real photos is
// opened, the panel command shows the panel below the thumbnails with the focused photo, Ctrl+Tab
// through the X server gives its title field the keyboard, a title is typed and the screen is
// photographed; Return writes the title into the photo, as exiftool reads it, and moves the
// browser's focus to the next photo, which the panel then shows. Exits 0 only when every check
// passes.

#include <filesystem>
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
using Panel = CInformationInputPanel;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{760, 520};
constexpr unsigned kKeyControl = 0xFFE3;
constexpr unsigned kKeyTab = 0xFF09;
constexpr unsigned kKeyReturn = 0xFF0D;
constexpr UINT kInfoInputPanelCommand = 10409;
constexpr wchar_t kTitle[] = L"Harbour at dawn";

std::string ExiftoolTitle(const fs::path& photo) {
  std::string out;
  OutputOf({"exiftool", "-s3", "-XMP:Title", photo.string()}, out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class InfoPanelFrame : public window_program::ScriptedBrowserFrame {
 public:
  using ScriptedBrowserFrame::ScriptedBrowserFrame;

  HWND PanelItem(int id) { return ::GetDlgItem(browser.InfoInputPanel().GetSafeHwnd(), id); }
  std::wstring TitleText() {
    wchar_t text[256] = {};
    ::GetWindowTextW(PanelItem(Panel::kTitleId), text, 256);
    return text;
  }
  std::wstring FocusedName() {
    wchar_t path[MAX_PATH] = {};
    if (!browser.Folder().GetFocusedFilePath(path, MAX_PATH)) return {};
    return fs::path(path).filename().wstring();
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_info_panel_window");
  const fs::path folder = scratch.path();
  window_program::MakePhotoSeries(folder, 3, 31, 3);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoInfoPanelWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  std::vector<std::string> failures;
  {
    InfoPanelFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((folder / "photo1.jpg").string()).c_str());
    CKluBrowser& browser = frame.browser;
    const std::string typed = screenshot.substr(0, screenshot.size() - 4) + "_typed.png";
    frame.SetSteps({
        {"the three photos listed, the first focused", [] {},
         [&] { return browser.Folder().GetCounts().items == 3 && frame.FocusedName() == L"photo1.jpg"; }},
        // The status bar is clicked: a click on the focused photo would open its name for editing.
        {"a click on the status bar makes the window active; the browser gives its thumbnails the keyboard",
         [&] {
           qt::FakeClick(CentreOf(::GetDlgItem(browser.GetSafeHwnd(), CKluBrowser::kStatusBarId)));
           browser.SetFocus();
         },
         [&] { return ::GetFocus() == browser.Thumbs().m_hWnd && !::GetCapture(); }},
        {"the panel command shows the panel below the thumbnails with the focused photo",
         [&] {
           // The command shows or hides the panel: sent again only while the panel is hidden.
           if (!::IsWindowVisible(browser.InfoInputPanel().GetSafeHwnd())) {
             ::SendMessageW(browser.GetSafeHwnd(), WM_COMMAND, kInfoInputPanelCommand, 0);
           }
           browser.Thumbs().SetFocus();
         },
         [&] {
           return ::IsWindowVisible(browser.InfoInputPanel().GetSafeHwnd()) &&
                  browser.InfoInputPanel().GetLocation() != nullptr &&
                  ::IsWindowEnabled(frame.PanelItem(Panel::kTitleId));
         }},
        {"Ctrl+Tab in the thumbnails gives the title field the keyboard",
         [&] {
           // Sent again only from the thumbnails: in the panel Ctrl+Tab would move the keyboard on.
           if (::GetFocus() == browser.Thumbs().m_hWnd) qt::FakeKeyChord(kKeyTab, {kKeyControl});
         },
         [&] { return ::GetFocus() == frame.PanelItem(Panel::kTitleId); }},
        {"the title typed through the X server stands in the field",
         [&] {
           // Only what is missing, so that a late retry types no character twice.
           window_program::TypeMissing(kTitle, frame.TitleText());
         },
         [&] { return frame.TitleText() == kTitle; }},
        {"the screen photographed with the title typed", [&] { frame.Photograph(typed); }, [] { return true; }},
        {"Return writes the title into the photo and the browser and the panel move to the next photo",
         // Sent again only while the first photo is focused: a later Return would write the next
         // photo's empty title and move on to the third.
         [&] {
           if (frame.FocusedName() == L"photo1.jpg") qt::FakeKey(kKeyReturn);
         },
         [&] {
           return frame.FocusedName() == L"photo2.jpg" && frame.TitleText().empty() &&
                  ExiftoolTitle(folder / "photo1.jpg") == kp::WideToUtf8(kTitle);
         }},
    });
    failures = frame.Run(true);
    if (ExiftoolTitle(folder / "photo2.jpg") != "") failures.push_back("the next photo got a title");
    frame.browser.DestroyWindow();
  }
  return window_program::ReportFailures("klu_info_panel_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_info_panel_window", Run); }
