// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's address combo on a real desktop, inside the navigation bar of the browser's
// rebar: the application starts in this process with settings of its own; its browser opens a
// folder of photos, then the subfolder "harbour", and the combo shows each path as it opens.
// Through the X server the combo's list drops down and a click on the photos folder's entry
// opens that folder again; a click on the combo's field opens its edit, the subfolder's path
// typed there and Return open it (photographed); a right click on the navigation bar opens
// its tool bar menu, whose key of the navigation bar hides the band with the combo
// (photographed), and the stored layouts show it again. The screen is photographed at the
// end. Exits 0 only when every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/drive_combo/drive_combo_edit.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

CDriveComboBox* AddressBarOf(CKluBrowser* browser) {
  if (browser == nullptr) return nullptr;
  return &browser->GetReBar().GetDriveBox();
}

// The text of the entry the bar shows; empty without one.
std::wstring Shown(const CDriveComboBox* bar) {
  if (bar == nullptr) return L"";
  const int selected = bar->combo.GetCurSel();
  if (selected < 0) return L"";
  wchar_t text[MAX_PATH] = {};
  bar->combo.SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
  return text;
}

int IndexOf(const CDriveComboBox* bar, const std::wstring& text) {
  return static_cast<int>(bar->combo.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(text.c_str())));
}

POINT DropButton(const CDriveComboBox* bar) {
  RECT field{};
  bar->combo.GetClientRect(&field);
  return ScreenPoint(bar->combo.m_hWnd, field.right - ::GetSystemMetrics(SM_CXVSCROLL) / 2, field.bottom / 2);
}

