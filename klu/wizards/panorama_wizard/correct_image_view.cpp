// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/correct_image_view.h"

#include <algorithm>
#include <cstdlib>

#include "kba/kim_drawing.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_cursor.h"
#include "klu/wizards/panorama_wizard/panorama_view.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Shows one photo in a scrolling child window and lets the user place and drag points on it.
// Points are kept in preview pixels; OriginX, OriginY and zoom turn them into client positions,
// and the mouse handlers apply the inverse. A change of zoom or size ends in UpdateScrollBars,
// which sets the view size that origins and scroll limits are computed from. Mouse actions and
// vertical scrolling are reported with SendMessageW to the parent, which Create stores.
constexpr wchar_t kClassName[] = L"KLU_PANORAMA_CORRECT_IMAGE";
constexpr COLORREF kSelectedOuter = RGB(255, 0, 0);
// A dragged point stays this far inside the photo.
constexpr int kDragInset = 6;

constexpr COLORREF kInner[kCorrectMaxPoints] = {
    RGB(128, 0, 0),   RGB(0, 128, 0), RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128),
    RGB(255, 0, 0),   RGB(0, 255, 0), RGB(255, 255, 0), RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255)};
constexpr COLORREF kGrey = RGB(192, 192, 192), kBlack = RGB(0, 0, 0);
constexpr COLORREF kOuter[kCorrectMaxPoints] = {kGrey, kGrey, kBlack, kGrey, kGrey, kGrey,
                                                kBlack, kBlack, kBlack, kGrey, kBlack, kBlack};

}  // namespace

COLORREF CorrectMarkerInner(int i) { return kInner[i]; }
COLORREF CorrectMarkerOuter(int i) { return kOuter[i]; }

CCorrectImage::~CCorrectImage() = default;

// Only the handles are stored and the destructor frees nothing, so both images must outlive their
// use here. A count above 12 is cut to 12, a negative one becomes 0. The selection and drag are
// dropped because their indices belong to the old points. Nothing is repainted or rescaled until
// UpdateScrollBars next runs.
void CCorrectImage::SetImage(HIMAGE preview, HIMAGE work, int previewWidth, int previewHeight, const float (*from)[2],
                             int count) {
  previewImage = preview, workImage = work;
  width = previewWidth, height = previewHeight;
  pointCount = std::clamp(count, 0, kCorrectMaxPoints);
  std::copy(&from[0][0], &from[0][0] + 2 * pointCount, &points[0][0]);
  selected = dragged = -1;
}

BOOL CCorrectImage::Create(CWnd* dialog, HWND placeholder, int view) {
  if (dialog == nullptr || placeholder == nullptr || !RegisterControlClass(kClassName, 0)) return FALSE;
  RECT rect{};
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  parent = dialog;
  viewIndex = view;
  if (!CreateEx(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, rect.left,
                rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog->m_hWnd, nullptr)) {
    return FALSE;
  }
  OnSize();
  return TRUE;
}

// ---- Geometry ----

int CCorrectImage::OriginX() const {
  // Spare room is halved to centre a small photo: viewWidth 400, margin 8 and a photo 200 wide at
  // zoom 1 give (400 - 16 - 200) / 2 + 8 = 100. A larger photo starts at margin - scrollX.
  return std::max(0, viewWidth - 2 * margin - static_cast<int>(width * zoom)) / 2 + margin - scrollX;
}

int CCorrectImage::OriginY() const {
  return std::max(0, viewHeight - 2 * margin - static_cast<int>(height * zoom)) / 2 + margin - scrollY;
}

// About 4 photo pixels, cut to whole screen pixels: 4 at zoom 1, 6 at zoom 1.5, 0 below zoom 0.25.
int CCorrectImage::MarkerHalf() const { return static_cast<int>(8 * zoom) / 2; }

RECT CCorrectImage::MarkerRect(int i) const {
  const int x = OriginX() + static_cast<int>(points[i][0] * zoom);
  const int y = OriginY() + static_cast<int>(points[i][1] * zoom);
  const int h = MarkerHalf();
  return RECT{x - h, y - h, x + h, y + h};
}

