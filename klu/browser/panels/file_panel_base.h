// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the panels a file panel holder shows: each hears the shared preview cache's
// notifications through the holder, may give the view's caption, and refuses to exist outside
// a holder.
#pragma once

#include "klu/viewer/preview_image_cache.h"
#include "platform/ui/afx/afxwnd.h"

class CKluFilePanelHolder;

class CKluFilePanelBase : public CWnd {
  DECLARE_DYNAMIC(CKluFilePanelBase)

 public:
  using Entry = CKluPreviewImageCache::Entry;

  virtual void OnSelect(Entry* entry) = 0;
  virtual void OnImageReady(Entry* entry) = 0;
  virtual void OnClear(BOOL redraw) = 0;
  // The view's caption, into a buffer of `size` characters; FALSE leaves it to the holder.
  virtual BOOL GetTitle(wchar_t* /*buffer*/, int /*size*/) { return FALSE; }

  // The shared cache's current entry; null without a holder or a cache.
  Entry* GetCurrentEntry() const;
  // Loads the current file anew, after an option that decides its decoding changed.
  void ReloadCurrent();
  // The caption follows a change of what the panel shows.
  void TitleChanged();
  CKluFilePanelHolder* GetHolder() const { return holder; }

 protected:
  CKluFilePanelBase() = default;
  // WM_CREATE fails unless the parent is a holder.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CKluFilePanelHolder* holder = nullptr;
};

// The coordinator's shared preview cache; null without one.
CKluPreviewImageCache* SharedPreviewCache();
// Moves the child window over the parent's whole client area.
void FillClientArea(HWND parent, HWND child);
