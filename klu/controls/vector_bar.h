// SPDX-License-Identifier: GPL-3.0-or-later
// The page bar under a preview that shows a multi-page vector document: a button for the
// previous page, one for the next and the text "page n of m". The preview owns the bar,
// reserves its height, asks whether it is needed for the item shown and has it refresh its
// buttons when the page changes.
#pragma once

#include "klu/controls/themed/theme_button.h"
#include "platform/ui/afx/afxwnd.h"

// What the bar asks of the preview that owns it: the pages of the document shown.
class CKluPageSource {
 public:
  // The 1-based page shown and the number of pages: -1 when nothing is shown, 1 for every
  // kind but a vector document.
  virtual int GetCurrentPage() const = 0;
  virtual int GetPageCount() const = 0;
  // Shows that page and redraws the preview; nothing for other kinds.
  virtual void SetCurrentPage(int page) = 0;
  // Whether the item is a vector document that the preview pages itself.
  virtual BOOL IsPagedVectorItem(const void* item) const = 0;

 protected:
  ~CKluPageSource() = default;
};

class CKluVectorBar : public CWnd {
 public:
  static constexpr UINT kNextId = 1030;
  static constexpr UINT kPreviousId = 1031;

  CKluVectorBar() = default;
  ~CKluVectorBar() override;

  // The preview window that gets the focus back after a click, and its page source.
  void SetOwnerPreview(CWnd* preview, CKluPageSource* pages) {
    pPreview = preview;
    pPages = pages;
  }
  static int GetHeight() { return 25; }
  BOOL IsNeeded(const void* item) const;
  void UpdateButtons();
  CThemeButton& GetPreviousButton() { return wndPrevious; }
  CThemeButton& GetNextButton() { return wndNext; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool PagesKnown() const;
  void CreateButtons();
  void EraseBackground(HDC dc);
  void Paint(HDC dc);
  void ShowPage(int page);

  CWnd* pPreview = nullptr;
  CKluPageSource* pPages = nullptr;
  CThemeButton wndPrevious;
  CThemeButton wndNext;
};
