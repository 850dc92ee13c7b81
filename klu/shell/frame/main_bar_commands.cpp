// SPDX-License-Identifier: GPL-3.0-or-later
// The main bar's commands: the module and window buttons, the full-screen modes and the news
// menu of the tool bar's drop-downs, and the update handlers that enable and check their items.
#include <string>

#include "klu/browser/browser_frame.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_fs_bar.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/messages/message_centre_list.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "klu/wizards/news_check_dialog.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/menu.h"

namespace {

// Carries out the bar's commands and keeps the state of their items current. A drop-down is
// loaded, updated and tracked, and the choice comes back to the bar as WM_COMMAND, which
// WindowProc hands to OnBarCommand. Update requests arrive through OnCmdMsg and are answered by
// UpdateCommand. News entries have no fixed commands: the command's offset from the first news
// command is the index in the message list, and InsertNewsItems and OnBarCommand must agree on it.
constexpr UINT kFullScreenMenu = 2027;
constexpr UINT kNewsMenu = 2028;
constexpr int kNewMessagesIcon = 250;
constexpr int kMessagesIcon = 245;
constexpr int kNewsIndent = 4;

// Null while there is no coordinator, so each caller tests the result.
CMsgCenterMessagesInKLU* Messages() {
  CKluCoordinator* coordinator = GetCoordinator();
  return coordinator != nullptr ? &coordinator->GetMessages() : nullptr;
}

// Loads the menu resource through the command table, hands its first drop-down to `use` and
// destroys the menu; nothing when the resource or its drop-down is missing.
template <typename Use>
void WithMenuPopup(UINT id, Use use) {
  const HMENU menu =
      CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), nullptr, nullptr, kContextAll, 0);
  if (menu == nullptr) return;
  if (const HMENU popup = GetSubMenu(menu, 0)) use(popup);
  // Destroying the menu also destroys its drop-down, so `use` must be finished with the handle
  // when it returns.
  DestroyMenu(menu);
}

}  // namespace

void InsertNewsItems(HMENU menu, const CMsgCenterMessages& messages) {
  UINT position = 0;
  // The range 1624 to 1723 holds 100 commands; entries beyond it are left out, so no command runs
  // past the range.
  const int count = std::min(messages.GetCount(), static_cast<int>(kLastNewsCommand - kFirstNewsCommand + 1));
  for (int index = 0; index < count; ++index) {
    const SMsgCenterMessage& message = messages.Messages()[static_cast<size_t>(index)];
    // Skipped entries still count in index but not in position. If entry 0 is skipped, entry 1
    // becomes the first item, at position 0, with command 1625.
    if (!(message.flags & (kMsgMessage | kMsgGroup))) continue;
    if ((message.flags & kMsgGroup) && position > 0) {
      InsertMenuW(menu, position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    }
    // A depth of 2 gives eight blanks before the title.
    const std::wstring text =
        std::wstring(static_cast<size_t>((message.flags & kMsgDepthMask) * kNewsIndent), L' ') + message.title;
    const UINT command = kFirstNewsCommand + static_cast<UINT>(index);
    InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, command, text.c_str());
    // InsertMenuW takes no item data, so the new mark is set in a second call. That call must use
    // the same position, which is why position advances only there.
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA;
    info.dwItemData = (message.flags & kMsgNew) ? 1 : 0;
    SetMenuItemInfoW(menu, position++, TRUE, &info);
  }
  if (position > 0) InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  if (messages.GetCount() == 0) EnableMenuItem(menu, kMarkNewsReadCommand, MF_BYCOMMAND | MF_GRAYED);
}

void CMainBar::TrackMenu(HMENU menu, HWND button) {
  // Runs before the menu is shown, so the items appear with their current state.
  UpdateMenuCommands(menu, m_hWnd);
  RECT rect{};
  ::GetWindowRect(button, &rect);
  const UINT command = ExtTrackPopupMenu(menu, TPM_RETURNCMD, rect.left, rect.bottom, 0, m_hWnd, nullptr, m_bUseScheme);
  // A result of 0 means that nothing was chosen. The command is sent, not posted, so it is carried
  // out before WithMenuPopup destroys the menu.
  if (command != 0) ::SendMessageW(m_hWnd, WM_COMMAND, command, 0);
}

void CMainBar::ShowFullScreenMenu(HWND button) {
  WithMenuPopup(kFullScreenMenu, [&](HMENU modes) { TrackMenu(modes, button); });
}

