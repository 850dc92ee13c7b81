// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's choices surviving a restart, on a real desktop: the application starts in this
// process with a home of its own and its browser on a folder of photos made here, in the details
// view. Through the X server F8 switches the navigator to the timeline, a click on its first node
// lists the photos from the catalogue, a column shown from the column menu's command is then
// dragged by its caption to the front of the header, and in the information panel's settings dialog, opened by the panel's settings button, a click hides the
// file name row, which the panel stops showing as soon as OK is clicked; the folder tree hidden
// under the timeline stays hidden while the folders it holds change. The application is closed
// and started again on the same settings: the navigator shows the timeline with the browser on
// its catalogue photos, the header has the same columns in the same order and the file name row
// is still hidden. A double click on the preview panel then opens the focused photo in a viewer
// tab, among the catalogue photos. Exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kba/catalog.h"
#include "kba/media_context.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/info/info_panel_display_modes.h"
#include "klu/browser/info/info_panel_settings.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/panels/file_panel_view.h"
#include "klu/browser/panels/file_preview_panel.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/information_panel_steps.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
namespace info = information_panel;

constexpr unsigned kKeyF8 = 0xFFC5;
constexpr wchar_t kNameRow[] = L"NAMEEXT";
constexpr wchar_t kFocusedPhoto[] = L"photo2.jpg";
// Ticks of the steps' timer in which the folder tree hears of the settings files just written.
constexpr int kSettleTicks = 40;

CKluNavigator* Navigator() { return theModuleTabSet.GetNavigator(); }

// The number of photos the application's catalogue holds; -1 when it cannot tell.
int CataloguePhotos() {
  kp::ComPtr<IKluIndex> index;
  int32_t count = -1;
  if (KdaContextGetIndex(GetAppMediaContext(), index.Put()) != S_OK || index->GetImageCount(&count) != S_OK) return -1;
  return count;
}

CKluBrowserColumns& Columns(CKluBrowser& browser) { return browser.Thumbs().GetColumns(); }

// The ids of the header's columns in their order.
std::vector<int> ColumnOrder(CKluBrowser& browser) {
  std::vector<int> order(static_cast<size_t>(Columns(browser).GetColumnArray().GetCount()), -1);
  for (int id = 0; id < kBrowserColumnCount; ++id) {
    const int position = Columns(browser).GetColumnPosition(id);
    if (position >= 0 && position < static_cast<int>(order.size())) order[static_cast<size_t>(position)] = id;
  }
  return order;
}

// The first column the header does not show; -1 when it shows them all.
int HiddenColumn(CKluBrowser& browser) {
  for (int id = 1; id < kBrowserColumnCount; ++id) {
    if (!Columns(browser).IsColumnShown(id)) return id;
  }
  return -1;
}

// A point of the caption at the position on the screen, `across` hundredths of its width in.
POINT CaptionPoint(CKluBrowser& browser, int position, int across) {
  RECT caption{};
  Columns(browser).GetItemRect(position, &caption);
  POINT point{caption.left + (caption.right - caption.left) * across / 100, (caption.top + caption.bottom) / 2};
  ::ClientToScreen(Columns(browser).m_hWnd, &point);
  return point;
}

// The information panel's settings dialog while it is open; else null.
CInformationPanelSettings* SettingsDialog() {
  return dynamic_cast<CInformationPanelSettings*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
}

POINT LineBoxOnScreen(CInformationPanelSettings& dialog, int row) {
  const RECT box = dialog.List().GetCheckBoxRect(row);
  POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  ::ClientToScreen(dialog.List().m_hWnd, &centre);
  return centre;
}

bool NameRowShown() {
  const HWND field = info::Field(kNameRow);
  return field != nullptr && ::IsWindowVisible(field);
}

CKluFilePreviewPanel* PreviewPanel() {
  const CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  const auto* view = bar ? dynamic_cast<CFilePanelPanelView*>(bar->FindPanelViewOfType(kPanelPreview)) : nullptr;
  return view && view->GetHolder() ? dynamic_cast<CKluFilePreviewPanel*>(view->GetHolder()->GetActivePanel()) : nullptr;
}

