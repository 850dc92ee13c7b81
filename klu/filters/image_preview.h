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
  // The pending mark: the timer that shows it a second after a rendering started, its text.
  static constexpr UINT_PTR kBusyTimer = 672;
  static constexpr UINT kBusyDelay = 1000;
  static constexpr UINT kBusyText = 30555;

  ~CImagePreview2() override;

  void SetRegistryKey(const CString& key) override { registryKey_ = key; }
  BOOL Create(CWnd* parent, CPreviewHolder* holder, const RECT& rect, BOOL infoBar, BOOL masked,
              BOOL histogram) override;
  HWND PaneWindow() const override { return m_hWnd; }
  void SetImage(HIMAGE image, BOOL repaint, BOOL owned) override;
  void SetPath(const wchar_t* path) override;
  void SetFastDrawing(BOOL fast) override;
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

  // A separate alpha image of the shown image (same size, else dropped); one without pixels is
  // refused (and deleted when owned).
  void SetAlphaImage(HIMAGE alpha, BOOL owned);
  // The selection mask (a new reference, or none): with mask composition on, the holder's
  // source shows outside it.
  void SetMaskImage(HIMAGE mask);
  // A borrowed image is replaced by an owned copy.
  void MakeImageOwnCopy();
  HIMAGE GetImage() const { return image_; }
  HIMAGE GetAlphaImage() const { return alpha_; }
  void SetSizeText(const wchar_t* text);
  // A rendering runs: after kBusyDelay the pending mark shows over the old image.
  void SetBusy(BOOL on);
  BOOL IsBusy() const { return busy_; }
  BOOL IsBusyMarkShown() const { return busyShown_; }
  void SetFastDraw(BOOL on) { SetFastDrawing(on); }
  BOOL IsFastDraw() const { return fastDraw_; }
  // The information bar also without an image.
  void SetKeepInfoBar(BOOL on);
  void SetDirty(BOOL dirty) { dirty_ = dirty; }
  BOOL IsDirty() const { return dirty_; }
  // How many times the image was rendered, and at which quality the last time (0 fastest).
  int GetRenderCount() const { return renders_; }
  int GetLastQuality() const { return lastQuality_; }
  void SetPickMode(BOOL on) { pickMode_ = on; }
  void SetPickAverage(BOOL on) { pickAverage_ = on; }
  void SetPickRawPoint(BOOL on) { pickRawPoint_ = on; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  float Scale() const;
  void Repaint();
  void Paint(HDC dc);

  void Compose();

  CPreviewHolder* holder_ = nullptr;
  HIMAGE image_ = 0, alpha_ = 0, mask_ = 0;
  BOOL owned_ = FALSE, alphaOwned_ = FALSE, infoBar_ = TRUE, masked_ = FALSE;
  BOOL busy_ = FALSE, busyShown_ = FALSE, fastDraw_ = FALSE, keepInfoBar_ = FALSE, dirty_ = TRUE;
  BOOL pickMode_ = FALSE, pickAverage_ = FALSE, pickRawPoint_ = FALSE;
  int renders_ = 0, lastQuality_ = -1;
  std::wstring sizeText_;
  float zoom_ = 0.0f;  // 0 fits
  int x_ = -1, y_ = -1;
  std::wstring path_;
  CString registryKey_;
};