// The edges count as inside, so even a marker of half size 0 can be hit in a 3 by 3 square. Where
// markers overlap, the lowest index wins.
int CCorrectImage::HitPoint(POINT client) const {
  for (int i = 0; i < pointCount; ++i) {
    RECT marker = MarkerRect(i);
    ::InflateRect(&marker, 1, 1);
    if (client.x >= marker.left && client.x <= marker.right && client.y >= marker.top && client.y <= marker.bottom) {
      return i;
    }
  }
  return -1;
}

bool CCorrectImage::CanAddAt(float x, float y) const {
  // MarkerHalf is in screen pixels and is divided back to photo pixels; at zoom 2 this gives 8 / 2
  // + 2 = 6.
  const float inset = MarkerHalf() / zoom + 2;
  return x >= inset && y >= inset && x <= width - inset && y <= height - inset;
}

// ---- Points ----

void CCorrectImage::InvalidateMarker(int i) {
  if (m_hWnd == nullptr) return;
  RECT area = MarkerRect(i);
  ::InflateRect(&area, 2, 2);
  ::InvalidateRect(m_hWnd, &area, FALSE);
}

bool CCorrectImage::AppendPoint(float x, float y) {
  if (pointCount >= kCorrectMaxPoints) return false;
  points[pointCount][0] = x, points[pointCount][1] = y;
  InvalidateMarker(pointCount++);
  return true;
}

