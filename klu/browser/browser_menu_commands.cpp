// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's menus and the commands that change how its folder is shown: the context menu,
// the completion of pop-ups, the tool-bar drop-downs, the sort, view-mode and column-header
// commands, and the states of its commands from the enabling rules.
#include <string>

#include "kba/folder_api.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/registry.h"
#include "kba/resource_language.h"
#include "kbadlgs/keyword_tree.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/browser/commands/command_rules.h"
#include "klu/browser/commands/manager_layout.h"
#include "klu/browser/commands/sort_commands.h"
#include "klu/browser/commands/view_commands.h"
#include "klu/browser/desktop_wallpaper.h"
#include "klu/browser/operations/clipboard_operations.h"
#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/user.h"

namespace {

// Answers two kinds of message in OnCmdMsg. For a state update it gathers a BrowserCommandState
// and hands it, with a BrowserProbe that can ask the browser's operations whether they would run,
// to the enabling rules. For a command it tries sorting, view modes and the column header in turn.
// What neither part settles goes on to CFrameWnd. Updates are frequent, so costly parts of the
// state are gathered only for the commands that need them. Menus and drop-downs pass the browser's
// current folder and window to shared menu functions.
constexpr UINT kNextViewModeCommand = 10502;
constexpr UINT kSortButtonCommand = 10655;
constexpr UINT kColumnHeaderCommand = 10665;
constexpr UINT kDeleteWorkspaceCommand = 10543;
constexpr UINT kSplitTiffCommand = 10109;
constexpr UINT kScanCommand = 10011;
constexpr UINT kFirstWallpaperCommand = 10116, kLastWallpaperCommand = 10121, kRemoveWallpaperCommand = 10117;

// The operations the rules ask in their test mode.
class BrowserProbe : public IBrowserCommandProbe {
 public:
  // Only references are kept, so a probe must not outlive the browser; OnCmdMsg makes one on the
  // stack for a single update.
  explicit BrowserProbe(CKluBrowser& browser) : browser_(browser), folder_(browser.Folder()) {}
  // Calls the operations with their test flag set, so that a state update changes nothing.
  bool TestCommand(UINT command) override {
    switch (command) {
      case 10032: return browser_.OpenFocusedItem(TRUE, FALSE, TRUE);
      case 10023: return browser_.OpenFocusedItem(FALSE, FALSE, TRUE);
      // The focused item is checked first because an empty pointer would pass null on. The
      // temporary returned by the second call holds its reference until the whole expression ends,
      // so the raw pointer stays valid during OpenItem.
      case 10031: return Focused() && browser_.OpenItem(Focused().Get(), FALSE, FALSE, TRUE, TRUE);
      case 10080:
      case 10434: return browser_.BeginRenameFocused(TRUE, FALSE);
      case CKluBrowser::kUpCommand: return folder_.OpenParentFolder(0, true);
      // These ids and folder kinds repeat the new-folder table behind OnItemCommand; if the two
      // differ, a command is enabled for one kind and makes another.
      case 10416: return browser_.CreateNewFolder(TRUE, 0);
      case 10063: return browser_.CreateNewFolder(TRUE, 1);
      case 10415: return browser_.CreateNewFolder(TRUE, 3);
      case 10064: return browser_.CreateNewFolder(TRUE, 5);
      case 10065: return browser_.CreateNewFolder(TRUE, 6);
      case 10419: return Focused() && browser_.ShellExecuteItem(Focused().Get(), 0, TRUE);
      case 10067: return Focused() && browser_.ShellExecuteItem(Focused().Get(), 4, TRUE);
      case 10391: return browser_.CutSelection(TRUE);
      case 10386: return browser_.CopySelection(TRUE);
      case 10022: return browser_.CopyFocusedImage(TRUE);
      case 10387: return browser_.CopySelectionTo(TRUE, nullptr);
      case 10412: return browser_.MoveSelectionTo(TRUE, nullptr);
      // Shift is not looked at here: the command is tested as a deletion into the trash even if it
      // would run as a permanent one.
      case 10393: return browser_.DeleteSelection(TRUE, FALSE);
      case 10394: return browser_.DeleteSelection(TRUE, TRUE);
      case 10049: return browser_.GoToFocusedItemFolder(TRUE);
      case 10420: return browser_.PasteIntoFolder(FALSE, TRUE);
      case 10069: return browser_.PasteIntoFolder(TRUE, TRUE);
      case 10029: return browser_.OpenFocusedInModule(1, TRUE);
      case 10030: return browser_.OpenFocusedInModule(0, TRUE);
      case 10078: return browser_.FindShownMedium(nullptr) != -1;
      case 10071: return browser_.FindVoiceNotePhoto(nullptr);
      case 10107: return browser_.MediaPlayer() != nullptr;
      default: break;
    }
    // The keyword panel's commands with the keywords selected in it.
    return browser_.TestKeywordCommand(command);
  }
  bool AcceptsSortMode(int mode) override {
    IKdaFolder* folder = folder_.GetFolder();
    // Compared with S_OK because SUCCEEDED would also accept S_FALSE.
    return folder != nullptr && folder->CheckSortMode(mode) == S_OK;
  }

