// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites navigator on a real desktop: a plain frame holds the navigator window with the
// favourites tree of three stored favourites (real folders of a scratch folder) under its open
// root. A right click on the middle favourite through the X server opens the tree's context
// menu, photographed, with the removal enabled; its key removes the favourite from the stored
// list, and the tree follows on its next rebuild. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/favorites_navigator.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/favorite_folders.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/tree_label_centre.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{60, 60};
constexpr SIZE kFrameSize{360, 420};
const std::vector<std::wstring> kFavourites = {L"Holidays", L"Family", L"Work"};

// The open context menu's level, null when none is open; whether it offers the command enabled.
CExtMenuPopup* OpenMenu() {
  for (HWND level = ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); level;
       level = ::FindWindowExW(nullptr, level, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
    if (::IsWindowVisible(level)) return static_cast<CExtMenuPopup*>(CWnd::FromHandlePermanent(level));
  }
  return nullptr;
}
bool OffersEnabled(UINT command) {
  const CExtMenuPopup* menu = OpenMenu();
  for (int i = 0; menu && i < menu->ItemCount(); ++i) {
    if (menu->Item(i).nCommand == command) return !menu->Item(i).bGrayed;
  }
  return false;
}

std::vector<std::wstring> StoredNames() {
  CFavoriteFolders favorites;
  favorites.Load();
  std::vector<std::wstring> names;
  SFavoriteFolder entry;
  for (int i = 0; favorites.GetAt(i, &entry); ++i) names.push_back(entry.name);
  return names;
}

// The root's children's texts.
std::vector<std::wstring> ShownNames(const CTreeCtrl& tree) {
  std::vector<std::wstring> names;
  for (HTREEITEM item = tree.GetChildItem(tree.GetRootItem()); item; item = tree.GetNextSiblingItem(item)) {
    names.emplace_back(tree.GetItemText(item).GetString());
  }
  return names;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_favorites_navigator_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoFavoritesNavigatorWindow", .media = true, .scheme = 0, .language = true});
  SetAppMediaContext(session.media());
  CFavoriteFolders stored;
  for (const std::wstring& name : kFavourites) {
    const fs::path folder = scratch.path() / kp::WideToUtf8(name);
    fs::create_directories(folder);
    SFavoriteFolder entry{name, {}};
    KluCreateShellPathFromPath(kp::Utf8ToWide(folder.string()).c_str(), entry.path.Put());
    stored.Add(entry);
  }
  stored.Save();
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot, 8);
    window_program::CreateFrameWindow(frame, L"Favourites", kFramePlace, kFrameSize);
    RECT client{};
    frame.GetClientRect(&client);
    CKluNavigator host;
    host.CreateIn(&frame, 1);
    ::MoveWindow(host.GetSafeHwnd(), 0, 0, client.right, client.bottom, TRUE);
    host.Init();
    host.SetMode(CKluNavigator::kFavoritesMode, 0);
    CKluNavigatorFavorites& tree = host.Favorites();
    const auto family = [&] { return tree.GetNextSiblingItem(tree.GetChildItem(tree.GetRootItem())); };
    frame.SetSteps({
        {"the tree shows the three favourites under its open root", [] {},
         [&] { return ShownNames(tree) == kFavourites && tree.GetSelectedItem() == nullptr; }},
        {"a right click on the middle favourite through the X server opens the menu with the removal enabled",
         [&] {
           qt::FakeMouse(TreeLabelCentre(tree, family()), 3, true);
           qt::FakeMouse(TreeLabelCentre(tree, family()), 3, false);
         },
         [&] { return OpenMenu() != nullptr && OffersEnabled(kRemoveFavoriteCommand); }},
        {"the screen photographed with the menu open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_menu.png"); }, [] { return true; }},
        {"the removal's key takes the favourite out of the stored list", [] { qt::FakeKey('r'); },
         [&] { return OpenMenu() == nullptr && StoredNames() == std::vector<std::wstring>{L"Holidays", L"Work"}; }},
        {"the tree follows the saved list", [] {},
         [&] { return ShownNames(tree) == std::vector<std::wstring>{L"Holidays", L"Work"}; }},
    });
    failures = frame.Run();
    host.DestroyWindow();
    frame.DestroyWindow();
  }
  SetAppMediaContext(nullptr);
  return window_program::ReportFailures("klu_favorites_navigator_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_favorites_navigator_window", Run); }
