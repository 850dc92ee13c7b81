// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/fonts/charmap_ctrl.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <functional>
#include <utility>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KDA_CHARMAP";
constexpr UINT kScrollBarId = 1;
// Both limits bound glyphSize when it is changed by Ctrl and the wheel. Rounded and negated, they
// make fontHeight run from -5 to -64.
constexpr double kSmallestGlyph = 5;
constexpr double kLargestGlyph = 64;

// The display font of the cells drawn or measured one after another in a DC: made anew when
// the font index changes, the one before deleted, and the DC's own font put back at the end.
class CellFonts {
 public:
  CellFonts(HDC dc, std::function<HFONT(int)> make) : dc_(dc), make_(std::move(make)) {}
  // The DC's first font goes back in before the last made font is deleted, because GDI does not
  // free a font that is still selected into a DC. The object must therefore be destroyed while the
  // DC is still valid.
  ~CellFonts() {
    if (original_) SelectObject(dc_, original_);
    if (font_) DeleteObject(font_);
  }
  CellFonts(const CellFonts&) = delete;
  CellFonts& operator=(const CellFonts&) = delete;

  // True when the font changed.
  bool Use(int index) {
    // Neighbouring cells with the same font index share one font, so groups sorted by font are
    // cheap. Cells alternating A, B, A make three fonts, since one is kept at a time.
    if (font_ && index == current_) return false;
    current_ = index;
    HFONT next = make_(index);
    HGDIOBJ previous = SelectObject(dc_, next);
    // Just the first selection returns the DC's own font; later ones return a font made here,
    // which is deleted below once the new one has replaced it.
    if (!original_) original_ = previous;
    if (font_) DeleteObject(font_);
    font_ = next;
    return true;
  }

 private:
  HDC dc_;
  std::function<HFONT(int)> make_;
  HGDIOBJ original_ = nullptr;
  HFONT font_ = nullptr;
  int current_ = -1;
};

// A COLORREF holds red in the low byte, so shifts 0, 8 and 16 give red, green and blue.
int Channel(COLORREF color, int shift) { return (color >> shift) & 0xFF; }

// 75 % of the window colour and 25 % of the highlight, each channel rounded.
COLORREF HotBackground(COLORREF window, COLORREF highlight) {
  const auto mix = [&](int shift) {
    return static_cast<int>(std::lround(0.75 * Channel(window, shift) + 0.25 * Channel(highlight, shift)));
  };
  return RGB(mix(0), mix(8), mix(16));
}

}  // namespace

CCharmapCtrl::~CCharmapCtrl() = default;

