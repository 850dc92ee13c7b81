// SPDX-License-Identifier: GPL-3.0-or-later
// The browser module window as the shell needs it until the browser is built: it records the
// locations it is sent to and keeps the last one as its current folder, which it carries over a
// rebuild of the Manager's layout (see pane_paths.h).
#pragma once

#include "kba/folder_items.h"
#include "klu/utils/recording_window.h"
#include "platform/com/unknown.h"

class CKluBrowser : public CRecordingWindow {
 public:
  CKluBrowser();

  // Goes to the folder given as a path text.
  void BrowseToPath(const wchar_t* path);
  // Goes to the folder; null leaves the current one.
  void BrowseToFolder(IKluPath* folder);
  // The display path of the current folder; FALSE when there is none.
  BOOL GetCurrentFolderText(wchar_t* buffer, size_t size) const;
  IKluPath* GetCurrentFolder() const { return m_folder.Get(); }
  // Starts the RAW converter on the selection; FALSE while nothing is selected.
  BOOL StartRawConverter() { return FALSE; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // While the main frame restores carried folders, a new pane takes the front one.
  void TakeCarriedFolder();
  // While the main frame collects them, a destroyed pane adds its folder.
  void OnPaneDestroyed();

  kp::ComPtr<IKluPath> m_folder;
};
