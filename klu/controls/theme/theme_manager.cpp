// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/theme/theme_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "kba/kim_transparency.h"
#include "klu/controls/theme/resource_zip.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "klu/utils/system_info.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/cursor.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

CThemeManager theThemeManager;

namespace {

// The system colour indexes of the fifteen scheme colours, in the record's order.
constexpr std::array<int, 15> kSchemeIndexes{COLOR_WINDOW,    COLOR_BTNFACE,   COLOR_BTNSHADOW, COLOR_3DDKSHADOW,
                                             COLOR_3DLIGHT,   COLOR_BTNHIGHLIGHT, COLOR_HIGHLIGHT, COLOR_MENU,
                                             COLOR_INFOBK,    COLOR_BTNTEXT,   COLOR_GRAYTEXT,  COLOR_WINDOWTEXT,
                                             COLOR_HIGHLIGHTTEXT, COLOR_MENUTEXT, COLOR_INFOTEXT};

// Schemes 1 to 4, colours in the record's order (0x00BBGGRR).
constexpr COLORREF kSchemeColors[4][15] = {
    {0xFFFFFF, 0xE1E1E1, 0xC3C3C3, 0xA0A0A0, 0xF0F0F0, 0xFAFAFA, 0xFF9933, 0xEBEBEB, 0xE1FFFF, 0x000000, 0x808080,
     0x000000, 0xFFFFFF, 0x000000, 0x000000},
    {0xE3E3E3, 0xC5C5C5, 0xA7A7A7, 0x828282, 0xCBCBCB, 0xD9D9D9, 0xFF9933, 0xCFCFCF, 0xE3E3E3, 0x000000, 0x808080,
     0x000000, 0xFFFFFF, 0x000000, 0x000000},
    {0x323232, 0x4B4B4B, 0x373737, 0x232323, 0x555555, 0x646464, 0xA56733, 0x555555, 0x353535, 0xD2D2D2, 0x787878,
     0xD2D2D2, 0xDCDCDC, 0xD2D2D2, 0xD2D2D2},
    {0x141414, 0x323232, 0x1E1E1E, 0x0A0A0A, 0x3C3C3C, 0x4B4B4B, 0xA56733, 0x373737, 0x323232, 0xC8C8C8, 0x787878,
     0xC8C8C8, 0xD2D2D2, 0xC8C8C8, 0xC8C8C8},
};

constexpr int kStripCells = 253;
constexpr int kOverlayCells = 19;

LOGFONTW NonClientFont(LOGFONTW NONCLIENTMETRICSW::*font) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
  return metrics.*font;
}

LOGFONTW DialogLogFont() {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  wcscpy(font.lfFaceName, L"MS Shell Dlg 2");
  return font;
}

HFONT MakeFont(LOGFONTW font, int height, BOOL bold, BOOL italic, BOOL underline) {
  if (height != 0) font.lfHeight = height;
  if (bold) font.lfWeight = FW_BOLD;
  font.lfItalic = italic ? 1 : 0;
  font.lfUnderline = underline ? 1 : 0;
  return CreateFontIndirectW(&font);
}

void DeleteImage(HIMAGE& image) {
  if (image) KIMDeleteImage(image);
  image = 0;
}

void DeleteBitmap(HBITMAP& bitmap) {
  if (bitmap) DeleteObject(bitmap);
  bitmap = nullptr;
}

HBITMAP Premultiplied(HIMAGE image) { return image ? MergeAlphaChannel(image, KIMGetImageTransparentImageEx(image)) : nullptr; }

}  // namespace

// ---- Life ----