BOOL CCharmapCtrl::CreateFromControl(UINT id, CWnd* parent) {
  RECT rect{};
  // The class is registered first, so a failed registration leaves the parent's placeholder
  // untouched. The placeholder supplies the rectangle, and the new window takes over its id.
  if (!parent || !RegisterControlClass(kClassName, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS) ||
      !TakePlaceholder(parent->m_hWnd, id, &rect)) {
    return FALSE;
  }
  if (!CreateEx(0, kClassName, L"Charmap", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent->m_hWnd,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The bar is given the whole client area, but SBS_RIGHTALIGN makes it a bar of standard width at
  // the right edge. OnSize later keeps that width.
  scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN, client, this, kScrollBarId);
  // Size messages sent during CreateEx came before the bar existed, so the bar is placed and the
  // layout made here.
  OnSize();
  return TRUE;
}

// ---- Data ----

int CCharmapCtrl::SetData(const CharmapData& data) {
  ++updateDepth;
  WORD code = 0;
  std::wstring face;
  // The character is remembered by code and face name, since its cell index and font index may
  // both differ in the new data.
  const bool noted = selected >= 0 && SUCCEEDED(GetCharAt(selected, &code, &face));
  Clear();
  fonts = data.fonts;
  groups = data.groups;
  MeasureChars();
  // The layout must come before any selection: it sets cellCount, which Clear zeroed and against
  // which SetSelection checks its index.
  RecalcLayout();
  int found = -1;
  if (noted && SUCCEEDED(FindChar(code, face, &found))) {
    if (SetSelection(found) == 0) {
      EnsureVisible(found);
      Notify(kCharmapSelChange, found);
    }
  } else if (cellCount > 0) {
    // Without an earlier selection, or when its character is gone, the first cell is selected and
    // the parent told. Empty data leaves the selection at -1 and sends nothing.
    SetSelection(0);
    EnsureVisible(0);
    Notify(kCharmapSelChange, 0);
  }
  // RecalcLayout above cleared layoutPending. It is set again here if the parent, while handling
  // the notification, called something that needs a new layout.
  if (--updateDepth == 0 && layoutPending) RecalcLayout();
  return 0;
}

// Walks the groups, taking each one's size off the index. With groups of 10 and 5 cells, index 12
// is the third cell of the second group. Either output pointer may be null, and a font index
// beyond the table yields an empty face name.
HRESULT CCharmapCtrl::GetCharAt(int index, WORD* code, std::wstring* faceName) const {
  if (index < 0 || index >= cellCount) return E_INVALIDARG;
  int first = 0;
  for (const CharmapGroup& group : groups) {
    const int count = static_cast<int>(group.chars.size());
    if (index < first + count) {
      const CharmapChar& cell = group.chars[index - first];
      if (code) *code = cell.code;
      if (faceName) *faceName = cell.font < fonts.size() ? fonts[cell.font].face : std::wstring();
      return S_OK;
    }
    first += count;
  }
  return E_FAIL;
}

// Finds the face first, ignoring case, then the first cell with both that font index and the code.
// The index pointer is required and holds -1 on failure. If a face is listed twice, cells of its
// second entry are not found.
HRESULT CCharmapCtrl::FindChar(WORD code, const std::wstring& faceName, int* index) const {
  *index = -1;
  const auto font = std::find_if(fonts.begin(), fonts.end(), [&](const CharmapFont& f) {
    return f.face.size() == faceName.size() && wcsncasecmp(f.face.c_str(), faceName.c_str(), f.face.size()) == 0;
  });
  if (font == fonts.end()) return E_INVALIDARG;
  const auto fontIndex = static_cast<WORD>(font - fonts.begin());
  int cell = 0;
  for (const CharmapGroup& group : groups) {
    for (const CharmapChar& c : group.chars) {
      if (c.code == code && c.font == fontIndex) {
        *index = cell;
        return S_OK;
      }
      ++cell;
    }
  }
  return E_INVALIDARG;
}

// Drops the data and the measurements taken from it. Inside SetData the layout is left pending;
// otherwise the empty grid is laid out at once.
void CCharmapCtrl::Clear() {
  fonts.clear();
  groups.clear();
  selected = -1;
  cellCount = 0;
  widestGlyph = 0;
  tallestFont = 0;
  if (updateDepth > 0) {
    layoutPending = TRUE;
  } else {
    RecalcLayout();
  }
}

// ---- Selection ----

void CCharmapCtrl::Notify(WPARAM code, int index) {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (parent && ::IsWindow(parent)) ::SendMessageW(parent, WM_CHARMAP_NOTIFY, code, index);
}

void CCharmapCtrl::InvalidateCell(int index) {
  RECT rect{};
  if (m_hWnd && GetCellRect(index, &rect)) ::InvalidateRect(m_hWnd, &rect, TRUE);
}

// Shared by the selected and the hot cell. Returns 0 on a change, 1 when the index is already set
// and E_INVALIDARG when out of range; -1 is valid and means no cell. Callers test for 0 and not
// for SUCCEEDED, which would also accept 1.
HRESULT CCharmapCtrl::ChangeCell(int* cell, int index) {
  if (index < -1 || index >= cellCount) return E_INVALIDARG;
  if (*cell == index) return 1;
  // The old cell is invalidated while its index is still stored, the new one after the change.
  // UpdateWindow then paints both at once, by which time the field must hold the new index.
  InvalidateCell(*cell);
  *cell = index;
  InvalidateCell(index);
  if (m_hWnd) ::UpdateWindow(m_hWnd);
  return 0;
}

HRESULT CCharmapCtrl::SetSelection(int index) { return ChangeCell(&selected, index); }
HRESULT CCharmapCtrl::SetHotCell(int index) { return ChangeCell(&hot, index); }

// Unlike SetSelection, this also tells the parent, but only when the selection really changed.
// Index -1 clears the selection and is reported as -1.
void CCharmapCtrl::SelectChar(int index, BOOL scroll) {
  if (SetSelection(index) != 0) return;
  if (scroll) EnsureVisible(index);
  Notify(kCharmapSelChange, selected);
}

// ---- Measuring and layout ----

HFONT CCharmapCtrl::CreateDisplayFont(int fontIndex) const {
  LOGFONTW logical{};
  logical.lfHeight = fontHeight;
  logical.lfWeight = FW_NORMAL;
  logical.lfCharSet = DEFAULT_CHARSET;
  if (fontIndex >= 0 && static_cast<size_t>(fontIndex) < fonts.size()) {
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays terminated even when cut.
    wcsncpy(logical.lfFaceName, fonts[fontIndex].face.c_str(), LF_FACESIZE - 1);
  }
  return CreateFontIndirectW(&logical);
}

// Measures every glyph at the current fontHeight and stores the results in the cells and fonts,
// where painting reads them. It must run again whenever the data or fontHeight changes, and it
// ends in a layout because the cell size depends on it.
void CCharmapCtrl::MeasureChars() {
  widestGlyph = 0;
  tallestFont = 0;
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  {
    // The inner block makes CellFonts put the DC's font back and delete its own before DeleteDC
    // below.
    CellFonts cellFonts(dc, [this](int index) { return CreateDisplayFont(index); });
    for (CharmapGroup& group : groups) {
      for (CharmapChar& cell : group.chars) {
        if (cellFonts.Use(cell.font)) {
          TEXTMETRICW metrics{};
          GetTextMetricsW(dc, &metrics);
          if (cell.font < fonts.size()) fonts[cell.font].metrics = metrics;
          tallestFont = std::max(tallestFont, static_cast<int>(metrics.tmHeight));
        }
        // Zeroed first, so a font for which GDI cannot give ABC widths leaves the cell with width
        // 0 and not with stray values.
        ABC abc{};
        GetCharABCWidthsW(dc, cell.code, cell.code, &abc);
        cell.width = abc.abcB;
        cell.bearing = abc.abcA;
        widestGlyph = std::max(widestGlyph, abc.abcB);
      }
    }
  }
  DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  if (updateDepth > 0) {
    layoutPending = TRUE;
  } else {
    RecalcLayout();
  }
}

// The part of the client area left of the scroll bar, in client coordinates; the whole client area
// while there is no bar, and empty without a window.
RECT CCharmapCtrl::Area() const {
  RECT area{};
  if (!m_hWnd) return area;
  ::GetClientRect(m_hWnd, &area);
  if (scrollBar.m_hWnd) {
    RECT bar{};
    ::GetWindowRect(scrollBar.m_hWnd, &bar);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&bar), 2);
    area.right = bar.left;
  }
  return area;
}

