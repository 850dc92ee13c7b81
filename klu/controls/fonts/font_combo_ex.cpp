// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/fonts/font_combo_ex.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/utils/benchmark.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/listbox.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Runs a font combo whose items are told apart by a number kept as item data: a font, a symbol
// category, last-used symbols, all symbols or a separator. Init fills fonts, then the last-used
// lists, which hold indices into fonts, and then the items; each stage needs the one before.
// AddLastUsedFont and AddLastUsedSymbol change the stored lists and refill the items. GetSymbols
// turns an item into groups of characters, reading glyph maps as needed. Keys and clicks on the
// dropped list pass through a window hook that keeps them off the separator.
constexpr wchar_t kJoin = L'\u262D';
constexpr size_t kMostFonts = 5;
constexpr size_t kMostSymbols = 30;
constexpr int kLeastVisibleItems = 15;  // items the open list shows at least
constexpr int kSeparatorHeight = 7;
constexpr int kPreviewHeight = 24;
constexpr UINT kCaptionLastUsedSymbols = 32094;
constexpr UINT kCaptionFirstCategory = 32095;
constexpr UINT kCaptionAllSymbols = 32102;

// The combos whose drop-down lists are hooked, by list window.
std::map<HWND, CFontComboEx*>& HookedLists() {
  // ListHookProc receives just a window handle, and this map leads it back to the combo. An entry
  // lives from AttachListHook to DetachListHook.
  static std::map<HWND, CFontComboEx*> lists;
  return lists;
}

bool SameFace(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

std::vector<std::wstring> SplitStored(std::wstring text) {
  // Line breaks are accepted as separators too, though SaveLastUsed writes kJoin. Empty text gives
  // one empty part, which LoadLastUsed drops for want of a matching font.
  std::replace(text.begin(), text.end(), L'\n', kJoin);
  std::vector<std::wstring> parts(1);
  for (const wchar_t c : text) {
    if (c == kJoin) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

std::wstring LoadStored(const std::wstring& key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key.c_str(), name, L"", 0);
  // Copied before the loaded text is freed; a null result counts as empty.
  std::wstring value = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return value;
}

CString Caption(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

bool IsNavigationKey(UINT key) {
  // ListHookProc swallows the keys named here, so they must agree with the switch in
  // OnNavigationKey.
  return key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END || key == VK_LEFT || key == VK_UP ||
         key == VK_RIGHT || key == VK_DOWN;
}

}  // namespace

CFontComboEx::~CFontComboEx() { DetachListHook(); }

void CFontComboEx::Init(BOOL themedFlag, BOOL symbolModeFlag, LPCWSTR key) {
  themed = themedFlag;
  symbolMode = symbolModeFlag;
  if (symbolMode) preview = 0;
  // Key and theme flag are set before the calls that use them: AttachListHook looks at themed and
  // LoadLastUsed reads under registryKey. A null key keeps the earlier one.
  if (key) registryKey = key;
  AttachListHook();
  EnumFonts();
  LoadLastUsed();
  FillList();
}

// ---- The font list ----

int CFontComboEx::EnumFontsProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param) {
  // The metrics have this layout only for TrueType fonts; AddEnumeratedFont checks the type before
  // reading them.
  reinterpret_cast<CFontComboEx*>(param)->AddEnumeratedFont(*reinterpret_cast<const ENUMLOGFONTEXW*>(font),
                                                           *reinterpret_cast<const NEWTEXTMETRICEXW*>(metrics), type);
  return 1;
}

void CFontComboEx::AddEnumeratedFont(const ENUMLOGFONTEXW& font, const NEWTEXTMETRICEXW& metrics, DWORD type) {
  const LOGFONTW& logical = font.elfLogFont;
  if (type != TRUETYPE_FONTTYPE || logical.lfFaceName[0] == L'@' || logical.lfCharSet == MAC_CHARSET) return;
  const std::wstring face = logical.lfFaceName;
  // GDI reports a face once per character set and style, so later reports only add flags to the
  // entry of the first. The Unicode-range bits come from that first report alone.
  const auto found = std::find_if(fonts.rbegin(), fonts.rend(), [&](const FontComboFont& f) { return f.face == face; });
  if (found != fonts.rend()) {
    if (logical.lfCharSet == SYMBOL_CHARSET) found->symbolCharset = TRUE;
    if (logical.lfCharSet == ANSI_CHARSET) found->ansi = TRUE;
    return;
  }
  FontComboFont entry;
  entry.face = face;
  entry.ansi = logical.lfCharSet == ANSI_CHARSET;
  entry.symbolCharset = logical.lfCharSet == SYMBOL_CHARSET;
  std::copy_n(metrics.ntmFontSig.fsUsb, 4, entry.usb);
  entry.symbolBlocks = HasSymbolBlockBit(entry.usb, 0);
  fonts.push_back(entry);
}

void CFontComboEx::EnumFonts() {
  fonts.clear();
  HDC screen = ::GetDC(nullptr);
  LOGFONTW all{};
  // DEFAULT_CHARSET with an empty face name asks for all faces in all character sets.
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &all, EnumFontsProc, reinterpret_cast<LPARAM>(this), 0);
  ::ReleaseDC(nullptr, screen);
  // Sorting settles the indices that items and last-used lists refer to; after another EnumFonts
  // both must be rebuilt.
  std::sort(fonts.begin(), fonts.end(), [](const FontComboFont& a, const FontComboFont& b) { return a.face < b.face; });
}