BOOL CThemeManager::Initialize(int scheme, int toolBarBackground, int iconSaturation, int iconContrast) {
  const int references = ++nRefCount;
  if (scheme != -1) SetScheme(scheme);
  if (toolBarBackground != -1) nToolBarBackground = toolBarBackground;
  if (references != 1) return TRUE;
  bVistaOrLater = IsVistaOrLater();
  hMenuFont = MakeFont(NonClientFont(&NONCLIENTMETRICSW::lfMenuFont), 0, FALSE, FALSE, FALSE);
  hMessageFont = MakeFont(NonClientFont(&NONCLIENTMETRICSW::lfMessageFont), 0, FALSE, FALSE, FALSE);
  hStatusFont = MakeFont(NonClientFont(&NONCLIENTMETRICSW::lfStatusFont), 0, FALSE, FALSE, FALSE);
  hDialogFont = MakeFont(DialogLogFont(), 0, FALSE, FALSE, FALSE);
  hBoldDialogFont = MakeFont(DialogLogFont(), 0, TRUE, FALSE, FALSE);
  hBoldMessageFont = CreateUIFont(0, TRUE, FALSE, FALSE);
  for (int n = 0; n < 5; ++n) FillColorScheme(&schemes[n], n);
  CResourceZip archive;
  bIconsLoaded = archive.Open(L"icons.ksi") ? TRUE : FALSE;
  SetIconColorAdjustment(iconSaturation, iconContrast);
  return bIconsLoaded;
}

CThemeManager::~CThemeManager() { AwaitDecodeAhead(); }

void CThemeManager::Release() {
  if (--nRefCount != 0) return;
  AwaitDecodeAhead();
  for (HFONT* font : {&hMenuFont, &hMessageFont, &hBoldMessageFont, &hDialogFont, &hBoldDialogFont, &hStatusFont}) {
    if (*font) DeleteObject(*font);
    *font = nullptr;
  }
  FreeImages();
  bIconsLoaded = FALSE;
}

void CThemeManager::FreeImages() {
  const std::lock_guard<std::mutex> lock(picturesLock);
  picturesDecoded.fill(false);
  for (HIMAGE* image :
       {&hMenuImage0, &hMenuImage1, &hOverlay, &hOverlayGrey, &hIcons16, &hIcons16Disabled, &hIcons16Adjusted,
        &hIcons24, &hIcons24Disabled, &hIcons24Adjusted, &hPasteLayer, &hPasteLayerGrey}) {
    DeleteImage(*image);
  }
  for (HBITMAP* bitmap : {&hbmIcons16, &hbmIcons16Disabled, &hbmIcons16Adjusted, &hbmIcons24, &hbmIcons24Disabled,
                          &hbmIcons24Adjusted, &hbmWatermark}) {
    DeleteBitmap(*bitmap);
  }
}

// Decodes the group the first time it is needed; the one look object is not const itself, only
// the drawing calls that need its pictures are.
void CThemeManager::Need(PictureGroup group) const {
  const std::lock_guard<std::mutex> lock(picturesLock);
  if (!bIconsLoaded || picturesDecoded[group]) return;
  picturesDecoded[group] = true;
  const_cast<CThemeManager*>(this)->DecodePictures(group);
}

void CThemeManager::DecodePicturesAhead(BOOL large) {
  if (!bIconsLoaded || decodeAhead.joinable()) return;
  decodeAhead = std::thread([this, large] {
    Need(kSmallIcons);
    if (large) Need(kLargeIcons);
    Need(kOverlays);
  });
}

void CThemeManager::AwaitDecodeAhead() {
  if (decodeAhead.joinable()) decodeAhead.join();
}

void CThemeManager::DecodePictures(PictureGroup group) {
  CResourceZip archive;
  if (!archive.Open(L"icons.ksi")) return;
  switch (group) {
    case kMenuPictures:
      hMenuImage0 = archive.LoadImage(L"menu_preferences.png", 0);
      hMenuImage1 = archive.LoadImage(L"menu_help.png", 0);
      break;
    case kOverlays:
      hOverlay = archive.LoadImage(L"overlay.png", 0);
      hOverlayGrey = CreateDimmedImage(hOverlay, -160);
      break;
    case kSmallIcons:
    case kLargeIcons:
      DecodeIconStrip(archive, group);
      break;
    case kPasteLayers:
      hPasteLayer = archive.LoadImage(L"pastelayer.png", 0);
      hPasteLayerGrey = CreateDimmedImage(hPasteLayer, 0);
      break;
    case kWatermark: {
      HIMAGE watermark = archive.LoadImage(L"klu_watermark.png", 0);
      hbmWatermark = Premultiplied(watermark);
      DeleteImage(watermark);
      break;
    }
    case kPictureGroups:
      break;
  }
}

