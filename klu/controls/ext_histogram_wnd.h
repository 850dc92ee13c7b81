// SPDX-License-Identifier: GPL-3.0-or-later
// A small window floating over an image view with the histogram picture of the view's image
// and a black-to-white level bar under it. The user drags it anywhere over the view; it keeps
// its place as a fraction of the free space, so that it stays where it was when the view is
// resized. Its context menu chooses the histograms shown, the size, the background and the
// exposure warning, or hides it; the settings live under a registry key the owner chooses.
// As a child of its owner (the constructor's choice) or as a popup over it, which may be
// translucent.
#pragma once

#include "kba/kim.h"
#include "klu/utils/histogram.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CTIEDocument;

// Sent to the owner: the user chose to hide the histogram.
constexpr UINT WM_HISTOGRAM_HIDE = 0x8080;
// Sent to the owner: a display setting was changed from the menu.
constexpr UINT WM_HISTOGRAM_SETTINGS = 0x8081;

class CExtHistogramWnd : public CWnd {
 public:
  CExtHistogramWnd();
  ~CExtHistogramWnd() override;

  void SetRegistryKey(const CString& key) { strRegKey = key; }
  BOOL Create(CWnd* owner);
  void RestorePosition() { MoveToRelativePosition(fHPos, fVPos); }
  void MoveToRelativePosition(float h, float v);
  void SetImage(HIMAGE image, HIMAGE mask);
  void SetDocument(CTIEDocument* document);
  void SetDisplayOptions(int displayType, int size, BOOL dark, BOOL exposureWarning);
  BOOL HasHistogram() const { return bHasHistogram; }
  // The counts of the image last given.
  const SHistogramData& GetHistogramData() const { return histogram; }
  void UpdatePicture();
  void UpdateSizes();
  void SaveSettings() const;

  int GetDisplayType() const { return nHistogramDisplayType; }
  int GetSize() const { return nSize; }
  BOOL IsDark() const { return bDark; }
  BOOL GetExposureWarning() const { return bExposureWarning; }
  float GetHorizontalPosition() const { return fHPos; }
  float GetVerticalPosition() const { return fVPos; }
  SIZE GetPictureSize() const { return SIZE{static_cast<LONG>(nPictureWidth), static_cast<LONG>(nPictureHeight)}; }
  HIMAGE GetPicture() const { return hPicture; }
  void SetChildMode(BOOL child) { bChild = child; }
  void SetMenuStyle(UINT style) { nMenuStyle = style; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadSettings();
  void ApplyTransparency();
  void Paint(HDC dc);
  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnButtonUp();
  void OnContextMenu(POINT screen);
  void OnChildMenuCommand(UINT command);
  void OnPopupMenuCommand(UINT command);
  void MoveOnly(int x, int y);

  int nHistogramDisplayType = 0;
  BOOL bDark = FALSE;
  int nSize = 0;
  BOOL bExposureWarning = TRUE;
  BOOL bDragging = FALSE;
  POINT ptDrag{0, 0};
  BOOL bTransparent = TRUE;
  int nTransparency = 85;
  BOOL bChild = TRUE;
  BOOL bKeepInsideClient = TRUE;
  SHistogramData histogram{};
  BOOL bHasHistogram = FALSE;
  COLORREF clrLightBackground = RGB(0xF0, 0xF0, 0xF0);
  COLORREF clrDarkBackground = RGB(0x28, 0x28, 0x28);
  BOOL bMovable = TRUE;
  float fHPos = 0.5f;
  float fVPos = 1.0f;
  CString strRegKey;
  UINT nMenuStyle = 1;
  int nWindowWidth = 0, nWindowHeight = 0;
  unsigned nPictureWidth = 0, nPictureHeight = 0;
  int nMargin = 2;
  int nBarHeight = 5;
  HIMAGE hPicture = 0;
  CWnd* pOwner = nullptr;
};
