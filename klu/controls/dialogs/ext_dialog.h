// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the application's own dialogs: resizable with a size grip, children kept in
// place by a resize stack, the size (and whether maximised) remembered under a registry key.
#pragma once

#include "klu/controls/dialogs/resize_stack.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CExtDialog : public CDialog {
 public:
  explicit CExtDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CExtDialog() override;

  BOOL OnInitDialog() override;
  // Applies the stored size (or maximised state) and records the minimum tracking size.
  void RestoreWindowPlacement();
  RECT GetSideBannerRect();

  BOOL bResizable = TRUE;
  CString strRegistryKey;
  RECT rcInitialWindow{};
  RECT rcSizeGrip{};
  CResizeStack resizeStack;
  BOOL bGripUsesScheme = FALSE;
  int nSideBannerWidth = 0;
  int nExtraWidth = 0;
  int nExtraHeight = 0;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SIZE FrameThickness() const;
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnDestroy();

  HICON hAppIcon = nullptr;  // the large icon, kept while the dialog shows it
};

// Maximises the window with a restore rectangle of that size centred in its monitor's work area.
void MaximiseWithRestoreSize(HWND window, int width, int height);
// The client size of a maximised window's restore rectangle, given the frame round its client.
SIZE RestoreClientSize(HWND window, SIZE frame);

// Move or size a child by an offset in the parent's client coordinates.
void MoveChildBy(HWND parent, HWND child, int dx, int dy);
void MoveDlgItemBy(HWND parent, int id, int dx, int dy);
void SizeChildBy(HWND parent, HWND child, int dx, int dy);
void SizeDlgItemBy(HWND parent, int id, int dx, int dy);
