// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/color_shift_list.h"

#include <algorithm>
#include <cmath>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/header.h"
#include "platform/ui/list_view.h"
#include "platform/ui/notify.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

// Draws a list whose rows show a colour before and after a shift in hue, saturation and value,
// with the three amounts beside it. A row's item data points to its ColorShiftEntry, which
// DrawItem and OnMouseMove read again whenever they run, so an entry must outlive its row. Colours
// are made linear, turned to HSV, shifted and brought back for display. SetupTipsAndHeader belongs
// after the columns are inserted, since it marks only header items that exist. OnMouseMove shows
// the tip, and HideTip takes it down on leaving a swatch, losing focus or destruction.
constexpr double kGamma = 2.2;
constexpr COLORREF kFocusFrame = 0xC00000;
constexpr UINT kTipPeriodMs = 1000;
constexpr int kMaxTipWidth = 600;
constexpr UINT_PTR kTipTool = 1;
// Columns 1 to 3 hold hue, saturation and value; column 0 holds the swatch.
constexpr int kAmountColumns = 3;

// Negative input is raised to 0 first, since a fractional power of a negative number is not a
// number. Linear 0.5 becomes about 0.73, so 186 of 255.
BYTE ToDisplay(float linear) {
  const double v = std::pow(std::max(linear, 0.0f), 1.0 / kGamma) * 255.0;
  return static_cast<BYTE>(std::clamp(static_cast<int>(v), 0, 255));
}

COLORREF DisplayColour(float hue, float saturation, float value) {
  float r = 0, g = 0, b = 0;
  HSVToRGB(hue, saturation, value, &r, &g, &b);
  return RGB(ToDisplay(r), ToDisplay(g), ToDisplay(b));
}

// The entry's colour made linear, as hue, saturation and value.
void LinearHSV(const ColorShiftEntry& entry, float* hue, float* saturation, float* value) {
  const auto linear = [](int32_t c) { return static_cast<float>(std::pow(c / 255.0, kGamma)); };
  RGBToHSV(linear(entry.red), linear(entry.green), linear(entry.blue), hue, saturation, value);
}

int RoundHalfUp(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// The tooltip control knows a tool by its window and id together, so each message about the tip
// builds its description here. TTF_TRACK means the list places and shows the tip itself. `text` is
// not copied here and must live until the message has been sent.
TTTOOLINFOW TipTool(HWND list, LPWSTR text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_TRACK;
  tool.hwnd = list;
  tool.uId = kTipTool;
  ::GetClientRect(list, &tool.rect);
  tool.lpszText = text;
  return tool;
}

}  // namespace

// Hue is counted in sixths of the circle, from 0 to below 6, so one unit is 60 degrees; saturation
// and value keep the scale of the input.
void RGBToHSV(float red, float green, float blue, float* hue, float* saturation, float* value) {
  const float max = std::max({red, green, blue}), min = std::min({red, green, blue});
  const float delta = max - min;
  *value = max;
  // Greys have no hue, and returning here also avoids dividing by a zero delta.
  if (delta <= 0) {
    *hue = 0;
    *saturation = 0;
    return;
  }
  *saturation = delta / max;
  if (red == max) {
    *hue = (green - blue) / delta;
    // Colours between magenta and red come out negative and are wrapped: (1, 0, 0.5) gives -0.5,
    // so 5.5, which is 330 degrees.
    if (*hue < 0) *hue += 6;
  } else if (green == max) {
    *hue = (blue - red) / delta + 2;
  } else {
    *hue = (red - green) / delta + 4;
  }
}

