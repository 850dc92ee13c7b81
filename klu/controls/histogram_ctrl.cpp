// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/histogram_ctrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "klu/utils/gdi_drawing.h"
#include "klu/utils/histogram.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

// Draws an image's histogram in columns and reports figures for the level or range under the
// mouse. SetImage fills the count and cumulative tables, SetChannel points current at one of them,
// and both call UpdateScale for the factor that DrawItem applies. Mouse moves and presses update
// hovered, anchor and selection and are passed to the parent, which can ask GetLevelInfo for the
// numbers.
constexpr int kSelectable = 0x10;
// The same bit as kSelectable, but in another field: this one is tested in channel selectors, the
// other in layout.
constexpr int kCumulative = 0x10;

// The index of a channel's tables: luminance, red, green, blue.
int TableIndex(int selector) {
  switch (selector & ~kCumulative) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return -1;
  }
}

// Sign extension matters during a captured drag, when x can be negative left of the control.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

CHistogramCtrl::CHistogramCtrl() : background(GetSysColor(COLOR_BTNFACE)) {}

double* CHistogramCtrl::GetChannelTable(int selector) {
  // The low bits pick the channel and 0x10 the kind of table: 0x12 gives the cumulative table of
  // green, 2 its counts. A selector such as 3 names no single channel and gives null.
  const int index = TableIndex(selector);
  if (index < 0 || (selector & ~(kCumulative | 0x7)) != 0) return nullptr;
  return (selector & kCumulative) ? cumulative[index] : counts[index];
}

void CHistogramCtrl::SetImage(HIMAGE newImage, HIMAGE newMask) {
  // Everything is reset first, so a null image or an unsupported depth leaves an empty histogram.
  // The handles are only stored, and current stays valid because the tables are members cleared in
  // place.
  image = mask = 0;
  std::fill(std::begin(maxima), std::end(maxima), 0.0);
  imageWidth = imageHeight = 0;
  pixelCount = 0;
  scale = 1.0;
  std::memset(counts, 0, sizeof counts);
  std::memset(cumulative, 0, sizeof cumulative);
  const int depth = newImage ? KIMbpp(newImage) : 0;
  if (depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 48) {
    image = newImage;
    // A mask of any depth but 8 is ignored, and the whole image is counted.
    mask = newMask && KIMbpp(newMask) == 8 ? newMask : 0;
    imageWidth = KIMWidth(newImage);
    imageHeight = KIMHeight(newImage);
    ComputeHistogram(image, mask, counts[0], counts[1], counts[2], counts[3], &pixelCount);
    for (int i = 0; i < 4; ++i) {
      // The conversion to percentages works in place, so it is given a copy and the counts stay
      // intact for the statistics.
      std::copy(std::begin(counts[i]), std::end(counts[i]), cumulative[i]);
      HistogramToCumulativePercent(cumulative[i], pixelCount);
      maxima[i] = HistogramMaximum(counts[i]);
    }
  }
  UpdateScale();
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
  }
}

void CHistogramCtrl::SetChannel(int selector) {
  channel = static_cast<BYTE>(selector);
  current = GetChannelTable(channel);
  UpdateScale();
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
  }
}

void CHistogramCtrl::UpdateScale() {
  scale = 1.0;
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const double h = client.bottom;
  if (channel & kCumulative) {
    // Cumulative values run up to 100 percent, so a control 200 pixels high gets 2 pixels per
    // percent.
    scale = h / 100.0;
    return;
  }
  double* table = image ? GetChannelTable(channel) : nullptr;
  // The step is the count that fills the full height; DrawItem cuts off columns that go beyond it.
  scale = h / HistogramScaleStep(table, HistogramMean(table, pixelCount));
}

void CHistogramCtrl::GetStatistics(double* mean, double* stdDev, unsigned* median, unsigned* pixels, unsigned* levels) {
  // The flag is stripped so that the figures come from the plain counts even while the cumulative
  // curve is shown. Only the median needs the cumulative table. Each output pointer may be null.
  const int shown = channel & ~kCumulative;
  double* table = image ? GetChannelTable(shown) : nullptr;
  double* cumulated = image ? GetChannelTable(shown | kCumulative) : nullptr;
  const double m = HistogramMean(table, pixelCount);
  if (mean) *mean = m;
  if (stdDev) *stdDev = HistogramStdDev(table, m, pixelCount);
  if (median) *median = static_cast<unsigned>(HistogramMedian(cumulated));
  if (pixels) *pixels = static_cast<unsigned>(pixelCount);
  if (levels) *levels = static_cast<unsigned>(HistogramLevelCount(table));
}

