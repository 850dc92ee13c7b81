// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that show a photo in image panes. CPreviewHolder is the base of every window that
// hosts panes: its virtual operations are what a pane calls on its holder to report zoom
// requests, panning, clicks, the wheel, its context menu and its histogram window. Command
// indexes are shared by the tool bars and the menus: a control id is 100 plus the index.
// CSinglePreview is one pane under a seven-button tool bar (zoom in, zoom out, actual size,
// fit, histogram, blow-out marks, information bar) whose switches live in the registry.
// CPreviewWnd shows a borrowed image at actual size, centred on the dialog face. The compare
// preview (compare_preview.h) holds up to four panes.
#pragma once

#include <memory>

#include "kba/kim.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CExtHistogramWnd;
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

  // What a holder of several panes also asks; the defaults are those of a pane that shows
  // no file and has no histogram window.
  virtual void SetFileMode(BOOL on) {}
  virtual void SetInfoTemplate(const CString& text) {}
  virtual void SetActive(BOOL active) {}
  virtual void SetHighlight(BOOL highlight) {}
  // The shown file's path, null when none.
  virtual const wchar_t* GetPath() const { return nullptr; }
  virtual BOOL HasImage() const { return FALSE; }
  // FALSE without an image.
  virtual BOOL GetImageSize(int* width, int* height) const { return FALSE; }
  // The rendered picture as shown, owned by the pane; 0 without an image.
  virtual HIMAGE GetDisplayImage() { return 0; }
  // TRUE with the scale that fits a larger image into the pane, else FALSE with 1.
  virtual BOOL GetFitZoom(float* scale) {
    *scale = 1.0f;
    return FALSE;
  }
  // Where the image is drawn, in the pane's client coordinates (clamps the scroll offsets).
  virtual RECT GetImageRect() { return RECT{}; }
  // Zoom 0 fits; an offset of -1 centres the image in that direction. SetView does not repaint.
  virtual float GetZoom() const { return 0.0f; }
  virtual void GetView(float* zoom, int* x, int* y) const {
    *zoom = 0.0f;
    *x = *y = -1;
  }
  virtual void SetView(float zoom, int x, int y) {}
  // Marks the display image stale and invalidates the pane, painting at once with `update`.
  virtual void InvalidateImage(BOOL update) {}
  virtual CExtHistogramWnd* GetHistogramWnd() { return nullptr; }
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
