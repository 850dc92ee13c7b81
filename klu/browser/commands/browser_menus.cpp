// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/commands/browser_menus.h"


#include "klu/browser/commands/sort_commands.h"
#include "klu/browser/commands/view_commands.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/frame/item_file_path.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/favorite_folders.h"
#include "klu/shell/menus/run_time_submenus.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/user.h"
#include "platform/win/sync.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

// The message for a favourite whose location no longer opens.
constexpr UINT kFavoriteNotOpenedText = 30475;

// Gives the position of the first direct item with the command, or -1. Items that open a sub-menu
// are passed over and not searched. The result is a position and not an identifier because the
// callers insert new items at the place of the one they delete.
int FindCommand(HMENU menu, UINT command) {
  for (int index = 0; index < GetMenuItemCount(menu); ++index) {
    if (GetSubMenu(menu, index) == nullptr && GetMenuItemID(menu, index) == command) return index;
  }
  return -1;
}

// Replaces the placeholder with one separator and the plug-in items of the kind.
void ReplaceWithPlugins(HMENU popup, int position, const CKLUPlugins_MenuItemArray& items, int kind, bool icons) {
  UINT at = static_cast<UINT>(position);
  // The separator goes in even when no item of the kind follows, so both callers run
  // RemoveExtraSeparators afterwards.
  InsertMenuW(popup, at++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != kind) continue;
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | (icons ? MIIM_DATA : 0);
    info.fType = MFT_STRING;
    // The command comes from the place in the whole list, not among the items shown. With the
    // kinds publish, acquire, publish, the publishing items get kFirstPluginCommand + 0 and + 2.
    // Numbering only the shown items would make a command point at the wrong plug-in.
    info.wID = kFirstPluginCommand + static_cast<UINT>(i);
    // dwTypeData wants a writable buffer, so the name is copied. The copy has to live until the
    // insert call below.
    std::wstring text = items[i].name;
    info.dwTypeData = text.data();
    info.dwItemData = icons ? static_cast<ULONG_PTR>(items[i].Icon()) : 0;
    InsertMenuItemW(popup, at++, TRUE, &info);
  }
}

// The filter presets' and colour labels' sub-menus, each followed by the update pass.
void FillRunTimeSubmenus(HMENU popup, HWND target) {
  // The pass is repeated only when a sub-menu was filled, so that its new items are updated too.
  if (FillFilterPresetMenu(popup)) UpdateMenuCommands(popup, target);
  if (FillColorLabelMenu(popup)) UpdateMenuCommands(popup, target);
}

}  // namespace

// The result is a part of the loaded menu, so destroying `root` frees both and the result must not
// be used after that.
HMENU LoadBrowserMenu(UINT id, HMENU* root) {
  *root = CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), nullptr, nullptr, kContextBrowser, 0);
  return *root ? GetSubMenu(*root, 0) : nullptr;
}

HMENU BuildContextMenu(int selected, bool viewerDefault, const std::vector<FileApplication>& applications,
                       HWND target, HMENU* root) {
  const HMENU menu = LoadBrowserMenu(selected > 0 ? kContextMenuSelected : kContextMenuNothingSelected, root);
  if (!menu) return nullptr;
  if (selected > 0) SetMenuDefaultItem(menu, viewerDefault ? kOpenInViewerCommand : kOpenInEditorCommand, FALSE);
  if (selected == 1 && !applications.empty()) {
    const HMENU sub = CreatePopupMenu();
    // Commands follow the place in the list: the first application gets 1824 and the eighth 1831.
    // RunContextMenuChoice subtracts the same base, so it needs the same list in the same order.
    for (size_t i = 0; i < applications.size() && i < kMaxApplications; ++i) {
      AppendMenuW(sub, MF_STRING, kFirstApplicationCommand + i, applications[i].name.c_str());
    }
    CString caption;
    caption.LoadStringW(kApplicationsCaption);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // Once attached, the sub-menu belongs to the menu and is destroyed with it.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), caption.GetString());
  }
  // Comes last so that the application items are there when the update pass runs.
  if (target) UpdateMenuCommands(menu, target);
  return menu;
}

void InsertPluginItems(HMENU popup, const CKLUPlugins_MenuItemArray& items, const wchar_t* languageExtension) {
  const int position = FindCommand(popup, kAcquirePluginPlaceholder);
  // A pop-up without the placeholder stays as it is. That covers menus that never had one and a
  // menu completed before, so a second run does not add the items twice.
  if (position < 0) return;
  // Deleted before the language is looked at, so the placeholder goes even where no plug-in items
  // take its place.
  DeleteMenu(popup, static_cast<UINT>(position), MF_BYPOSITION);
  if (languageExtension && kp::EqualsNoCase(languageExtension, L".CZ")) {
    ReplaceWithPlugins(popup, position, items, CKLUPlugins_MenuItem::kAcquire, false);
  }
  RemoveExtraSeparators(popup);
}

