// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming the browser's focused item in place: an edit over the item's label takes the new
// name; when the edit lets go of the keyboard that item (even if another one took the focus
// meanwhile) is renamed unless the user pressed Escape, and a name the rename refuses opens the
// edit again. Once the folder closes the edit goes without renaming anything.
#pragma once

#include <memory>

#include "klu/browser/frame/browser_folder.h"
#include "klu/shell/rename/rename_file_edit.h"
#include "platform/ui/edit.h"

class CItemRenameSession {
 public:
  // The message the session posts to the edit's parent when the edit let go of the keyboard;
  // the parent hands it to OnEndMessage.
  static constexpr UINT kEndMessage = WM_APP + 0x144;
  static constexpr UINT kEditId = 1028;

  CItemRenameSession(HWND owner, CBrowserFolder& folder) : owner_(owner), folder_(folder) {}
  ~CItemRenameSession();

  // Opens the edit over `label` (the parent's client coordinates) with the focused item's name,
  // aligned by the edit style (ES_LEFT, ES_CENTER, ES_RIGHT), and gives it the keyboard; FALSE
  // when the focused item cannot be renamed.
  BOOL Begin(CWnd* parent, const RECT& label, DWORD align = ES_LEFT);
  bool IsEditing() const { return edit_ && edit_->m_hWnd; }
  CRenameFileEdit* Edit() const { return edit_.get(); }

  // The parent's WM_COMMAND: TRUE when it was the edit's notice that it lost the keyboard.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // Ends the edit: renames the focused item to the edited name unless it was cancelled, and
  // opens the edit again when the rename was refused. TRUE when the item was renamed.
  BOOL OnEndMessage();
  // The folder is closing: the edit goes and nothing is renamed.
  void Drop();

 private:
  HWND owner_;
  CBrowserFolder& folder_;
  CWnd* parent_ = nullptr;
  RECT label_{};
  DWORD align_ = ES_LEFT;
  // The item the edit was opened on.
  KDAITEM item_ = nullptr;
  std::unique_ptr<CRenameFileEdit> edit_;
};
