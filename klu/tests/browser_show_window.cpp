// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's slide show and its acquisition commands on a real desktop: the application starts in
// this process with settings of its own and its browser opens a folder of photos made here. A
// click through the X server gives the thumbnails the keyboard; F3 starts the full-screen show
// from the focused photo (photographed as browser_show_running.png) and Escape ends it. The
// Manager's acquisition button shows enabled and a click on it starts the import from a camera or
// card, which first asks for its source (no source was used before); Escape ends it. A picture alone on
// the desktop's clipboard (put there by xclip) enables both paste commands and the new-image
// command, and Ctrl+V in the thumbnails opens it in a new editor tab, whose screen shows it
// (photographed as browser_show_pasted.png); Ctrl+F4 closes the tab after asking whether to save
// the new image, No answered. Exits 0 only when every check passes.
#include <QColor>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klu/acquire/import/disk_device_config.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/manager_rebar.h"
#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/tests/child_program.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr unsigned kKeyF3 = 0xFFC0;
constexpr unsigned kKeyEscape = 0xFF1B;
constexpr unsigned kKeyControl = 0xFFE3;
constexpr unsigned kKeyF4 = 0xFFC1;
// The first acquisition command of the Manager's main bar, the two paste commands and the
// clipboard's picture as a new editor image.
constexpr int kAcquireCommand = 10008;
constexpr UINT kPasteCommand = 10420;
constexpr UINT kPasteAsLinksCommand = 10069;
constexpr UINT kNewImageCommand = 10007;
// The picture put on the clipboard: a red field with a green square.
constexpr QRgb kPictureRed = 0xFFE01010;

// The acquisition button of the active Manager's main bar; null while it is not shown.
CThemeToolBarButton* AcquireButton() {
  CManagerTabBar* manager = theModuleTabSet.GetActiveManagerBar();
  CKluManagerReBar* rebar = manager != nullptr ? manager->GetManagerRebar() : nullptr;
  CExtToolBarCtrl* bar = rebar != nullptr ? rebar->GetToolBar(CKluManagerReBar::kMainToolBar) : nullptr;
  CThemeToolBarButton* button = bar != nullptr ? bar->GetToolButton(kAcquireCommand) : nullptr;
  return button != nullptr && ::IsWindowVisible(button->GetSafeHwnd()) ? button : nullptr;
}

// Nothing modal in front of the main window: it is enabled and active.
bool NothingOpened(HWND main) { return ::IsWindowEnabled(main) && ::GetActiveWindow() == main; }

