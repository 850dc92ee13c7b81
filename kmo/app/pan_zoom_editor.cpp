// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/pan_zoom_editor.h"

#include "kba/kim_batch_steps.h"
#include "kba/kim_drawing.h"
#include "klu/controls/theme/theme_manager.h"
#include "kmo/engine/pan_zoom_rect_factory.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

constexpr COLORREF kSelectionColor = RGB(0, 0, 255);
constexpr COLORREF kSelectionBackground = RGB(255, 255, 255);
constexpr uint32_t kResizeExact = 4, kResizeInterpolation = 3;

int Round(double value) { return static_cast<int>(value + 0.5); }
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The largest rectangle of the picture's shape centred in a frame of that size.
RECT FitInto(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight) {
  CSlideshowPanAndZoomRectFactory factory;
  factory.Fit(pictureWidth, pictureHeight, frameWidth, frameHeight, TRUE, 1.0, 1.0, 1.0);
  return factory.m_rcPicture;
}

}  // namespace

// There is neither a picture nor a window yet, so this call only empties both panels and sets
// their aspect to 1.
CKmoCustomPanAndZoomEditor::CKmoCustomPanAndZoomEditor() : m_cursor(IDC_ARROW) { RecalcLayout(); }

CKmoCustomPanAndZoomEditor::~CKmoCustomPanAndZoomEditor() { ReleaseImages(); }

// The editor owns both images, the preview it was given included. Clearing the handles lets this
// run again, as it does when WM_DESTROY is followed by the destructor.
void CKmoCustomPanAndZoomEditor::ReleaseImages() {
  for (HIMAGE* image : {&m_source, &m_display}) {
    if (*image) KIMDeleteImage(*image);
    *image = 0;
  }
}

