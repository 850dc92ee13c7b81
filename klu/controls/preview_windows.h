// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that show a photo in image panes. CPreviewHolder is the base of every window that
// hosts panes: its virtual operations are what a pane calls on its holder to report zoom
// requests, panning, clicks, the wheel, its context menu and its histogram window. Command
// indexes are shared by the tool bars and the menus: a control id is 100 plus the index.
// CSinglePreview is one pane under a seven-button tool bar (zoom in, zoom out, actual size,
// fit, histogram, blow-out marks, information bar) whose switches live in the registry.
// CPreviewWnd shows a borrowed image at actual size, centred on the dialog face.
#pragma once

#include <memory>

#include "kba/kim.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CPreviewPane;

class CPreviewHolder : public CWnd {
 public:
  virtual void ZoomIn(POINT* anchor, CPreviewPane* pane) {}
  virtual void ZoomOut(POINT* anchor, CPreviewPane* pane) {}
  virtual void OnPaneScrolled(CPreviewPane* pane, int x, int y) {}
  virtual void SetZoom(float zoom, POINT* anchor) {}
  virtual HIMAGE GetReferenceImage() { return 0; }
  virtual HIMAGE GetReferenceAlpha() { return 0; }
  virtual CString GetCommandText(unsigned command) { return CString(); }
  virtual BOOL IsBlowoutShown() { return FALSE; }
  virtual int GetLayout() { return 0; }
  virtual void OnCommand(unsigned command) {}
  virtual HIMAGE GetCompareImage(CPreviewPane* pane, POINT point) { return 0; }
  virtual void EndCompareImage() {}
  virtual void OnHistogramSettingsChanged(CPreviewPane* pane, int displayType, int size, int dark, int warning) {}
  virtual void OnHistogramToggle() {}
  virtual void ActivatePane(CPreviewPane* pane) {}
  virtual BOOL OnPaneContextMenu(CPreviewPane* pane, POINT point) { return FALSE; }
  virtual BOOL OnPaneWheel(CPreviewPane* pane, short delta, POINT point) { return FALSE; }

 protected:
  // WM_COMMAND with notification code 0 runs OnCommand(id - 100).
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What a holder asks of the image pane it hosts; the filters' image pane is one, and until it
// lands the holders are driven through this interface alone.
class CPreviewPane {
 public:
  virtual ~CPreviewPane() = default;
  virtual void SetRegistryKey(const CString& key) = 0;
  virtual BOOL Create(CWnd* parent, CPreviewHolder* holder, const RECT& rect, BOOL infoBar, BOOL masked,
                      BOOL histogram) = 0;
  virtual HWND PaneWindow() const = 0;
  virtual void SetImage(HIMAGE image, BOOL repaint, BOOL owned) = 0;
  virtual void SetPath(const wchar_t* path) = 0;
  virtual void SetFastDrawing(BOOL fast) = 0;
  virtual void ZoomIn(POINT* anchor) = 0;
  virtual void ZoomOut(POINT* anchor) = 0;
  virtual void SetZoom(float zoom, POINT* anchor) = 0;
  virtual void ScrollTo(int x, int y) = 0;
  virtual void ShowHistogram(BOOL show) = 0;
  virtual void ShowBlowout(BOOL show) = 0;
  virtual void ShowInfoBar(BOOL show) = 0;
};

// Sent by a pane when the user picks a colour in it: the colour, and the pixel's x and y.
constexpr UINT WM_PANE_PICKEDCOLOR = 0x8079;
constexpr UINT WM_PANE_PICKEDPIXEL = 0x807A;

class CSinglePreview : public CPreviewHolder {
 public:
  explicit CSinglePreview(std::unique_ptr<CPreviewPane> pane);
  ~CSinglePreview() override;

  void SetRegistryKey(const CString& key);
  BOOL Create(CWnd* parent, const RECT& rect);
  void SetImage(HIMAGE image, BOOL repaint, BOOL owned) { pane->SetImage(image, repaint, owned); }
  void SetPath(const wchar_t* path) { pane->SetPath(path); }
  void SetFastDrawing(BOOL fast) { pane->SetFastDrawing(fast); }
  CPreviewPane& Pane() { return *pane; }
  CKBitmapButton& Button(unsigned command) { return buttons[command]; }
  BOOL IsHistogramShown() const { return histogramShown; }
  BOOL IsInfoBarShown() const { return infoBarShown; }

  void ZoomIn(POINT* anchor, CPreviewPane*) override { pane->ZoomIn(anchor); }
  void ZoomOut(POINT* anchor, CPreviewPane*) override { pane->ZoomOut(anchor); }
  void OnPaneScrolled(CPreviewPane*, int x, int y) override { pane->ScrollTo(x, y); }
  void SetZoom(float zoom, POINT* anchor) override { pane->SetZoom(zoom, anchor); }
  CString GetCommandText(unsigned command) override;
  BOOL IsBlowoutShown() override { return blowoutShown; }
  void OnCommand(unsigned command) override;
  void OnHistogramToggle() override { OnCommand(8); }
  BOOL OnPaneContextMenu(CPreviewPane*, POINT) override { return TRUE; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CPreviewPane> pane;
  CKBitmapButton buttons[11];
  BOOL histogramShown = FALSE;
  BOOL blowoutShown = FALSE;
  BOOL infoBarShown = FALSE;
  BOOL creating = TRUE;
  CString registryKey;
};

class CPreviewWnd : public CWnd {
 public:
  ~CPreviewWnd() override { image = 0; }
  // Borrowed: the caller keeps it alive while it is shown.
  void SetImage(HIMAGE picture);
  RECT ImageRect() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HIMAGE image = 0;
};