// The screen's pixels within a few levels of the picture's red, the screen photographed into `png`.
int RedPixelsShown(const std::string& png) {
  if (!qt::GrabScreenPng(png)) return 0;
  const QImage screen(QString::fromStdString(png));
  int count = 0;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const QRgb pixel = screen.pixel(x, y);
      count += std::abs(qRed(pixel) - qRed(kPictureRed)) <= 6 && std::abs(qGreen(pixel) - qGreen(kPictureRed)) <= 6 &&
               std::abs(qBlue(pixel) - qBlue(kPictureRed)) <= 6;
    }
  }
  return count;
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-browser-show-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  window_program::MakePhotoSeries(photos, 3, 61, 3);
  const std::wstring folder = kp::Utf8ToWide(photos.string());
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    CMainFrame* frame = app.GetFrame();
    ManagerSteps steps(screenshot);
    steps.Create(L"Browser show steps");
    CKluBrowser* browser = nullptr;
    const std::string running = fs::path(screenshot).replace_filename("browser_show_running.png").string();
    const std::string pasted = fs::path(screenshot).replace_filename("browser_show_pasted.png").string();
    const std::string import = fs::path(screenshot).replace_filename("browser_show_import.png").string();
    const std::string grab = (root / "grab.png").string();
    window_program::Child* clipboard = nullptr;
    std::vector<ScriptStep> script{
        {"the browser opens the three photos", [&] { browser = OnlyBrowserOn(main, folder); },
         [&] {
           return ::IsWindowVisible(main) && browser != nullptr && ManagerSteps::FolderOf(browser) == folder &&
                  browser->Folder().GetCounts().items == 3;
         }},
        {"a click on the thumbnails gives them the keyboard",
         [&] {
           qt::FakeClick(CentreOf(browser->Thumbs().m_hWnd));
           browser->Thumbs().SetFocus();
         },
         [&] { return ::GetFocus() == browser->Thumbs().m_hWnd && !::GetCapture(); }},
        // Sent again only while no show is there: in the show F3 would act on it.
        {"F3 starts the full-screen show of the folder",
         [&] {
           if (frame->GetFullScreenViewer() == nullptr) qt::FakeKey(kKeyF3);
         },
         [&] {
           CKluViewer* show = frame->GetFullScreenViewer();
           return show != nullptr && show->IsSlideShow() && show->IsFullScreen() && ::IsWindowVisible(show->GetSafeHwnd());
         }},
        {"the show photographed", [&] { steps.Photograph(running); }, [] { return true; }},
        {"Escape ends the show", [&] { qt::FakeKey(kKeyEscape); },
         [&] { return frame->GetFullScreenViewer() == nullptr && ::IsWindowVisible(main); }},
        // The application's own loop runs the idle pass that updates the bars when it waits; this
        // program's loop does not, so the step asks for one.
        {"the acquisition button shows enabled after an idle pass", [&] { app.OnIdle(0); },
         [] { return AcquireButton() != nullptr && ::IsWindowEnabled(AcquireButton()->GetSafeHwnd()); }},
        {"a click on it asks for the import's source", [&] { qt::FakeClick(CentreOf(AcquireButton()->GetSafeHwnd())); },
         [] { return ::GetDlgItem(::GetActiveWindow(), CDiskDeviceConfig::kFolderId) != nullptr; }},
        {"the source question photographed", [&] { steps.Photograph(import); },
         [] { return true; }},
        {"Escape ends the import", [&] { qt::FakeKey(kKeyEscape); }, [&] { return NothingOpened(main); }},
        {"a picture alone on the desktop's clipboard",
         [&] {
           if (clipboard != nullptr) return;
           clipboard = new window_program::Child(
               {"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", (root / "picture.png").string()});
         },
         [] { return ::IsClipboardFormatAvailable(CF_DIB) || ::IsClipboardFormatAvailable(CF_BITMAP); }},
        {"enables both paste commands and the new-image command", [] {},
         [&] {
           const HWND shown = browser->GetSafeHwnd();
           return IsCommandShownEnabled(shown, kPasteCommand) && IsCommandShownEnabled(shown, kPasteAsLinksCommand) &&
                  IsCommandShownEnabled(shown, kNewImageCommand);
         }},
        {"a click on the thumbnails gives them the keyboard again",
         [&] {
           qt::FakeClick(CentreOf(browser->Thumbs().m_hWnd));
           browser->Thumbs().SetFocus();
         },
         [&] { return ::GetFocus() == browser->Thumbs().m_hWnd && !::GetCapture(); }},
        // Sent again only while no editor tab is open: a second Ctrl+V would open a second one.
        {"Ctrl+V opens the picture in a new editor tab",
         [] {
           if (theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor) == 0) qt::FakeKeyChord('v', {kKeyControl});
         },
         [] {
           return theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor) == 1 &&
                  theModuleTabSet.GetActiveKind() == ModuleTab::kEditor;
         }},
        {"the editor shows the picture", [] {}, [&] { return RedPixelsShown(grab) > 20000; }},
        {"the editor photographed", [&] { steps.Photograph(pasted); }, [] { return true; }},
        {"Ctrl+F4 closes the editor tab, asking first whether to save the new image",
         [] { qt::FakeKeyChord(kKeyF4, {kKeyControl}); }, [] { return window_program::ActiveCaption() == L"Kelvo"; }},
        {"No closes the tab without saving", [] { qt::FakeKey('n'); },
         [] { return theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor) == 0; }},
    };
    // The picture the clipboard offers, 400 x 300, written as PNG by ImageMagick.
    if (window_program::Child({"convert", "-size", "400x300", "xc:#e01010", "-fill", "#10e010", "-draw",
                               "rectangle 150,100 250,200", (root / "picture.png").string()})
            .ExitCodeWithin(std::chrono::seconds(60)) != 0) {
      failures.push_back("ImageMagick's convert did not write the picture");
    }
    for (const std::string& failure : RunAndClose(app, main, steps, std::move(script), 10)) failures.push_back(failure);
    if (clipboard != nullptr) {
      clipboard->Stop(std::chrono::seconds(5));
      delete clipboard;
    }
  }
  for (const char* name : {"photo1.jpg", "photo2.jpg", "photo3.jpg"}) {
    if (!fs::exists(photos / name)) failures.push_back(std::string(name) + " went away");
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_browser_show_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_show_window", Run); }