// A strip of 16- or 24-pixel icons with its dimmed and adjusted copies.
void CThemeManager::DecodeIconStrip(CResourceZip& archive, PictureGroup group) {
  const bool large = group == kLargeIcons;
  HIMAGE& strip = large ? hIcons24 : hIcons16;
  HIMAGE& disabled = large ? hIcons24Disabled : hIcons16Disabled;
  strip = archive.LoadImage(large ? L"icons24.png" : L"icons16.png", 0);
  disabled = CreateDimmedImage(strip, -125);
  (large ? hbmIcons24 : hbmIcons16) = Premultiplied(strip);
  (large ? hbmIcons24Disabled : hbmIcons16Disabled) = Premultiplied(disabled);
  AdjustIconStrip(group);
}

// The adjusted copy of a decoded strip, at the stored saturation and contrast.
void CThemeManager::AdjustIconStrip(PictureGroup group) {
  const bool large = group == kLargeIcons;
  const HIMAGE source = large ? hIcons24 : hIcons16;
  HIMAGE& adjusted = large ? hIcons24Adjusted : hIcons16Adjusted;
  HBITMAP& bitmap = large ? hbmIcons24Adjusted : hbmIcons16Adjusted;
  DeleteImage(adjusted);
  adjusted = source ? KimImageDuplicate(source) : 0;
  if (adjusted) AdjustImageSaturationContrast(adjusted, nIconSaturation, nIconContrast);
  DeleteBitmap(bitmap);
  bitmap = Premultiplied(adjusted);
}

// Strips not decoded yet take the adjustment when they are.
void CThemeManager::SetIconColorAdjustment(int saturationPercent, int contrast) {
  const std::lock_guard<std::mutex> lock(picturesLock);
  nIconSaturation = saturationPercent;
  nIconContrast = contrast;
  for (const PictureGroup group : {kSmallIcons, kLargeIcons}) {
    if (picturesDecoded[group]) AdjustIconStrip(group);
  }
}

HIMAGE CThemeManager::GetIconStripImage(BOOL large) const {
  Need(large ? kLargeIcons : kSmallIcons);
  return large ? hIcons24 : hIcons16;
}

HIMAGE CThemeManager::GetOverlayImage(BOOL normal) const {
  Need(kOverlays);
  return normal ? hOverlay : hOverlayGrey;
}

HIMAGE CThemeManager::GetPasteLayerImage(BOOL normal) const {
  Need(kPasteLayers);
  return normal ? hPasteLayer : hPasteLayerGrey;
}

HIMAGE CThemeManager::GetMenuImage(int n) const {
  if (n != 0 && n != 1) return 0;
  Need(kMenuPictures);
  return n == 0 ? hMenuImage0 : hMenuImage1;
}

// ---- Colours ----

void CThemeManager::FillColorScheme(ColorScheme* record, int n) {
  if (!record) return;
  COLORREF* colors = &record->clrWindow;
  for (size_t i = 0; i < kSchemeIndexes.size(); ++i) {
    colors[i] = (n >= 1 && n <= 4) ? kSchemeColors[n - 1][i] : ::GetSysColor(kSchemeIndexes[i]);
  }
  const bool dark = n == 3 || n == 4;
  record->bDark = dark ? TRUE : FALSE;
  record->nHotAlpha = dark ? 130 : 40;
  record->nListHotAlpha = dark ? 50 : 20;
  record->nListSelectAlpha = dark ? 130 : 40;
  record->nFaceGradient = dark ? 15 : 30;
  record->nBarGradient = dark ? 6 : 12;
}

COLORREF CThemeManager::GetSysColor(int index, int scheme) const {
  if (scheme == -1) scheme = nScheme;
  if (scheme >= 1 && scheme <= 4) {
    const auto found = std::find(kSchemeIndexes.begin(), kSchemeIndexes.end(), index);
    if (found != kSchemeIndexes.end()) return kSchemeColors[scheme - 1][found - kSchemeIndexes.begin()];
  }
  return ::GetSysColor(index);
}

const ColorScheme* CThemeManager::GetColorScheme(BOOL useScheme) const { return &schemes[useScheme ? nScheme : 0]; }