std::vector<int> CFontComboEx::FontsNamed(const std::wstring& face) const {
  std::vector<int> indices;
  for (size_t i = 0; i < fonts.size(); ++i) {
    // Case is ignored here, whereas AddEnumeratedFont merges exact names only, so several indices
    // can come back.
    if (SameFace(fonts[i].face, face)) indices.push_back(static_cast<int>(i));
  }
  return indices;
}

// ---- Last-used fonts and symbols ----

void CFontComboEx::LoadLastUsed() {
  lastUsedFonts.clear();
  lastUsedSymbols.clear();
  // The name of a font that is not installed is dropped here, and the next save writes the list
  // without it.
  for (const std::wstring& part : SplitStored(LoadStored(registryKey, L"LastUsedFonts"))) {
    for (const int index : FontsNamed(part)) lastUsedFonts.push_back(index);
  }
  for (const std::wstring& part : SplitStored(LoadStored(registryKey, L"LastUsedSymbols"))) {
    // An entry is a hexadecimal code, '@' and a face: "2190@Symbol" gives code 0x2190 in the font
    // Symbol.
    const size_t at = part.find(L'@');
    if (at == std::wstring::npos) continue;
    const WORD code = static_cast<WORD>(std::wcstoul(part.substr(0, at).c_str(), nullptr, 16));
    for (const int index : FontsNamed(part.substr(at + 1))) lastUsedSymbols.push_back({code, index});
  }
}

void CFontComboEx::SaveLastUsed() {
  std::wstring stored;
  // Names are stored because an index depends on the fonts installed at the time.
  for (const int index : lastUsedFonts) {
    if (!stored.empty()) stored += kJoin;
    stored += fonts[index].face;
  }
  KbaSaveRegStringW(registryKey.c_str(), L"LastUsedFonts", stored.c_str(), 0);
  stored.clear();
  for (const LastUsedSymbol& symbol : lastUsedSymbols) {
    if (!stored.empty()) stored += kJoin;
    wchar_t code[8];
    std::swprintf(code, 8, L"%x", symbol.code);
    stored += code;
    stored += L'@';
    stored += fonts[symbol.font].face;
  }
  KbaSaveRegStringW(registryKey.c_str(), L"LastUsedSymbols", stored.c_str(), 0);
}

// Moves an entry to the front without duplicates and drops the oldest beyond the limit. With at
// most 5, adding 3 to 1 2 3 4 5 gives 3 1 2 4 5, and adding 9 gives 9 1 2 3 4. The entry must not
// refer into the list itself, since the erase would change it.
template <typename T>
static void PutFirst(std::vector<T>& list, const T& entry, size_t most) {
  std::erase(list, entry);
  list.insert(list.begin(), entry);
  if (list.size() > most) list.resize(most);
}

HRESULT CFontComboEx::AddLastUsedFont(LPCWSTR faceName) {
  if (!faceName) return E_INVALIDARG;
  const std::vector<int> named = FontsNamed(faceName);
  if (named.empty()) return E_INVALIDARG;
  // Reading the stored list again keeps entries saved meanwhile under the same key. The index
  // found above stays valid because LoadLastUsed leaves fonts alone.
  LoadLastUsed();
  PutFirst(lastUsedFonts, named.front(), kMostFonts);
  SaveLastUsed();
  FillList();
  return S_OK;
}