// Derives the cell size, columns, group heights and cellCount from the last measurement and the
// window size. Hit testing, painting and scrolling all rely on these values, so it must follow any
// change to either.
void CCharmapCtrl::RecalcLayout() {
  layoutPending = FALSE;
  const RECT area = Area();
  const int width = std::abs(area.right - area.left);
  const int height = std::abs(area.bottom - area.top);
  cellCount = 0;
  // The added 2 leaves space around the glyph and keeps both cell sizes above zero even with no
  // data, so the divisions by them hold.
  cellWidth = static_cast<int>(widestGlyph) + 2;
  cellHeight = tallestFont + 2;
  // At least one column, even in a window narrower than a cell, since rows and positions are found
  // by dividing by columns.
  columns = std::max(1, width / cellWidth);
  int total = 0;
  for (CharmapGroup& group : groups) {
    const int cells = static_cast<int>(group.chars.size());
    // A header needs cells, a name and more than one group; otherwise its height is 0, which
    // painting takes as no header.
    group.header_height =
        cells > 0 && groups.size() > 1 && !group.name.empty() ? theThemeManager.GetDialogFontHeight() + 6 : 0;
    // Rounds up: 23 cells in 10 columns give (23 + 9) / 10 = 3 rows.
    group.rows = (cells + columns - 1) / columns;
    group.height = group.rows * cellHeight + group.header_height;
    cellCount += cells;
    total += group.height;
  }
  if (scrollBar.m_hWnd) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = total;
    info.nPage = static_cast<UINT>(height);
    // The old position is passed back in, and the bar itself pulls it into the new range if the
    // content has become shorter.
    info.nPos = scrollBar.GetScrollPos();
    scrollBar.SetScrollInfo(&info);
    scrollBar.EnableWindow(height < total);
  }
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CCharmapCtrl::GetScrollPosition() const { return scrollBar.m_hWnd ? scrollBar.GetScrollPos() : 0; }