// The viewer of the active tab; null while another module is active.
CKluViewer* ActiveViewer() {
  const int active = theModuleTabSet.GetActiveIndex();
  if (active < 0 || theModuleTabSet.GetActiveKind() != ModuleTab::kViewer) return nullptr;
  const HWND window = theModuleTabSet.GetTab(active).pBar->GetSinglePanelWindow();
  return dynamic_cast<CKluViewer*>(CWnd::FromHandlePermanent(window));
}

// Starts the application, runs the steps the maker gives over its main window and closes it.
template <typename MakeSteps>
std::vector<std::string> RunApplication(const std::string& screenshot, MakeSteps makeSteps) {
  CKluApp app;
  const HWND main = StartedMainWindow(app);
  ManagerSteps steps(screenshot);
  steps.Create(L"Manager restart steps");
  return RunAndClose(app, main, steps, makeSteps(main, steps), 10);
}

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-manager-restart-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  window_program::MakePhotoSeries(photos, 3, 31, 3);
  const std::wstring folder = kp::Utf8ToWide(photos.string());
  const std::string base = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluBrowser* browser = nullptr;
    int added = -1;
    std::vector<int> order;
    failures = RunApplication(base + "_before.png", [&](HWND main, ManagerSteps& steps) {
      return std::vector<ScriptStep>{
          {"the Manager shows the photos in the details view with the folder tree",
           [&] {
             browser = OnlyBrowserOn(main, folder);
             if (browser != nullptr) browser->SetListMode(kViewDetails);
           },
           [&] {
             return browser != nullptr && ManagerSteps::FolderOf(browser) == folder &&
                    browser->Folder().GetCounts().items == 3 && ::IsWindowVisible(Columns(*browser).m_hWnd) &&
                    Navigator() != nullptr &&
                    CKluNavigator::KindOf(Navigator()->GetMode()) == CKluNavigator::kShellKind;
           }},
          {"a click on the thumbnail view gives the application the keyboard",
           [&] { qt::FakeClick(CentreOf(browser->Thumbs().GetSafeHwnd())); },
           [&] { return ::GetFocus() == browser->Thumbs().GetSafeHwnd(); }},
          // The browser indexes the folder's photos in the background; the timeline, shown,
          // lists the catalogue at once, and a query made before that ends lists only the photos
          // indexed so far.
          {"the catalogue has taken the folder's photos", [] {}, [] { return CataloguePhotos() == 3; }},
          // F8 toggles the tree mode: pressed again only while the timeline is not shown.
          {"F8 through the X server switches the navigator to the timeline",
           [] {
             if (Navigator()->GetMode() != CKluNavigator::kTimelineMode) qt::FakeKey(kKeyF8);
           },
           [] {
             return Navigator()->GetMode() == CKluNavigator::kTimelineMode &&
                    ::IsWindowVisible(Navigator()->Timeline().GetSafeHwnd());
           }},
          {"a click on the timeline's first node lists every photo of the catalogue",
           [] {
             CKluNavigatorTimeline& tree = Navigator()->Timeline();
             RECT label{};
             tree.GetItemRect(tree.GetRootItem(), &label, TRUE);
             qt::FakeClick(ScreenPoint(tree.GetSafeHwnd(), (label.left + label.right) / 2, (label.top + label.bottom) / 2));
           },
           [&] { return browser->Folder().IsCatalogueLocation() && browser->Folder().GetCounts().items == 3; }},
          {"the column menu's command shows a hidden column after the one of the nearest lower id",
           // Once: sent again, the command would show the next hidden column as well.
           [&] {
             if (added >= 0) return;
             added = HiddenColumn(*browser);
             if (added > 0) Columns(*browser).ToggleColumnCommand(static_cast<UINT>(added + 1));
           },
           [&] { return added > 0 && Columns(*browser).GetColumnPosition(added) > 0; }},
          {"a press on the new column's caption", [&] {
             qt::FakeMouse(CaptionPoint(*browser, Columns(*browser).GetColumnPosition(added), 50), 1, true);
           },
           [] { return true; }},
          {"the pointer moves the caption away", [&] {
             qt::FakeMouse(CaptionPoint(*browser, Columns(*browser).GetColumnPosition(added), 20), 0, false);
           },
           [] { return true; }},
          {"dropped on the first caption's left part, the column leads the header",
           [&] {
             const POINT front = CaptionPoint(*browser, 0, 10);
             qt::FakeMouse(front, 0, false);
             qt::FakeMouse(front, 1, false);
           },
           [&] {
             order = ColumnOrder(*browser);
             return !order.empty() && order.front() == added && !::GetCapture();
           }},
          {"the photo is focused and the information panel shows its file name",
           [&] { browser->Folder().FocusItemByName(kFocusedPhoto); }, [] { return NameRowShown(); }},
          {"a click on the information panel's settings button opens its settings dialog",
           [] {
             if (SettingsDialog() != nullptr) return;
             CWnd* button = info::Panel()->GetContainer()->GetItemWnd(CKluFileInformationPanelNew::kSettingsButton);
             qt::FakeClick(CentreOf(button->m_hWnd));
           },
           [] { return SettingsDialog() != nullptr && ::IsWindowVisible(SettingsDialog()->List().m_hWnd); }},
          // The box cycles through the line's modes: clicked again only while the line is not hidden.
          {"a click on the file name line's box hides it",
           [] {
             CInformationPanelSettings* dialog = SettingsDialog();
             if (dialog != nullptr && dialog->List().GetAllItem(info::Row(kNameRow))->check != kInfoModeHidden) {
               qt::FakeClick(LineBoxOnScreen(*dialog, info::Row(kNameRow)));
             }
           },
           [] {
             CInformationPanelSettings* dialog = SettingsDialog();
             return dialog != nullptr && dialog->List().GetAllItem(info::Row(kNameRow))->check == kInfoModeHidden;
           }},
          {"the settings dialog photographed", [&] { steps.Photograph(base + "_settings.png"); }, [] { return true; }},
          {"a click on OK closes the dialog and the panel no longer shows the file name",
           [] {
             // Clicked again only while the dialog is open.
             if (CInformationPanelSettings* dialog = SettingsDialog()) {
               qt::FakeClick(CentreOf(::GetDlgItem(dialog->m_hWnd, IDOK)));
             }
           },
           [] { return SettingsDialog() == nullptr && info::Panel() != nullptr && !NameRowShown(); }},
          {"while the folders it holds change, the hidden folder tree stays hidden under the timeline", [] {},
           [shown = false, ticks = 0]() mutable {
             shown = shown || ::IsWindowVisible(Navigator()->Shell().GetSafeHwnd());
             return !shown && ::IsWindowVisible(Navigator()->Timeline().GetSafeHwnd()) && ++ticks >= kSettleTicks;
           }},
      };
    });
    std::vector<std::string> again = RunApplication(screenshot, [&](HWND, ManagerSteps&) {
      browser = theModuleTabSet.GetActiveBrowser();
      return std::vector<ScriptStep>{
          {"started again, the navigator shows the timeline",
           [] {},
           [] {
             return Navigator() != nullptr && Navigator()->GetMode() == CKluNavigator::kTimelineMode &&
                    ::IsWindowVisible(Navigator()->Timeline().GetSafeHwnd());
           }},
          {"the header has the columns in the order they were left in",
           [] {}, [&] { return browser != nullptr && !order.empty() && ColumnOrder(*browser) == order; }},
          {"the browser shows the photos of the timeline's node again", [] {},
           [&] { return browser->Folder().IsCatalogueLocation() && browser->Folder().GetCounts().items == 3; }},
          {"a click on the thumbnail view and the focused photo: the panel still hides its file name",
           [&] {
             qt::FakeClick(CentreOf(browser->Thumbs().GetSafeHwnd()));
             browser->Folder().FocusItemByName(kFocusedPhoto);
           },
           [] { return info::Panel() != nullptr && info::Panel()->GetItem() != nullptr && !NameRowShown(); }},
          {"the preview panel shows the focused photo",
           [] {},
           [] { return PreviewPanel() != nullptr && PreviewPanel()->GetPreview().GetCurrentEntry() != nullptr; }},
          {"a double click on the preview opens the focused photo in a viewer tab",
           [] {
             if (PreviewPanel() == nullptr) return;
             const POINT centre = CentreOf(PreviewPanel()->GetPreview().GetPreviewCtrl().m_hWnd);
             qt::FakeClick(centre);
             qt::FakeClick(centre);
           },
           [&] {
             return ActiveViewer() != nullptr &&
                    fs::path(ActiveViewer()->GetCurrentFile()).filename().wstring() == kFocusedPhoto;
           }},
      };
    });
    failures.insert(failures.end(), again.begin(), again.end());
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_manager_restart_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_manager_restart_window", Run); }