const ColorScheme* CThemeManager::GetColorSchemeByIndex(int n) const { return &schemes[(n >= 1 && n <= 4) ? n : 0]; }

COLORREF CThemeManager::GetBorderColor(HWND hwnd, BOOL useScheme) const {
  const ColorScheme* scheme = GetColorScheme(useScheme);
  const bool enabled = !hwnd || IsWindowEnabled(hwnd);
  return useScheme && nScheme != 0 && enabled ? scheme->clrDarkShadow : scheme->clrShadow;
}

// There are no visual styles here, so the accent is the classic one.
COLORREF CThemeManager::GetHeaderAccentColor(HWND /*hwnd*/, BOOL active) const {
  return ::GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW);
}

// ---- Fonts and metrics ----

HFONT CThemeManager::CreateUIFont(int height, BOOL bold, BOOL italic, BOOL underline) const {
  return MakeFont(NonClientFont(&NONCLIENTMETRICSW::lfMessageFont), height, bold, italic, underline);
}

HFONT CThemeManager::CreateShellFont(int height, BOOL bold, BOOL italic, BOOL underline) const {
  return MakeFont(DialogLogFont(), height, bold, italic, underline);
}

HFONT CThemeManager::CreateMenuFont(int height, BOOL bold, BOOL italic, BOOL underline) const {
  return MakeFont(NonClientFont(&NONCLIENTMETRICSW::lfMenuFont), height, bold, italic, underline);
}

HFONT CThemeManager::CreateDialogFont(int height, BOOL bold, BOOL italic, BOOL underline) const {
  return MakeFont(DialogLogFont(), height, bold, italic, underline);
}

HFONT CThemeManager::CreateLargeUIFont(BOOL bold) const { return CreateUIFont(-14, bold, FALSE, FALSE); }

namespace {

TEXTMETRICW MetricsOf(HFONT font) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  return metrics;
}

}  // namespace

int CThemeManager::FontHeight(HFONT font) {
  if (!font) return 16;
  const TEXTMETRICW metrics = MetricsOf(font);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

int CThemeManager::GetMessageFontCharHeight() const { return MetricsOf(hMessageFont).tmHeight; }

int CThemeManager::GetMenuMetric(int kind) const {
  switch (kind) {
    case 1:
    case 3:
    case 4:
    case 7: return 4;
    case 2: return GetMenuMetric(8) + 4;
    case 5:
    case 8: {
      NONCLIENTMETRICSW metrics{};
      metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
      SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
      return std::max(18, metrics.iMenuHeight + 2);
    }
    case 6: return 8;
    default: return 0;
  }
}

SIZE CThemeManager::MeasureMenuText(const CString& text) const {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, hMenuFont);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  const int height = GetMenuMetric(5);
  return SIZE{size.cx + GetMenuMetric(7) + GetMenuMetric(6) + height - 2, height};
}

void CThemeManager::GetToolButtonSize(BOOL large, int* iconSize, int* buttonSize) {
  if (iconSize) *iconSize = large ? 24 : 16;
  if (buttonSize) *buttonSize = large ? 30 : 24;
}

// ---- Icons, overlays, cursors ----

void CThemeManager::DrawStripCell(HDC dc, HBITMAP strip, int x, int y, int index, int cx, int cy, BYTE alpha) {
  AlphaBlendBitmap(dc, x, y, cx, cy, strip, index * cx, 0, alpha);
}

BOOL CThemeManager::DrawStockIcon(HDC dc, int x, int y, unsigned index, BOOL enabled, BOOL large, BOOL adjusted,
                                  BYTE alpha) const {
  if (!dc || index >= kStripCells) return FALSE;
  Need(large ? kLargeIcons : kSmallIcons);
  HBITMAP strip = nullptr;
  if (large) {
    strip = !enabled ? hbmIcons24Disabled : adjusted ? hbmIcons24Adjusted : hbmIcons24;
  } else {
    strip = !enabled ? hbmIcons16Disabled : adjusted ? hbmIcons16Adjusted : hbmIcons16;
  }
  if (!strip) return FALSE;
  const int size = large ? 24 : 16;
  DrawStripCell(dc, strip, x, y, static_cast<int>(index), size, size, alpha);
  return TRUE;
}