void HSVToRGB(float hue, float saturation, float value, float* red, float* green, float* blue) {
  if (saturation <= 0) {
    *red = *green = *blue = value;
    return;
  }
  // One turn is added or taken off at most, so the hue must lie from -6 to below 12. Adding comes
  // first: a tiny negative hue plus 6 can round to exactly 6, which the next line brings back to
  // 0.
  if (hue < 0) hue += 6;
  if (hue >= 6) hue -= 6;
  const int i = static_cast<int>(hue);
  const float f = hue - static_cast<float>(i);
  const float p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  // One row for each sixth of the circle. Hue 0.5 with full saturation and value takes row 0 with
  // f = 0.5, so t = 0.5 and p = 0, giving (1, 0.5, 0), an orange.
  const float table[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
  const float* rgb = table[std::clamp(i, 0, 5)];
  *red = rgb[0];
  *green = rgb[1];
  *blue = rgb[2];
}

// The hue shift is in degrees, hence the division by 60. The factors multiply linear saturation
// and value and are capped at 1, so a strong factor cannot leave the range HSVToRGB expects at the
// top.
void ColorShiftSwatch(const ColorShiftEntry& entry, COLORREF* source, COLORREF* shifted) {
  float h = 0, s = 0, v = 0;
  LinearHSV(entry, &h, &s, &v);
  *source = DisplayColour(h, s, v);
  *shifted = DisplayColour(h + entry.hueShift / 60.0f, std::min(s * entry.saturationFactor, 1.0f),
                           std::min(v * entry.valueFactor, 1.0f));
}

CString ColorShiftAmountText(const ColorShiftEntry& entry, int column) {
  // Factors become percentage changes around 1: 1.25 shows as +25 and 0.5 as -50. The format pads
  // to three characters with the sign, so 5 shows as +05; other columns give an empty text.
  const float amounts[kAmountColumns] = {entry.hueShift, (entry.saturationFactor - 1) * 100,
                                         (entry.valueFactor - 1) * 100};
  CString text;
  if (column >= 1 && column <= kAmountColumns)
    text.Format(L"%+03d", static_cast<int>(std::lround(amounts[column - 1])));
  return text;
}

// The RGB numbers are the stored ones, while HSV is computed from the linear colour. A grey of 128
// therefore shows V as 22, not 50.
CString ColorShiftTipText(const ColorShiftEntry& entry) {
  float h = 0, s = 0, v = 0;
  LinearHSV(entry, &h, &s, &v);
  CString text;
  text.Format(L"R:%3d G:%3d B:%3d\nH:%3d S:%3d V:%3d", entry.red, entry.green, entry.blue, RoundHalfUp(h * 60),
              RoundHalfUp(s * 100), RoundHalfUp(v * 100));
  return text;
}

// ---- The header ----

void CColorShiftHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  wchar_t text[257] = {};
  HDITEMW item{};
  item.mask = HDI_TEXT;
  item.pszText = text;
  // One less than the buffer, so that the text stays terminated.
  item.cchTextMax = 256;
  GetItem(static_cast<int>(draw->itemID), &item);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  const RECT r = draw->rcItem;
  DrawGlossyGradient(draw->hDC, r, scheme->clrFace);
  // Each item draws the divider on its right edge; the first also draws one on its left, where no
  // neighbour does.
  DrawGlossyGradient(draw->hDC, RECT{r.right - 1, r.top, r.right, r.bottom}, scheme->clrShadow);
  if (draw->itemID == 0) DrawGlossyGradient(draw->hDC, RECT{r.left, r.top, r.left + 1, r.bottom}, scheme->clrShadow);
  DrawSolidLine(draw->hDC, r.left, r.bottom - 1, r.right, r.bottom - 1, scheme->clrShadow);
  DrawTextInColour(draw->hDC, text, r, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)),
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE, scheme->clrButtonText);
}

BOOL CColorShiftHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // An answer of TRUE to this notice makes the header refuse the drag.
  if (message == WM_NOTIFY && header && header->code == HDN_BEGINTRACKW) {
    if (pResult) *pResult = 1;  // the columns keep their widths
    return TRUE;
  }
  return CHeaderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CColorShiftHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillSolidRect(reinterpret_cast<HDC>(wParam), RECT{0, 0, client.right + 1, client.bottom + 1},
                  theThemeManager.GetColorScheme(TRUE)->clrFace);
    return TRUE;
  }
  return CHeaderCtrl::WindowProc(message, wParam, lParam);
}

// ---- The list ----

RECT CColorShiftListCtrl::SwatchRect(int row) const {
  RECT r{};
  GetItemRect(row, &r, LVIR_BOUNDS);
  return RECT{r.left + 1, r.top + 1, r.left + GetColumnWidth(0) - 2, r.bottom - 1};
}

void CColorShiftListCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  const auto* entry = reinterpret_cast<const ColorShiftEntry*>(GetItemData(static_cast<int>(draw->itemID)));
  if (!entry) return;
  const HDC dc = draw->hDC;
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  // Saved and put back at the end, because the device context belongs to the list's own painting.
  const COLORREF oldText = ::GetTextColor(dc), oldBack = ::GetBkColor(dc);
  const COLORREF text = selected ? scheme->clrSelectionText : scheme->clrButtonText;
  const RECT row = draw->rcItem;
  FillSolidRect(dc, RECT{row.left, row.top, row.right + 1, row.bottom + 1},
                selected ? scheme->clrSelection : scheme->clrWindow);
  if (draw->itemState & ODS_FOCUS) Draw3DFrame(dc, row, kFocusFrame, kFocusFrame);
  RECT swatch{row.left + 1, row.top + 1, row.left + GetColumnWidth(0) - 2, row.bottom - 1};
  FillSolidRect(dc, RECT{swatch.left, swatch.top, swatch.right + 1, swatch.bottom + 1}, RGB(0, 0, 0));
  DeflateRectSides(swatch, 1, 1, 1, 1);
  COLORREF source = 0, shifted = 0;
  ColorShiftSwatch(*entry, &source, &shifted);
  if (!::IsWindowEnabled(m_hWnd)) {
    source = MixColors(source, scheme->clrWindow, 0.3);
    shifted = MixColors(shifted, scheme->clrWindow, 0.3);
  }
  // The two halves overlap at `middle`, so no gap can open between them; the shifted colour is
  // painted second and takes the overlap.
  const int middle = swatch.left + (swatch.right - swatch.left) / 2;
  FillSolidRect(dc, RECT{swatch.left, swatch.top, middle + 1, swatch.bottom + 1}, source);
  FillSolidRect(dc, RECT{middle, swatch.top, swatch.right + 1, swatch.bottom + 1}, shifted);
  int left = row.left + GetColumnWidth(0);
  for (int column = 1; column <= kAmountColumns; ++column) {
    const int width = GetColumnWidth(column);
    const RECT cell{left, row.top, left + width - 1, row.bottom};
    DrawTextInColour(dc, ColorShiftAmountText(*entry, column).GetString(), cell,
                     reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), DT_RIGHT | DT_VCENTER | DT_SINGLELINE, text);
    left += width;
  }
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
}

// Does nothing once attached, so both WM_CREATE and SetupTipsAndHeader may call it. The second
// covers a list whose window existed before this class took it over and so never saw WM_CREATE
// here.
void CColorShiftListCtrl::AttachHeader() {
  const HWND window = GetHeaderWindow();
  if (!header.m_hWnd && window) header.SubclassWindow(window);
}

void CColorShiftListCtrl::HideTip() {
  if (tipTimer) KillTimer(kTipTimer);
  tipTimer = 0;
  // Forgets the last position, so that the next move over a swatch shows the tip again, even at
  // the same place.
  tipTop = -1;
  if (!tip.m_hWnd) return;
  TTTOOLINFOW tool = TipTool(m_hWnd, nullptr);
  tip.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void CColorShiftListCtrl::OnMouseMove(POINT point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int row = HitTest(&hit);
  const RECT swatch = row >= 0 ? SwatchRect(row) : RECT{};
  const auto* entry = row >= 0 ? reinterpret_cast<const ColorShiftEntry*>(GetItemData(row)) : nullptr;
  if (!entry || !showTips || !tip.m_hWnd || !::PtInRect(&swatch, point)) return HideTip();
  // Four fifths across and three quarters down the swatch: from 1 to 101 across and 21 to 35 down,
  // the anchor is (81, 31).
  POINT anchor{swatch.left + (swatch.right - swatch.left) * 4 / 5, swatch.top + (swatch.bottom - swatch.top) * 3 / 4};
  // Rows differ in their anchor height, so an equal one means the tip is already up there, and the
  // messages are not repeated for each small move.
  if (tipTop == anchor.y) return;
  CString text = ColorShiftTipText(*entry);
  TTTOOLINFOW tool = TipTool(m_hWnd, const_cast<LPWSTR>(text.GetString()));
  // Text and position are set before the tip is activated, so that it does not first appear with
  // old ones.
  tip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  ::ClientToScreen(m_hWnd, &anchor);
  tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(anchor.x, anchor.y));
  tip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  ::ScreenToClient(m_hWnd, &anchor);
  tipTop = anchor.y;
  // When the pointer leaves the list no further move arrives, so a timer checks for it and the tip
  // may stay for about a second.
  if (!tipTimer) tipTimer = SetTimer(kTipTimer, kTipPeriodMs, nullptr);
}

