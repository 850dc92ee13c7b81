// SPDX-License-Identifier: GPL-3.0-or-later
// The scrollable, zoomable picture of the panorama wizard: the chosen photos as a grid of
// thumbnail cells (framed and labelled by choice), the stitched result, or both (the partial
// result followed by the photos still to merge), or one centred status line while work runs.
// Content smaller than the view is drawn centred. The arrange, crop, stitching and overlaps
// views derive from it.
#pragma once

#include "klu/wizards/panorama/panorama_data.h"
#include "klu/wizards/panorama/panorama_render.h"
#include "platform/ui/afx/afxwnd.h"

class CExtWizard;

// The wizard's progress bar as the engine drives it (none for a null wizard).
RenderProgress WizardRenderProgress(CExtWizard* sheet);

// Display flags of the view.
constexpr int kPanoramaShowCells = 0x01;
constexpr int kPanoramaShowResult = 0x02;
constexpr int kPanoramaShowStatus = 0x04;
constexpr int kPanoramaShowFrames = 0x10;
constexpr int kPanoramaShowLabels = 0x20;

// The status line shown while the zoomed-in result is rendered.
constexpr UINT kRenderingPreviewText = 30968;

// The position a scroll-bar request asks for: a line or a page either way or the thumb's
// tracking position; the current position for any other request.
int ScrollRequestTarget(HWND window, int bar, int code, int current, int line, int page);
// Shows a needed bar over the content with the available part as its page, its position kept
// within range; hides a bar not needed, its position then 0. Only the position without a window.
void SetViewScrollBar(HWND window, int bar, bool needed, int content, int available, int* position);

class CPanoramaDlgObject : public CWnd {
 public:
  CPanoramaDlgObject() = default;
  ~CPanoramaDlgObject() override;

  // Creates the view as a visible child with a sunken edge over the placeholder's client
  // rectangle; the sheet gives the progress bar (null for none). FALSE when it cannot be made.
  BOOL Create(CWnd* parent, HWND placeholder, CExtWizard* sheet);

  int GetContentWidth() const;
  int GetContentHeight() const;
  int GetCenterOffsetX() const;
  int GetCenterOffsetY() const;
  // The result's size at the view scale, each truncated.
  SIZE GetResultSize() const;
  int GetRowPitch() const;
  BOOL HasResult() const;
  BOOL NeedsScrolling() const;

  void UpdateScrollBars();
  void ScrollToX(int position);
  void ScrollToY(int position);
  void ScrollBy(int dx, int dy);

  void ZoomIn();
  void ZoomOut();
  void ZoomToActualSize();
  void ZoomToWindow();
  // 1 one row, 2 one column.
  void SetLayout(int layout);
  // Renders the working-size result once when zoomed in beyond scale 1 and it is missing or
  // stale, showing the status line meanwhile.
  void RefreshResultPreview();

  // Draws the view into dc over clip (null: the client area) with the flags (0: the view's
  // own), through an off-screen bitmap unless direct is set.
  void Paint(HDC dc, const RECT* clip, int flags, BOOL direct);
  // Keeps at most 255 characters.
  void SetStatusText(const wchar_t* text);
  void SetStatusTextId(UINT id);
  const wchar_t* GetStatusText() const { return statusText; }

  CWnd* parent = nullptr;
  CExtWizard* sheet = nullptr;
  CPanoramaData* project = nullptr;
  int displayFlags = kPanoramaShowCells;
  int rowCount = 1;
  int viewWidth = 0, viewHeight = 0;
  int pageWidth = 0, pageHeight = 0;
  int margin = 20;
  int gap = 10;
  int labelHeight = 20;
  int scrollX = 0, scrollY = 0;
  int firstCell = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Repaints the whole view at once.
  void RepaintNow();
  int CellsPerRow() const;
  int LabelSpace() const;

 private:
  int CellsWidth() const;
  int CellsHeight() const;
  void DrawContent(HDC dc, const RECT& area, int flags);
  void DrawStatus(HDC dc) const;
  void DrawCells(HDC dc, int x0, int y0, bool afterResult, int flags);
  void DrawCell(HDC dc, const sPanoramaImage& image, int x, int y, int flags);
  // Moves one axis to the target, 0 at the least; nothing when it stays.
  void ScrollAxis(int bar, int target, int* current);
  void OnScroll(int bar, int code);
  void OnWheel(int delta);
  void OnSize();
  void MeasureLabelHeight();

  wchar_t statusText[256] = {};
  bool updatingBars_ = false;
};
