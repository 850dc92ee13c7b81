// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram item of a panel: a small window with the current image's histogram over a
// black-to-white scale, in one of six channel views chosen from its context menu, with the
// exposure warning on or off. The view, the size and the warning are kept under a registry key
// of the panel's own.
#pragma once

#include "kba/histogram_data.h"
#include "kba/kim.h"
#include "klu/controls/themed/theme_edit.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

// The context menu's commands: the channel views 0 to 5 and the exposure warning.
constexpr UINT kHistogramViewCommands[6] = {10483, 10485, 10473, 10476, 10475, 10474};
constexpr UINT kHistogramExposureCommand = 10479;

class CExtPanelHistogram : public CWnd {
 public:
  static constexpr int kScaleHeight = 5;

  // Registers the window class.
  CExtPanelHistogram();
  ~CExtPanelHistogram() override;

  // Reads the settings under the key (nothing for an empty key) and makes the hidden child
  // window of the settings' size at (0, 0).
  BOOL Create(CWnd* parent, UINT id, const wchar_t* registryKey);
  // Counts the image (through the mask when one is given); none clears the histogram.
  void SetImage(HIMAGE image, HIMAGE mask);
  void UpdatePicture();
  // The context menu as it is shown: the view's radio mark and the warning's check mark; the
  // caller destroys it. Null when the menu resource cannot be loaded.
  HMENU PrepareContextMenu() const;
  // What a chosen command does; 0 (nothing chosen) changes nothing.
  void OnMenuCommand(UINT command);
  HIMAGE GetPicture() const { return hPicture; }
  // Where the picture lies in the client area.
  RECT PictureRect() const;

  int nHistogramDisplayType = 1;
  BOOL bDark = TRUE;
  BOOL bFullSize = TRUE;
  BOOL bExposureWarning = TRUE;
  SHistogramData histogram{};
  BOOL bHasData = FALSE;
  CString strRegKey;
  BOOL bUseScheme = TRUE;
  int nWndWidth = 262, nWndHeight = 112;
  int nPicWidth = 256, nPicHeight = 100;
  int nScaleHeight = kScaleHeight;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetSizes();
  void Paint(HDC target);
  void ShowContextMenu(POINT screen);
  void SaveSettings() const;

  HIMAGE hPicture = 0;
  CWnd* pParent = nullptr;
};
