// SPDX-License-Identifier: GPL-3.0-or-later
// The large preview of the multi-image wizards' pages: an image zoomed in steps of 1.25 between
// 0.1 and 10 or fitted to the window (small images enlarged too), scrolled with the bars or by
// dragging with the left or middle button, with an 8-pixel margin; instead of the image it can
// show one centred line of text (progress) or a titled message. Painted off screen.
#pragma once

#include "kba/kim.h"
#include "klu/wizards/anaglyph/zoom_scroll_view.h"

// What the preview shows.
constexpr int kPreviewShowImage = 1;
constexpr int kPreviewShowLine = 2;
constexpr int kPreviewShowMessage = 4;

class CImagePreviewControlBase : public CZoomScrollView {
 public:
  CImagePreviewControlBase();
  ~CImagePreviewControlBase() override;

  // A visible child with a sunken client edge exactly over the placeholder's rectangle.
  BOOL CreateFromPlaceholder(CWnd* parent, HWND placeholder);
  // The image (0 allowed); an owned one is deleted when replaced and with the control.
  void SetImage(HIMAGE image, BOOL owned);
  HIMAGE GetImage() const { return m_image; }
  void ZoomActualSize();
  void ZoomToFit() { FitToWindow(); }
  void FitToWindow() override;
  // Fits again in fit mode, else sets the scroll bars and repaints.
  void Refresh() { Redisplay(); }
  // The texts of the resource module's strings; the caller sets the display state.
  void SetMessage(UINT bodyId, UINT titleId);
  // The body cut to 3999 characters, the title to 255.
  void SetMessageTexts(const wchar_t* body, const wchar_t* title);
  int GetImageOffsetX() const;
  int GetImageOffsetY() const;
  // The image pixel under a client point, rounded half away from zero; false off the image.
  bool ClientToImage(POINT point, POINT* pixel) const;
  // A delta of 0 or less zooms out, a positive one in.
  void OnMouseWheel(int delta);

  int m_displayState = kPreviewShowImage;
  wchar_t m_title[256] = {};
  wchar_t m_body[4000] = {};

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ContentWidth() const override { return m_image ? m_imageWidth : 0; }
  int ContentHeight() const override { return m_image ? m_imageHeight : 0; }
  // Draws into the off-screen bitmap of the client size.
  virtual void DrawContent(HDC dc, const RECT& update);

 private:
  void StartDrag(bool* flag, LPARAM lParam);
  void EndDrag(bool* flag);
  void Drag(LPARAM lParam);
  void Paint(HDC dc);

  HIMAGE m_image = 0;
  BOOL m_owned = FALSE;
  int m_imageWidth = 0, m_imageHeight = 0;
  POINT m_last{};
  bool m_leftDrag = false, m_middleDrag = false;
};