HRESULT CFontComboEx::AddLastUsedSymbol(WORD code, LPCWSTR faceName) {
  if (!faceName) return E_INVALIDARG;
  const std::vector<int> named = FontsNamed(faceName);
  if (named.empty()) return E_INVALIDARG;
  LoadLastUsed();
  PutFirst(lastUsedSymbols, LastUsedSymbol{code, named.front()}, kMostSymbols);
  SaveLastUsed();
  FillList();
  return S_OK;
}

// ---- Items ----

int CFontComboEx::AddItem(LPCWSTR text, DWORD value) {
  const int index = AddString(text);
  if (index < 0) return index;
  SetItemData(index, value);
  // A provisional height, that of the selection field; OnDropDown sets the measured one.
  SetItemHeight(index, static_cast<UINT>(GetItemHeight(-1)));
  return index;
}

void CFontComboEx::FillList() {
  SendMessage(WM_SETREDRAW, FALSE);
  const int selected = CComboBox::GetCurSel();
  // The value is remembered because positions shift when last-used entries come or go.
  const DWORD noted = selected >= 0 ? static_cast<DWORD>(GetItemData(selected)) : 0;
  ResetContent();
  SetMinVisibleItems(kLeastVisibleItems);
  // Must come before the first AddItem, which copies this height.
  SetItemHeight(-1, static_cast<UINT>(MeasureItemSize(-1).cy));
  if (symbolMode) {
    if (!lastUsedSymbols.empty()) AddItem(Caption(kCaptionLastUsedSymbols), kLastUsedSymbols);
    // The value of a category item is also the category that GetSymbols looks up in SymbolBlocks.
    for (int k = 0; k < kCategories; ++k) AddItem(Caption(kCaptionFirstCategory + k), kCategoryItem + k);
    AddItem(Caption(kCaptionAllSymbols), kAllSymbols);
    AddItem(L"", kSeparator);
  } else if (!lastUsedFonts.empty()) {
    for (const int index : lastUsedFonts) AddItem(fonts[index].face.c_str(), kFontItem + index);
    AddItem(L"", kSeparator);
  }
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (symbolMode && !fonts[i].symbolCharset && !fonts[i].symbolBlocks) continue;
    AddItem(fonts[i].face.c_str(), kFontItem + static_cast<DWORD>(i));
  }
  int found = -1;
  // A font that is also among the last-used ones has two items with one value, and the search from
  // the top selects the upper one. A value no longer present clears the selection.
  SetCurSel(SUCCEEDED(FindItemByValue(noted, &found)) ? found : -1);
  measureOnDropDown = TRUE;
  SendMessage(WM_SETREDRAW, TRUE);
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

HRESULT CFontComboEx::GetItem(int index, CString* text, DWORD* value) const {
  if (index < 0 || index >= GetCount()) return E_INVALIDARG;
  if (text) GetLBText(index, *text);
  if (value) *value = static_cast<DWORD>(GetItemData(index));
  return S_OK;
}

HRESULT CFontComboEx::FindItem(LPCWSTR faceName, DWORD value, int* index) const {
  // A font's item value comes from its index, which can differ between runs, so fonts are looked
  // up by name and the given value is not used. Other values are constants and are matched
  // directly.
  if (value == 0 || (value >= kFontItem && value < kCategoryItem)) return FindFontItem(faceName, index);
  return FindItemByValue(value, index);
}

HRESULT CFontComboEx::FindFontItem(LPCWSTR faceName, int* index) const {
  if (!faceName) return E_INVALIDARG;
  const std::vector<int> named = FontsNamed(faceName);
  if (named.empty()) return E_INVALIDARG;
  return FindItemByValue(kFontItem + named.front(), index);
}

HRESULT CFontComboEx::FindItemByValue(DWORD value, int* index) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (static_cast<DWORD>(GetItemData(i)) == value) {
      *index = i;
      return S_OK;
    }
  }
  // The output is left untouched when nothing matches.
  return E_INVALIDARG;
}

int CFontComboEx::SetCurSelIfChanged(int index) {
  if (CComboBox::GetCurSel() == index) return 1;
  SetCurSel(index);
  return 0;
}

BOOL CFontComboEx::IsSelectable(int index) const {
  return index >= 0 && index < GetCount() && GetItemData(index) != kSeparator;
}

// ---- Characters of an item ----

