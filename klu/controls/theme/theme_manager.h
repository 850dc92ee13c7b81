// SPDX-License-Identifier: GPL-3.0-or-later
// The application's one look-and-feel object: fonts, five colour schemes (0 follows the
// system colours, 1 to 4 run from light to dark), the icon strips of the icon archive, tool
// cursors, glyphs and label texts, and a few metrics.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "kba/kim.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/types.h"

class CResourceZip;

// Sent to every descendant of the module windows when the colour scheme changed; wParam the
// scheme, lParam the tool-bar background.
constexpr UINT WM_KLU_SCHEMECHANGED = 0x809D;

struct ColorScheme {
  COLORREF clrWindow;
  COLORREF clrFace;
  COLORREF clrShadow;
  COLORREF clrDarkShadow;
  COLORREF clrLight;
  COLORREF clrHighlight;
  COLORREF clrSelection;
  COLORREF clrMenu;
  COLORREF clrInfoBack;
  COLORREF clrButtonText;
  COLORREF clrGrayText;
  COLORREF clrWindowText;
  COLORREF clrSelectionText;
  COLORREF clrMenuText;
  COLORREF clrInfoText;
  BOOL bDark;
  int nHotAlpha;
  int nListHotAlpha;
  int nListSelectAlpha;
  int nFaceGradient;
  int nBarGradient;
};
static_assert(sizeof(ColorScheme) == 21 * 4);

// What the themed scroll bar hands the painter for one paint.
struct ScrollBarPaintInfo {
  HDC dc;
  HWND window;
  int vertical;
  RECT thumb;
  RECT firstArrow;
  RECT secondArrow;
  RECT trackBefore;
  RECT trackAfter;
  int thumbState;
  int firstArrowState;
  int secondArrowState;
  int trackBeforeState;
  int trackAfterState;
  int active;
};

class CThemeManager {
 public:
  CThemeManager() = default;
  CThemeManager(const CThemeManager&) = delete;
  CThemeManager& operator=(const CThemeManager&) = delete;
  ~CThemeManager();

  BOOL Initialize(int scheme, int toolBarBackground, int iconSaturation, int iconContrast);
  void Release();
  // Decodes the small icon strip, the large one when asked, and the overlay marks of the first
  // thumbnails, on a thread of its own, so that the first window's first paint finds them decoded
  // instead of decoding them itself; a drawing that needs one of them meanwhile waits for that
  // decoding. Call it after the icon adjustment is set.
  void DecodePicturesAhead(BOOL large);

  void SetScheme(int n) { nScheme = (n >= 0 && n <= 4) ? n : 0; }
  int GetScheme(BOOL useScheme) const { return useScheme ? nScheme : 0; }
  void SetToolBarBackground(int mode) { nToolBarBackground = mode; }
  int GetToolBarBackground() const { return nToolBarBackground; }
  void SetIconColorAdjustment(int saturationPercent, int contrast);
  void SetFilterPreviewTimer(int ms) { nFilterPreviewTimer = ms; }
  int GetFilterPreviewTimer() const { return nFilterPreviewTimer; }

  // The colour of a system colour index in a scheme (-1: the current one).
  COLORREF GetSysColor(int index, int scheme) const;
  const ColorScheme* GetColorScheme(BOOL useScheme) const;
  const ColorScheme* GetColorSchemeByIndex(int n) const;
  static void FillColorScheme(ColorScheme* record, int n);
  BOOL IsDarkScheme(BOOL useScheme) const { return GetColorScheme(useScheme)->bDark; }
  COLORREF GetBorderColor(HWND hwnd, BOOL useScheme) const;
  COLORREF GetHeaderAccentColor(HWND hwnd, BOOL active) const;

