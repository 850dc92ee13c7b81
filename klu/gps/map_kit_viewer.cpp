// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/map_kit_viewer.h"

#include <cmath>

#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/cursor.h"
#include "klu/gps/window_class.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

// Shows a map kit's viewer object inside a child window. CreateViewer makes the viewer before the
// window, so a WM_SIZE sent during creation already finds it. Mouse input pans or zooms the viewer
// and invalidates the window, and Paint then draws the map, the frame and the marker from the
// current state. The marker is held in map coordinates and converted at paint time, so it keeps
// its place while the map moves. Releasing the viewer sets m_pViewer to null, so code that uses it
// checks the pointer first or relies on a caller that has.
constexpr UINT kSetPositionText = 30663, kZoomInText = 30672, kZoomOutText = 30673;
constexpr int kOuterRing = 15, kInnerRing = 11, kCrossArm = 3, kCrossWidth = 3;
constexpr COLORREF kRed = RGB(255, 0, 0);

LONG Round(double value) { return static_cast<LONG>(std::lround(value)); }

// A circle as a closed figure of the open path: a polygon of many sides, as the drawing layer
// records polygons (not ellipses) into paths.
void Circle(HDC dc, POINT at, int radius) {
  // With 64 sides a corner falls every 5.625 degrees: i = 0 gives the point one radius right of
  // the centre, i = 16 the point one radius below it, as client y grows downwards.
  constexpr int kSides = 64;
  POINT corners[kSides];
  for (int i = 0; i < kSides; ++i) {
    const double angle = 2 * M_PI * i / kSides;
    corners[i] = {at.x + Round(radius * std::cos(angle)), at.y + Round(radius * std::sin(angle))};
  }
  ::Polygon(dc, corners, kSides);
}

}  // namespace

CPLMapViewerWnd::~CPLMapViewerWnd() {
  // DestroyWindow then sends WM_DESTROY to this class's WindowProc, whose own ReleaseViewer call
  // finds a null pointer and has nothing left to release.
  ReleaseViewer();
  if (m_hWnd) DestroyWindow();
}