// Works like InsertPluginItems but for every language, and passes the icons along as item data.
void InsertModuleItems(HMENU popup, const CKLUPlugins_MenuItemArray& items) {
  const int position = FindCommand(popup, kPublishPluginPlaceholder);
  if (position < 0) return;
  DeleteMenu(popup, static_cast<UINT>(position), MF_BYPOSITION);
  ReplaceWithPlugins(popup, position, items, CKLUPlugins_MenuItem::kPublish, true);
  RemoveExtraSeparators(popup);
}

void CompleteBrowserPopup(HMENU popup, const BrowserPopupState& state) {
  FillSortMenu(popup, state.sortMode, state.folder, FALSE);
  FillRunTimeSubmenus(popup, state.target);
  // Without a plug-in list the two insert steps still run with an empty one, because they also
  // take the placeholders out of the menu.
  static const CKLUPlugins_MenuItemArray kNoPlugins;
  const CKLUPlugins_MenuItemArray& plugins = state.plugins ? *state.plugins : kNoPlugins;
  InsertPluginItems(popup, plugins, state.languageExtension);
  InsertModuleItems(popup, plugins);
  FillWorkspaceMenu(popup);
}

// Sort rows are tried first, then the application range, and what is left is sent to the browser.
// `applications` must be the list the menu was built from, since the command holds only an index
// into it.
void RunContextMenuChoice(UINT command, HWND browser, CBrowserFolder& folder,
                          const std::vector<FileApplication>& applications, const wchar_t* firstSelectedPath) {
  if (command == 0 || command == static_cast<UINT>(-1)) return;
  int order = 0;
  if (SortRowOrder(command, folder.GetSortOrder(), &order)) {
    folder.SetSortOrder(order);
    return;
  }
  if (command >= kFirstApplicationCommand && command <= kLastApplicationCommand) {
    const size_t index = command - kFirstApplicationCommand;
    // The command range has room for 100 applications but a menu lists at most eight, so a command
    // inside the range can still lie past the end of the list. With eight entries, 1832 gives
    // index 8 and is dropped here.
    if (index >= applications.size() || !firstSelectedPath || !*firstSelectedPath) return;
    // The path is handed over as one argument of the program's own, without a shell reading it;
    // the result is not reported.
    PROCESS_INFORMATION started{};
    if (kp::CreateDetachedProcess({kp::WideToUtf8(applications[index].program), kp::WideToUtf8(firstSelectedPath)},
                                  "/", &started)) {
      // Closing the handles only gives up this process's hold on them; the started program runs
      // on.
      CloseHandle(started.hThread);
      CloseHandle(started.hProcess);
    }
    return;
  }
  SendMessageW(browser, WM_COMMAND, command, 0);
}

HMENU BuildHistoryMenu(CKluFolderHistory& history, bool back) {
  const int count = back ? history.CountBack() : history.CountForward();
  if (count <= 0) return nullptr;
  const HMENU menu = CreatePopupMenu();
  for (int n = 0; n < count; ++n) {
    const wchar_t* text = back ? history.GetBackText(n) : history.GetForwardText(n);
    // Commands start at 1 because 0 is what the tracking call answers when nothing was chosen.
    AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(n + 1), text != nullptr ? text : L"");
  }
  return menu;
}

namespace {

// The first selected item's file path; empty when there is none or it has no path.
std::wstring FirstSelectedPath(CBrowserFolder& folder) {
  // Both cursors start as null so that the enumeration begins at the first selected item. A
  // failure at any step gives an empty path, and ShowBrowserContextMenu then asks for no
  // applications.
  IKdaFolder* items = folder.GetFolder();
  KDAITEM node = nullptr;
  KDAPOSITION position = nullptr;
  kp::ComPtr<IKdaItem> item;
  if (!items || FAILED(items->GetNextItem(&node, &position, KDA_LIST_SELECTION_ORDERED)) || !node ||
      FAILED(items->GetItem(node, item.Put(), 0))) {
    return {};
  }
  return FilePathOf(item.Get());
}

// TPM_RETURNCMD makes the choice come back as the result, so each drop-down can act on it before
// anything is sent to the browser.
UINT TrackAtButton(HMENU menu, HWND browser, const RECT& button, UINT flags) {
  return ExtTrackPopupMenu(menu, flags | TPM_RETURNCMD, button.left, button.bottom, 0, browser, nullptr, TRUE);
}

}  // namespace

UINT ShowBrowserContextMenu(const ContextMenuRequest& request) {
  CBrowserFolder& folder = *request.folder;
  if (!folder.HasFolder()) return 0;
  const int selected = folder.GetCounts().selected;
  // Read before the menu is shown, so an application chosen later opens the file that was selected
  // when the menu was built.
  const std::wstring path = selected == 1 ? FirstSelectedPath(folder) : std::wstring();
  std::vector<FileApplication> applications;
  if (!path.empty() && request.applicationsFor) applications = request.applicationsFor(path);
  // Cut to the number the menu shows, so the list used to build the menu and the one used to run
  // the choice have the same entries.
  if (applications.size() > kMaxApplications) applications.resize(kMaxApplications);
  HMENU root = nullptr;
  const HMENU menu = BuildContextMenu(selected, request.viewerDefault, applications, request.browser, &root);
  if (!menu) return 0;
  const UINT command = ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, request.screen.x, request.screen.y, 0,
                                         request.browser, nullptr, TRUE);
  // The choice is already a plain number, so the menu can go before the command runs.
  DestroyMenu(root);
  RunContextMenuChoice(command, request.browser, folder, applications, path.c_str());
  return command == static_cast<UINT>(-1) ? 0 : command;
}