  // Fonts the caller deletes.
  HFONT CreateUIFont(int height, BOOL bold, BOOL italic, BOOL underline) const;
  // From the default GUI font with the dialogs' shell face; height 0 keeps the default.
  HFONT CreateShellFont(int height, BOOL bold, BOOL italic, BOOL underline) const;
  HFONT CreateMenuFont(int height, BOOL bold, BOOL italic, BOOL underline) const;
  HFONT CreateDialogFont(int height, BOOL bold, BOOL italic, BOOL underline) const;
  HFONT CreateLargeUIFont(BOOL bold) const;
  HFONT GetMenuFont() const { return hMenuFont; }
  HFONT GetMessageFont() const { return hMessageFont; }
  HFONT GetBoldMessageFont() const { return hBoldMessageFont; }
  HFONT GetDialogFont() const { return hDialogFont; }
  HFONT GetBoldDialogFont() const { return hBoldDialogFont; }
  HFONT GetStatusFont() const { return hStatusFont; }
  int GetDialogFontHeight() const { return FontHeight(hDialogFont); }
  int GetMessageFontHeight() const { return FontHeight(hMessageFont); }
  // The message font's character height alone, without the gap between lines.
  int GetMessageFontCharHeight() const;
  int GetStatusFontHeight() const { return FontHeight(hStatusFont); }
  int GetMenuFontHeight() const { return FontHeight(hMenuFont); }
  int GetMenuMetric(int kind) const;
  SIZE MeasureMenuText(const CString& text) const;
  static void GetToolButtonSize(BOOL large, int* iconSize, int* buttonSize);
  static int GetToolBarHeight(BOOL large) { return large ? 43 : 35; }
  static SIZE GetOverlayIconSize() { return SIZE{14, 14}; }

  BOOL DrawStockIcon(HDC dc, int x, int y, unsigned index, BOOL enabled, BOOL large, BOOL adjusted, BYTE alpha) const;
  BOOL DrawCommandIcon(HDC dc, int x, int y, unsigned commandId, BOOL enabled, BOOL large, BOOL adjusted) const;
  void DrawOverlayIcon(HDC dc, int x, int y, unsigned index) const;
  static void DrawStripCell(HDC dc, HBITMAP strip, int x, int y, int index, int cx, int cy, BYTE alpha);
  void DrawWatermark(HDC dc, const RECT& area) const;
  HIMAGE GetIconStripImage(BOOL large) const;
  HIMAGE GetOverlayImage(BOOL normal) const;
  HIMAGE GetPasteLayerImage(BOOL normal) const;
  HIMAGE GetMenuImage(int n) const;
  HICON CreateStripCellIcon(int index, BOOL isIcon, BOOL large, int xHotSpot, int yHotSpot) const;
  HCURSOR GetToolCursor(int kind, int badge) const;

  void DrawLabelText(HDC dc, const wchar_t* text, const RECT& rect, HFONT font, UINT format, COLORREF colour,
                     BOOL shadow) const;
  void DrawControlText(HDC dc, const wchar_t* text, const RECT& rect, int state, BOOL bold, UINT format,
                       BOOL useScheme) const;
  static void DrawFocusRect(HDC dc, const RECT& rect);

  // The icon archive was found; its pictures are decoded when first drawn or asked for.
  BOOL IconsLoaded() const { return bIconsLoaded; }

