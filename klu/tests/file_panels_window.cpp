// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's preview panel on a real desktop: the application starts in this process with
// settings of its own, its browser opens a folder of photos made here, and the photo focused in
// the browser shows in the preview panel, whose caption names it; focusing another photo
// brings that one in, with the caption following. A right click on the preview opens its menu,
// whose histogram entry, chosen by its key through the X server, shows the photo's histogram. The
// screen is photographed at the end. Exits 0 only when every check passes.
#include <QImage>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/panels/file_panel_view.h"
#include "klu/browser/panels/file_preview_panel.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// A plasma photo shows thousands of colours; an empty preview a handful.
constexpr int kPhotoColours = 1000;

CFilePanelPanelView* PreviewView() {
  const CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  return bar ? dynamic_cast<CFilePanelPanelView*>(bar->FindPanelViewOfType(kPanelPreview)) : nullptr;
}

CKluFilePreviewPanel* PreviewPanel() {
  const CFilePanelPanelView* view = PreviewView();
  return view && view->GetHolder() ? dynamic_cast<CKluFilePreviewPanel*>(view->GetHolder()->GetActivePanel()) : nullptr;
}

std::wstring Caption() {
  const CFilePanelPanelView* view = PreviewView();
  return view ? std::wstring(view->GetCaption().GetString()) : L"";
}

// The file the preview window shows, once its picture is there; empty before.
std::wstring Shown() {
  CKluFilePreviewPanel* panel = PreviewPanel();
  const CKluPreviewImageCache::Entry* entry = panel ? panel->GetPreview().GetCurrentEntry() : nullptr;
  if (!entry || entry->pending || !entry->image) return L"";
  return fs::path(entry->filePath).filename().wstring();
}

// The middle of the preview's picture on the screen.
POINT PreviewCentre() {
  CKluFilePreviewPanel* panel = PreviewPanel();
  RECT rect{};
  if (panel) ::GetWindowRect(panel->GetPreview().GetPreviewCtrl().m_hWnd, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// How many colours the screen shows over the preview's picture.
int PreviewColours(const fs::path& scratch) {
  CKluFilePreviewPanel* panel = PreviewPanel();
  if (!panel) return 0;
  RECT rect{};
  ::GetWindowRect(panel->GetPreview().GetPreviewCtrl().m_hWnd, &rect);
  const std::string png = (scratch / "preview.png").string();
  qt::GrabScreenPng(png);
  const QImage picture =
      QImage(QString::fromStdString(png)).copy(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-file-panels-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  fs::create_directories(root / "photos");
  window_program::MakePhotoSeries(root / "photos", 3, 21, 3);
  const std::wstring photos = kp::Utf8ToWide((root / "photos").string());
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot);
    steps.Create(L"File panel steps");
    CKluBrowser* browser = nullptr;
    const auto focus = [&](const wchar_t* name) {
      if (browser != nullptr) browser->Folder().FocusItemByName(name);
    };
    const auto shows = [&](const std::wstring& name) {
      return Shown() == name && Caption() == name && PreviewColours(root) >= kPhotoColours;
    };
    failures = RunAndClose(app, main, steps, {
        {"the Manager shows a preview panel with the preview in it and the browser opens the photos",
         [&] { browser = OnlyBrowserOn(main, photos); },
         [&] {
           return ::IsWindowVisible(main) && browser != nullptr && ManagerSteps::FolderOf(browser) == photos &&
                  browser->Folder().GetCounts().items == 3 && PreviewPanel() != nullptr;
         }},
        {"the focused photo shows in the preview panel, whose caption names it", [&] { focus(L"photo2.jpg"); },
         [&] { return shows(L"photo2.jpg"); }},
        {"another focused photo takes its place, caption and all", [&] { focus(L"photo3.jpg"); },
         [&] { return shows(L"photo3.jpg"); }},
        {"a right click on the preview opens its menu",
         [&] {
           const POINT centre = PreviewCentre();
           qt::FakeMouse(centre, 3, true);
           qt::FakeMouse(centre, 3, false);
         },
         [] { return ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr) != nullptr; }},
        {"the menu's histogram entry shows the photo's histogram", [] { qt::FakeKey('h'); },
         [] {
           CKluFilePreviewPanel* panel = PreviewPanel();
           return ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr) == nullptr && panel &&
                  panel->GetPreview().GetPreviewCtrl().IsHistogramVisible();
         }},
    }, 10);
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_file_panels_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_file_panels_window", Run); }