void CFontComboEx::xGetSymbols_AddFont_GetFontData(int fontIndex, WORD* glyphMap, LONG* count) {
  BenchmarkStart(L"CFontComboEx::xGetSymbols_AddFont_GetFontData");
  const BenchmarkScope timed(L"CFontComboEx::xGetSymbols_AddFont_GetFontData");
  LOGFONTW logical{};
  logical.lfHeight = -16;
  logical.lfWeight = FW_NORMAL;
  logical.lfCharSet = DEFAULT_CHARSET;
  // At most 31 characters go into a zeroed field, so the face stays terminated.
  wcsncpy(logical.lfFaceName, fonts[fontIndex].face.c_str(), LF_FACESIZE - 1);
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HFONT font = CreateFontIndirectW(&logical);
  HGDIOBJ old = SelectObject(dc, font);
  // The GDI route clears map and counter itself, so nothing of a failed table read remains. If it
  // fails too, the map holds no glyphs.
  if (FAILED(GenerateCharacterMap_GetFontData(dc, glyphMap, count))) {
    GenerateCharacterMap_GetGlyphIndices(dc, glyphMap, count);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
}

void CFontComboEx::xGetSymbols_AddFont(CharmapData* data, int fontIndex, DWORD mode) {
  BenchmarkStart(L"CFontComboEx::xGetSymbols_AddFont");
  const BenchmarkScope timed(L"CFontComboEx::xGetSymbols_AddFont");
  const FontComboFont& font = fonts[fontIndex];
  // Mode 0 takes all glyphs, kAllSymbols the blocks of the table, and another value the blocks of
  // that category. The range bits are tested first to spare reading the glyph map of a font that
  // does not claim the blocks.
  if (mode != 0) {
    if (!font.symbolBlocks) return;
    if (mode != kAllSymbols && !HasSymbolBlockBit(font.usb, mode)) return;
  }
  std::vector<WORD> glyphs(kGlyphMapSize);
  LONG count = 0;
  xGetSymbols_AddFont_GetFontData(fontIndex, glyphs.data(), &count);
  CharmapGroup group;
  group.name = font.face;
  const auto add = [&](DWORD code) {
    if (code == 0 || code == 0x20 || glyphs[code] == 0) return;
    group.chars.push_back({static_cast<WORD>(fontIndex), static_cast<WORD>(code), glyphs[code], 0, 0});
  };
  if (mode == 0) {
    for (DWORD code = 1; code < kGlyphMapSize; ++code) add(code);
    // This mode adds the group even when it is empty; the block modes add it only with characters.
    data->groups.push_back(std::move(group));
    return;
  }
  for (const SymbolBlock* block = SymbolBlocks; block->bit != 0; ++block) {
    if (mode != kAllSymbols && block->category != mode) continue;
    // Codes come block by block in table order: category 0x20003 gives 2200-22FF, 27C0-27EF,
    // 2980-29FF and then 2A00-2AFF.
    for (DWORD code = block->first; code <= block->last; ++code) add(code);
  }
  if (!group.chars.empty()) data->groups.push_back(std::move(group));
}

CharmapData CFontComboEx::GetSymbols(int index) {
  CharmapData data;
  if (index < 0 || index >= GetCount()) return data;
  // All fonts are copied, used or not, so that a cell's font number equals the index in fonts.
  for (const FontComboFont& font : fonts) data.fonts.push_back({font.face, {}});
  const DWORD value = static_cast<DWORD>(GetItemData(index));
  if (value >= kFontItem && value < kCategoryItem) {
    const int font = static_cast<int>(value - kFontItem);
    // In symbol mode a font with symbol blocks shows just those; in the other cases all its glyphs
    // are shown.
    xGetSymbols_AddFont(&data, font, symbolMode && fonts[font].symbolBlocks ? kAllSymbols : 0);
  } else if (value >= kCategoryItem && value < kCategoryItem + kCategories) {
    for (size_t i = 0; i < fonts.size(); ++i) {
      if (fonts[i].symbolBlocks) xGetSymbols_AddFont(&data, static_cast<int>(i), value);
    }
  } else if (value == kAllSymbols) {
    for (size_t i = 0; i < fonts.size(); ++i) {
      if (fonts[i].symbolBlocks) {
        xGetSymbols_AddFont(&data, static_cast<int>(i), kAllSymbols);
      } else if (fonts[i].symbolCharset) {
        // Without block bits the font would be turned away in a block mode, so it is taken whole.
        xGetSymbols_AddFont(&data, static_cast<int>(i), 0);
      }
    }
  } else if (value == kLastUsedSymbols) {
    CharmapGroup group;
    // One unnamed group keeps the last-used order.
    for (const LastUsedSymbol& symbol : lastUsedSymbols) {
      group.chars.push_back({static_cast<WORD>(symbol.font), symbol.code, 0, 0, 0});
    }
    data.groups.push_back(std::move(group));
  }
  return data;
}

// ---- Measuring and drawing ----

HFONT CFontComboEx::CreatePreviewFont(int index, BYTE charset) const {
  // Null comes back when previews are off, for items that are no font and for fonts without the
  // ANSI character set; callers then use the dialog font. A font that is returned belongs to the
  // caller, who must delete it.
  if (!(preview & 1) || index < 0 || index >= GetCount()) return nullptr;
  const DWORD value = static_cast<DWORD>(GetItemData(index));
  if (value < kFontItem || value >= kCategoryItem || !fonts[value - kFontItem].ansi) return nullptr;
  LOGFONTW logical{};
  GetObjectW(theThemeManager.GetDialogFont(), sizeof(logical), &logical);
  // A dialog font height of -12 becomes -18.
  logical.lfHeight = static_cast<LONG>(static_cast<float>(logical.lfHeight) * 1.5f);
  logical.lfWeight = FW_NORMAL;
  logical.lfCharSet = charset;
  wcsncpy(logical.lfFaceName, fonts[value - kFontItem].face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectW(&logical);
}

SIZE CFontComboEx::MeasureItemSize(int index) {
  SIZE size{0, 0};
  if (index >= 0 && index < GetCount() && GetItemData(index) == kSeparator) return {0, kSeparatorHeight};
  // Index -1 stands for the selection field, measured with a sample character.
  CString text = L"@";
  if (index >= 0) GetLBText(index, text);
  if (text.IsEmpty()) return size;
  HFONT previewFont = index >= 0 ? CreatePreviewFont(index, ANSI_CHARSET) : nullptr;
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, previewFont ? previewFont : theThemeManager.GetDialogFont());
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
  SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  if (previewFont) DeleteObject(previewFont);
  size.cx = extent.cx + 10;
  // With previews on, list items with text share one height, also those shown in the dialog font.
  size.cy = (index >= 0 && (preview & 1)) ? kPreviewHeight : extent.cy + 2;
  return size;
}

void CFontComboEx::MeasureItem(LPMEASUREITEMSTRUCT item) {
  item->itemHeight = static_cast<UINT>(MeasureItemSize(static_cast<int>(item->itemID)).cy);
}

void CFontComboEx::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item->itemAction == ODA_FOCUS) return;
  DrawItemContents(item->hDC, item->rcItem, static_cast<int>(item->itemID), item->itemState,
                   (item->itemState & ODS_COMBOBOXEDIT) != 0);
}