void CCorrectImage::RemovePoint(int index) {
  if (index < 0 || index >= pointCount) return;
  // Later points move down one place: removing point 1 of 5 copies floats 4 to 9 onto 2 to 7.
  // Their colours go by index, so the whole window is repainted.
  std::copy(&points[0][0] + 2 * (index + 1), &points[0][0] + 2 * pointCount, &points[0][0] + 2 * index);
  --pointCount;
  selected = -1;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCorrectImage::RemoveAllPoints() {
  pointCount = 0;
  selected = -1;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The outer frame's colour depends on selected, so the old marker is invalidated before the change
// and the new one after it. An index outside the points just clears the highlight.
void CCorrectImage::Select(int index) {
  if (selected >= 0 && selected < pointCount) InvalidateMarker(selected);
  selected = index;
  if (selected >= 0 && selected < pointCount) InvalidateMarker(selected);
}

// ---- Zoom and scrolling ----

void CCorrectImage::ZoomIn() {
  // The limit is tested before the step, so zoom can pass it: from 1 it climbs to 7.59, then
  // 11.39, and stops there.
  if (zoom < 10) zoom *= 1.5f;
  fitMode = 0;
  UpdateScrollBars();
}

void CCorrectImage::ZoomOut() {
  if (zoom > 0.25f) zoom /= 1.5f;
  fitMode = 0;
  UpdateScrollBars();
}

// The value must be above 0, as the mouse mapping divides by zoom.
void CCorrectImage::ZoomTo(float value) {
  zoom = value;
  fitMode = 0;
  UpdateScrollBars();
}

void CCorrectImage::ZoomToFit() {
  if (width > 0 && height > 0) {
    // The smaller ratio makes both sides fit: a 416 by 316 client and an 800 by 400 photo with
    // margin 8 give min(0.5, 0.75) = 0.5. The size without scroll bars is used because none is
    // needed then.
    zoom = std::min(static_cast<float>(clientWidth - 2 * margin) / width,
                    static_cast<float>(clientHeight - 2 * margin) / height);
  }
  fitMode = 1;
  UpdateScrollBars();
}

int CCorrectImage::MaxScrollX() const {
  return std::max(0, static_cast<int>(width * zoom) + 2 * margin - viewWidth);
}

int CCorrectImage::MaxScrollY() const {
  return std::max(0, static_cast<int>(height * zoom) + 2 * margin - viewHeight);
}

void CCorrectImage::UpdateScrollBars() {
  if (m_hWnd == nullptr) return;
  const int contentW = static_cast<int>(width * zoom) + 2 * margin;
  const int contentH = static_cast<int>(height * zoom) + 2 * margin;
  int w = clientWidth, h = clientHeight;
  bool needH = contentW > w;
  if (needH) h -= ::GetSystemMetrics(SM_CYHSCROLL);
  const bool needV = contentH > h;
  if (needV) w -= ::GetSystemMetrics(SM_CXVSCROLL);
  // A vertical bar narrows the view and can make the horizontal one necessary too: with 17-pixel
  // bars, a 400 by 300 client and 390 by 310 content, w drops to 383, so both are shown.
  if (needV && !needH && contentW > w) {
    needH = true;
    h -= ::GetSystemMetrics(SM_CYHSCROLL);
  }
  // Must come before the clamps, since MaxScrollX and MaxScrollY read the view size.
  viewWidth = w, viewHeight = h;
  scrollX = std::clamp(scrollX, 0, MaxScrollX());
  scrollY = std::clamp(scrollY, 0, MaxScrollY());
  const auto setBar = [this](int bar, bool needed, int content, int page, int position) {
    ::ShowScrollBar(m_hWnd, bar, needed ? TRUE : FALSE);
    if (!needed) return;
    // Windows lets the thumb reach nMax - nPage + 1, here content - page, which equals the largest
    // scroll position: 1000 - 400 = 600.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, content - 1, static_cast<UINT>(page),
                    position, 0};
    ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
  };
  setBar(SB_HORZ, needH, contentW, w, scrollX);
  setBar(SB_VERT, needV, contentH, h, scrollY);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCorrectImage::ScrollTo(int x, int y) {
  ScrollAxis(SB_HORZ, x);
  ScrollAxis(SB_VERT, y);
}

void CCorrectImage::ScrollAxis(int bar, int position) {
  const bool horizontal = bar == SB_HORZ;
  int* current = horizontal ? &scrollX : &scrollY;
  const int target = std::clamp(position, 0, horizontal ? MaxScrollX() : MaxScrollY());
  const int delta = target - *current;
  // Stops here when nothing moves, so a dialog that answers the notification by scrolling this
  // view to the same position starts no loop.
  if (delta == 0) return;
  *current = target;
  ::SetScrollPos(m_hWnd, bar, target, TRUE);
  const int size = horizontal ? viewWidth : viewHeight;
  if (std::abs(delta) <= size / 4) {
    ::ScrollWindowEx(m_hWnd, horizontal ? -delta : 0, horizontal ? 0 : -delta, nullptr, nullptr, nullptr, nullptr,
                     SW_INVALIDATE);
  } else {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  if (!horizontal) ::SendMessageW(parent->m_hWnd, kCorrectScrolledY, target, viewIndex);
}

void CCorrectImage::OnScroll(int bar, int code) {
  const bool horizontal = bar == SB_HORZ;
  const int page = horizontal ? viewWidth : viewHeight;
  ScrollAxis(bar, ScrollRequestTarget(m_hWnd, bar, code, horizontal ? scrollX : scrollY, page / 10, page));
}

void CCorrectImage::OnSize() {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // Taken from the window rectangle, which scroll bars don't change, less the client edge.
  // UpdateScrollBars needs the size without bars, and a WM_SIZE caused by showing one then
  // measures the same.
  clientWidth = window.right - window.left - 2 * ::GetSystemMetrics(SM_CXEDGE);
  clientHeight = window.bottom - window.top - 2 * ::GetSystemMetrics(SM_CYEDGE);
  if (fitMode) {
    ZoomToFit();
  } else {
    UpdateScrollBars();
  }
}

// ---- Painting ----

void CCorrectImage::Paint(HDC dc, const RECT& update) {
  ::FillRect(dc, &update, ::GetSysColorBrush(COLOR_WINDOW));
  // Above zoom 1 the preview would be enlarged, so the work image is used if there is one. It is
  // drawn into the same rectangle, so points stay in preview pixels.
  const HIMAGE image = zoom > 1.0f && workImage != 0 ? workImage : previewImage;
  if (image != 0) {
    RECT shown{OriginX(), OriginY(), OriginX() + static_cast<int>(width * zoom),
               OriginY() + static_cast<int>(height * zoom)};
    RECT visible{};
    if (::IntersectRect(&visible, &shown, &update)) {
      KIMStretchBlt(dc, &shown, image, &visible, KIM_DRAW_VISIBLE_BANDS, SRCCOPY, 0);
    }
  }
  for (int i = 0; i < pointCount; ++i) {
    RECT inner = MarkerRect(i);
    DrawFrameRectInclusive(dc, inner, PS_SOLID, 1, kInner[i]);
    RECT outer = MarkerRect(i);
    ::InflateRect(&outer, 1, 1);
    DrawFrameRectInclusive(dc, outer, PS_SOLID, 1, i == selected ? kSelectedOuter : kOuter[i]);
  }
}

// ---- Mouse ----

void CCorrectImage::OnButtonDown(POINT client) {
  const int hit = HitPoint(client);
  const float x = (client.x - OriginX()) / zoom, y = (client.y - OriginY()) / zoom;
  if (hit >= 0) {
    ::SendMessageW(parent->m_hWnd, kCorrectSelectPoint, hit, viewIndex);
    ::SetCapture(m_hWnd);
    dragged = hit;
    // Where in the marker the mouse took hold, in whole photo pixels; OnMove subtracts it so the
    // point doesn't jump under the cursor.
    dragOffset[0] = static_cast<int>(x - points[hit][0]);
    dragOffset[1] = static_cast<int>(y - points[hit][1]);
    return;
  }
  // Checked after the marker hit, so existing points can still be dragged when 12 are held.
  if (pointCount >= kCorrectMaxPoints) {
    AppMessageBoxId(m_hWnd, kCorrectTooManyPointsText, MB_ICONINFORMATION, -1);
    return;
  }
  if (!CanAddAt(x, y) || !AppendPoint(x, y)) return;
  ::SendMessageW(parent->m_hWnd, kCorrectPointAdded, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
}

void CCorrectImage::OnMove(POINT client) {
  if (dragged < 0) return;
  InvalidateMarker(dragged);
  const float x = (client.x - OriginX()) / zoom - dragOffset[0], y = (client.y - OriginY()) / zoom - dragOffset[1];
  // std::clamp needs a lower bound not above the upper one, so the photo must be at least 12
  // pixels each way.
  points[dragged][0] = std::clamp(x, static_cast<float>(kDragInset), static_cast<float>(width - kDragInset));
  points[dragged][1] = std::clamp(y, static_cast<float>(kDragInset), static_cast<float>(height - kDragInset));
  InvalidateMarker(dragged);
}

void CCorrectImage::OnButtonUp() {
  if (dragged < 0) return;
  ::ReleaseCapture();
  const int index = dragged;
  // Cleared before the message, so the dialog's handler finds no drag under way.
  dragged = -1;
  ::SendMessageW(parent->m_hWnd, kCorrectPointDragged, index, viewIndex);
}

bool CCorrectImage::OnSetCursor() {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  const float x = (point.x - OriginX()) / zoom, y = (point.y - OriginY()) / zoom;
  if (HitPoint(point) >= 0 || !CanAddAt(x, y)) return false;
  ::SetCursor(LoadLanguageCursor(kCorrectAddCursor, IDC_CROSS));
  return true;
}

LRESULT CCorrectImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      const HDC dc = ::BeginPaint(m_hWnd, &ps);
      if (dc != nullptr) Paint(dc, ps.rcPaint);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      Paint(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: OnButtonDown(point); return 0;
    case WM_MOUSEMOVE: OnMove(point); return 0;
    case WM_LBUTTONUP: OnButtonUp(); return 0;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL:
      // One message scrolls a tenth of the view, whatever the delta's size: 30 for a viewHeight of
      // 300.
      ScrollAxis(SB_VERT, scrollY + (GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 1 : -1) * viewHeight / 10);
      return 0;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_SIZE: {
      const LRESULT handled = CWnd::WindowProc(message, wParam, lParam);
      OnSize();
      return handled;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
