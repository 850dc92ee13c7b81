// SPDX-License-Identifier: GPL-3.0-or-later
// The menus the browser builds as its state changes: the context menu of the thumbnail area,
// the drop-downs of its tool-bar buttons, and the completion of every pop-up menu shown while
// the browser is the menu's target (sort rows, filter presets, colour labels, plug-in items and
// workspaces). The templates come from the language module through the command table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/shell/options/plugin_menu_items.h"
#include "platform/ui/menu.h"

class CBrowserFolder;
class CKluFolderHistory;

// Menu templates: the context menu with and without a selection, the view and sort drop-downs.
constexpr UINT kContextMenuSelected = 10503;
constexpr UINT kContextMenuNothingSelected = 10504;
constexpr UINT kViewDropDownMenu = 10501;
constexpr UINT kSortDropDownMenu = 10661;
// The default item of the context menu: the editor, or the viewer when "BrowseViewerType" is set.
constexpr UINT kOpenInViewerCommand = 10029;
constexpr UINT kOpenInEditorCommand = 10114;
// The sub-menu of the applications that open the one selected file.
constexpr UINT kApplicationsCaption = 30210;
constexpr UINT kFirstApplicationCommand = 1824;
constexpr UINT kLastApplicationCommand = 1923;
constexpr size_t kMaxApplications = 8;
// The placeholders of the acquisition and publishing plug-in items.
constexpr UINT kAcquirePluginPlaceholder = 10564;
constexpr UINT kPublishPluginPlaceholder = 10565;

// An application that opens a file: its name in the menu and its program.
struct FileApplication {
  std::wstring name;
  std::wstring program;
};

// Loads a browser menu template through the command table with the browser's hot-key texts:
// the template's first sub-menu, or null without the template. `root` receives the loaded
// menu, which the caller destroys.
HMENU LoadBrowserMenu(UINT id, HMENU* root);
// The context menu for that many selected items: the template of a selection or of none, the
// default item of a selection, for a single selected file its applications (at most eight)
// after a separator, then the update handlers of `target` (the browser window) over every item.
HMENU BuildContextMenu(int selected, bool viewerDefault, const std::vector<FileApplication>& applications,
                       HWND target, HMENU* root);

// The acquisition placeholder goes; only a language module of the extension ".CZ" shows the
// acquisition plug-ins in its place. Doubled separators are removed.
void InsertPluginItems(HMENU popup, const CKLUPlugins_MenuItemArray& items, const wchar_t* languageExtension);
// The publishing placeholder becomes the publishing plug-ins, each with its icon as item data.
void InsertModuleItems(HMENU popup, const CKLUPlugins_MenuItemArray& items);

// What the completion of a pop-up reads of the browser.
struct BrowserPopupState {
  int sortMode = 0;
  IKdaFolder* folder = nullptr;
  const CKLUPlugins_MenuItemArray* plugins = nullptr;
  const wchar_t* languageExtension = L"";
  HWND target = nullptr;  // the browser window, whose update handlers run
};
// The browser's pop-up initialisation: sort rows, filter presets and colour labels (each
// followed by the update pass), plug-in items and workspaces.
void CompleteBrowserPopup(HMENU popup, const BrowserPopupState& state);

// Runs what the context menu's choice asks: a sort row sets the folder's sort order; an
// application opens the first selected file (its path quoted); anything else goes to the
// browser as WM_COMMAND. Nothing for 0 and -1.
void RunContextMenuChoice(UINT command, HWND browser, CBrowserFolder& folder,
                          const std::vector<FileApplication>& applications, const wchar_t* firstSelectedPath);

// What the browser's context menu needs of the browser.
struct ContextMenuRequest {
  HWND browser = nullptr;
  POINT screen{};
  CBrowserFolder* folder = nullptr;
  bool viewerDefault = false;  // the option "BrowseViewerType"
  // The applications that open one selected file; none when not given.
  std::function<std::vector<FileApplication>(const std::wstring& path)> applicationsFor;
};
// Shows the context menu of the thumbnail area at the point and runs the choice: nothing
// without an open folder or a template. Answers the chosen command, 0 for none.
UINT ShowBrowserContextMenu(const ContextMenuRequest& request);

// The tool-bar drop-downs, shown at the bottom-left corner of the button (screen coordinates);
// the browser takes the focus afterwards. Each answers whether something was chosen. The sort
// drop-down sets a row's mode with the current direction and sends other commands to the
// browser; the view drop-down sends its command; back and forward open the chosen entry.
BOOL RunSortDropDown(HWND browser, const RECT& button, CBrowserFolder& folder);
BOOL RunViewDropDown(HWND browser, const RECT& button);
BOOL RunHistoryDropDown(HWND browser, const RECT& button, CBrowserFolder& folder, bool back);
// The favourites button's drop-down: the favourites menu without its remove item and then one
// item per stored favourite; adding and organising go to the browser as commands, a favourite
// opens in the browser (or the user hears that it could not).
BOOL RunFavoritesDropDown(HWND browser, const RECT& button, CBrowserFolder& folder);

// The back (or forward) drop-down: one item per entry, at most nine, commands 1 to 9 with the
// entries' names; null when the list is empty.
HMENU BuildHistoryMenu(CKluFolderHistory& history, bool back);