void CFontComboEx::DrawItemContents(HDC dc, const RECT& rect, int index, UINT state, BOOL inField) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(themed);
  const bool disabled = (state & ODS_DISABLED) != 0;
  const bool selected = (state & ODS_SELECTED) != 0;
  const COLORREF back = disabled ? scheme->clrFace : selected ? scheme->clrSelection : scheme->clrWindow;
  const COLORREF fore = disabled ? scheme->clrGrayText : selected ? scheme->clrSelectionText : scheme->clrWindowText;
  HPEN pen = CreatePen(PS_SOLID, 1, disabled ? scheme->clrGrayText : scheme->clrWindowText);
  // The separator and empty items are filled with this brush and so do not show the selection
  // colours.
  HBRUSH brush = CreateSolidBrush(disabled ? scheme->clrFace : scheme->clrWindow);
  const COLORREF oldBack = SetBkColor(dc, back);
  const COLORREF oldText = SetTextColor(dc, fore);
  const UINT oldAlign = SetTextAlign(dc, TA_LEFT);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (index >= 0 && index < GetCount() && GetItemData(index) == kSeparator) {
    FillRect(dc, &rect, brush);
    const int middle = (rect.top + rect.bottom) / 2;
    MoveToEx(dc, rect.left + 4, middle, nullptr);
    LineTo(dc, rect.right - 6, middle);
  } else if (index >= 0 && index < GetCount()) {
    CString text;
    GetLBText(index, text);
    if (!text.IsEmpty()) {
      HFONT previewFont = inField ? nullptr : CreatePreviewFont(index, DEFAULT_CHARSET);
      HGDIOBJ oldFont = SelectObject(dc, previewFont ? previewFont : theThemeManager.GetDialogFont());
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      const int height = rect.bottom - rect.top;
      int y = (height - metrics.tmHeight) / 2;
      if (previewFont) {
        // Centre the ink: the tallest part above the baseline and the deepest below it.
        static constexpr MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        LONG ascent = 0;
        LONG descent = 0;
        for (int i = 0; i < text.GetLength(); ++i) {
          GLYPHMETRICS glyph{};
          if (GetGlyphOutlineW(dc, text[i], GGO_METRICS, &glyph, 0, nullptr, &kIdentity) == GDI_ERROR) continue;
          ascent = std::max(ascent, glyph.gmptGlyphOrigin.y);
          descent = std::max(descent, static_cast<LONG>(glyph.gmBlackBoxY) - glyph.gmptGlyphOrigin.y);
        }
        // Leaves equal space above and below the ink. With height 24, ink 14 above and 4 below the
        // baseline and tmAscent 20, y is 14 + 3 - 20 = -3: the baseline falls at 17 and the ink
        // covers 3 to 21.
        y = ascent + (height - descent - ascent) / 2 - metrics.tmAscent;
      }
      // ETO_OPAQUE fills the whole rectangle with the background colour, so no separate fill is
      // needed.
      ExtTextOutW(dc, rect.left + 4, rect.top + y, ETO_CLIPPED | ETO_OPAQUE, &rect, text, text.GetLength(), nullptr);
      SelectObject(dc, oldFont);
      if (previewFont) DeleteObject(previewFont);
    } else {
      FillRect(dc, &rect, brush);
    }
  }
  SelectObject(dc, oldPen);
  SetTextAlign(dc, oldAlign);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  DeleteObject(pen);
  DeleteObject(brush);
}

