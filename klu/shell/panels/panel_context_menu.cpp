// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/panel_context_menu.h"

#include <algorithm>
#include <iterator>

#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

// Builds the panels' context menu and carries out the command chosen from it. ShowPanelContextMenu
// is the whole path: it asks the host for the active browser, has the menu built and updated for
// that browser, tracks it, and runs the choice. The choice comes back as a return value, and
// RunPanelMenuCommand passes it to whoever handles it: the host, the main window, the panel itself
// or the browser. The host pointer is the only shared state.
constexpr UINT kPanelMenu = 2023;
// Zero marks a separator in the lists below. It cannot be mistaken for a choice, since a tracked
// menu answers 0 when nothing was picked.
constexpr UINT kSeparator = 0;
// The browser panel's commands: one browser, two one above the other, two side by side, and a
// new editor tab.
constexpr UINT kOneBrowser = 10507;
constexpr UINT kStackedBrowsers = 10505;
constexpr UINT kSideBySideBrowsers = 10508;
constexpr UINT kNewEditorTab = 10511;
constexpr UINT kBrowserPanelItems[] = {kOneBrowser, kStackedBrowsers, kSideBySideBrowsers, kSeparator,
                                       kNewEditorTab, kSeparator};
// The other panels' commands: they show or close the navigator, preview, information and tasks
// panels, through the browser.
constexpr UINT kPanelItems[] = {10529, 10537, 10536, 10520, kSeparator};

// Not owned. The host must stay alive while it is registered here, and has to be replaced or
// cleared through SetPanelMenuHost before it goes.
IPanelMenuHost* g_host = nullptr;

bool IsBrowserPanel(const CPanelView& view) { return view.GetPanelType() == kPanelBrowse; }

// The last browser panel of a Manager tab cannot close.
bool MayClose(const CPanelView& view) {
  if (!IsBrowserPanel(view)) return true;
  auto* manager = dynamic_cast<CManagerTabBar*>(view.GetOwnerBar());
  // A browser panel outside a Manager bar is not limited. This is the count rule of
  // CBrowserPanelView::CanClose, shown in advance as a grey item.
  return manager == nullptr || manager->GetBrowsePanelCount() > 1;
}

void InsertModuleCommands(HMENU menu, const CPanelView& view) {
  const UINT* items = IsBrowserPanel(view) ? kBrowserPanelItems : kPanelItems;
  const size_t count = IsBrowserPanel(view) ? std::size(kBrowserPanelItems) : std::size(kPanelItems);
  // Advances only when an item goes in, so a command left out leaves no gap, and the list lands in
  // order above the menu's own items.
  UINT position = 0;
  for (size_t i = 0; i < count; ++i) {
    if (items[i] == kSeparator) {
      InsertMenuW(menu, position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // A command the table does not know, or has no text for, is left out.
    CommandState state{};
    if (!CCommandTable::GetCommandState(static_cast<int>(items[i]), &state) || state.text == nullptr) continue;
    InsertMenuW(menu, position++, MF_BYPOSITION | MF_STRING, items[i], state.text);
  }
}

}  // namespace

void SetPanelMenuHost(IPanelMenuHost* host) { g_host = host; }
IPanelMenuHost* GetPanelMenuHost() { return g_host; }

HMENU BuildPanelContextMenu(const CPanelView& view, HWND browser) {
  const HMENU menu = LoadLanguagePopupMenu(kPanelMenu);
  if (menu == nullptr) return nullptr;
  InsertModuleCommands(menu, view);
  UpdateMenuCommands(menu, browser);
  // Set after the general update so that this state is the one that stands for the close command.
  EnableMenuItem(menu, kClosePanelCommand, MF_BYCOMMAND | (MayClose(view) ? MF_ENABLED : MF_GRAYED));
  // Comes after the inserts, because commands left out above can leave two separators side by
  // side.
  RemoveExtraSeparators(menu);
  return menu;
}

void RunPanelMenuCommand(CPanelView& view, UINT command, HWND browser) {
  switch (command) {
    case kOneBrowser:
    case kStackedBrowsers:
    case kSideBySideBrowsers:
      if (g_host != nullptr) {
        // 10507 gives mode 0, 10505 gives 1 and 10508 gives 2, the numbering that
        // SetActiveSplitMode expects.
        g_host->SetActiveSplitMode(command == kOneBrowser ? 0 : command == kStackedBrowsers ? 1 : 2);
      }
      break;
    case kNewEditorTab:
      // Posted rather than sent, so the main window acts on it only after this call has returned.
      if (CWnd* main = AfxGetMainWnd()) ::PostMessageW(main->GetSafeHwnd(), WM_COMMAND, command, 0);
      break;
    case kClosePanelCommand:
      ::SendMessageW(view.GetSafeHwnd(), WM_COMMAND, kClosePanelCommand, 0);
      break;
    default:
      // The list holds the separator's 0 as well, so that value is ruled out separately. An id
      // outside the list does nothing here.
      if (std::find(std::begin(kPanelItems), std::end(kPanelItems), command) != std::end(kPanelItems) &&
          command != kSeparator) {
        ::SendMessageW(browser, WM_COMMAND, command, 0);
      }
      break;
  }
}

void ShowPanelContextMenu(CPanelView& view, POINT screen) {
  const HWND browser = g_host != nullptr ? g_host->GetActiveBrowserWindow() : nullptr;
  // The browser is needed twice, to set the states of the items and to receive the panel commands,
  // so without one no menu is shown.
  if (browser == nullptr) return;
  const HMENU menu = BuildPanelContextMenu(view, browser);
  if (menu == nullptr) return;
  const UINT command =
      ExtTrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, view.GetSafeHwnd(), nullptr, TRUE);
  // The menu goes before the command runs. Running it comes last because the close command may end
  // the view, which must not be used afterwards.
  DestroyMenu(menu);
  if (command != 0) RunPanelMenuCommand(view, command, browser);
}