void CMainBar::ShowNewsMenu(HWND button) {
  WithMenuPopup(kNewsMenu, [&](HMENU news) {
    // Without a message list the menu still opens, with its own items only.
    if (const CMsgCenterMessagesInKLU* messages = Messages()) InsertNewsItems(news, *messages);
    TrackMenu(news, button);
  });
}

BOOL CMainBar::OnBarCommand(UINT command) {
  // The whole news range is claimed here, even when there is no message list to open from.
  if (command >= kFirstNewsCommand && command <= kLastNewsCommand) {
    if (CMsgCenterMessagesInKLU* messages = Messages()) OpenMessage(*messages, static_cast<int>(command - kFirstNewsCommand));
    return TRUE;
  }
  const HWND frame = m_pFrame != nullptr ? m_pFrame->GetSafeHwnd() : nullptr;
  switch (command) {
    case kManagerButton:
    case kViewerButton:
    case kEditorButton:
    case kRawButton:
      theModuleTabSet.OnModuleButton(command);
      return TRUE;
    case kCloseCommand:
      // Posted so that this handler returns before the frame, and the bar with it, is closed.
      if (frame != nullptr) ::PostMessageW(frame, WM_CLOSE, 0, 0);
      return TRUE;
    case kMinimizeCommand:
      if (frame != nullptr) ::ShowWindow(frame, SW_MINIMIZE);
      return TRUE;
    case kMarkNewsReadCommand:
      if (CMsgCenterMessagesInKLU* messages = Messages()) messages->MarkAllRead();
      return TRUE;
    case kCheckNewsCommand:
      ShowCheckForNewMessagesDlg();
      return TRUE;
    default:
      break;
  }
  const int mode = FullScreenCommandMode(command);
  // -2 marks a command that is not a full-screen one and -1 the plain switch; any other value is
  // the mode to toggle. Without a frame the command counts as not handled.
  if (mode == -2 || m_pFrame == nullptr) return FALSE;
  if (mode == -1) {
    m_pFrame->SwitchFullScreen();
  } else {
    m_pFrame->ToggleFullScreen(mode);
  }
  return TRUE;
}

void CMainBar::ShowMessagesIcon(int icon) {
  CThemeToolBarButton* button = m_toolBar.GetToolButton(kMessagesCommand);
  // The comparison keeps repeated updates from repainting the button when its icon has not
  // changed.
  if (button == nullptr || button->GetIcon() == icon) return;
  m_toolBar.SetButtonIcon(kMessagesCommand, icon);
  button->Invalidate(FALSE);
}

BOOL CMainBar::UpdateCommand(CCmdUI* state) {
  const UINT command = state->m_nID;
  const BOOL fullScreen = m_pFrame != nullptr && m_pFrame->IsFullScreen();
  const int mode = m_pFrame != nullptr ? m_pFrame->GetFullScreenMode() : 0;
  // Asked first, so the full-screen items are answered before any other command. Without a frame
  // they count as not in full screen, with mode 0.
  if (FullScreenCommandMode(command) != -2) {
    state->Enable(TRUE);
    state->SetCheck(IsFullScreenCommandChecked(command, fullScreen, mode));
    return TRUE;
  }
  const CMsgCenterMessagesInKLU* messages = Messages();
  if (command >= kFirstNewsCommand && command <= kLastNewsCommand) {
    state->Enable(TRUE);
    return TRUE;
  }
  switch (command) {
    case kSecondMonitorCommand:
      state->Enable(GetMonitorCount() > 1);
      state->SetCheck(theModuleTabSet.IsSecondMonitorShown());
      return TRUE;
    case kMessagesCommand:
      state->Enable(TRUE);
      // The update request also serves to refresh the picture: the icon follows the count of new
      // messages each time the button's state is asked for.
      ShowMessagesIcon(messages != nullptr && messages->GetNewCount() > 0 ? kNewMessagesIcon : kMessagesIcon);
      return TRUE;
    case kMarkNewsReadCommand:
      state->Enable(messages != nullptr && messages->GetCount() > 0);
      return TRUE;
    case kCheckNewsCommand:
      state->Enable(TRUE);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CMainBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Only update requests are answered here, and TRUE ends their routing. Other notifications and
  // unknown commands go on to the base class.
  if (nCode == CN_UPDATE_COMMAND_UI && pExtra != nullptr && UpdateCommand(static_cast<CCmdUI*>(pExtra))) return TRUE;
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