void CFontComboEx::OnDropDown() {
  // Measuring can create a font for each item, so it is done once after a FillList, which sets the
  // flag, and not at each opening.
  if (!measureOnDropDown) return;
  measureOnDropDown = FALSE;
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  LONG widest = 0;
  for (int i = 0; i < GetCount(); ++i) {
    const SIZE size = MeasureItemSize(i);
    SetItemHeight(i, static_cast<UINT>(size.cy));
    widest = std::max(widest, size.cx);
  }
  SetCursor(old);
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const LONG wanted = widest + 2 * GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CXVSCROLL);
  if (wanted > window.right - window.left) SetDroppedWidth(static_cast<UINT>(wanted));
}

// ---- Keyboard and the list hook ----

void CFontComboEx::SelectStep(int target, BOOL relative) {
  const int count = GetCount();
  const int current = CComboBox::GetCurSel();
  if (relative) target += current;
  // Page Down on item 95 of 100 aims at 105 and is held to 99.
  target = std::max(std::min(target, count - 1), 0);
  // The separator is passed in the direction of travel: if it is item 2, Down from 1 lands on 3
  // and Up from 3 lands on 1.
  const int direction = target > current ? 1 : -1;
  int result = target;
  while (result >= 0 && result < count && !IsSelectable(result)) result += direction;
  if (result < 0 || result >= count) {
    // Nothing selectable lies that way, so the search turns round. An empty list ends with -1.
    result = target;
    while (result >= 0 && result < count && !IsSelectable(result)) result -= direction;
    if (result < 0 || result >= count) result = -1;
  }
  // Without a hooked list the keys change nothing and the parent hears nothing.
  if (!listWindow) return;
  SetCurSel(result);
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Setting the selection by code does not notify the parent, so the notice is sent here.
  if (HWND parent = ::GetParent(m_hWnd)) {
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

BOOL CFontComboEx::OnNavigationKey(UINT key) {
  switch (key) {
    case VK_PRIOR: SelectStep(-10, TRUE); break;
    case VK_NEXT: SelectStep(10, TRUE); break;
    case VK_HOME: SelectStep(0, FALSE); break;
    case VK_END: SelectStep(GetCount() - 1, FALSE); break;
    case VK_LEFT:
    case VK_UP: SelectStep(-1, TRUE); break;
    case VK_RIGHT:
    case VK_DOWN: SelectStep(1, TRUE); break;
    default: return FALSE;
  }
  return TRUE;
}

BOOL CFontComboEx::PreTranslateMessage(MSG* msg) {
  // Keys for the combo itself are taken here, those for the list window in ListHookProc. Returning
  // TRUE keeps the standard handling, which could stop on the separator, from running as well.
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && IsNavigationKey(static_cast<UINT>(msg->wParam))) {
    return OnNavigationKey(static_cast<UINT>(msg->wParam));
  }
  return CComboBox::PreTranslateMessage(msg);
}

void CFontComboEx::AttachListHook() {
  if (listWindow) return;
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  // A list already in the map is left alone; hooking it again would store ListHookProc as listProc
  // and make it call itself.
  if (!GetComboBoxInfo(&info) || !info.hwndList || HookedLists().count(info.hwndList)) return;
  listWindow = info.hwndList;
  if (themed) InstallThemeScrollBars(listWindow, 0);
  listProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(listWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CFontComboEx::ListHookProc)));
  HookedLists()[listWindow] = this;
}

