// SPDX-License-Identifier: GPL-3.0-or-later
// An owner-drawn drop-down list of the installed TrueType families that remembers the fonts
// and symbols taken last. In text mode it lists the last-used fonts, a separator and every
// font, each drawn in its own face; in symbol mode the last-used symbols, the symbol
// categories, all symbols, a separator and the fonts with symbols, and it builds the
// characters of the chosen item for a character map.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/fonts/font_charmap.h"
#include "platform/ui/afx/afxcombo.h"

struct FontComboFont {
  std::wstring face;
  BOOL ansi = FALSE;           // enumerated in ANSI_CHARSET
  BOOL symbolCharset = FALSE;  // enumerated in SYMBOL_CHARSET
  BOOL symbolBlocks = FALSE;   // its Unicode-range bits hold the bit of a symbol block
  DWORD usb[4] = {};           // Unicode-range bits as first enumerated
};

struct LastUsedSymbol {
  WORD code;
  int font;  // index into the font list
  bool operator==(const LastUsedSymbol&) const = default;
};

class CFontComboEx : public CComboBox {
 public:
  // Item values: their kind, and for fonts and categories the font index or category number.
  static constexpr DWORD kSeparator = 1;
  static constexpr DWORD kAllSymbols = 2;
  static constexpr DWORD kLastUsedSymbols = 3;
  static constexpr DWORD kFontItem = 0x10000;
  static constexpr DWORD kCategoryItem = 0x20000;
  static constexpr int kCategories = 7;

  CFontComboEx() = default;
  ~CFontComboEx() override;

  void Init(BOOL themed, BOOL symbolMode, LPCWSTR registryKey);
  // The characters that item `index` stands for; empty for an index out of range.
  CharmapData GetSymbols(int index);
  HRESULT AddLastUsedFont(LPCWSTR faceName);
  HRESULT AddLastUsedSymbol(WORD code, LPCWSTR faceName);
  HRESULT GetItem(int index, CString* text, DWORD* value) const;
  HRESULT FindItem(LPCWSTR faceName, DWORD value, int* index) const;
  HRESULT FindFontItem(LPCWSTR faceName, int* index) const;
  HRESULT FindItemByValue(DWORD value, int* index) const;
  int SetCurSelIfChanged(int index);
  int GetCurSel() const { return CComboBox::GetCurSel(); }
  int AddItem(LPCWSTR text, DWORD value);
  void FillList();
  void LoadLastUsed();
  void SaveLastUsed();
  void EnumFonts();
  // Width and height of item `index` (-1: the selection field).
  SIZE MeasureItemSize(int index);
  void SelectStep(int target, BOOL relative);

  // The glyph map of font `fontIndex` and the group of its characters for `mode` (0 the
  // whole font, 2 its symbol blocks, or a category value).
  void xGetSymbols_AddFont_GetFontData(int fontIndex, WORD* glyphMap, LONG* count);
  void xGetSymbols_AddFont(CharmapData* data, int fontIndex, DWORD mode);

  const std::vector<FontComboFont>& Fonts() const { return fonts; }
  const std::vector<int>& LastUsedFonts() const { return lastUsedFonts; }
  const std::vector<LastUsedSymbol>& LastUsedSymbols() const { return lastUsedSymbols; }

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }
  void DeleteItem(LPDELETEITEMSTRUCT) override {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  static LRESULT ListHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static int EnumFontsProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param);
  void AddEnumeratedFont(const ENUMLOGFONTEXW& font, const NEWTEXTMETRICEXW& metrics, DWORD type);
  void AttachListHook();
  void DetachListHook();
  BOOL OnNavigationKey(UINT key);
  BOOL IsSelectable(int index) const;
  void OnDropDown();
  void DrawItemContents(HDC dc, const RECT& rect, int index, UINT state, BOOL inField);
  // The closed combo through the look object: frame, drop-down button and the selected item.
  void PaintThemed(HDC target);
  HFONT CreatePreviewFont(int index, BYTE charset) const;
  std::vector<int> FontsNamed(const std::wstring& face) const;

  BOOL themed = FALSE;
  BOOL symbolMode = FALSE;
  DWORD preview = 1;
  std::wstring registryKey = L"Dialogs\\Editor\\FontComboEx";
  HWND listWindow = nullptr;
  WNDPROC listProc = nullptr;
  BOOL measureOnDropDown = FALSE;
  std::vector<FontComboFont> fonts;
  std::vector<int> lastUsedFonts;
  std::vector<LastUsedSymbol> lastUsedSymbols;
};