BOOL CThemeManager::DrawCommandIcon(HDC dc, int x, int y, unsigned commandId, BOOL enabled, BOOL large,
                                    BOOL adjusted) const {
  // The icon strips are ordered like the command table.
  const int icon = CCommandTable::GetImageIndex(static_cast<int>(commandId));
  if (icon < 0) return FALSE;
  return DrawStockIcon(dc, x, y, static_cast<unsigned>(icon), enabled, large, adjusted, 255);
}

void CThemeManager::DrawOverlayIcon(HDC dc, int x, int y, unsigned index) const {
  if (!dc || index >= kOverlayCells) return;
  Need(kOverlays);
  DrawStripImageTransparent(dc, hOverlay, static_cast<int>(index), x, y, 14, 14);
}

void CThemeManager::DrawWatermark(HDC dc, const RECT& area) const {
  if (!dc) return;
  Need(kWatermark);
  if (!hbmWatermark) return;
  const int x = static_cast<int>(std::floor((std::abs(area.right - area.left) - 200) / 2.0 + 0.5));
  const int y = static_cast<int>(std::floor((std::abs(area.bottom - area.top) - 152) / 2.0 + 0.5));
  DrawStripCell(dc, hbmWatermark, x, y, 0, 200, 152, 208);
}

HICON CThemeManager::CreateStripCellIcon(int index, BOOL isIcon, BOOL large, int xHotSpot, int yHotSpot) const {
  const HIMAGE strip = GetIconStripImage(large);
  if (!strip) return nullptr;
  const int size = large ? 24 : 16;
  const HBITMAP color = CreateStripCellBitmap(strip, KIMGetImageTransparentImageEx(strip), index, size, size);
  if (!color) return nullptr;
  const HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO info{isIcon, static_cast<DWORD>(xHotSpot), static_cast<DWORD>(yHotSpot), mask, color};
  const HICON icon = CreateIconIndirect(&info);
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

namespace {

// The 30 x 30 pixels of a tool cursor: colour (0x00RRGGBB) and alpha side by side.
class CursorCanvas {
 public:
  static constexpr int kSize = 30;

  // Sets colour and full opacity on a rectangle of columns [x0, x1] and rows [y0, y1].
  void Block(int x0, int y0, int x1, int y1, uint32_t color) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, color);
  }
  // A one-pixel line without its end point, horizontal, vertical or at 45 degrees.
  void Line(int x0, int y0, int x1, int y1, uint32_t color) {
    const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
    for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) Set(x, y, color);
  }
  void Set(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    pixels_[y * kSize + x] = 0xFF000000u | color;
  }
  void SetWithAlpha(int x, int y, uint32_t color, uint32_t alpha) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    pixels_[y * kSize + x] = (alpha << 24) | (color & 0xFFFFFF);
  }
  HCURSOR Make() const {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!color) return nullptr;
    std::memcpy(bits, pixels_.data(), pixels_.size() * 4);
    const HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
    ICONINFO icon{FALSE, 6, 6, mask, color};
    const HCURSOR cursor = CreateIconIndirect(&icon);
    DeleteObject(color);
    DeleteObject(mask);
    return cursor;
  }

 private:
  std::array<uint32_t, kSize * kSize> pixels_{};
};

// The icon cell drawn beside the cross of each tool cursor kind (-1: none).
int ToolCursorCell(int kind) {
  static constexpr std::array<int, 25> kCells{-1,  213, -1,  -1,  37,  -1,  -1,  223, 40,  105, 62,  204, 49,
                                              61,  189, 50,  147, 166, 246, 179, 209, 219, 220, 221, 222};
  return kind >= 0 && kind < static_cast<int>(kCells.size()) ? kCells[kind] : -1;
}