// Gives the cell in client coordinates, with the scroll position already taken off, so it may lie
// outside the window. For -1 or an index past the end it returns FALSE and an empty rectangle,
// which lets InvalidateCell ignore "no cell".
BOOL CCharmapCtrl::GetCellRect(int index, RECT* rect) const {
  *rect = RECT{};
  int top = -GetScrollPosition();
  int first = 0;
  for (const CharmapGroup& group : groups) {
    const int cells = static_cast<int>(group.chars.size());
    if (index >= first && index < first + cells) {
      const int r = index - first;
      const int left = (r % columns) * cellWidth;
      const int cellTop = top + group.header_height + (r / columns) * cellHeight;
      *rect = RECT{left, cellTop, left + cellWidth, cellTop + cellHeight};
      return TRUE;
    }
    first += cells;
    top += group.height;
  }
  return FALSE;
}

int CCharmapCtrl::HitTest(int x, int y) const {
  // Works in content coordinates, where the first group starts at 0, by adding the scroll position
  // to y.
  const int shifted = y + GetScrollPosition();
  const int column_x = x + 1;
  int top = 0;
  int first = 0;
  for (const CharmapGroup& group : groups) {
    const int cells = static_cast<int>(group.chars.size());
    if (shifted >= top && shifted < top + group.height) {
      // A point past the last column is no cell (not the first cell of the next row).
      if (column_x < 0 || column_x >= columns * cellWidth || shifted < top + group.header_height) return -1;
      const int r = column_x / cellWidth + columns * ((shifted - top - group.header_height) / cellHeight);
      // The last row may be partly filled: with 23 cells in 10 columns, position 25 lies in the
      // third row but is no cell.
      return r < cells ? first + r : -1;
    }
    top += group.height;
    first += cells;
  }
  return -1;
}

// Scrolls by the least amount that brings the cell in. In an area 200 high, a cell ending at 220
// scrolls by 20 and one starting at -30 scrolls by -30.
void CCharmapCtrl::EnsureVisible(int index) {
  RECT cell{};
  if (!GetCellRect(index, &cell)) return;
  const RECT area = Area();
  if (cell.top < area.top) {
    ScrollTo(cell.top - area.top, TRUE);
  } else if (cell.bottom > area.bottom) {
    ScrollTo(cell.bottom - area.bottom, TRUE);
  }
}

