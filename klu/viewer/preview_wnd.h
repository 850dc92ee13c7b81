// SPDX-License-Identifier: GPL-3.0-or-later
// The windows that show one item of the browser in a large preview, stacked on one another:
// the rendering base owns the preview control and the media bar under it and lays them out;
// the preview base adds the source of its images, a preview image cache it registers with; the
// independent preview owns a cache of three entries. The page bar of paged vector documents
// comes with the document view; until then no preview shows a page bar.
#pragma once

#include "klu/viewer/media_bar.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_image_cache.h"
#include "platform/ui/afx/afxwnd.h"

struct tagKdaContext;
class CKluCoordinator;

class CKluPreviewRenderingBase : public CWnd {
 public:
  using Entry = CKluPreviewImageCache::Entry;
  static constexpr int kMediaBarHeight = CKluMediaBar::GetHeight();
  // Vector documents are drawn on white, video on black.
  static constexpr COLORREF kDocumentBackground = 0xFFFFFF;
  static constexpr COLORREF kVideoBackground = 0;

  CKluPreviewRenderingBase();
  ~CKluPreviewRenderingBase() override;

  virtual BOOL Attach(tagKdaContext* context, CKluCoordinator* coordinator);
  // Shows the bars that apply to the current entry unless the control suppresses them; the
  // answer is the suppression value, or whether the page bar was shown before.
  virtual int ShowBars();
  virtual void HideBars();
  // Places the picture and the bars under it again; with `redraw` repaints them.
  virtual void RecalcLayout(BOOL redraw);
  // Takes the bands of the bars that apply off the bottom of the rectangle.
  virtual void AdjustRect(RECT* rect);
  virtual void OnEntrySelected(Entry* /*entry*/) {}
  virtual void OnImageReady(Entry* entry);
  virtual void OnClear(BOOL redraw);
  // Loads the current file again, when options that decide its decoding changed.
  virtual void Reload() = 0;
  virtual void OnPositionChanged() {}
  // No entry of its own: a subclass gives the one it shows. The destructor closes a window still
  // open with this answer, as the subclass is gone by then.
  virtual Entry* GetCurrentEntry() { return nullptr; }
  virtual BOOL ShowLoadingText() { return TRUE; }
  virtual COLORREF GetBackgroundColor(int kind, BOOL themed);

  void RedrawDocument() { previewCtrl.RedrawDocument(); }
  // The window that receives this window's middle-button messages; null handles them here.
  void SetMiddleButtonTarget(CWnd* target) { middleButtonTarget = target; }

  CKluPreviewCtrl& GetPreviewCtrl() { return previewCtrl; }
  CKluMediaBar& GetMediaBar() { return mediaBar; }
  BOOL MediaBarApplies();
  // The map dialog on the position of the displayed entry's photo, modal over this window.
  void ShowGpsPosition();
  using CWnd::Create;
  // Registers the class once and creates the window with the style PreCreateWindow gives.
  BOOL Create(const wchar_t* className, DWORD style, const RECT& rect, CWnd* parent, UINT id);

 protected:
  // What the preview control asks of its owner, answered from this window and its entry.
  class PreviewCustomize : public CKluPreviewCtrl::Customize {
   public:
    BOOL IsLoading() override;
    BOOL HasProvisionalImage() override;
    BOOL ShowLoadingText() override { return owner ? owner->ShowLoadingText() : TRUE; }
    COLORREF GetBackgroundColor(int kind, BOOL themed) override {
      return owner ? owner->GetBackgroundColor(kind, themed) : kDocumentBackground;
    }
    void OnPositionChanged() override;
    void OnPlayStateChanged() override;
    CKluPreviewRenderingBase* owner = nullptr;
  };

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Makes the preview control and the hidden media bar.
  virtual BOOL OnCreate();
  virtual void OnDestroy();
  void OnOptionsChanged();
  void OnMiddleButton(UINT message, WPARAM wParam, LPARAM lParam);
  // The shared part of both layouts: the bars below `rect`, the control over it.
  void PlaceChildren(const RECT& rect, BOOL redraw);

  PreviewCustomize previewCustomize;
  CKluCoordinator* coordinator = nullptr;
  tagKdaContext* mediaContext = nullptr;
  CKluPreviewCtrl previewCtrl;
  CKluMediaBar mediaBar;
  CWnd* middleButtonTarget = nullptr;
  int middleButtonCaptured = 0;
};

class CKluPreviewBase : public CKluPreviewRenderingBase {
 public:
  CKluPreviewBase();

  BOOL Attach(tagKdaContext* context, CKluCoordinator* coordinator) override;
  void Reload() override;
  Entry* GetCurrentEntry() override;
  virtual CKluPreviewImageCache* GetImageCache() = 0;

  void RequestFile(const wchar_t* path);
  void RequestPath(IKluPath* path, int flags);
  void PrefetchPath(IKluPath* path, int flags);
  void WaitForCurrent();
  void Deselect();
  void FreeOthers();
  void SetRequestKind(int kind);
  void SetResizeQuality(int quality);

 protected:
  // Hands what the cache tells to this window's virtual operations.
  class CacheCustomize : public CKluPreviewImageCache::Customize {
   public:
    void OnSelect(Entry* entry) override {
      if (owner) owner->OnEntrySelected(entry);
    }
    void OnImageReady(Entry* entry) override {
      if (owner) owner->OnImageReady(entry);
    }
    void OnClear(BOOL redraw) override {
      if (owner) owner->OnClear(redraw);
    }
    CKluPreviewBase* owner = nullptr;
  };

  void OnDestroy() override;
  BOOL Register();

  CacheCustomize cacheCustomize;
  CKluPreviewImageCache::Registration cacheRegistration = nullptr;
};

class CKluIndependentPreview : public CKluPreviewBase {
 public:
  static constexpr int kCacheEntries = 3;

  // The window goes before the cache: its control shows a record the cache owns.
  ~CKluIndependentPreview() override {
    if (m_hWnd) DestroyWindow();
    imageCache.Release();
  }

  CKluPreviewImageCache* GetImageCache() override { return &imageCache; }
  // Makes the cache and registers with it; 0 when either fails.
  BOOL Init(tagKdaContext* context, CKluCoordinator* coordinator, BOOL listen);

 protected:
  CKluPreviewImageCache imageCache;
};