BOOL CPLMapViewerWnd::CreateViewer(HMODULE library, const RECT& rect, CWnd* parent, UINT id) {
  if (library == nullptr) return FALSE;
  // The export is tried under its plain name, then under the decorated __stdcall form, where @0
  // stands for zero bytes of arguments. No member changes until a viewer has been made.
  auto create = reinterpret_cast<CreateFunction>(GetProcAddress(library, "PLCreateMapViewer"));
  if (create == nullptr) create = reinterpret_cast<CreateFunction>(GetProcAddress(library, "_PLCreateMapViewer@0"));
  if (create == nullptr) return FALSE;
  IPLMapViewer* viewer = create();
  if (viewer == nullptr) return FALSE;
  m_create = create;
  m_pViewer = viewer;
  if (!RegisterViewerClass(kClassName)) return FALSE;
  // CreateEx takes a size, not corners: a rect from 10 to 110 gives a width of 100. If it fails,
  // the viewer stays in m_pViewer until ReleaseViewer runs.
  return CreateEx(0, kClassName, L"PLMapViewerWnd", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CPLMapViewerWnd::OpenMap(const wchar_t* directory) {
  if (m_create == nullptr || directory == nullptr || *directory == L'\0') return FALSE;
  // CloseMap releases the whole viewer, not just its map, so a second map is opened in a fresh
  // object from m_create. That function lives in the library, which must therefore stay loaded
  // while this window is in use.
  if (m_bMapOpen) CloseMap();
  if (m_pViewer == nullptr) m_pViewer = m_create();
  if (m_pViewer == nullptr) return FALSE;
  m_bMapOpen = m_pViewer->OpenMap(directory) != 0;
  return m_bMapOpen;
}

void CPLMapViewerWnd::ReleaseViewer() {
  if (m_pViewer != nullptr) m_pViewer->Release();
  // Clearing the pointer lets CloseMap, WM_DESTROY and the destructor follow each other without a
  // second Release.
  m_pViewer = nullptr;
  m_bMapOpen = FALSE;
}

void CPLMapViewerWnd::CloseMap() { ReleaseViewer(); }

void CPLMapViewerWnd::CenterOnPosition(double latitude, double longitude) {
  if (m_pViewer == nullptr) return;
  double x = 0, y = 0;
  m_pViewer->LatLonToMap(latitude, longitude, &x, &y);
  m_pViewer->CenterOn(x, y);
}

void CPLMapViewerWnd::SetMarker(double latitude, double longitude) {
  if (m_pViewer == nullptr) return;
  // Nothing is invalidated here, so the marker appears with the next paint.
  m_pViewer->LatLonToMap(latitude, longitude, &m_markerX, &m_markerY);
  m_bMarkerShown = TRUE;
}

// A red ring (two circles filled as one path in the alternate mode) and a red cross.
void CPLMapViewerWnd::DrawMarker(HDC dc, POINT at) {
  const HBRUSH red = ::CreateSolidBrush(kRed);
  const HGDIOBJ oldBrush = ::SelectObject(dc, red);
  // ALTERNATE leaves areas enclosed an even number of times unfilled. The inner disc lies within
  // both circles, so the fill covers just the band between 11 and 15 pixels.
  const int oldMode = ::SetPolyFillMode(dc, ALTERNATE);
  ::BeginPath(dc);
  Circle(dc, at, kOuterRing);
  Circle(dc, at, kInnerRing);
  ::EndPath(dc);
  ::StrokeAndFillPath(dc);
  ::SetPolyFillMode(dc, oldMode);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(red);
  // As with the brush, the old pen is selected back before this one is deleted, because GDI
  // objects must not be deleted while selected into a DC.
  const HPEN cross = ::CreatePen(PS_SOLID, kCrossWidth, kRed);
  const HGDIOBJ oldPen = ::SelectObject(dc, cross);
  ::MoveToEx(dc, at.x - kCrossArm, at.y - kCrossArm, nullptr);
  ::LineTo(dc, at.x + kCrossArm, at.y + kCrossArm);
  ::MoveToEx(dc, at.x - kCrossArm, at.y + kCrossArm, nullptr);
  ::LineTo(dc, at.x + kCrossArm, at.y - kCrossArm);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(cross);
}

void CPLMapViewerWnd::Paint() {
  PAINTSTRUCT paint{};
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  if (m_pViewer == nullptr) {
    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::FrameRect(dc, &client, black);
    ::TextOutW(dc, 0, 0, L"Invalid", 7);
    ::EndPaint(m_hWnd, &paint);
    return;
  }
  // The inset keeps the map inside the one pixel frame, which is drawn after it.
  const RECT drawing{client.left + 1, client.top + 1, client.right - 2, client.bottom - 2};
  m_pViewer->Draw(dc, &drawing);
  ::FrameRect(dc, &client, black);
  if (m_bMarkerShown) {
    double x = 0, y = 0;
    m_pViewer->MapToClient(m_markerX, m_markerY, &x, &y);
    const POINT at{Round(x), Round(y)};
    // Only the centre is tested, so the whole marker vanishes once its centre leaves the map area.
    if (::PtInRect(&drawing, at)) DrawMarker(dc, at);
  }
  ::EndPaint(m_hWnd, &paint);
}

void CPLMapViewerWnd::EndDrag() {
  m_bDragging = FALSE;
  ::ReleaseCapture();
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void CPLMapViewerWnd::OnContextMenu(POINT client) {
  // Needs a viewer, which WM_RBUTTONUP checks before calling. Steps count from 0: with 5 steps,
  // zooming in is greyed at step 4 and zooming out at step 0.
  const int steps = m_pViewer->ZoomStepCount(), step = m_pViewer->ZoomStep();
  const HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, kSetPosition, LoadText(kSetPositionText).c_str());
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING | (step >= steps - 1 ? MF_GRAYED : 0), kZoomInHere, LoadText(kZoomInText).c_str());
  ::AppendMenuW(menu, MF_STRING | (step <= 0 ? MF_GRAYED : 0), kZoomOutHere, LoadText(kZoomOutText).c_str());
  POINT screen = client;
  ::ClientToScreen(m_hWnd, &screen);
  const UINT chosen = ExtTrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr, TRUE);
  ::DestroyMenu(menu);
  // Messages are still handled while the menu is open, and one of them may have released the
  // viewer, so the pointer is tested again.
  if (chosen == 0 || m_pViewer == nullptr) return;
  double x = 0, y = 0;
  m_pViewer->ClientToMap(client.x, client.y, &x, &y);
  if (chosen == kSetPosition) {
    // The parent receives the address of this local pair, latitude then longitude. It is valid
    // only until SendMessage returns, so the parent must copy the values while handling the
    // message.
    double position[2] = {};
    m_pViewer->MapToLatLon(x, y, &position[0], &position[1]);
    ::SendMessageW(::GetParent(m_hWnd), kPositionMessage, reinterpret_cast<WPARAM>(position), 0);
    return;
  }
  // The click was converted to map coordinates before this, since its client position means
  // another place once the map is centred or zoomed.
  m_pViewer->CenterOn(x, y);
  if (chosen == kZoomInHere) m_pViewer->ZoomIn();
  if (chosen == kZoomOutHere) m_pViewer->ZoomOut();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CPLMapViewerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The signed macros matter during a capture, when positions left of or above the window are
  // negative.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (m_pViewer != nullptr) m_pViewer->SetSize(LOWORD(lParam) - 2, HIWORD(lParam) - 2);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return result;
    }
    case WM_LBUTTONDOWN:
      if (m_pViewer == nullptr) return 0;
      m_bDragging = TRUE;
      m_lastPoint = point;
      ::SetCapture(m_hWnd);
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
      return 0;
    case WM_MOUSEMOVE:
      if (!m_bDragging) return 0;
      // The button's release can go unseen, for instance when another window took the capture, so
      // a move without the button ends the drag.
      if ((wParam & MK_LBUTTON) == 0) {
        EndDrag();
        return 0;
      }
      // Pan takes the movement since the last message: from (100, 50) to (104, 47) it gets 4 and
      // -3.
      if (m_pViewer != nullptr) m_pViewer->Pan(point.x - m_lastPoint.x, point.y - m_lastPoint.y);
      m_lastPoint = point;
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      if (m_bDragging) EndDrag();
      return 0;
    case WM_MOUSEWHEEL:
      if (m_pViewer != nullptr) {
        // One zoom step per message, whatever the size of the delta; the message then goes on to
        // the base class.
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        if (delta > 0) m_pViewer->ZoomIn();
        if (delta < 0) m_pViewer->ZoomOut();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      break;
    case WM_RBUTTONUP:
      if (!m_bDragging && m_pViewer != nullptr) OnContextMenu(point);
      return 0;
    case WM_DESTROY: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      ReleaseViewer();
      return result;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