void CCharmapCtrl::ScrollTo(int position, BOOL relative) {
  if (!scrollBar.m_hWnd) return;
  const int old = scrollBar.GetScrollPos();
  scrollBar.SetScrollPos(relative ? old + position : position);
  // The position is read back because the bar limits it to its range. The window content moves by
  // the distance really covered, and not at all when the bar was already at its end.
  const int now = scrollBar.GetScrollPos();
  if (now != old) {
    const RECT area = Area();
    ::ScrollWindowEx(m_hWnd, 0, old - now, &area, &area, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
  }
}

// ---- Painting ----

void CCharmapCtrl::OnPaint() {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  PaintGroups(dc);
  ::EndPaint(m_hWnd, &ps);
}

void CCharmapCtrl::PaintGroups(HDC dc) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(FALSE);
  const COLORREF hotBack = HotBackground(scheme->clrWindow, scheme->clrSelection);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, scheme->clrWindowText);
  SetBkColor(dc, scheme->clrWindow);
  RECT paint{};
  // With an empty clip box the whole area is painted.
  if (GetClipBox(dc, &paint) == NULLREGION || IsRectEmpty(&paint)) paint = Area();
  CellFonts cellFonts(dc, [this](int fontIndex) { return CreateDisplayFont(fontIndex); });
  int top = -GetScrollPosition();
  int index = 0;
  const int rowWidth = columns * cellWidth;
  for (const CharmapGroup& group : groups) {
    if (top >= paint.bottom) break;
    if (top + group.height <= paint.top) {
      top += group.height;
      // Skipped groups still advance index, which counts cells across all groups and is compared
      // with selected and hot.
      index += static_cast<int>(group.chars.size());
      continue;
    }
    if (group.header_height > 0) {
      RECT header{0, top, rowWidth, top + group.header_height};
      HBRUSH window = CreateSolidBrush(scheme->clrWindow);
      FillRect(dc, &header, window);
      HPEN pen = CreatePen(PS_SOLID, 1, scheme->clrDarkShadow);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      const int lineY = top + group.header_height / 2 + 2;
      MoveToEx(dc, 3, lineY, nullptr);
      LineTo(dc, rowWidth - 3, lineY);
      SelectObject(dc, oldPen);
      DeleteObject(pen);
      // The header font is put back below, so CellFonts, which still believes its last font is
      // selected, stays right for the next group.
      HGDIOBJ oldFont = SelectObject(dc, theThemeManager.GetBoldMessageFont());
      RECT name{header.left + 24, header.top + 3, header.right - 6, header.bottom - 3};
      // DT_CALCRECT shrinks the rectangle to the text. Its top and bottom are then set back to the
      // header's height so that the name can be centred vertically.
      DrawTextW(dc, group.name.c_str(), -1, &name, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT | DT_NOPREFIX);
      name.top = header.top + 3;
      name.bottom = header.bottom - 3;
      RECT gap{name.left - 6, name.top, name.right + 6, name.bottom};
      // Blanks the line for the name's width and 6 pixels on either side, so the line must be
      // drawn before it and the name after it.
      FillRect(dc, &gap, window);
      DrawTextW(dc, group.name.c_str(), -1, &name, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      SelectObject(dc, oldFont);
      DeleteObject(window);
    }
    for (size_t r = 0; r < group.chars.size(); ++r, ++index) {
      RECT cell{};
      GetCellRect(index, &cell);
      if (cell.top >= paint.bottom) {
        // Leaving the loop skips its own ++index, so the cells not visited are added here.
        // Stopping at r = 12 of 40 adds 28, which puts index at the next group's first cell.
        index += static_cast<int>(group.chars.size() - r);
        break;
      }
      RECT meet{};
      if (!IntersectRect(&meet, &cell, &paint)) continue;
      const CharmapChar& c = group.chars[r];
      cellFonts.Use(c.font);
      const bool isSelected = index == selected;
      // A cell both selected and hot is shown as selected.
      SetBkColor(dc, isSelected ? scheme->clrSelection : index == hot ? hotBack : scheme->clrWindow);
      SetTextColor(dc, isSelected ? scheme->clrSelectionText : scheme->clrWindowText);
      const LONG tmHeight = c.font < fonts.size() ? fonts[c.font].metrics.tmHeight : 0;
      const int x = cell.left + static_cast<int>(std::floor((cellWidth - c.bearing - static_cast<LONG>(c.width)) / 2.0));
      const int y = cell.top + (cellHeight - tmHeight) / 2;
      const wchar_t text = static_cast<wchar_t>(c.code);
      // ETO_OPAQUE fills the whole cell with the background colour along with the glyph, which is
      // why the erase handler can leave cells out.
      ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &cell, &text, 1, nullptr);
    }
    top += group.height;
  }
}

// Erases just what PaintGroups will not cover, to avoid flicker: headers and cells are cut out of
// the clip region before the fill.
void CCharmapCtrl::OnEraseBkgnd(HDC dc) {
  const RECT area = Area();
  int top = -GetScrollPosition();
  for (const CharmapGroup& group : groups) {
    if (top >= area.bottom) break;
    const int cells = static_cast<int>(group.chars.size());
    const int fullRows = cells / columns;
    ExcludeClipRect(dc, 0, top, columns * cellWidth, top + group.header_height + fullRows * cellHeight);
    // The last, partial row is excluded separately. With 23 cells in 10 columns, two full rows and
    // then three cells are left out, and the rest of the third row is erased.
    const int rest = cells % columns;
    if (rest > 0) {
      const int rowTop = top + group.header_height + fullRows * cellHeight;
      ExcludeClipRect(dc, 0, rowTop, rest * cellWidth, rowTop + cellHeight);
    }
    top += group.height;
  }
  HBRUSH window = CreateSolidBrush(theThemeManager.GetColorScheme(FALSE)->clrWindow);
  FillRect(dc, &area, window);
  DeleteObject(window);
  // Removes the exclusions, so whoever uses this DC next can draw in the cells again.
  SelectClipRgn(dc, nullptr);
}

// ---- Input ----