BOOL CColorShiftListCtrl::EraseBackground(HDC dc) {
  const int top = GetTopIndex(), count = GetItemCount();
  // Rows paint their own background in DrawItem, so they are cut out of the erased area to avoid
  // flicker.
  for (int row = top; row < count && row < top + GetCountPerPage(); ++row) {
    RECT r{};
    GetItemRect(row, &r, LVIR_BOUNDS);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  FillSolidRect(dc, RECT{0, 0, client.right + 1, client.bottom + 1},
                theThemeManager.GetColorScheme(useScheme)->clrWindow);
  // Removes the exclusions, or later drawing in this device context would skip the rows.
  SelectClipRgn(dc, nullptr);
  return TRUE;
}

LRESULT CColorShiftListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      // The base class runs first because it creates the list; -1 means creation failed and there
      // is nothing to attach to.
      if (result != -1) {
        InstallThemeScrollBars(m_hWnd, 0);
        AttachHeader();
      }
      return result;
    }
    case WM_SIZE: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      int others = 0;
      for (int column = 1; column <= 4; ++column) others += GetColumnWidth(column);
      // The swatch column takes what the others leave: a client width of 300 with 180 in the
      // others gives it 120.
      SetColumnWidth(0, static_cast<short>(client.right - others));
      return result;
    }
    case WM_ERASEBKGND: return EraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_MOUSEMOVE: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      OnMouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return result;
    }
    case WM_MOUSEWHEEL:
      if (!forwardWheel) break;
      ::SendMessageW(::GetParent(m_hWnd), message, wParam, lParam);
      return TRUE;
    case WM_TIMER: {
      // Other timers belong to the list control and must reach it.
      if (wParam != kTipTimer) break;
      POINT cursor{};
      ::GetCursorPos(&cursor);
      ::ScreenToClient(m_hWnd, &cursor);
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      if (!::PtInRect(&client, cursor)) HideTip();
      return 0;
    }
    case WM_KILLFOCUS: HideTip(); break;
    case WM_DESTROY:
      // Done while the window still exists, since the timer and the tip's tool are tied to it.
      HideTip();
      if (tip.m_hWnd) tip.DestroyWindow();
      break;
    default: break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}

int AddColorItem(CColorShiftListCtrl& list, const wchar_t* text, ColorShiftEntry* entry) {
  const int row = list.InsertItem(list.GetItemCount(), text);
  // Uses the row InsertItem reports, which can differ from the one asked for in a sorted list. A
  // negative row means nothing was inserted.
  if (row >= 0) list.SetItemData(row, reinterpret_cast<DWORD_PTR>(entry));
  return row;
}

// Only the selected bit is in the mask, so the focused row does not change.
void SelectItem(CColorShiftListCtrl& list, int row) { list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED); }

void SetupTipsAndHeader(CColorShiftListCtrl& list) {
  list.AttachHeader();
  if (!list.tip.m_hWnd && list.showTips) {
    list.tip.Create(&list, TTS_BALLOON);
    TTTOOLINFOW tool = TipTool(list.m_hWnd, const_cast<LPWSTR>(L""));
    list.tip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Tooltips break lines at a newline only when a maximum width is set, and the tip's text has
    // two lines.
    list.tip.SetMaxTipWidth(kMaxTipWidth);
  }
  if (!list.useScheme || !list.header.m_hWnd) return;
  for (int i = 0; i < list.header.GetItemCount(); ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    // The present format is read first, so that adding the owner-draw bit keeps the column's
    // alignment. Without that bit the header would not call DrawItem.
    list.header.GetItem(i, &item);
    item.fmt |= HDF_OWNERDRAW;
    list.header.SetItem(i, &item);
  }
}
