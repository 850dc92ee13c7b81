// SPDX-License-Identifier: GPL-3.0-or-later
// The rebar of the module windows: it keeps the order, widths and row breaks of its bands
// under its own registry key when it is destroyed, restores them on request, and paints its
// background, band edges and grippers through the look object when a colour scheme or a
// tool-bar background is chosen.
#pragma once

#include "platform/ui/afx/afxrebar.h"
#include "platform/ui/afx/afxstr.h"

class CKReBarCtrl : public CReBarCtrl {
 public:
  // The key below the application's registry root that holds the layout; set by the
  // derived rebar before the bands are restored or the window destroyed.
  CString registryKey;
  int useScheme = 0;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Restores the stored layout unless it was saved without the band requiredId (-1: any).
  void RestoreBands(int requiredId);

  // A band record asking for the fields of mask.
  static REBARBANDINFOW BandInfo(UINT mask);
  // The index of the band with this id, -1 when there is none (or no window yet).
  int BandIndex(UINT bandId) const;
  // Whether the band at this index shows; false for -1.
  bool IsBandShownAt(int index) const;
  bool IsBandShown(UINT bandId) const { return IsBandShownAt(BandIndex(bandId)); }
  // Repaints the rebar and its bands' bars at once.
  void Redraw();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SaveBands();
  bool DrawsOwnFace() const;
  void EraseBackground(HDC dc);
};

// The style the module rebars are created with.
constexpr DWORD kStoredRebarStyle = 0x5600464C;
