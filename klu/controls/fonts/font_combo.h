// SPDX-License-Identifier: GPL-3.0-or-later
// An owner-drawn drop-down list of the fonts the vector engine's font manager knows, with a
// small window beside the open list that shows a sample in the font under the pointer. It
// follows the font manager's changes of the font list.
#pragma once

#include <atomic>

#include "kba/font_manager.h"
#include "platform/ui/afx/afxcombo.h"

class CFontCombo : public CComboBox {
 public:
  CFontCombo() = default;
  ~CFontCombo() override = default;

  // Registers with the font manager and fills the list; run on creation, and by dialogs
  // that subclass a combo of their template.
  void Init();
  void FillList();
  // The chosen font at 36 points; FALSE when nothing is chosen or the font manager fails.
  BOOL GetSelectedFont(LOGFONTW* font);
  HWND GetPreviewWindow() const { return preview; }
  int GetCookie() const { return cookie; }

  BOOL symbolFontsOnly = FALSE;

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  // The change sink embedded in the combo: counted, never deleted.
  class XOrvFontManagerNotify final : public IOrvFontManagerNotify {
   public:
    explicit XOrvFontManagerNotify(CFontCombo* combo) : combo_(combo) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override { return --references_; }
    HRESULT OnFontListChanged() override;

   private:
    CFontCombo* combo_;
    std::atomic<ULONG> references_{1};
  };

  void OnDropDown();
  void OnCloseUp();
  static LRESULT PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  int cookie = -1;
  XOrvFontManagerNotify sink{this};
  HWND preview = nullptr;
};
