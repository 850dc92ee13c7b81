// SPDX-License-Identifier: GPL-3.0-or-later
// The list's painting: the whole visible range composed off screen, one row at a time for
// single-row changes, and the thumbnails that the media context delivers for visible rows.
#include <algorithm>
#include <cmath>

#include "kba/file_previews.h"
#include "kba/image_scaling.h"
#include "kba/kim_drawing.h"
#include "kba/media_events.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"

namespace {

constexpr int kLoadingText = 31121;
constexpr int kNoPreviewText = 31127;
constexpr BYTE kUncheckedAlpha = 100;

int RoundHalf(double value) { return static_cast<int>(std::lround(value)); }

// A DC on the list's paint bitmap whose coordinates are those of `area`.
class OffscreenArea {
 public:
  OffscreenArea(HBITMAP bitmap, const RECT& area) : dc_(bitmap) {
    if (dc_.Get()) SetWindowOrgEx(dc_.Get(), area.left, area.top, nullptr);
  }
  HDC Get() const { return dc_.Get(); }
  // Copies the area to the same place of `target`.
  void CopyTo(HDC target, const RECT& area) const {
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_.Get(), area.left, area.top,
           SRCCOPY);
  }

 private:
  kp::gdi::BitmapDC dc_;
};

}  // namespace

// ---- States ----

// The off-screen bitmap that paints are composed in, kept between paints and grown to the
// rectangle's size when it is larger.
HBITMAP CExtListCtrl::PaintBitmap(HDC like, const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (paintBitmap && paintBitmapSize.cx >= width && paintBitmapSize.cy >= height) return paintBitmap;
  if (paintBitmap) DeleteObject(paintBitmap);
  paintBitmapSize = SIZE{std::max<LONG>(width, paintBitmapSize.cx), std::max<LONG>(height, paintBitmapSize.cy)};
  paintBitmap = CreateCompatibleBitmap(like, paintBitmapSize.cx, paintBitmapSize.cy);
  return paintBitmap;
}

int CExtListCtrl::GetItemVisualState(int index, BOOL selected) const {
  if (!::IsWindowEnabled(m_hWnd)) return 4;
  const bool hot = index == hotIndex;
  if (!selected) return hot ? 2 : 1;
  if (hot) return 6;
  return ::GetFocus() == m_hWnd ? 3 : 5;
}

// ---- Whole paint ----