 private:
  // The focused item's object; empty without one.
  kp::ComPtr<IKdaItem> Focused() {
    kp::ComPtr<IKdaItem> item;
    // The result of GetItem needs no check, since callers test the returned pointer for being
    // empty.
    if (folder_.GetFocusItem() && folder_.GetFolder()) folder_.GetFolder()->GetItem(folder_.GetFocusItem(), item.Put(), 0);
    return item;
  }

  CKluBrowser& browser_;
  CBrowserFolder& folder_;
};

}  // namespace

void CKluBrowser::ShowContextMenu(POINT screen) {
  if (!m_folder.HasFolder()) return;
  m_ptContextMenu = screen;
  const CKluCoordinator* coordinator = GetCoordinator();
  // The applications are handed over as a callback, so they are looked up only if the menu code
  // calls it. The callback uses this, so the browser must live as long as the menu does.
  ShowBrowserContextMenu({m_hWnd, screen, &m_folder, coordinator && coordinator->GetBrowseViewerType() != 0,
                          [this](const std::wstring&) { return UserApplicationsOfSelection(); }});
}

void CKluBrowser::OnInitMenuPopup(HMENU hPopupMenu, UINT nIndex, BOOL bSysMenu) {
  // The window's system menu is not completed with the browser's entries.
  if (!bSysMenu) {
    CompleteBrowserPopup(hPopupMenu,
                         {GetSortOrder(), m_folder.GetFolder(), PluginMenuItems(), KvdGetResourceLngExtW(), m_hWnd});
  }
  // Runs after the completion because MFC's version asks for the state of the menu's items, and
  // entries added later would miss that update.
  CFrameWnd::OnInitMenuPopup(hPopupMenu, nIndex, bSysMenu);
}

BOOL CKluBrowser::OnViewDropDown(const RECT& button) { return RunViewDropDown(m_hWnd, button); }

BOOL CKluBrowser::OnSortDropDown(const RECT& button) { return RunSortDropDown(m_hWnd, button, m_folder); }

BOOL CKluBrowser::OnHistoryDropDown(bool back, const RECT& button) {
  return RunHistoryDropDown(m_hWnd, button, m_folder, back);
}

BOOL CKluBrowser::OnToolBarDropDown(const NMHDR* header, LRESULT* result) {
  // The code must be checked before the cast below, since only this notification carries the
  // larger structure.
  if (header == nullptr || header->code != kToolBarDropDownNotify) return FALSE;
  const auto* notice = reinterpret_cast<const SExtToolBarDropDown*>(header);
  switch (notice->id) {
    case kNextViewModeCommand: *result = OnViewDropDown(notice->button); return TRUE;
    case kSortButtonCommand: *result = OnSortDropDown(notice->button); return TRUE;
    case kBackCommand:
    case kForwardCommand: *result = OnHistoryDropDown(notice->id == kBackCommand, notice->button); return TRUE;
    case kFavoritesCommand: *result = RunFavoritesDropDown(m_hWnd, notice->button, m_folder); return TRUE;
    // The caller's result is left untouched for a button that is not handled here.
    default: return FALSE;
  }
}