void CCharmapCtrl::OnVScroll(UINT code) {
  // Using the bar drops any part of a wheel step still waiting.
  wheelRemainder = 0;
  const RECT area = Area();
  const int page = std::abs(area.bottom - area.top);
  switch (code) {
    case SB_LINEUP: ScrollTo(-cellHeight, TRUE); break;
    case SB_LINEDOWN: ScrollTo(cellHeight, TRUE); break;
    case SB_PAGEUP: ScrollTo(-page, TRUE); break;
    case SB_PAGEDOWN: ScrollTo(page, TRUE); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      // The full track position is asked for because the scroll message itself carries just 16
      // bits of it.
      scrollBar.GetScrollInfo(&info, SIF_TRACKPOS);
      ScrollTo(info.nTrackPos, FALSE);
      break;
    }
    default: break;
  }
}

void CCharmapCtrl::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  const double notches = static_cast<short>(HIWORD(wParam)) / 120.0;
  if (LOWORD(wParam) & MK_CONTROL) {
    // The size is kept as a fraction, so small steps of a fine wheel add up. Glyphs are measured
    // again only when the rounded height changes.
    glyphSize = std::clamp(glyphSize + notches, kSmallestGlyph, kLargestGlyph);
    const int height = -static_cast<int>(std::lround(glyphSize));
    if (height != fontHeight) {
      fontHeight = height;
      MeasureChars();
    }
  } else if (cellHeight > 0) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    scrollBar.GetScrollInfo(&info, SIF_ALL);
    const int lastPage = info.nPage < 2 ? 0 : static_cast<int>(info.nPage) - 1;
    // At either end, a remainder pointing further out is dropped, so turning back takes effect at
    // once. With nMax 500 and a page of 200, the last position is 500 - 199 = 301.
    if ((info.nPos <= info.nMin && wheelRemainder < 0) || (info.nPos >= info.nMax - lastPage && wheelRemainder > 0)) {
      wheelRemainder = 0;
    }
    // Turning the wheel up gives positive notches but must lower the position, hence the minus.
    wheelRemainder -= notches;
    const long pixels = std::lround(wheelRemainder * cellHeight);
    // Keeps what rounding left over, in rows. With rows 30 high, a quarter notch up is -7.5
    // pixels, rounded to -8, and leaves about +0.017 for the next turn.
    wheelRemainder -= static_cast<double>(pixels) / cellHeight;
    if (pixels != 0) ScrollTo(static_cast<int>(pixels), TRUE);
  }
  if (tracking) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &point);
    SetHotCell(HitTest(point.x, point.y));
  }
}

void CCharmapCtrl::OnMouseMove(POINT point) {
  // Windows drops the leave request once it has sent WM_MOUSELEAVE, so OnMouseLeave clears the
  // flag and the next move asks again.
  if (!tracking) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE | TME_HOVER;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = HOVER_DEFAULT;
    tracking = TrackMouseEvent(&track);
  }
  SetHotCell(HitTest(point.x, point.y));
}

void CCharmapCtrl::OnMouseLeave() {
  tracking = FALSE;
  if (hot >= 0) {
    InvalidateCell(hot);
    hot = -1;
  }
}

void CCharmapCtrl::OnSize() {
  if (scrollBar.m_hWnd) {
    // Along the client area's edge: the control's border would hide part of a bar laid at
    // the window rectangle's edge.
    RECT bar{};
    ::GetWindowRect(scrollBar.m_hWnd, &bar);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int width = bar.right - bar.left;
    ::MoveWindow(scrollBar.m_hWnd, client.right - width, 0, width, client.bottom, TRUE);
  }
  // The bar is moved first because Area, and so the number of columns, depends on its left edge. A
  // new column count can push the selected cell out of view, so it is brought back.
  RecalcLayout();
  if (selected >= 0) EnsureVisible(selected);
}

LRESULT CCharmapCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    // Returning 1 tells Windows that the background has been erased.
    case WM_ERASEBKGND: OnEraseBkgnd(reinterpret_cast<HDC>(wParam)); return 1;
    case WM_VSCROLL:
      if (reinterpret_cast<HWND>(lParam) == scrollBar.m_hWnd) OnVScroll(LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(wParam, lParam);
      break;
    case WM_MOUSEMOVE: OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_MOUSEHOVER: return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int index = HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // A click does not change the selection here; the parent is told the cell and can call
      // SelectChar. Points outside the cells send nothing.
      if (index >= 0) Notify(message == WM_LBUTTONDOWN ? kCharmapClick : kCharmapDoubleClick, index);
      return 0;
    }
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnSize();
      return result;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
