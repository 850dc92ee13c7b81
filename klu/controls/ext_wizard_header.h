// SPDX-License-Identifier: GPL-3.0-or-later
// The band above a wizard's pages: the page's title, a one-line description and an optional
// stock icon at the right over a shaded background, or a plain white band.
#pragma once

#include <string>

#include "platform/ui/afx/afxwnd.h"

class CExtWizardHeader : public CWnd {
 public:
  CExtWizardHeader();
  ~CExtWizardHeader() override;

  BOOL Create(CWnd* wizard, const RECT& rect);
  // The texts from the current resource module's string table, at any length.
  void SetTextIds(UINT titleId, UINT subtitleId);
  void SetTexts(const wchar_t* titleText, const wchar_t* subtitleText);
  // A stock icon of the 24-pixel strips, -1 for none.
  void SetIcon(int index);
  // A white band; texts and icon stay stored.
  void SetPlain(BOOL on);

  const std::wstring& GetTitle() const { return title; }
  const std::wstring& GetSubtitle() const { return subtitle; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
  void Repaint(UINT eraseFlag);

  std::wstring title;
  std::wstring subtitle;
  HFONT titleFont = nullptr;
  HFONT subtitleFont = nullptr;
  int icon = -1;
  BOOL plain = FALSE;
};
