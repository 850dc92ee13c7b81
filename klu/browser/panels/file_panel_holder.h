// SPDX-License-Identifier: GPL-3.0-or-later
// The child window of a file panel view that owns the one file panel shown: it switches between
// the panels of its table by command, remembers which one was active under the view's key,
// keeps the view's caption up to date and hands the shared preview cache's notifications to the
// active panel.
#pragma once

#include <span>

#include "klu/browser/panels/file_panel_base.h"
#include "platform/ui/afx/afxwnd.h"

class CKluFilePanelHolder : public CWnd {
  DECLARE_DYNAMIC(CKluFilePanelHolder)

 public:
  using Entry = CKluPreviewImageCache::Entry;
  // The commands of the two panels.
  static constexpr UINT kPreviewCommand = 10567;
  static constexpr UINT kInformationCommand = 10566;
  // The view's caption, in characters with its end.
  static constexpr int kTitleSize = 324;

  // One panel the holder can show: the command that shows it and its class.
  struct Panel {
    UINT command;
    const CRuntimeClass* panelClass;
  };

  // What the shared cache tells, handed to the holder.
  class CacheCustomize : public CKluPreviewImageCache::Customize {
   public:
    explicit CacheCustomize(CKluFilePanelHolder* owner) : holder(owner) {}
    void OnSelect(Entry* entry) override {
      if (holder) holder->OnSelect(entry);
    }
    void OnImageReady(Entry* entry) override {
      if (holder) holder->OnImageReady(entry);
    }
    void OnClear(BOOL redraw) override {
      if (holder) holder->OnClear(redraw);
    }

   private:
    CKluFilePanelHolder* holder;
  };

  CKluFilePanelHolder();
  ~CKluFilePanelHolder() override;

  // The cache's notifications: the active panel hears them, then the caption follows.
  virtual void OnSelect(Entry* entry);
  virtual void OnImageReady(Entry* entry);
  virtual void OnClear(BOOL redraw);
  // The panels in their order; the first is the default.
  virtual std::span<const Panel> Panels() const;

  // Creates the panel as a visible child over the client area and makes it the active one;
  // E_INVALIDARG for a class that is no file panel, E_OUTOFMEMORY when the object cannot be
  // made, E_FAIL when its window cannot. The old panel stays on failure.
  HRESULT ActivatePanel(const CRuntimeClass* panelClass, UINT command);
  // The panel after the active one, or the first.
  void NextPanel();
  void DestroyPanel();
  // "ActivePanelID" under the key holds the active panel's stable command number.
  void SaveActivePanel(const wchar_t* key);
  // Activates the stored panel, or the first one for none or an unknown number.
  void LoadActivePanel(const wchar_t* key);
  // Sets the view's caption when it changed; without a current photo and `force`, it empties it.
  void UpdateTitle(BOOL force);

  CKluFilePanelBase* GetActivePanel() const { return activePanel; }
  UINT GetActivePanelId() const { return activePanelId; }

  // Creates the holder as a visible child of the view.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  const Panel* FindPanel(UINT command) const;
  void ActivateEntry(const Panel& panel) { ActivatePanel(panel.panelClass, panel.command); }
  void Paint();

  CacheCustomize cacheCustomize;
  CKluPreviewImageCache::Registration registration = nullptr;
  CKluFilePanelBase* activePanel = nullptr;
  UINT activePanelId = 0;
};