BOOL RunSortDropDown(HWND browser, const RECT& button, CBrowserFolder& folder) {
  const HMENU root = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kSortDropDownMenu));
  const HMENU menu = root ? GetSubMenu(root, 0) : nullptr;
  UINT command = 0;
  if (menu) {
    UpdateMenuCommands(menu, browser);
    FillSortMenu(menu, folder.GetSortOrder(), folder.GetFolder(), TRUE);
    command = TrackAtButton(menu, browser, button, 0);
    int order = 0;
    // A row of the sort list is applied to the folder directly; other choices go to the browser as
    // commands.
    if (SortRowOrder(command, folder.GetSortOrder(), &order)) {
      folder.SetSortOrder(order);
    } else if (command != 0 && command != static_cast<UINT>(-1)) {
      SendMessageW(browser, WM_COMMAND, command, 0);
    }
  }
  if (root) DestroyMenu(root);
  SetFocus(browser);
  return command != 0 && command != static_cast<UINT>(-1);
}

BOOL RunViewDropDown(HWND browser, const RECT& button) {
  HMENU root = nullptr;
  // `root` starts as null, so the clean-up below also works when no template was loaded.
  const HMENU menu = LoadBrowserMenu(kViewDropDownMenu, &root);
  UINT command = 0;
  if (menu) {
    UpdateMenuCommands(menu, browser);
    command = TrackAtButton(menu, browser, button, 0);
    if (command != 0 && command != static_cast<UINT>(-1)) SendMessageW(browser, WM_COMMAND, command, 0);
  }
  if (root) DestroyMenu(root);
  SetFocus(browser);
  return command != 0 && command != static_cast<UINT>(-1);
}

BOOL RunHistoryDropDown(HWND browser, const RECT& button, CBrowserFolder& folder, bool back) {
  const HMENU menu = BuildHistoryMenu(folder.History(), back);
  UINT choice = 0;
  if (menu) {
    choice = TrackAtButton(menu, browser, button, TPM_NONOTIFY | TPM_RIGHTBUTTON);
    // This menu was created on its own and not taken out of a template, so it is destroyed
    // directly. With an empty history there is no menu, and only the focus moves.
    DestroyMenu(menu);
    // The choice is the entry's number counted from 1, as BuildHistoryMenu assigned it, and it is
    // passed on in that form.
    if (choice >= 1 && choice <= CKluFolderHistory::kMaxListed) RunHistoryChoice(folder, back, choice);
  }
  SetFocus(browser);
  return choice >= 1 && choice <= CKluFolderHistory::kMaxListed;
}

BOOL RunFavoritesDropDown(HWND browser, const RECT& button, CBrowserFolder& folder) {
  CFavoriteFolders favorites;
  favorites.Load();
  const HMENU root = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kFavoritesMenu));
  const HMENU menu = root ? GetSubMenu(root, 0) : nullptr;
  UINT command = 0;
  if (menu) {
    DeleteMenu(menu, kRemoveFavoriteCommand, MF_BYCOMMAND);
    UpdateMenuCommands(menu, browser);
    if (favorites.GetCount() > 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    SFavoriteFolder entry;
    // GetAt ends the loop by answering false past the last entry. The item's command is the base
    // plus this index, and the choice is turned back into the index below.
    for (int index = 0; favorites.GetAt(index, &entry); ++index) {
      AppendMenuW(menu, MF_STRING, kFirstFavoriteCommand + index, entry.name.c_str());
    }
    command = TrackAtButton(menu, browser, button, 0);
  }
  if (command == kAddFavoriteCommand || command == kOrganizeFavoritesCommand) {
    SendMessageW(browser, WM_COMMAND, command, 0);
  } else if (command >= kFirstFavoriteCommand && command < kFirstFavoriteCommand + favorites.GetCount()) {
    // `favorites` was loaded once for this call, so the index still names the entry shown in the
    // menu. The pointer refers to an entry of that local object and is used only while it lives.
    const SFavoriteFolder* chosen = favorites.GetAt(static_cast<int>(command - kFirstFavoriteCommand), nullptr);
    if (!folder.OpenPath(0, chosen->path.Get(), nullptr)) AppMessageBoxId(browser, kFavoriteNotOpenedText, MB_OK, -1);
  }
  SetFocus(browser);
  if (root) DestroyMenu(root);
  // Tells whether something was chosen, not whether it worked: a favourite that could not be
  // opened still answers TRUE.
  return command != 0 && command != static_cast<UINT>(-1);
}