void CHistogramCtrl::GetLevelInfo(int* level, int* levelEnd, unsigned* count, double* percent) {
  // An end of -1 tells the caller that the figures are for a single level, not a range.
  if (levelEnd) *levelEnd = -1;
  const int shown = channel & ~kCumulative;
  double* table = image ? GetChannelTable(shown) : nullptr;
  double* cumulated = image ? GetChannelTable(shown | kCumulative) : nullptr;
  if (!table) {
    if (level) *level = hovered;
    if (count) *count = 0;
    if (percent) *percent = 0;
    return;
  }
  if (!selecting) {
    if (level) *level = hovered;
    if (count) *count = static_cast<unsigned>(table[hovered]);
    // For a single level the percentage is cumulative, whereas for a range it is the share of that
    // range alone.
    if (percent) *percent = cumulated[hovered];
    return;
  }
  // The drag may run either way, and anchor is a raw pixel, so both ends are ordered and then
  // limited to the table.
  const int lo = std::clamp(std::min(hovered, anchor), 0, 255), hi = std::clamp(std::max(hovered, anchor), 0, 255);
  unsigned sum = 0;
  double exact = 0;
  for (int i = lo; i <= hi; ++i) {
    sum += static_cast<unsigned>(table[i]);
    exact += table[i];
  }
  if (level) *level = lo;
  if (levelEnd) *levelEnd = hi;
  if (count) *count = sum;
  // Uses the sum that kept its fractions: 50 out of 200 pixels give 25.
  if (percent) *percent = std::min(100.0, exact / pixelCount * 100);
}

int CHistogramCtrl::ColumnLevel(int column, int width) const {
  switch (layout & ~kSelectable) {
    case 0: return column;
    case 1: return column * 2;
    default: {
      const float step = 256.0f / static_cast<float>(width);
      // The cap is needed because rounding can pass the last level: at a width of 512 the step is
      // 0.5, and column 511 gives 255.5 + 0.5 = 256.
      return std::min(255, static_cast<int>(static_cast<float>(column) * step + 0.5f));
    }
  }
}

void CHistogramCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  // Redraws for a mere focus or pressed state are skipped, as nothing drawn here depends on them.
  if (!current || !(draw->itemAction & ODA_DRAWENTIRE)) return;
  const HDC dc = draw->hDC;
  const RECT& r = draw->rcItem;
  const int h = std::abs(r.bottom - r.top);
  const int kind = layout & ~kSelectable;
  const int columns = kind == 0 ? 256 : kind == 1 ? 128 : std::abs(r.right - r.left);
  const HPEN face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (int i = 0; i < columns; ++i) {
    double v = current[ColumnLevel(i, columns)] * scale;
    // A level with few pixels still gets a column one pixel high instead of vanishing.
    if (v > 0 && v < 1) v = 1;
    const int height = std::min(static_cast<int>(v), h);
    const bool inside = selecting && i >= selection.left && i <= selection.right;
    if (selecting) {
      // During a selection the part above the column is painted too, because a drag invalidates
      // without erasing. Selected columns appear inverted, white on black.
      SelectObject(dc, inside ? GetStockObject(BLACK_PEN) : face);
      Rectangle(dc, r.left + i, r.top, r.left + i + 1, r.bottom - height);
    }
    SelectObject(dc, GetStockObject(inside ? WHITE_PEN : BLACK_PEN));
    Rectangle(dc, r.left + i, r.bottom + 1, r.left + i + 1, r.bottom - height);
  }
  SelectObject(dc, GetStockObject(NULL_PEN));
  // The old objects go back first, since the face pen must not be in the DC when it is deleted.
  // The stock objects need no deletion.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(face);
}

void CHistogramCtrl::NotifyParent(UINT message, WPARAM wParam, POINT p) {
  const HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  // Converts the local copy of the point to the parent's client coordinates, so the parent can
  // treat the message as its own.
  MapWindowPoints(m_hWnd, parent, &p, 1);
  ::SendMessageW(parent, message, wParam, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

void CHistogramCtrl::OnMouseMove(POINT p) {
  // Set before the parent is told, so that a call to GetLevelInfo from its handler sees the new
  // level.
  hovered = std::clamp(static_cast<int>(p.x), 0, 255);
  NotifyParent(WM_MOUSEMOVE, 0, p);
  if (!selecting) return;
  RECT old = selection;
  // DrawItem counts the right edge as selected, while a RECT leaves it out, so the old area is
  // widened by one to repaint that column.
  old.right += 1;
  if (p.x > anchor) {
    selection.left = anchor;
    selection.right = p.x + 1;
  } else if (p.x < anchor) {
    selection.left = p.x;
    selection.right = anchor;
  }
  RECT both{};
  UnionRect(&both, &old, &selection);
  ::InvalidateRect(m_hWnd, &both, FALSE);
}

void CHistogramCtrl::OnButtonDown(POINT p, WPARAM keys) {
  if (!(layout & kSelectable)) {
    NotifyParent(WM_LBUTTONDOWN, keys, p);
    return;
  }
  ::SetCapture(m_hWnd);
  // The anchor and selecting are set before the parent is notified, so GetLevelInfo already
  // reports a range when called from there.
  anchor = p.x;
  selecting = TRUE;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  selection = RECT{p.x, client.top, p.x + 1, client.bottom};
  ::InvalidateRect(m_hWnd, &selection, FALSE);
  NotifyParent(WM_LBUTTONDOWN, 0, p);
}

void CHistogramCtrl::OnButtonUp() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // This area is invalidated with erasing, because DrawItem stops painting above the columns once
  // selecting is off and the black would remain.
  selection.right += 1;
  ::InvalidateRect(m_hWnd, &selection, TRUE);
  selecting = FALSE;
  anchor = -1;
  selection = RECT{};
}

LRESULT CHistogramCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); break;
    case WM_LBUTTONDOWN: OnButtonDown(PointOf(lParam), wParam); break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      client.right += 1;
      client.bottom += 1;
      FillSolidRect(reinterpret_cast<HDC>(wParam), client, background);
      return TRUE;
    }
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}