void CExtListCtrl::OnPaint() {
  if (paintSuppressed) {
    ::ValidateRect(m_hWnd, nullptr);  // nothing changes; the next paint after the flag draws it all
    return;
  }
  if (tooltipsOff) {
    if (!scrollBarVisible) ::ShowWindow(scrollBar->m_hWnd, SW_HIDE);
    tooltipsOff = FALSE;
    UpdateToolTips();
  }
  PAINTSTRUCT ps{};
  const HDC paintDc = ::BeginPaint(m_hWnd, &ps);
  if (rows.empty()) {
    DrawBackground(paintDc);
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  // Only the part of the list area that needs painting is composed and copied.
  const RECT listArea = GetListRect();
  RECT area{};
  if (!::IntersectRect(&area, &listArea, &ps.rcPaint)) area = listArea;
  {
    const OffscreenArea buffer(PaintBitmap(paintDc, listArea), listArea);
    const HDC dc = buffer.Get() ? buffer.Get() : paintDc;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    DrawBackground(dc);
    const int last = GetLastVisibleIndex();
    OnBeginPaintItems(topIndex, last);
    for (int i = topIndex; i <= last; ++i) {
      RECT item = GetItemRect(i), shown{};
      if (!::IntersectRect(&shown, &item, &area)) continue;
      RequestThumbnail(*rows[i]);
      PaintItem(dc, i, RowSelected(i), FALSE);
    }
    OnEndPaintItems();
    RestoreDC(dc, saved);
    if (buffer.Get()) buffer.CopyTo(paintDc, area);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CExtListCtrl::RedrawItem(int index) {
  if (index < 0 || index >= GetItemCount() || !::IsWindow(m_hWnd)) return;
  const RECT r = GetItemRect(index);
  if (r.right <= r.left || r.bottom <= r.top) return;
  const HDC windowDc = ::GetDC(m_hWnd);
  if (!windowDc) return;
  {
    const OffscreenArea buffer(PaintBitmap(windowDc, r), r);
    if (buffer.Get()) {
      drawingIntoImage = TRUE;
      PaintItem(buffer.Get(), index, RowSelected(index), TRUE);
      drawingIntoImage = FALSE;
      buffer.CopyTo(windowDc, r);
    }
  }
  ::ReleaseDC(m_hWnd, windowDc);
}

void CExtListCtrl::OnNcPaint() {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  ::OffsetRect(&window, -window.left, -window.top);
  const HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  Draw3DFrame(dc, window, scheme->clrShadow, scheme->clrHighlight);
  ::ReleaseDC(m_hWnd, dc);
}

// ---- Rows ----

void CExtListCtrl::PaintItem(HDC dc, int index, BOOL selected, BOOL erase) {
  const ExtListItem* item = GetItem(index);
  if (!item) return;
  DrawItem(dc, index, selected, erase);
  if (groupMode && item->head) DrawExpandGlyph(dc, index, selected);
  if (item->icon) DrawItemIcon(dc, index);
  DrawLabel(dc, index, selected, nullptr);
  if (thumbnails || imagesWithoutMedia) DrawItemImage(dc, index);
  if (checkBoxes) DrawCheckBox(dc, index);
}

void CExtListCtrl::DrawBackground(HDC dc) {
  const int colour = ::IsWindowEnabled(m_hWnd) ? COLOR_WINDOW : COLOR_BTNFACE;
  const RECT area = GetListRect();
  const HBRUSH brush = CreateSolidBrush(theThemeManager.GetSysColor(colour, theThemeManager.GetScheme(useScheme)));
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

void CExtListCtrl::DrawItem(HDC dc, int index, BOOL selected, BOOL erase) {
  const RECT r = GetItemRect(index);
  const int state = GetItemVisualState(index, selected);
  const ExtListItem* item = GetItem(index);
  if (groupMode && item && item->level == 0) {
    const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
    GradientFillV(dc, r, OffsetColor(scheme->clrFace, -30), OffsetColor(scheme->clrFace, 30));
    DrawSolidLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, scheme->clrShadow);
    DrawSolidLine(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 1, scheme->clrHighlight);
    DrawSolidLine(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, scheme->clrHighlight);
  } else if (erase) {
    if (drawingIntoImage) {
      DrawBackground(dc);
    } else {
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
      DrawBackground(dc);
      RestoreDC(dc, saved);
    }
  }
  theThemeManager.DrawListItemBackground(dc, m_hWnd, r, state, useScheme);
  DrawFocusRect(dc, index, r);
}

void CExtListCtrl::DrawFocusRect(HDC dc, int index, const RECT& rect) {
  if (keyboard && ::GetFocus() == m_hWnd && index == current) theThemeManager.DrawListFocusRect(dc, rect, useScheme);
}

void CExtListCtrl::DrawItemText(HDC dc, const wchar_t* text, BOOL selected, BOOL enabled, const RECT& rect, BOOL bold) {
  const int state = (!enabled || !::IsWindowEnabled(m_hWnd)) ? 4 : selected ? 3 : 1;
  theThemeManager.DrawControlText(dc, text, rect, state, bold, 0, useScheme);
}

void CExtListCtrl::DrawItemLabel(HDC dc, int index, BOOL selected, BOOL enabled, const RECT* rect) {
  const ExtListItem* item = GetItem(index);
  if (!item || !item->file || item->file->IsEmpty()) return;
  const RECT r = rect ? *rect : GetTextRect(index);
  DrawItemText(dc, *item->file, selected, enabled, r, groupMode && item->level == 0);
}

void CExtListCtrl::DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect) {
  const ExtListItem* item = GetItem(index);
  if (item && item->file) DrawItemLabel(dc, index, selected, item->enabled, rect);
}

void CExtListCtrl::DrawCheckBox(HDC dc, int index) {
  const RECT r = GetCheckBoxRect(index);
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int check = GetItemCheck(index);
  int state = check == 1 ? 5 : check == 2 ? 9 : 1;
  if (!::IsWindowEnabled(m_hWnd)) state += 3;
  theThemeManager.DrawListCheckBox(dc, m_hWnd, r, state, useScheme);
}

void CExtListCtrl::DrawExpandGlyph(HDC dc, int index, BOOL /*selected*/) {
  const ExtListItem* item = GetItem(index);
  if (!item) return;
  theThemeManager.DrawTreeExpander(dc, m_hWnd, GetExpandGlyphRect(index), item->expanded ? 2 : 1, useScheme);
}

void CExtListCtrl::DrawItemIcon(HDC dc, int index) {
  const ExtListItem* item = GetItem(index);
  if (!item) return;
  const RECT r = GetIconRect(index);
  const int y = r.top + RoundHalf((rowHeight - iconSize) / 2.0);
  theThemeManager.DrawCommandIcon(dc, r.left + 2, y, static_cast<unsigned>(item->icon),
                                  item->enabled && ::IsWindowEnabled(m_hWnd), largeIcons, adjustedIcons);
}

void CExtListCtrl::DrawRowStockIcon(HDC dc, const RECT& rowRect, int iconIndex, BOOL enabled) {
  const int y = rowRect.top + RoundHalf((rowHeight - iconSize) / 2.0);
  theThemeManager.DrawStockIcon(dc, rowRect.left + 2, y, static_cast<unsigned>(iconIndex), enabled, largeIcons,
                                adjustedIcons, 255);
}

// ---- Part rectangles ----

RECT CExtListCtrl::GetExpandGlyphRect(int index) const {
  const ExtListItem* item = GetItem(index);
  if (!groupMode || !item) return RECT{};
  RECT r = GetItemRect(index);
  r.left += cellWidth * item->level;
  r.right = r.left + cellWidth;
  return r;
}

RECT CExtListCtrl::GetCheckBoxRect(int index) const {
  const ExtListItem* item = GetItem(index);
  if (!checkBoxes || !item) return RECT{};
  const RECT row = GetItemRect(index);
  const int h = rowHeight;
  const int c = groupMode ? row.left + h * item->level + h : row.left;
  return RECT{c + 3, row.top + 3, c + h - 4, row.bottom - 4};
}

RECT CExtListCtrl::GetIconRect(int index) const {
  const ExtListItem* item = GetItem(index);
  if (!item) return RECT{};
  RECT r = GetItemRect(index);
  const int h = rowHeight;
  int left = r.left + (checkBoxes ? h : 0);
  if (groupMode) left += (item->head ? h : 0) + h * item->level;
  r.left = left;
  r.right = left + h;
  return r;
}

RECT CExtListCtrl::GetTextRect(int index) const {
  const ExtListItem* item = GetItem(index);
  if (!item) return RECT{};
  RECT r = GetItemRect(index);
  const int h = rowHeight;
  if (groupMode) {
    r.left += (item->level + 1) * h;
  } else {
    r.left += (checkBoxes ? h : 0) + (item->icon ? h : 0);
  }
  r.left += 3;
  r.right -= 3;
  return r;
}

RECT CExtListCtrl::GetImageRect(int index) const {
  RECT r = GetItemRect(index);
  if (!box43) {
    ::InflateRect(&r, -3, -3);
    return r;
  }
  const int width = cellWidth, height = RoundHalf(cellWidth * 3 / 4.0);
  const int left = r.left + RoundHalf((r.right - r.left - width) / 2.0);
  const int top = r.top + RoundHalf((r.bottom - r.top - height) / 2.0);
  return RECT{left, top, left + width, top + height};
}

// ---- Thumbnails ----

void CExtListCtrl::DrawPlaceholder(HDC dc, const ExtListItem& item, const RECT& box) {
  const bool expected = item.text[0] != 0 && item.thumbnailWanted;
  wchar_t text[256]{};
  ::LoadStringW(AfxGetResourceHandle(), expected ? kLoadingText : kNoPreviewText, text, 256);
  const HGDIOBJ font = SelectObject(dc, theThemeManager.GetDialogFont());
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF colour = SetTextColor(dc, theThemeManager.GetColorScheme(useScheme)->clrGrayText);
  RECT measured = box;
  DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  const int dx = box.left + ((box.right - box.left) - (measured.right - measured.left)) / 2 - measured.left;
  const int dy = box.top + ((box.bottom - box.top) - (measured.bottom - measured.top)) / 2 - measured.top;
  ::OffsetRect(&measured, dx, dy);
  DrawTextW(dc, text, -1, &measured, DT_WORDBREAK | DT_CENTER);
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
  SelectObject(dc, font);
}

void CExtListCtrl::DrawItemImage(HDC dc, int index) {
  const ExtListItem* item = GetItem(index);
  if (!item) return;
  const RECT box = GetImageRect(index);
  if (!item->thumbnail) return DrawPlaceholder(dc, *item, box);
  const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
  const int width = KIMWidth(item->thumbnail), height = KIMHeight(item->thumbnail);
  if (boxWidth <= 0 || boxHeight <= 0 || width <= 0 || height <= 0) return;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  int drawnWidth = boxWidth, drawnHeight = boxHeight;
  if (aspect > static_cast<float>(boxWidth) / static_cast<float>(boxHeight)) {
    drawnHeight = RoundHalf(boxWidth / aspect);
  } else {
    drawnWidth = RoundHalf(boxHeight / (static_cast<float>(height) / static_cast<float>(width)));
  }
  const int insetX = RoundHalf((boxWidth - drawnWidth) * 0.5), insetY = RoundHalf((boxHeight - drawnHeight) * 0.5);
  RECT drawn{box.left + insetX, box.top + insetY, box.left + insetX + drawnWidth, box.top + insetY + drawnHeight};
  if (drawnWidth == width && drawnHeight == height && item->check == 1) {
    KIMBitBlt(dc, &drawn, item->thumbnail, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);  // scaling would copy it
  } else if (drawnWidth > 0 && drawnHeight > 0) {
    const HIMAGE scaled = KIMCreateImage(drawnWidth, drawnHeight, 24);
    if (scaled && IPLResize(item->thumbnail, scaled, drawnWidth, drawnHeight, 1, 1)) {
      if (item->check == 1) {
        KIMBitBlt(dc, &drawn, scaled, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
      } else {
        const kp::gdi::BitmapDC source(KIMGetBitmap(scaled));
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, kUncheckedAlpha, 0};
        if (source.Get()) {
          AlphaBlend(dc, drawn.left, drawn.top, drawnWidth, drawnHeight, source.Get(), 0, 0, drawnWidth, drawnHeight,
                     blend);
        }
      }
    }
    if (scaled) KIMDeleteImage(scaled);
  }
  ::InflateRect(&drawn, 1, 1);
  const HBRUSH frame = CreateSolidBrush(theThemeManager.GetColorScheme(useScheme)->clrDarkShadow);
  FrameRect(dc, &drawn, frame);
  DeleteObject(frame);
}

void CExtListCtrl::RequestThumbnail(ExtListItem& item) {
  if (!thumbnails || !item.thumbnailWanted || !mediaContext || !mediaNotify) return;
  if (item.thumbnail || item.pendingRequest || item.text[0] == 0) return;
  KdaOperation* request = cacheOnly ? KdaGetFilePreviewAsync_CacheOnlyW(mediaContext, item.text, mediaNotify)
                                    : KdaGetFilePreviewAsyncW(mediaContext, item.text, mediaNotify);
  if (!request) item.thumbnailWanted = 0;
  item.pendingRequest = request;
}

void CExtListCtrl::ReleaseThumbnail(ExtListItem& item) {
  if (item.pendingRequest) KdaNotifyCancelOperation(item.pendingRequest);
  item.pendingRequest = nullptr;
  if (item.thumbnail) KIMDeleteImage(item.thumbnail);
  item.thumbnail = 0;
}

void CExtListCtrl::EnableMediaNotifications(tagKdaContext* context, BOOL on) {
  thumbnails = on;
  if (!on) return;
  mediaContext = context;
  if (mediaNotify) {
    // Thumbnails asked for through the old handle would answer nobody once it is closed: their
    // requests are cancelled and asked again through the new handle when their items are drawn.
    for (ExtListItem* item : ItemStore()) {
      if (item->pendingRequest) KdaNotifyCancelOperation(item->pendingRequest);
      item->pendingRequest = nullptr;
    }
    KdaNotifyClose(mediaNotify);
    if (::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  mediaNotify = KdaNotifyCreateFromCallback(context, &CExtListCtrl::OnPreviewEvent, this);
}

KdaNotify* CExtListCtrl::AddFiles(tagKdaContext* context, const wchar_t* const* paths, int count) {
  for (int i = 0; i < count; ++i) ItemStore().push_back(NewExtListItem(paths[i]));
  if (groupMode) RebuildRows();
  if (::IsWindow(m_hWnd)) RecalcLayout();
  EnableMediaNotifications(context, TRUE);
  SetCurrent(0, FALSE, FALSE, FALSE);
  return mediaNotify;
}

HRESULT CExtListCtrl::OnPreviewEvent(void* user, tagKdaContext* /*context*/, int32_t event, KdaOperation* request,
                                     void* data) {
  if (event != KDA_EVENT_THUMBNAIL) return 0;
  auto* list = static_cast<CExtListCtrl*>(user);
  HIMAGE image = KdaOpaquePreview(reinterpret_cast<HIMAGE>(data));
  const auto found = std::find_if(list->rows.begin(), list->rows.end(),
                                  [request](const ExtListItem* item) { return item->pendingRequest == request; });
  if (found == list->rows.end()) {
    if (image) KIMDeleteImage(image);
    return 0;
  }
  ExtListItem& item = **found;
  item.pendingRequest = nullptr;
  if (image) {
    if (KIMbpp(image) != 24) {
      const HIMAGE copy = KimMakeTrueColor(image, -1);
      KIMDeleteImage(image);
      image = copy;
    }
    if (image) KimChangeBitmapType(image, 1);
    if (item.thumbnail) KIMDeleteImage(item.thumbnail);
    item.thumbnail = image;
  } else {
    item.thumbnailWanted = 0;
  }
  list->RedrawItem(static_cast<int>(found - list->rows.begin()));
  return 0;
}