void CFontComboEx::DetachListHook() {
  if (!listWindow) return;
  // The list may be gone already. The map entry is removed either way, since it holds a plain
  // pointer to this combo.
  if (IsWindow(listWindow)) SetWindowLongPtrW(listWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProc));
  HookedLists().erase(listWindow);
  if (themed) UninstallThemeScrollBars(listWindow);
  // Clearing the handle makes a repeated call do nothing, as when the destructor follows
  // WM_DESTROY.
  listWindow = nullptr;
  listProc = nullptr;
}

LRESULT CFontComboEx::ListHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto found = HookedLists().find(window);
  if (found == HookedLists().end()) return DefWindowProcW(window, message, wParam, lParam);
  CFontComboEx* combo = found->second;
  if (message == WM_KEYDOWN && IsNavigationKey(static_cast<UINT>(wParam))) {
    combo->OnNavigationKey(static_cast<UINT>(wParam));
    return 0;
  }
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK) {
    RECT client{};
    ::GetClientRect(window, &client);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (PtInRect(&client, point)) {
      // The original procedure is asked for the item under the mouse; a high word of 0 means that
      // the point is in the client area. A click on the separator is swallowed, while clicks
      // outside the list pass on, so it can still close.
      const LRESULT hit = CallWindowProcW(combo->listProc, window, LB_ITEMFROMPOINT, 0, lParam);
      if (HIWORD(hit) == 0 && !combo->IsSelectable(LOWORD(hit))) return 0;
    }
  }
  return CallWindowProcW(combo->listProc, window, message, wParam, lParam);
}

void CFontComboEx::PaintThemed(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ScopedMemDCBuffer buffer(target, client);
  HDC dc = buffer.dc();
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  GetComboBoxInfo(&info);
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  const bool pressed = (info.stateButton & STATE_SYSTEM_PRESSED) != 0;
  // Disabled (4) outranks pressed or open (3); 1 is the normal state.
  const int state = !enabled ? 4 : (pressed || GetDroppedState()) ? 3 : 1;
  theThemeManager.DrawComboFrame(dc, m_hWnd, client, state, FALSE, themed);
  // With the system colours the button stays normal while only the list is dropped.
  const int buttonState = state == 3 && !pressed && theThemeManager.GetScheme(themed) == 0 ? 1 : state;
  theThemeManager.DrawComboDropButton(dc, m_hWnd, info.rcButton, buttonState, themed);
  const int selected = CComboBox::GetCurSel();
  if (selected >= 0) {
    // ODS_SELECTED is not passed, so the field does not take the selection colours.
    DrawItemContents(dc, info.rcItem, selected, ODS_COMBOBOXEDIT | (enabled ? 0 : ODS_DISABLED), TRUE);
  }
}

LRESULT CFontComboEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (themed && PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { PaintThemed(dc); })) return 0;
  // Reports the background as erased, so that it is not filled before the themed painting and does
  // not flicker.
  if (themed && message == WM_ERASEBKGND) return 1;
  if (message == WM_DESTROY) DetachListHook();
  return CComboBox::WindowProc(message, wParam, lParam);
}

BOOL CFontComboEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    if (HIWORD(wParam) == CBN_DROPDOWN) {
      OnDropDown();
      // TRUE marks the notice as handled, so it is not passed on to the parent; the same holds for
      // CBN_SELENDOK below. CBN_SELCHANGE goes to the base.
      return TRUE;
    }
    if (HIWORD(wParam) == CBN_SELENDOK) return TRUE;
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}