BOOL CKluBrowser::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nCode == CN_UPDATE_COMMAND_UI) {
    if (UpdateSearchCommand(static_cast<CCmdUI*>(pExtra))) return TRUE;
    // A command nothing answers yet shows grey whatever the state: the state is not gathered.
    if (IsBrowserCommandNotBuiltYet(nID)) {
      static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
      return TRUE;
    }
    const CKluCoordinator* coordinator = GetCoordinator();
    BrowserCommandState state;
    // Points into the folder's own data, so the state must not be kept beyond this call.
    state.caps = &m_folder.GetSelectionCaps();
    state.folderOpen = m_folder.HasFolder();
    state.hasSelection = m_folder.HasSelection();
    state.singleSelection = m_folder.IsSingleSelection();
    state.sortMode = GetSortOrder();
    state.viewMode = GetListMode();
    state.columnHeader = m_wndThumbs.IsColumnHeaderVisible() != FALSE;
    state.backCount = m_folder.History().CountBack();
    state.forwardCount = m_folder.History().CountForward();
    state.colourManagement = KimICMGetUseICM() != 0;
    // Without a coordinator this option and the next two count as off.
    state.thumbnailCache = coordinator && coordinator->GetCacheEnabled();
    state.adobeXmp = coordinator && coordinator->GetAdobeXMP();
    state.jpgInRawConverter = coordinator && coordinator->GetJpgInKdrk();
    state.extraLargeIcons = KdaFolderGetExtraLargeImageList() != nullptr;
    // The stored workspaces are counted only for the command whose state needs them: the count is
    // a registry read, and updates run for every command on every idle pass.
    if (nID == kDeleteWorkspaceCommand) {
      state.workspaceCount = KbaLoadRegIntW(kWorkspacesKey, L"count", 0, 0, INT32_MAX, 0);
    }
    // The module tabs are asked only for the marks of their own commands, for the same reason.
    const IManagerLayoutState* layout = GetManagerLayoutState();
    // A negative split mode marks a command that is not about the split; the state then keeps its
    // default.
    if (layout != nullptr && SplitModeOfCommand(nID) >= 0) state.splitMode = layout->GetActiveSplitMode();
    if (layout != nullptr && PanelTypeOfCommand(nID) >= 0) state.panelTypesShown = layout->GetActivePanelTypesShown();
    // The split of a TIFF file asks for the focused file's format by its extension alone.
    if (nID == kSplitTiffCommand) state.focusedTiff = KIMGetFormatFileExtW(GetFocusedFilePath().c_str()) == kKimFormatTIFF;
    if (nID == kNewImageFromClipboardCommand) state.clipboardPicture = ClipboardOffersPicture();
    if (nID == kScanCommand) state.scanBridgeRunning = CTwainHelper::IsHelperWindowPresent() != FALSE;
    if (nID >= kFirstWallpaperCommand && nID <= kLastWallpaperCommand) {
      state.focusedImageType = m_folder.GetFocusedImageType();
      // The id is compared first, so the wallpaper's path is looked up for the removal command
      // alone and not for the others in the range.
      state.wallpaperSet = nID == kRemoveWallpaperCommand && !CurrentWallpaperPath().empty();
    }
    state.keywordPanel = m_bKeywordPanel != FALSE;
    state.keywordPanelReadOnly = KeywordPanel() && KeywordPanel()->IsReadOnly();
    state.infoInputPanel = m_bInfoInputPanel != FALSE;
    // Such a command is greyed here, before the rules could enable it.
    if (TaskWizardLacksRunner(nID)) {
      static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
      return TRUE;
    }
    BrowserProbe probe(*this);
    // If the rules do not know the command, control falls through to CFrameWnd at the end.
    if (ApplyBrowserCommandUpdate(static_cast<CCmdUI*>(pExtra), state, probe)) return TRUE;
  } else if (nCode == CN_COMMAND && pHandlerInfo == nullptr) {
    // Reached only without handler info: when that is passed, MFC just wants to know who would
    // handle the command, and nothing may run.
    if (RunSortCommand(m_folder, nID)) {
      // The tool-bar button gives the keyboard back to the browser; the other sort commands leave
      // the focus alone.
      if (nID == kSortButtonCommand) SetFocus();
      return TRUE;
    }
    // A negative mode means that the id is no view-mode command, so the tests below still get
    // their turn.
    if (const int mode = ViewModeFromCommand(nID); mode >= 0) {
      SetListMode(mode);
      return TRUE;
    }
    if (nID == kNextViewModeCommand) {
      SetListMode(NextListMode(GetListMode()));
      SetFocus();
      return TRUE;
    }
    if (nID == kColumnHeaderCommand) {
      m_wndThumbs.ToggleColumnHeader();
      return TRUE;
    }
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