POINT EntryCentre(const CDriveComboBox* bar, int index) {
  const HWND list = bar->combo.GetListBox()->m_hWnd;
  RECT rect{};
  ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  return ScreenPoint(list, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// A point of the combo's field left of its text, where a click opens the edit.
POINT FieldPoint(const CDriveComboBox* bar) {
  RECT field{};
  bar->combo.GetClientRect(&field);
  return ScreenPoint(bar->combo.m_hWnd, 12, field.bottom / 2);
}

std::wstring EditText(const CDriveComboBox* bar) {
  const CWnd* edit = bar->combo.GetEdit();
  if (edit == nullptr || edit->m_hWnd == nullptr) return L"";
  wchar_t text[MAX_PATH] = {};
  ::GetWindowTextW(edit->m_hWnd, text, MAX_PATH);
  return text;
}

// The gap right of the forward button in the navigation bar, where no item takes the click.
POINT BarGap(CKluBrowser* browser) {
  CExtToolBarCtrl* bar = browser->GetReBar().GetToolBar(CKluBrowserReBar::kNavigateToolBar);
  const SExtToolBarItem* forward = bar != nullptr ? bar->FindItem(static_cast<int>(CKluBrowser::kForwardCommand)) : nullptr;
  if (forward == nullptr) return POINT{};
  RECT place{};
  ::GetWindowRect(forward->window, &place);
  return POINT{place.right + 3, (place.top + place.bottom) / 2};
}

bool ThumbsBelowRebar(CKluBrowser* browser) {
  RECT thumbs{}, rebar{};
  ::GetWindowRect(browser->Thumbs().GetSafeHwnd(), &thumbs);
  ::GetWindowRect(browser->GetReBar().GetSafeHwnd(), &rebar);
  return thumbs.top == (::IsWindowVisible(browser->GetReBar().GetDriveBox().GetSafeHwnd()) ? rebar.bottom : rebar.top);
}

constexpr unsigned kEndKey = 0xFF57, kReturnKey = 0xFF0D;

int Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-address-bar-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  fs::create_directories(root / "photos/harbour");
  window_program::MakePhotoSeries(root / "photos", 2, 5, 2);
  window_program::MakePhotoSeries(root / "photos/harbour", 4, 11, 3);
  const std::wstring photos = kp::Utf8ToWide((root / "photos").string());
  const std::wstring harbour = kp::Utf8ToWide((root / "photos/harbour").string());
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot);
    steps.Create(L"Address bar steps");
    CKluBrowser* browser = nullptr;
    const std::string stem = screenshot.substr(0, screenshot.size() - 4);
    const std::string typedShot = stem + "_typed.png";
    const std::string hiddenShot = stem + "_hidden.png";
    const auto shows = [&](const std::wstring& folder, int items) {
      return ManagerSteps::FolderOf(browser) == folder && browser->Folder().GetCounts().items == items &&
             Shown(AddressBarOf(browser)) == folder;
    };
    failures = RunAndClose(app, main, steps, {
        {"the browser opens the photos and its address bar shows their folder",
         [&] { browser = OnlyBrowserOn(main, photos); },
         [&] { return ::IsWindowVisible(main) && browser != nullptr && shows(photos, 3); }},
        {"the subfolder opens and the bar follows", [&] { browser->BrowseToPath(harbour.c_str()); },
         [&] { return shows(harbour, 4); }},
        {"the bar's list drops down", [&] { qt::FakeClick(DropButton(AddressBarOf(browser))); },
         [&] { return AddressBarOf(browser)->combo.GetDroppedState() != FALSE; }},
        {"a click on the photos folder's entry opens it in the browser",
         [&] {
           const CDriveComboBox* bar = AddressBarOf(browser);
           const int index = IndexOf(bar, photos);
           if (index >= 0) qt::FakeClick(EntryCentre(bar, index));
         },
         [&] { return AddressBarOf(browser)->combo.GetDroppedState() == FALSE && shows(photos, 3); }},
        {"a click on the combo's field opens its edit with the keyboard in it",
         [&] { qt::FakeClick(FieldPoint(AddressBarOf(browser))); },
         [&] {
           const CWnd* edit = AddressBarOf(browser)->combo.GetEdit();
           return edit != nullptr && ::GetFocus() == edit->m_hWnd;
         }},
        {"the subfolder's path is typed after the shown one",
         [&] {
           // Only what is missing, so that a late retry types no character twice.
           const std::wstring typed = EditText(AddressBarOf(browser));
           qt::FakeKey(kEndKey);
           if (harbour.compare(0, typed.size(), typed) == 0) qt::FakeTyping(harbour.substr(typed.size()));
         },
         [&] { return EditText(AddressBarOf(browser)) == harbour; }},
        // Return once the edit has closed would reach the browser, where it opens the focused photo.
        {"Return opens the typed folder in the browser",
         [&] {
           if (AddressBarOf(browser)->combo.IsEditing()) qt::FakeKey(kReturnKey);
         },
         [&] { return !AddressBarOf(browser)->combo.IsEditing() && shows(harbour, 4); }},
        {"the typed folder photographed", [&] { steps.Photograph(typedShot); }, [] { return true; }},
        {"a right click on the navigation bar opens its tool bar menu",
         [&] {
           qt::FakeMouse(BarGap(browser), 3, true);
           qt::FakeMouse(BarGap(browser), 3, false);
         },
         [&] { return ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr) != nullptr; }},
        {"the menu's key of the navigation bar hides the band with the combo", [&] { qt::FakeKey('n'); },
         [&] {
           return !theToolBarLayouts.IsVisible(CKluBrowserReBar::kNavigateToolBar) &&
                  !::IsWindowVisible(AddressBarOf(browser)->GetSafeHwnd()) && ThumbsBelowRebar(browser);
         }},
        {"the browser without its navigation bar photographed", [&] { steps.Photograph(hiddenShot); },
         [] { return true; }},
        {"the stored layouts show the bar again",
         [&] { theToolBarLayouts.SetVisible(CKluBrowserReBar::kNavigateToolBar, TRUE); },
         [&] { return ::IsWindowVisible(AddressBarOf(browser)->GetSafeHwnd()) && ThumbsBelowRebar(browser); }},
        // The thumbnails arrive from the media worker; two seconds let them be drawn.
    }, 20);
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_address_bar_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_address_bar_window", Run); }