void CKmoCustomPanAndZoomEditor::SetImage(SKmoProject& project, const SKmoImageFile* entry, BOOL reload) {
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // The scaled copy goes together with its source; the next paint makes a new one for the new
  // picture.
  if (reload) ReleaseImages();
  m_cursor = IDC_ARROW;
  bool repaint = reload != FALSE;
  if (entry) {
    m_background = project.slideshows[project.iCurrentSlideshow].clImageBGColor;
    if (reload) {
      m_source = project.GetPreview(entry->cImageFileName);
      // A preview that could not be had leaves the size at 0, and the control then shows its hint
      // instead of panels.
      m_pictureWidth = m_source ? KIMWidth(m_source) : 0;
      m_pictureHeight = m_source ? KIMHeight(m_source) : 0;
      m_frameWidth = project.iFrameWidth;
      m_frameHeight = project.iFrameHeight;
      m_aspect = m_frameHeight > 0 ? static_cast<double>(m_frameWidth) / m_frameHeight : 1.0;
      m_ready = 1;
    }
    // The layout must come before the rectangles, because SetRect turns fractions into pixels with
    // the frame sizes computed here.
    RecalcLayout();
    // Both results are stored before they are combined. Calling SetRect inside the || expression
    // would skip the end panel whenever the begin panel had changed.
    const bool beginChanged = SetRect(m_begin, entry->drcBegin);
    const bool endChanged = SetRect(m_end, entry->drcEnd);
    repaint = repaint || beginChanged || endChanged;
  } else {
    RecalcLayout();
  }
  if (repaint && m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ::SetCursor(previous);
  ::SetCursor(::LoadCursorW(nullptr, m_cursor));
  // Sent last, so that a parent reading the rectangles from its handler gets the new ones.
  Notify(kChangedMessage);
}

void CKmoCustomPanAndZoomEditor::RecalcLayout() {
  if (!m_source || !m_hWnd) {
    for (Panel* panel : {&m_begin, &m_end}) {
      *panel = Panel{};
      panel->tracker.aspect = 1.0;
    }
    return;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int width = Width(client), height = Height(client);
  // Leaves a strip between the panels: a client width of 404 gives two sides of 200, at 0 and at
  // 204.
  const int side = width / 2 - 2;
  m_begin.panel = RECT{0, 0, side, height};
  m_end.panel = RECT{width - side, 0, width, height};
  // The frame is computed relative to its panel and the picture relative to its frame; the loop
  // below shifts them to client coordinates. For a 4:3 output in a side of 200 by 180, the frame
  // is 200 by 150 at top 15, and a square picture is 150 wide at left 25. In an end panel starting
  // at 204 that picture begins at x = 229.
  const RECT frame = FitInto(m_frameWidth, m_frameHeight, side, height);
  const RECT picture = FitInto(m_pictureWidth, m_pictureHeight, Width(frame), Height(frame));
  for (Panel* panel : {&m_begin, &m_end}) {
    panel->frame = frame;
    ::OffsetRect(&panel->frame, panel->panel.left, 0);
    // The tracker works in the frame's own coordinates, so it gets only the size and not the
    // position.
    panel->tracker.Reset(Width(frame), Height(frame), m_aspect);
    panel->picture = picture;
    ::OffsetRect(&panel->picture, panel->frame.left, panel->frame.top);
  }
}

BOOL CKmoCustomPanAndZoomEditor::SetRect(Panel& panel, const double rect[4]) {
  const int width = Width(panel.frame), height = Height(panel.frame);
  // In a frame of 200 by 150 the fractions 0.25, 0.25, 0.75, 0.75 become 50, 38, 150, 113. The
  // comparison below is made on these pixels, so a left edge of 0.251 is still 50 and counts as no
  // change.
  const RECT wanted{Round(rect[0] * width), Round(rect[1] * height), Round(rect[2] * width), Round(rect[3] * height)};
  if (::EqualRect(&wanted, &panel.tracker.selection)) return FALSE;
  panel.tracker.selection = wanted;
  panel.tracker.aspect = m_aspect;
  return TRUE;
}

BOOL CKmoCustomPanAndZoomEditor::SetBeginRect(double left, double top, double right, double bottom) {
  const double rect[4] = {left, top, right, bottom};
  return SetRect(m_begin, rect);
}

BOOL CKmoCustomPanAndZoomEditor::SetEndRect(double left, double top, double right, double bottom) {
  const double rect[4] = {left, top, right, bottom};
  return SetRect(m_end, rect);
}

// The inverse of SetRect, but from whole pixels, so a value may come back slightly different: a
// top of 0.25 stored as 38 of 150 reads as about 0.253.
void CKmoCustomPanAndZoomEditor::GetRect(const Panel& panel, double rect[4]) const {
  const double width = Width(panel.frame), height = Height(panel.frame);
  const RECT& s = panel.tracker.selection;
  rect[0] = s.left / width;
  rect[1] = s.top / height;
  rect[2] = s.right / width;
  rect[3] = s.bottom / height;
}

void CKmoCustomPanAndZoomEditor::GetBeginRect(double rect[4]) const { GetRect(m_begin, rect); }
void CKmoCustomPanAndZoomEditor::GetEndRect(double rect[4]) const { GetRect(m_end, rect); }

// Takes the size as a fraction of the frame in both directions, which gives the selection the
// shape of the frame. Nothing here repaints; the caller sees to that.
void CKmoCustomPanAndZoomEditor::SetZoom(Panel& panel, double size, BOOL notify) {
  if (!m_source) return;
  double r[4];
  GetRect(panel, r);
  // Half the difference in size goes to each side, which keeps the centre. A selection from 0.6 to
  // 1.0 set to 0.8 would start at 0.4 and end at 1.2, so it is pushed back to 0.2 to 1.0. For
  // sizes up to 1 the result lies inside the frame.
  double left = r[0] + (r[2] - r[0] - size) / 2, top = r[1] + (r[3] - r[1] - size) / 2;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (left + size > 1) left = 1 - size;
  if (top + size > 1) top = 1 - size;
  const double square[4] = {left, top, left + size, top + size};
  SetRect(panel, square);
  if (notify) Notify(kChangedMessage);
}

void CKmoCustomPanAndZoomEditor::SetBeginZoom(double size, BOOL notify) { SetZoom(m_begin, size, notify); }
void CKmoCustomPanAndZoomEditor::SetEndZoom(double size, BOOL notify) { SetZoom(m_end, size, notify); }

double CKmoCustomPanAndZoomEditor::GetZoom(const Panel& panel) const {
  if (!m_source || Width(panel.picture) <= 0 || Height(panel.picture) <= 0) return 0;
  const RECT& s = panel.tracker.selection;
  // Measured against the picture, whereas SetZoom works in frame fractions. The picture fills the
  // frame in one direction, and the smaller ratio belongs to that one. A selection of 100 by 75
  // over a picture of 150 by 150 in a frame of 200 by 150 gives 0.67 and 0.5, so the zoom is 0.5,
  // the size that was set.
  return std::min(static_cast<double>(Width(s)) / Width(panel.picture),
                  static_cast<double>(Height(s)) / Height(panel.picture));
}

double CKmoCustomPanAndZoomEditor::GetBeginZoom() const { return GetZoom(m_begin); }
double CKmoCustomPanAndZoomEditor::GetEndZoom() const { return GetZoom(m_end); }

void CKmoCustomPanAndZoomEditor::SetBackgroundColor(COLORREF color) {
  m_background = color;
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CKmoCustomPanAndZoomEditor::Notify(UINT message) {
  if (!m_hWnd) return;
  // SendMessage returns only after the parent has handled the message, so its handler may call
  // back into the editor meanwhile.
  if (const HWND parent = ::GetParent(m_hWnd); parent && ::IsWindow(parent)) ::SendMessageW(parent, message, 0, 0);
}

bool CKmoCustomPanAndZoomEditor::Route(Panel& panel, SPanZoomMouseEvent& event, bool otherDragging) {
  // A panel that is being dragged receives every event, even with the mouse outside it. Otherwise
  // the point must lie in the panel and the other panel must not be dragging.
  if (!panel.tracker.dragging && (otherDragging || !::PtInRect(&panel.panel, event.point))) return false;
  event.point.x -= panel.frame.left;
  event.point.y -= panel.frame.top;
  panel.tracker.Track(event);
  // Shifted back because the same event is then offered to the other panel, which expects client
  // coordinates.
  event.point.x += panel.frame.left;
  event.point.y += panel.frame.top;
  if (event.redraw) {
    // Cleared so that the second panel is not repainted for a change in the first.
    event.redraw = 0;
    ::RedrawWindow(m_hWnd, &panel.panel, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  return true;
}

void CKmoCustomPanAndZoomEditor::HandleMouse(SPanZoomMouseEvent& event) {
  if (!m_source || m_ready != 1) return;
  Route(m_begin, event, m_end.tracker.dragging != 0);
  Route(m_end, event, m_begin.tracker.dragging != 0);
  // With the capture the control goes on receiving moves when the mouse leaves it during a drag.
  if (event.capture) ::SetCapture(m_hWnd);
  if (event.release) ::ReleaseCapture();
  // Windows sends no WM_SETCURSOR while the mouse is captured, so a change during a drag has to be
  // applied here.
  if (event.cursorChanged || event.release) {
    m_cursor = event.cursor;
    ::SetCursor(::LoadCursorW(nullptr, m_cursor));
  }
  if (event.changing) Notify(kChangingMessage);
  // Comes after the capture is released, so the parent's handler does not run with the mouse still
  // held.
  if (event.dragFinished) Notify(kChangedMessage);
}

void CKmoCustomPanAndZoomEditor::OnPaint() {
  PAINTSTRUCT paint{};
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (!m_source) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const std::wstring hint = KmoLoadText(kHintText);
    // The font belongs to the theme manager, so it is only selected out again afterwards and not
    // deleted.
    const HGDIOBJ font = ::SelectObject(dc, theThemeManager.GetDialogFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, hint.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, font);
    ::EndPaint(m_hWnd, &paint);
    return;
  }
  // The pictures are cut out of the clip region while the bars around them are filled, which
  // avoids flicker. The region must be reset before the pictures are drawn, or nothing of them
  // would appear.
  for (const Panel* panel : {&m_begin, &m_end}) {
    ::ExcludeClipRect(dc, panel->picture.left, panel->picture.top, panel->picture.right, panel->picture.bottom);
  }
  const HBRUSH brush = ::CreateSolidBrush(m_background);
  for (const Panel* panel : {&m_begin, &m_end}) ::FillRect(dc, &panel->frame, brush);
  ::DeleteObject(brush);
  ::SelectClipRgn(dc, nullptr);
  // Both panels show the picture at the same size, so one scaled copy serves both and is kept for
  // later paints. If it cannot be created, the selections are still drawn and the next paint tries
  // again.
  if (!m_display && Width(m_begin.picture) > 0 && Height(m_begin.picture) > 0) {
    uint32_t width = Width(m_begin.picture), height = Height(m_begin.picture);
    m_display = KIMCreateImageFast(static_cast<int>(width), static_cast<int>(height), 24, 0, nullptr);
    if (m_display) KimConvertResize(m_source, m_display, width, height, kResizeExact, kResizeInterpolation, 0, 0);
  }
  // A dotted pen needs a width of 1. In opaque mode its gaps are filled with the white background
  // colour, so the outline shows on dark and on light pictures; the null brush leaves the inside
  // untouched.
  const HPEN pen = ::CreatePen(PS_DOT, 1, kSelectionColor);
  const HGDIOBJ oldPen = ::SelectObject(dc, pen);
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::SetBkColor(dc, kSelectionBackground);
  ::SetBkMode(dc, OPAQUE);
  for (const Panel* panel : {&m_begin, &m_end}) {
    RECT place = panel->picture;
    if (m_display) KIMBitBlt(dc, &place, m_display, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    // Moves a copy from frame to client coordinates; the tracker's own rectangle has to stay
    // relative to the frame.
    RECT s = panel->tracker.selection;
    ::OffsetRect(&s, panel->frame.left, panel->frame.top);
    ::Rectangle(dc, s.left, s.top, s.right, s.bottom);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::EndPaint(m_hWnd, &paint);
}

// The parent's background behind the control; with a picture the frames, which the paint
// fills, are left out. Without one the whole control is erased, so that no picture shown
// before stays behind the hint.
void CKmoCustomPanAndZoomEditor::OnEraseBackground(HDC dc) {
  for (const Panel* panel : {&m_begin, &m_end}) {
    if (m_source) ::ExcludeClipRect(dc, panel->frame.left, panel->frame.top, panel->frame.right, panel->frame.bottom);
  }
  const HWND parent = ::GetParent(m_hWnd);
  RECT at{};
  ::GetWindowRect(m_hWnd, &at);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&at), 2);
  // The parent draws in its own coordinates, so the origin is shifted by the control's position:
  // for a control at (12, 40), what the parent draws at that point lands on the control's (0, 0).
  // The old origin is put back afterwards.
  POINT origin{};
  ::OffsetWindowOrgEx(dc, at.left, at.top, &origin);
  if (parent) ::SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ::SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
  ::SelectClipRgn(dc, nullptr);
}

LRESULT CKmoCustomPanAndZoomEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      OnEraseBackground(reinterpret_cast<HDC>(wParam));
      // Tells Windows that the background is done, so the default erase with the class brush does
      // not follow.
      return TRUE;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_DESTROY:
      ReleaseImages();
      break;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, m_cursor));
      // TRUE ends the handling, otherwise the default would put the class cursor back.
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
      SPanZoomMouseEvent event;
      event.kind = message == WM_LBUTTONDOWN ? SPanZoomMouseEvent::kButtonDown
                   : message == WM_LBUTTONUP ? SPanZoomMouseEvent::kButtonUp
                                             : SPanZoomMouseEvent::kMove;
      // The coordinates are signed: while the mouse is captured, a point left of or above the
      // control is negative, and a plain LOWORD would turn -5 into 65531.
      event.point = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Starts from the current cursor, because HandleMouse takes over the event's value on a
      // release even if the tracker has not changed it.
      event.cursor = m_cursor;
      HandleMouse(event);
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