void DrawBadge(CursorCanvas& canvas, int badge) {
  constexpr int ox = 19, oy = 2;
  const auto line = [&](int x0, int y0, int x1, int y1, uint32_t color) { canvas.Line(ox + x0, oy + y0, ox + x1, oy + y1, color); };
  constexpr uint32_t kDarkGrey = 0x404040, kGreen = 0x28B83B, kRed = 0xE70831, kYellow = 0xFFEB01;
  if (badge == 1 || badge == 2) {
    if (badge == 1) canvas.Block(ox + 3, oy + 0, ox + 5, oy + 8, kDarkGrey);
    canvas.Block(ox + 0, oy + 3, ox + 8, oy + 5, kDarkGrey);
    if (badge == 1) line(4, 1, 4, 8, kGreen);
    line(1, 4, 8, 4, badge == 1 ? kGreen : kRed);
  } else if (badge == 3) {
    line(2, 1, 8, 7, 0);
    line(1, 2, 7, 8, 0);
    line(1, 6, 7, 0, 0);
    line(2, 7, 8, 1, 0);
    line(2, 2, 7, 7, kYellow);
    line(2, 6, 7, 1, kYellow);
  }
}

}  // namespace

HCURSOR CThemeManager::GetToolCursor(int kind, int badge) const {
  Need(kSmallIcons);
  if (kind == 2) return hIcons16 ? CreateStripCellIcon(46, FALSE, FALSE, 7, 7) : nullptr;
  if (kind == 3) return hIcons16 ? CreateStripCellIcon(47, FALSE, FALSE, 9, 11) : nullptr;
  CursorCanvas canvas;
  canvas.Block(5, 0, 7, 12, 0xFFFFFF);
  canvas.Block(0, 5, 12, 7, 0xFFFFFF);
  canvas.Line(6, 1, 6, 12, 0);
  canvas.Line(1, 6, 12, 6, 0);
  const int cell = ToolCursorCell(kind);
  const HIMAGE alpha = hIcons16 ? KIMGetImageTransparentImageEx(hIcons16) : 0;
  if (cell >= 0 && alpha) {
    // The cell's colours over black, as blending the premultiplied strip makes them.
    const QIMAGE colors = HIMAGE2QIMAGE(hIcons16), alphas = HIMAGE2QIMAGE(alpha);
    for (int y = 0; y < 16; ++y) {
      const BYTE* crow = colors.bits + static_cast<ptrdiff_t>(colors.height - 1 - y) * colors.stride;
      const BYTE* arow = alphas.bits + static_cast<ptrdiff_t>(alphas.height - 1 - y) * alphas.stride;
      for (int x = 0; x < 16; ++x) {
        const BYTE* c = crow + (cell * 16 + x) * 3;
        const uint32_t a = arow[cell * 16 + x];
        const uint32_t color = ((c[2] * a / 255) << 16) | ((c[1] * a / 255) << 8) | (c[0] * a / 255);
        canvas.SetWithAlpha(13 + x, 13 + y, color, a);
      }
    }
  }
  DrawBadge(canvas, badge);
  return canvas.Make();
}

// ---- Text and glyphs ----

void CThemeManager::DrawLabelText(HDC dc, const wchar_t* text, const RECT& rect, HFONT font, UINT format,
                                  COLORREF colour, BOOL shadow) const {
  if (shadow) {
    DrawGlowText(dc, rect, text, font, format, colour, RGB(0, 0, 0), 35, POINT{1, 1}, 0.3);
    return;
  }
  DrawTextInColour(dc, text, rect, font, format, colour);
}

void CThemeManager::DrawControlText(HDC dc, const wchar_t* text, const RECT& rect, int state, BOOL bold,
                                    UINT format, BOOL useScheme) const {
  const COLORREF colour = GetSysColor(state == 4 ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT, useScheme ? nScheme : 0);
  DrawLabelText(dc, text, rect, bold ? hBoldDialogFont : hDialogFont,
                format | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_HIDEPREFIX, colour, FALSE);
}

void CThemeManager::DrawFocusRect(HDC dc, const RECT& rect) { ::DrawFocusRect(dc, &rect); }

// No symbol face is installed here: the glyphs are drawn as shapes, with a shadow one pixel
// down and right when asked.
void DrawMarlettGlyph(HDC dc, const RECT& rect, wchar_t ch, int height, COLORREF colour, BOOL shadow) {
  if (!dc) return;
  if (shadow) {
    RECT below = rect;
    OffsetRect(&below, 1, 1);
    kp::ui::DrawSymbolGlyph(dc, below, ch, height, RGB(0, 0, 0));
  }
  kp::ui::DrawSymbolGlyph(dc, rect, ch, height, colour);
}
