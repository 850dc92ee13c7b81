// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/wave_view.h"

#include <cwchar>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/user.h"

// Keeps a picture of the sound in a bitmap and copies it to the button whenever the control
// paints. The first paint makes the bitmap and asks the parent for the picture, which the parent
// draws between BeginPicture and EndPicture. The bitmap is selected into the memory context only
// while it is used; previous_ holds the object it displaced, so every selection must be undone
// before the next one begins.
CWaveView::~CWaveView() {
  if (memory_) {
    if (previous_) SelectObject(memory_, previous_);
    DeleteDC(memory_);
  }
  if (bitmap_) DeleteObject(bitmap_);
}

void CWaveView::TakeClientSize() {
  RECT client{};
  GetClientRect(&client);
  width_ = client.right - client.left;
  height_ = client.bottom - client.top;
}

bool CWaveView::EnsurePicture(HDC reference) {
  if (memory_) return true;
  TakeClientSize();
  memory_ = CreateCompatibleDC(reference);
  bitmap_ = memory_ ? CreateCompatibleBitmap(reference, width_, height_) : nullptr;
  if (!bitmap_) {
    // Without a bitmap the context goes too, so a non-null memory_ means that both exist, and a
    // later call can try again.
    if (memory_) DeleteDC(memory_);
    memory_ = nullptr;
    return false;
  }
  previous_ = SelectObject(memory_, bitmap_);
  PatBlt(memory_, 0, 0, width_, height_, BLACKNESS);
  SelectObject(memory_, previous_);
  return true;
}

void CWaveView::DrawItem(LPDRAWITEMSTRUCT item) {
  TakeClientSize();
  if (first_draw_) {
    first_draw_ = false;
    if (EnsurePicture(item->hDC)) ::PostMessageW(::GetParent(m_hWnd), WM_WAVEVIEW_REDRAW, 0, 0);
  }
  if (!memory_) return;
  previous_ = SelectObject(memory_, bitmap_);
  const RECT& r = item->rcItem;
  BitBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_, 0, 0, SRCCOPY);
  SelectObject(memory_, previous_);
  // The column is inverted on the button, not in the bitmap, so the next copy of the picture
  // erases it.
  if (marker_ > 0 && marker_ < 100) PatBlt(item->hDC, r.left + MarkerColumn(marker_), r.top, 1, r.bottom - r.top, DSTINVERT);
}

HDC CWaveView::BeginPicture() {
  // Forces a pending first paint now, so that it does not ask for another picture after this one.
  if (first_draw_) UpdateWindow();
  if (!memory_) {
    // A hidden view has not drawn yet: the picture is made for the screen.
    const HDC screen = ::GetDC(nullptr);
    const bool made = EnsurePicture(screen);
    ::ReleaseDC(nullptr, screen);
    if (!made) return nullptr;
  }
  previous_ = SelectObject(memory_, bitmap_);
  PatBlt(memory_, 0, 0, width_, height_, BLACKNESS);
  RECT frame{0, 0, width_, height_};
  DrawEdge(memory_, &frame, EDGE_SUNKEN, BF_RECT);
  return memory_;
}

void CWaveView::EndPicture() {
  if (memory_) SelectObject(memory_, previous_);
  Invalidate(FALSE);
}

void CWaveView::Annotate(const wchar_t* text, int x, int y) {
  if (!memory_ || !text) return;
  previous_ = SelectObject(memory_, bitmap_);
  const HGDIOBJ font = SelectObject(memory_, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(memory_, TRANSPARENT);
  SetTextColor(memory_, RGB(255, 255, 255));
  TextOutW(memory_, x, y, text, static_cast<int>(std::wcslen(text)));
  SelectObject(memory_, font);
  EndPicture();
}

void CWaveView::SetMarker(double percent) {
  if (percent > 0 && percent < 100) {
    if (percent < marker_) return;
    const int from = MarkerColumn(marker_), to = MarkerColumn(percent);
    marker_ = percent;
    // The strip holds both the old and the new column: at width 200, going from 25 to 30 percent
    // repaints columns 50 to 60, and the right edge 61 is exclusive.
    const RECT strip{from, 0, to + 1, height_};
    InvalidateRect(&strip, FALSE);
    return;
  }
  marker_ = percent;
  Invalidate(FALSE);
}
