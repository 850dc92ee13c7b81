// SPDX-License-Identifier: GPL-3.0-or-later
// A small child window with one centred line of text, put over another control (the wizards'
// image lists while their photos load).
#pragma once

#include "platform/ui/afx/afxwnd.h"

// Fills the area with the window colour and draws the text over it as one line centred both
// ways in the theme's dialog font.
void DrawCentredLine(HDC dc, const wchar_t* text, RECT area);

class CDlgInfoBox : public CWnd {
 public:
  CDlgInfoBox() = default;
  ~CDlgInfoBox() override;

  // Creates the box as a visible child with a sunken edge over the placeholder's client
  // rectangle and keeps at most 255 characters of the text; FALSE when it cannot be made.
  BOOL Create(CWnd* parent, HWND placeholder, const wchar_t* text);
  const wchar_t* GetText() const { return text; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CWnd* parent = nullptr;
  int width = 0, height = 0;
  wchar_t text[256] = {};
};
