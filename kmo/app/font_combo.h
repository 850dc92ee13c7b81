// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's drop-down list of the installed font families: each entry shows a small
// icon of the font's technology (TrueType, PostScript Type 1, OpenType) beside the family's
// name, and while the list is open a borderless window beside it that never takes the
// activation shows a sample in the entry under the cursor. The list is owner-drawn; a dialog
// that subclasses the control from its template calls Init. The main photo application has a
// font combo of its own; this one lives in the program's namespace.
#pragma once

#include <vector>

#include "platform/gdi/text.h"
#include "platform/ui/afx/afxcombo.h"

namespace kmo {

// The font technologies, which choose the icon.
enum : int { kFontTrueType = 0, kFontType1 = 1, kFontOpenType = 2 };

struct SFont {
  LOGFONTW logFont;
  int type;
};

class CFontList {
 public:
  CFontList() = default;
  ~CFontList();
  CFontList(const CFontList&) = delete;
  CFontList& operator=(const CFontList&) = delete;

  // Loads the icons not loaded yet and adds the families not listed yet: S_OK, or
  // E_OUTOFMEMORY without a screen device context.
  HRESULT Load();
  // The icon of a technology; none when it could not be loaded.
  HBITMAP Icon(int type) const;

  std::vector<SFont> fonts;

 private:
  static int AddFamily(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM list);
  bool Listed(const wchar_t* face) const;

  HBITMAP trueTypeIcon = nullptr;
  HBITMAP type1Icon = nullptr;
  HBITMAP openTypeIcon = nullptr;
};

class CFontCombo : public CComboBox {
 public:
  static constexpr int kPreviewWidth = 250;
  static constexpr int kPreviewHeight = 50;

  CFontCombo() = default;
  ~CFontCombo() override = default;

  void Init();
  void FillList();
  // FALSE when nothing usable is selected or `font` is null; else the entry's logical font at
  // height 36, not italic.
  BOOL GetSelectedFont(LOGFONTW* font);
  HWND GetPreviewWindow() const { return preview; }
  const CFontList& Fonts() const { return fonts; }

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  // The logical font of an entry's item data; FALSE when it is no index of the list.
  BOOL FontOfEntry(int item, LOGFONTW* font);
  void DrawIcon(HDC dc, const RECT& rect, int type, bool disabled) const;
  void OpenPreview();
  void ClosePreview();
  static LRESULT PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  CFontList fonts;
  HWND preview = nullptr;
};

}  // namespace kmo
