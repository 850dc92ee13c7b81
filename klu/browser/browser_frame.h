// SPDX-License-Identifier: GPL-3.0-or-later
// The browser module window: it shows one folder of the folder model, keeps its status bar up to
// date, goes back, forward and up on its commands and keys, and follows the folder's events. It
// still paints the locations it is sent to where the thumbnail view will stand, and keeps its
// current location over a rebuild of the Manager's layout (see pane_paths.h). Without the
// application's media context (the shell's own tests) it keeps the location unbound.
#pragma once

#include "kba/folder_items.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/controls/themed/theme_status_bar.h"
#include "klu/utils/recording_window.h"
#include "platform/com/unknown.h"

class CKluBrowser : public CRecordingWindow, private IBrowserFolderOwner {
 public:
  // Commands and private messages the browser answers itself.
  static constexpr UINT kBackCommand = 10364;
  static constexpr UINT kForwardCommand = 10366;
  static constexpr UINT kUpCommand = 10367;
  static constexpr UINT kStatusRefreshMessage = 0x806D;
  static constexpr UINT kFireChangedMessage = 0x806E;
  static constexpr UINT kStatusBarId = 59393;
  // Timers: the focus settles, the busy cursor, the folder becomes ready.
  static constexpr UINT_PTR kFocusTimer = 2;
  static constexpr UINT_PTR kBusyTimer = 3;
  static constexpr UINT_PTR kReadyTimer = 5;

  CKluBrowser();
  ~CKluBrowser() override;

  // Takes the media context of the user-interface thread; FALSE when the folder events cannot
  // be heard.
  BOOL Attach(tagKdaContext* context);
  // Goes to the folder given as a path text; a file's path opens its folder with the file focused.
  void BrowseToPath(const wchar_t* path);
  // Goes to the folder; null leaves the current one.
  void BrowseToFolder(IKluPath* folder);
  // The display path of the current folder; FALSE when there is none.
  BOOL GetCurrentFolderText(wchar_t* buffer, size_t size) const;
  IKluPath* GetCurrentFolder() const;
  CBrowserFolder& Folder() { return m_folder; }
  // Starts the RAW converter on the selection; FALSE while nothing is selected.
  BOOL StartRawConverter() { return FALSE; }

  // ---- Materialising archived items (bodies in klu/browser/archive/browser_materialize.cpp) ----
  // Copies the archived items shown (the selection, else all) into a folder the user chooses
  // and shows that folder with exactly the copies selected; FALSE when no folder is open, the
  // user cancelled or anything failed.
  BOOL MaterializeView();

  // Fills the three panes: the focused item's status text, the item count, and the selection's
  // (or else every item's) count and size.
  void UpdateStatusBar();
  // Expands the status template for the focused item and asks for a status bar refresh.
  void UpdateStatusText();
  CString GetStatusPaneText(int pane) const;

  // True while a text field of the browser has the keyboard: hot keys then stay with it.
  bool IsTextInputActive() const;
  // The browser's hot keys while no text is edited; the back and forward keys and mouse buttons
  // always.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // IBrowserFolderOwner
  void RequestStatusRefresh() override;
  void RequestFireChanged() override;
  void OnFocusChanged() override;
  void OnLocationGone() override;
  bool RefusesFolders() override;
  std::wstring GetDefaultFolder() override;

  int OnCreate();
  void OnDestroy();
  BOOL OnCommand(UINT id);
  void OnTimer(UINT_PTR id);
  void RecalcLayout();
  void UpdateBusyCursor();
  // While the main frame restores carried folders, a new pane takes the front one.
  void TakeCarriedFolder();
  // While the main frame collects them, a destroyed pane adds its folder.
  void OnPaneDestroyed();

  CBrowserFolder m_folder{this};
  // The location without a media context to bind it.
  kp::ComPtr<IKluPath> m_unboundPath;
  CThemeStatusBar m_wndStatusBar;
  CString m_strStatusText;
  int m_nStatusBarHeight = 20;
  bool m_bDestroying = false;
  bool m_bBusyCursor = false;
};
