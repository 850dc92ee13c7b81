// SPDX-License-Identifier: GPL-3.0-or-later
// The navigator window of the Manager as the shell needs it until the navigator trees are built:
// the one window that the Manager tab's navigator panel shows, made when the Manager tab opens
// and known to the options record while it lives. It shows the empty page of the colour scheme.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxwnd.h"

class CKluNavigator : public CWnd {
 public:
  CKluNavigator();

  // A visible child of the parent with the id; FALSE when the window cannot be made.
  BOOL CreateIn(CWnd* parent, UINT id);
  // The navigator's view: 1-7 the folder trees (2 albums, 4 disc albums, 6 the archive, 7 web
  // sites), 8 the timeline, 9 the favourites; other modes are ignored.
  void SetMode(int mode);
  int GetMode() const { return m_nMode; }

  // While the busy counter is not zero, what a navigator selects does not move the browser.
  void EnterBusy() { ++m_nBusy; }
  void LeaveBusy() { --m_nBusy; }
  int GetBusyCount() const { return m_nBusy; }

  // A navigator points at the path: its display name becomes the caption; null clears it.
  void ShowPathCaption(IKluPath* path);
  const std::wstring& GetCaption() const { return m_strCaption; }
  // A navigator's selection changed: the path is remembered and, unless busy, the current
  // browser shows it. FALSE while busy or without a browser.
  virtual BOOL OnNavigatorPathSelected(IKluPath* path);
  IKluPath* GetSelectedPath() const { return m_selectedPath.Get(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int m_nMode = 1;
  int m_nBusy = 0;
  kp::ComPtr<IKluPath> m_selectedPath;
  std::wstring m_strCaption;
};
