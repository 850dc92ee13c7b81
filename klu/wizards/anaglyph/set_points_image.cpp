// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/set_points_image.h"

#include <algorithm>
#include <cmath>

#include "kba/kim_drawing.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_cursor.h"
#include "klu/wizards/panorama_wizard/correct_image_view.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Lets the user place, select and drag numbered points on one photo. WindowProc turns client
// positions into preview pixels through PictureFromWindow, and painting and hit testing go the
// other way through PointOnWindow, so the stored points do not depend on zoom or scrolling. A
// point's index is its identity: it picks the marker's colour and is what the owner is told, which
// is why the order of the list matters. Changes to the list are made here first and then reported
// to the owner with SendMessage, so the owner's reaction is finished when the call returns.
constexpr wchar_t kClassName[] = L"KLU_SET_POINTS_IMAGE";
constexpr float kSmallestZoom = 0.25f;
constexpr int kLineFraction = 10;  // a line of the scroll bars moves a tenth of the view
constexpr COLORREF kSelectedFrame = RGB(255, 0, 0);
constexpr int kColourCount = 12;
// A dragged point stays this far inside the picture.
constexpr int kDragInset = 6;

// Halves away from zero.
int Rounded(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

CSetPointsImage::CSetPointsImage() : CZoomScrollView(kSmallestZoom, kLineFraction) {}

CSetPointsImage::~CSetPointsImage() = default;

BOOL CSetPointsImage::Create(CWnd* ownerWindow, HWND placeholder) {
  return CreateOver(ownerWindow, placeholder, kClassName, 0);
}

// The points and the selection are kept, and the zoom is left for the caller to fit to the new
// size.
void CSetPointsImage::SetImages(HIMAGE previewImage, HIMAGE workImage) {
  preview = previewImage;
  work = workImage;
  imageWidth = preview ? KIMWidth(preview) : 0;
  imageHeight = preview ? KIMHeight(preview) : 0;
}

void CSetPointsImage::SetPoints(const float (*list)[2], int count) {
  // A count outside the range is cut to fit: 120 keeps the first 100 points and a negative one
  // empties the list.
  pointCount = std::clamp(count, 0, kSetPointsCapacity);
  // The rows lie one after the other, so 3 points are copied as 6 floats.
  std::copy(&list[0][0], &list[0][0] + 2 * pointCount, &points[0][0]);
}

// The caller's array needs room for pointCount rows.
int CSetPointsImage::GetPoints(float (*list)[2]) const {
  std::copy(&points[0][0], &points[0][0] + 2 * pointCount, &list[0][0]);
  return pointCount;
}

// ---- Geometry ----

int CSetPointsImage::MarkerHalf() const { return static_cast<int>(zoom * 8) / 2; }

POINT CSetPointsImage::PointOnWindow(int index) const {
  const POINT corner = PictureCorner();
  // The coordinate is rounded before scaling and cut off after it: 100.6 at a zoom of 1.5 becomes
  // 101, then 151, and with the corner at 10 lands on 161.
  return {corner.x + static_cast<int>(Rounded(points[index][0]) * ShownZoom()),
          corner.y + static_cast<int>(Rounded(points[index][1]) * ShownZoom())};
}

// The fraction is cut off here as well, so a round trip can lose a pixel: 161 with the corner at
// 10 and a zoom of 1.5 gives 100, although the point was drawn for 101.
POINT CSetPointsImage::PictureFromWindow(POINT position) const {
  const POINT corner = PictureCorner();
  return {static_cast<int>(static_cast<float>(position.x - corner.x) / ShownZoom()),
          static_cast<int>(static_cast<float>(position.y - corner.y) / ShownZoom())};
}

int CSetPointsImage::HitTest(POINT position) const {
  // The extra pixel takes in the outer frame: at zoom 1 the half side is 4 and the reach 5. Where
  // markers overlap, the lowest index wins.
  const int reach = MarkerHalf() + 1;
  for (int i = 0; i < pointCount; ++i) {
    const POINT centre = PointOnWindow(i);
    if (std::abs(position.x - centre.x) <= reach && std::abs(position.y - centre.y) <= reach) return i;
  }
  return -1;
}

// The lower limit of x is one pixel stricter than that of y.
bool CSetPointsImage::CanAddAt(POINT picture) const {
  // At zoom 1 the inset is 6, so in a picture of 400 by 300 x may run from 7 to 394 and y from 6
  // to 294.
  const int inset = MarkerHalf() + 2;
  return picture.x > inset && picture.x <= imageWidth - inset && picture.y >= inset &&
         picture.y <= imageHeight - inset;
}

// ---- Points ----

void CSetPointsImage::InvalidateMarker(int index) {
  if (!m_hWnd || index < 0 || index >= pointCount) return;
  const POINT centre = PointOnWindow(index);
  const int h = MarkerHalf();
  // The right and bottom edges of an update rectangle are exclusive, so they need 2 where the left
  // and top need 1 to cover the outer frame.
  const RECT area{centre.x - h - 1, centre.y - h - 1, centre.x + h + 2, centre.y + h + 2};
  ::InvalidateRect(m_hWnd, &area, FALSE);
}

BOOL CSetPointsImage::AddPoint(float x, float y) {
  points[pointCount][0] = x;
  points[pointCount][1] = y;
  // The increment takes effect before the call begins: with 3 points, index 3 is passed while
  // pointCount is already 4, and so it passes the range check.
  InvalidateMarker(pointCount++);
  return TRUE;
}

void CSetPointsImage::SelectPoint(int index) {
  if (index == selected) return;
  const int previous = selected;
  // The new selection is stored before drawing, since the loop compares against it to pick the
  // frame colours. It is stored even when there is no window yet.
  selected = index;
  if (!m_hWnd) return;
  const HDC dc = ::GetDC(m_hWnd);
  for (int i : {previous, index}) {
    // The previous index may be -1, or beyond a list that has since become shorter.
    if (i < 0 || i >= pointCount) continue;
    const POINT centre = PointOnWindow(i);
    DrawMarker(dc, i, centre.x, centre.y, i == selected);
  }
  ::ReleaseDC(m_hWnd, dc);
}

void CSetPointsImage::DeleteSelected() {
  if (selected < 0 || selected >= pointCount) return;
  // The later rows move down by one: with 5 points and number 1 selected, rows 2 to 4 become 1 to
  // 3. Their colours change with their indices, so the whole window is repainted.
  std::copy(&points[0][0] + 2 * (selected + 1), &points[0][0] + 2 * pointCount, &points[0][0] + 2 * selected);
  --pointCount;
  selected = -1;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSetPointsImage::ClearPoints() {
  pointCount = 0;
  selected = -1;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSetPointsImage::DrawMarker(HDC dc, int index, int x, int y, BOOL isSelected) {
  const int h = MarkerHalf();
  // Colours repeat after twelve, so index 12 looks like index 0. Partners in two views share a
  // colour because they share an index.
  const int colour = index % kColourCount;
  RECT inner{x - h, y - h, x + h, y + h};
  DrawFrameRectInclusive(dc, inner, PS_SOLID, 1, CorrectMarkerInner(colour));
  RECT outer{x - h - 1, y - h - 1, x + h + 1, y + h + 1};
  DrawFrameRectInclusive(dc, outer, PS_SOLID, 1, isSelected ? kSelectedFrame : CorrectMarkerOuter(colour));
}

// ---- Zoom and scrolling ----

void CSetPointsImage::FitToWindow() { FitWithin(0, 0); }

// The bars changed the client area: the frame is computed again.
void CSetPointsImage::OnScrollBarsSet() {
  if (m_hWnd) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
}

void CSetPointsImage::OnScrolled(int bar, int position) {
  if (owner == nullptr) return;
  ::SendMessageW(owner->m_hWnd, bar == SB_HORZ ? kSetPointsScrolledX : kSetPointsScrolledY,
                 static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(this));
}

// ---- Painting ----

void CSetPointsImage::Paint(HDC dc) {
  RECT update{};
  ::GetClipBox(dc, &update);
  ::FillRect(dc, &update, ::GetSysColorBrush(COLOR_WINDOW));
  if (!preview || !work) return;
  const POINT corner = PictureCorner();
  RECT shown{corner.x, corner.y, corner.x + DisplayedWidth(), corner.y + DisplayedHeight()};
  RECT visible{};
  if (::IntersectRect(&visible, &shown, &update)) {
    // Above a zoom of 1 the working copy supplies the detail. Either picture is stretched over the
    // same rectangle, so the markers fit both.
    KIMStretchBlt(dc, &shown, zoom > 1.0f ? work : preview, &visible, KIM_DRAW_VISIBLE_BANDS, SRCCOPY, 0);
  }
  // The markers follow the picture so that they lie on top of it.
  for (int i = 0; i < pointCount; ++i) {
    const POINT centre = PointOnWindow(i);
    DrawMarker(dc, i, centre.x, centre.y, i == selected);
  }
}

// ---- Mouse ----

bool CSetPointsImage::OnButtonDown(POINT position) {
  const POINT picture = PictureFromWindow(position);
  const int hit = HitTest(position);
  if (hit < 0) {
    // The limit is tested before the position, so at the limit a click too close to the edge
    // brings up the message too.
    if (pointCount >= maxPoints) {
      AppMessageBoxId(m_hWnd, kSetPointsLimitText, MB_ICONINFORMATION, -1);
      return true;
    }
    if (CanAddAt(picture)) {
      AddPoint(static_cast<float>(picture.x), static_cast<float>(picture.y));
      // The point has to be in the list before the owner hears of it, because the owner recognises
      // the clicked view by its higher count.
      if (owner) ::SendMessageW(owner->m_hWnd, kSetPointsAdded, picture.x, picture.y);
    }
    return false;
  }
  if (owner) ::SendMessageW(owner->m_hWnd, kSetPointsSelected, hit, 0);
  ::SetCapture(m_hWnd);
  dragIndex = hit;
  // Keeping the grip distance stops the marker from jumping to the pointer: a press at 103 on a
  // point at 100 stores 3, and moving to 120 puts the point at 117.
  dragOffsetX = picture.x - static_cast<int>(points[hit][0] + 0.5f);
  dragOffsetY = picture.y - static_cast<int>(points[hit][1] + 0.5f);
  return false;
}

void CSetPointsImage::OnMouseMove(POINT position) {
  if (dragIndex < 0 || dragIndex >= pointCount) return;
  // The marker's area is invalidated at the old place and again at the new one, otherwise the old
  // marker would remain visible.
  InvalidateMarker(dragIndex);
  const POINT picture = PictureFromWindow(position);
  points[dragIndex][0] = static_cast<float>(std::clamp(picture.x - dragOffsetX, kDragInset, imageWidth - kDragInset));
  points[dragIndex][1] = static_cast<float>(std::clamp(picture.y - dragOffsetY, kDragInset, imageHeight - kDragInset));
  InvalidateMarker(dragIndex);
}

void CSetPointsImage::OnButtonUp() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  dragIndex = -1;
}

bool CSetPointsImage::OnSetCursor() {
  POINT position{};
  ::GetCursorPos(&position);
  ::ScreenToClient(m_hWnd, &position);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Answering false leaves the cursor to the default handling, as happens over a marker or too
  // near the edge.
  if (!::PtInRect(&client, position) || HitTest(position) >= 0 || !CanAddAt(PictureFromWindow(position))) {
    return false;
  }
  ::SetCursor(LoadLanguageCursor(kSetPointsAddCursor, IDC_CROSS));
  return true;
}

LRESULT CSetPointsImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The signed macros matter during a drag, when the captured mouse can report negative positions
  // left of or above the window.
  const POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
    case WM_LBUTTONDOWN:
      if (OnButtonDown(position)) return 0;
      break;
    case WM_MOUSEMOVE: OnMouseMove(position); break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); break;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); break;
    case WM_SIZE: {
      const LRESULT handled = CWnd::WindowProc(message, wParam, lParam);
      OnSize();
      return handled;
    }
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