  // ---- Part painters: without visual styles every part is drawn from a scheme record:
  // the current scheme's under useScheme, else scheme 0's (the system colours), with the
  // classic look where the two differ.
  void DrawSchemeButtonFace(HDC dc, const RECT& rect, int shape, int state, BOOL useScheme) const;
  void DrawButtonFace(HDC dc, const RECT& rect, int state, BOOL useScheme) const {
    DrawSchemeButtonFace(dc, rect, 0, state, useScheme);
  }
  void DrawPushButton(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL checked, BOOL useScheme) const;
  void DrawToolButton(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL checked, BOOL useScheme) const;
  // One part of a split tool button: 1 the button, 2 the drop-down arrow.
  void DrawToolbarButtonPart(HDC dc, const RECT& rect, int part, int state, BOOL useScheme) const;
  void DrawToolSeparator(HDC dc, HWND hwnd, const RECT& rect, BOOL horizontalBar, BOOL useScheme) const {
    DrawToolSeparatorImpl(dc, hwnd, rect, horizontalBar, GetScheme(useScheme));
  }
  void DrawRebarBackground(HDC dc, HWND hwnd, const RECT& rect, BOOL useScheme) const {
    DrawRebarBackgroundImpl(dc, hwnd, rect, GetScheme(useScheme), nToolBarBackground);
  }
  void DrawRebarGripper(HDC dc, HWND hwnd, const RECT& rect, BOOL useScheme) const {
    DrawRebarGripperImpl(dc, hwnd, rect, GetScheme(useScheme), nToolBarBackground);
  }
  // The same for callers that keep their own scheme number and background mode.
  void DrawToolSeparatorImpl(HDC dc, HWND hwnd, const RECT& rect, BOOL horizontalBar, int scheme) const;
  void DrawRebarBackgroundImpl(HDC dc, HWND hwnd, const RECT& rect, int scheme, int background) const;
  void DrawRebarGripperImpl(HDC dc, HWND hwnd, const RECT& rect, int scheme, int background) const;
  void DrawCheckBox(HDC dc, HWND hwnd, const RECT& rect, int state) const;
  void DrawListCheckBox(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const;
  void DrawPanelCheckBox(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const;
  void DrawListItemBackground(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const;
  void DrawListFocusRect(HDC dc, const RECT& rect, BOOL useScheme) const;
  void DrawTreeExpander(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const;
  void DrawEditFrame(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const;
  void DrawSpinButton(HDC dc, HWND hwnd, const RECT& rect, BOOL up, int state, BOOL useScheme) const;
  void DrawComboFrame(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL editable, BOOL useScheme) const;
  void DrawComboDropButton(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const;
  void DrawTrackbarThumb(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const;
  void DrawScrollBar(const ScrollBarPaintInfo& info, BOOL useScheme) const;
  RECT DrawSizeGrip(POINT corner, HDC dc, BOOL useScheme) const;
  void DrawGroupHeader(HDC dc, const wchar_t* caption, const RECT& rect, BOOL hasButton, BOOL expanded,
                       BOOL useScheme) const;
  void DrawDropDownButton(HDC dc, const RECT& rect, const wchar_t* text, int state, BOOL useScheme) const;
  RECT GetButtonContentRect(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const;
  static RECT GetToolbarButtonContentRect(HDC dc, HWND hwnd, const RECT& rect, int state);
  int GetRebarGripperWidth(HDC dc, HWND hwnd, BOOL useScheme) const {
    return MeasureRebarGripper(dc, hwnd, GetScheme(useScheme), nToolBarBackground);
  }
  static int MeasureRebarGripper(HDC dc, HWND hwnd, int scheme, int background);
  SIZE GetSliderThumbSize(BOOL useScheme) const;
  BOOL GetScrollThumbGripRect(HDC dc, HWND hwnd, BOOL vertical, const RECT& thumb, RECT* out, BOOL useScheme) const;

 private:
  // The archive's pictures in the groups that are decoded together, each the first time one of
  // them is needed: a start draws few of them, and the dialogs library keeps a look of its own.
  enum PictureGroup { kMenuPictures, kOverlays, kSmallIcons, kLargeIcons, kPasteLayers, kWatermark, kPictureGroups };
  void Need(PictureGroup group) const;
  void DecodePictures(PictureGroup group);
  void DecodeIconStrip(CResourceZip& archive, PictureGroup group);
  void AdjustIconStrip(PictureGroup group);
  void FreeImages();
  void AwaitDecodeAhead();
  static int FontHeight(HFONT font);

  BOOL bIconsLoaded = FALSE;
  mutable std::mutex picturesLock;
  mutable std::array<bool, kPictureGroups> picturesDecoded{};
  std::thread decodeAhead;
  int nIconSaturation = 100, nIconContrast = 0;
  HIMAGE hMenuImage0 = 0, hMenuImage1 = 0;
  HIMAGE hIcons16 = 0, hIcons16Disabled = 0, hIcons16Adjusted = 0;
  HIMAGE hIcons24 = 0, hIcons24Disabled = 0, hIcons24Adjusted = 0;
  HBITMAP hbmIcons16 = nullptr, hbmIcons16Disabled = nullptr, hbmIcons16Adjusted = nullptr;
  HBITMAP hbmIcons24 = nullptr, hbmIcons24Disabled = nullptr, hbmIcons24Adjusted = nullptr;
  HBITMAP hbmWatermark = nullptr;
  HIMAGE hOverlay = 0, hOverlayGrey = 0;
  HIMAGE hPasteLayer = 0, hPasteLayerGrey = 0;
  std::atomic<int> nRefCount{0};
  HFONT hMenuFont = nullptr, hMessageFont = nullptr, hBoldMessageFont = nullptr;
  HFONT hDialogFont = nullptr, hBoldDialogFont = nullptr, hStatusFont = nullptr;
  ColorScheme schemes[5]{};
  int nScheme = 0;
  int nToolBarBackground = 0;
  BOOL bVistaOrLater = FALSE;
  int nFilterPreviewTimer = 300;
};

extern CThemeManager theThemeManager;

// Draws one symbol glyph centred in the rectangle, with a soft shadow when asked.
void DrawMarlettGlyph(HDC dc, const RECT& rect, wchar_t ch, int height, COLORREF colour, BOOL shadow);
