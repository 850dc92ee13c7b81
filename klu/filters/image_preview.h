// SPDX-License-Identifier: GPL-3.0-or-later
// One image pane of the before-and-after preview: its image drawn whole and centred, scaled
// down to fit the pane (never up) or at the zoom asked, on a dark ground, with its caption
// (the file's name) as an information line at the top. Images are borrowed unless handed over.
#pragma once

#include <string>

#include "kba/kim.h"
#include "klu/controls/preview_windows.h"

class CImagePreview2 : public CWnd, public CPreviewPane {
 public:
  static constexpr COLORREF kBackground = RGB(0x40, 0x40, 0x40);
  static constexpr COLORREF kCaptionText = RGB(0xFF, 0xFF, 0xFF);

  ~CImagePreview2() override;

  void SetRegistryKey(const CString& key) override { registryKey_ = key; }
  BOOL Create(CWnd* parent, CPreviewHolder* holder, const RECT& rect, BOOL infoBar, BOOL masked,
              BOOL histogram) override;
  HWND PaneWindow() const override { return m_hWnd; }
  void SetImage(HIMAGE image, BOOL repaint, BOOL owned) override;
  void SetPath(const wchar_t* path) override;
  void SetFastDrawing(BOOL) override {}
  void ZoomIn(POINT*) override;
  void ZoomOut(POINT*) override;
  void SetZoom(float zoom, POINT*) override;
  void ScrollTo(int x, int y) override;
  void ShowHistogram(BOOL) override {}
  void ShowBlowout(BOOL) override {}
  void ShowInfoBar(BOOL show) override;
  const wchar_t* GetPath() const override { return path_.empty() ? nullptr : path_.c_str(); }
  BOOL HasImage() const override { return image_ != 0; }
  BOOL GetImageSize(int* width, int* height) const override;
  RECT GetImageRect() override;
  float GetZoom() const override { return zoom_; }
  void GetView(float* zoom, int* x, int* y) const override;
  void SetView(float zoom, int x, int y) override;
  void InvalidateImage(BOOL update) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  float Scale() const;
  void Repaint();
  void Paint(HDC dc);

  CPreviewHolder* holder_ = nullptr;
  HIMAGE image_ = 0;
  BOOL owned_ = FALSE, infoBar_ = TRUE;
  float zoom_ = 0.0f;  // 0 fits
  int x_ = -1, y_ = -1;
  std::wstring path_;
  CString registryKey_;
};
