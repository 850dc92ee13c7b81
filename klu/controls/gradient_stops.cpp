// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/gradient_stops.h"

#include <algorithm>
#include <cstdlib>

#include "klu/controls/color_buttons.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/editor/color_picker.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

// Edits a sorted array of colour stops through a ramp drawn in a button. Mouse and key messages
// enter at WindowProc, are turned into positions by PosOfX, and change the stops through AddStop
// and RemoveStop, after which Redraw paints at once. The selection is held as a pixel, selectedX,
// with 0 meaning none, and is turned back into a stop index when needed. The guard flag keeps
// writes to the position field from coming back as moves. Attach has to run first, since it
// supplies the stops and the ramp's extent.
constexpr int kMarkerBand = 13;
constexpr int kStartColorButtonId = 21096;
constexpr int kDefaultRampHeight = 35;

// The coordinates are signed: while the mouse is captured it can be left of or above the window,
// and a low word of 0xFFFB has to read as -5, not 65531.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

COLORREF Between(COLORREF a, COLORREF b, double t) {
  // Works in int, so a falling channel gives a negative step: from 200 to 100 at t = 0.25 the
  // result is 175. The fraction is cut off, not rounded.
  auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

}  // namespace

// ---- CExtFillStyle ----

CExtFillStyle::~CExtFillStyle() {
  delete[] stops;
  KIMDeleteImageSafe(&image);
}

void CExtFillStyle::AddStop(COLORREF color, unsigned pos, BOOL unique) {
  if (unique && std::any_of(stops, stops + stopCount, [pos](const GradientColorPos& s) { return s.pos == pos; })) {
    return;
  }
  // Without a match find_if returns the end, so a position above all others is appended. With
  // stops 0, 50, 100 and pos 50 the index is 1.
  const unsigned at = static_cast<unsigned>(
      std::find_if(stops, stops + stopCount, [pos](const GradientColorPos& s) { return s.pos >= pos; }) - stops);
  auto* grown = new GradientColorPos[stopCount + 1];
  std::copy(stops, stops + at, grown);
  grown[at] = GradientColorPos{color, pos};
  std::copy(stops + at, stops + stopCount, grown + at + 1);
  // Deleted only after both halves are copied. Pointers taken earlier from GetStops are dead from
  // here on.
  delete[] stops;
  stops = grown;
  ++stopCount;
}

void CExtFillStyle::RemoveStop(unsigned index) {
  if (index >= stopCount) return;
  // Closes the gap in place and leaves the allocation as it is, which is enough because AddStop
  // sizes its new array from stopCount.
  std::copy(stops + index + 1, stops + stopCount, stops + index);
  if (--stopCount == 0) {
    delete[] stops;
    stops = nullptr;
  }
}

unsigned CExtFillStyle::FindNearestStop(int pos) const {
  unsigned best = 0;
  int distance = 200;
  for (unsigned i = 0; i < stopCount; ++i) {
    const int d = std::abs(static_cast<int>(stops[i].pos) - pos);
    // In sorted stops the distance falls and then grows, so the search ends once it stops falling.
    // For stops 0, 40, 60, 100 and pos 50 the distances run 50, 10, 10, and the stop at 40 wins
    // the tie.
    if (d >= distance) break;
    distance = d;
    best = i;
  }
  return best;
}

void CExtFillStyle::ClearStops() {
  delete[] stops;
  stops = nullptr;
  stopCount = 0;
}

void CExtFillStyle::SetStops(GradientColorPos* array, unsigned count) {
  // Handing back the array already held must not free it. Any other array replaces the old one, so
  // a caller has to copy what it still needs first, as ResetStops does.
  if (array != stops) delete[] stops;
  stops = array;
  stopCount = array ? count : 0;
}

// ---- CMultiColor ----

int CMultiColor::PosOfX(int x) const {
  const int width = rampRight - rampLeft;
  // Adding 0.5 before the cut rounds to the nearest: on a ramp from 0 to 200, x = 75 is 37.5
  // percent and gives 38. An x outside the ramp gives a result outside 0 to 100.
  return width == 0 ? 0 : static_cast<int>(static_cast<double>(x - rampLeft) / width * 100 + 0.5);
}

// The inverse of PosOfX up to rounding: on 200 pixels, 38 gives 76. No rampLeft is added because a
// client rectangle starts at 0.
int CMultiColor::XOfPos(int pos) const { return static_cast<int>((rampRight - rampLeft) / 100.0 * pos + 0.5); }

unsigned CMultiColor::Snap(int* pos) const {
  const GradientColorPos* s = fillStyle->GetStops();
  const unsigned n = fillStyle->GetStopCount();
  for (unsigned i = 0; i < n; ++i) {
    if (static_cast<int>(s[i].pos) == *pos) return i;
  }
  // Between two stops the midpoint decides, and a position on it goes up: with stops 0, 30, 100
  // the midpoint of the upper pair is 65, so 60 snaps to 30 and 65 to 100.
  int below = 0, above = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (static_cast<int>(s[i].pos) < *pos) below = static_cast<int>(s[i].pos);
  }
  for (unsigned i = 0; i < n; ++i) {
    if (static_cast<int>(s[i].pos) > *pos) {
      above = static_cast<int>(s[i].pos);
      break;
    }
  }
  *pos = *pos < (below + above) / 2 ? below : above;
  for (unsigned i = 0; i < n; ++i) {
    if (static_cast<int>(s[i].pos) == *pos) return i;
  }
  return 0;
}

// Needs at least three stops, which the callers check first. With four, index 0 becomes 1 and
// index 3 becomes 2.
unsigned CMultiColor::Inner(unsigned index) const {
  const unsigned n = fillStyle->GetStopCount();
  if (index == 0) return 1;
  if (index + 1 >= n) return n - 2;
  return index;
}

unsigned CMultiColor::SelectedIndex() const {
  // The pixel yields only a rounded position, so Snap first pulls it onto a real stop, whose index
  // is then looked up. No index is stored, as insertions and removals would shift it.
  int pos = PosOfX(selectedX);
  Snap(&pos);
  return fillStyle->FindNearestStop(pos);
}

int CMultiColor::GetSelectedPos() const {
  if (!selectedX || !fillStyle) return -1;
  return static_cast<int>(fillStyle->GetStops()[SelectedIndex()].pos);
}

void CMultiColor::PutPosition(int pos) {
  if (!positionEdit) return;
  // The old value is put back rather than FALSE, because a drag runs with guard set and still
  // needs it after this write.
  const BOOL was = guard;
  guard = TRUE;
  positionEdit->SetValue(static_cast<float>(pos));
  guard = was;
}

void CMultiColor::Select(unsigned index) {
  const GradientColorPos& stop = fillStyle->GetStops()[index];
  selectedX = XOfPos(static_cast<int>(stop.pos));
  if (colorButton) colorButton->SetColor(stop.color);
  PutPosition(static_cast<int>(stop.pos));
}

void CMultiColor::EnableControls(BOOL enable) {
  if (positionEdit && positionEdit->m_hWnd) positionEdit->Enable(enable);
  // The cast gives the list a single element type, which the loop needs to deduce it. A window may
  // be absent or not yet created.
  for (CWnd* w : {window1, static_cast<CWnd*>(colorButton), window2, removeButton, window3}) {
    if (w && w->m_hWnd) ::EnableWindow(w->m_hWnd, enable);
  }
}

void CMultiColor::UpdateControls() { EnableControls(fillStyle && fillStyle->GetStopCount() > 2); }

void CMultiColor::Redraw() {
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

// Sends the parent the EN_CHANGE of the position field, so that a drag or double click reaches the
// page as an edit of that field. SendMessage returns only when the page has handled it.
void CMultiColor::Notify() {
  const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (!parent || !positionEdit) return;
  ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(positionEdit->GetCtrlId(), EN_CHANGE),
                 reinterpret_cast<LPARAM>(positionEdit->m_hWnd));
}

void CMultiColor::Attach(CExtFillStyle* style, CExtSpinEdit* posEdit, CWnd* w1, CButtonColor* button, CWnd* w2,
                         CWnd* remove, CWnd* w3, int value) {
  fillStyle = style;
  positionEdit = posEdit;
  window1 = w1;
  colorButton = button;
  window2 = w2;
  removeButton = remove;
  window3 = w3;
  attachValue = value;
  EnableControls(fillStyle->GetStopCount() != 2);
  // The ramp's extent is taken whatever the stops, so that positions can be read off it later.
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  rampLeft = client.left;
  rampRight = client.right;
  rampTop = 15;
  rampBottom = client.bottom;
  // Has to follow the extent, since Select uses it to turn the position into a pixel. With a width
  // of 0 that pixel would be 0, which means no selection.
  if (fillStyle->GetStopCount() >= 3) Select(1);
}

void CMultiColor::SetStops(GradientColorPos* array, unsigned count) {
  fillStyle->SetStops(array, count);
  // The old pixel belongs to the stops just replaced. Clearing it leaves nothing selected when the
  // new list has no inner stop.
  selectedX = 0;
  if (fillStyle->GetStopCount() >= 3) {
    Select(1);
    EnableControls(TRUE);
  } else {
    EnableControls(FALSE);
  }
  Redraw();
}

void CMultiColor::SetStartColor(COLORREF color) {
  if (!fillStyle->GetStopCount()) return;
  fillStyle->GetStops()[0].color = color;
  Redraw();
}

void CMultiColor::SetEndColor(COLORREF color) {
  if (!fillStyle->GetStopCount()) return;
  fillStyle->GetStops()[fillStyle->GetStopCount() - 1].color = color;
  Redraw();
}

void CMultiColor::SetSelectedColor(COLORREF color) {
  if (!selectedX) return;
  fillStyle->GetStops()[SelectedIndex()].color = color;
  Redraw();
}

void CMultiColor::MoveSelectedStop(int pos) {
  if (!selectedX || guard) return;
  // The limits keep an inner stop off the positions 0 and 100.
  pos = std::clamp(pos, 1, 99);
  const unsigned index = SelectedIndex();
  // Read before RemoveStop shifts the later stops down. Removing and adding again keeps the order
  // when one stop passes another: in 0, 20, 50, 100, moving 20 to 60 gives 0, 50, 60, 100.
  const COLORREF color = fillStyle->GetStops()[index].color;
  fillStyle->RemoveStop(index);
  fillStyle->AddStop(color, static_cast<unsigned>(pos), FALSE);
  selectedX = XOfPos(pos);
  Redraw();
}

void CMultiColor::AddStopInLargestGap() {
  const GradientColorPos* s = fillStyle->GetStops();
  const unsigned n = fillStyle->GetStopCount();
  if (n < 2) return;
  unsigned upper = 1;
  for (unsigned i = 1; i < n; ++i) {
    // Strictly greater keeps the lowest of equal gaps. The differences are unsigned and rely on
    // the stops being sorted.
    if (s[i].pos - s[i - 1].pos > s[upper].pos - s[upper - 1].pos) upper = i;
  }
  // The half is rounded down before it is subtracted: a gap from 0 to 25 gives 25 - 12 = 13. This
  // is worked out before AddStop frees the array that s points into.
  const unsigned pos = s[upper].pos - (s[upper].pos - s[upper - 1].pos) / 2;
  COLORREF color = 0;
  if (!PickColor(m_hWnd, &color)) return;
  fillStyle->AddStop(color, pos, FALSE);
  Select(fillStyle->FindNearestStop(static_cast<int>(pos)));
  EnableControls(TRUE);
  Redraw();
}

void CMultiColor::RemoveSelectedStop() {
  if (fillStyle->GetStopCount() <= 2 || !selectedX) return;
  const int old = PosOfX(selectedX);
  fillStyle->RemoveStop(SelectedIndex());
  if (fillStyle->GetStopCount() <= 2) {
    selectedX = 0;
    EnableControls(FALSE);
  } else {
    // The nearest remaining stop may be an end, hence Inner: after removing 90 from 0, 10, 90, 100
    // the nearest is 100, and the stop at 10 is selected instead.
    Select(Inner(fillStyle->FindNearestStop(old)));
  }
  Redraw();
}

void CMultiColor::ResetStops() {
  const unsigned n = fillStyle->GetStopCount();
  if (n > 2) {
    // The ends are copied before SetStops deletes the array they come from. The new array then
    // belongs to fillStyle.
    auto* ends = new GradientColorPos[2]{fillStyle->GetStops()[0], fillStyle->GetStops()[n - 1]};
    fillStyle->SetStops(ends, 2);
  }
  selectedX = 0;
  EnableControls(FALSE);
  Redraw();
}

void CMultiColor::OnButtonDown(POINT p) {
  ::SetCapture(m_hWnd);
  pressPoint = p;
  if (p.y >= kMarkerBand || fillStyle->GetStopCount() <= 2) return;
  int pos = PosOfX(p.x);
  // Snap takes the nearest stop however far away the press is, and Inner swaps an end for its
  // neighbour, so a press in the band selects an inner stop.
  Select(Inner(Snap(&pos)));
  pressed = TRUE;
  Redraw();
}

void CMultiColor::OnMouseMove(POINT p) {
  // More than 2 pixels of travel are needed, so a slightly unsteady click moves nothing.
  if (pressed && !dragging && std::abs(p.x - pressPoint.x) > 2) {
    const int pressPos = PosOfX(pressPoint.x);
    int pos = pressPos;
    const unsigned index = Snap(&pos);
    // The press must also have landed within one position of a stop: on a 200-pixel ramp x = 62 is
    // position 31, which grabs a stop at 30 but not one at 33.
    if (std::abs(pressPos - pos) < 2) {
      dragging = TRUE;
      dragColor = fillStyle->GetStops()[index].color;
      guard = TRUE;
      lastDrag = POINT{XOfPos(pos), p.y};
    }
  }
  if (!dragging) return;
  const int x = std::clamp(static_cast<int>(p.x), 4, rampRight - 4);
  // MoveSelectedStop does nothing under guard, so guard is lifted for this one call and set again
  // before the position field is written.
  guard = FALSE;
  MoveSelectedStop(PosOfX(x));
  guard = TRUE;
  // Paint puts the dragged marker at this pixel, so it follows the pointer, while selectedX is
  // rounded to a whole position.
  lastDrag.x = x;
  PutPosition(PosOfX(x));
}

void CMultiColor::OnButtonUp(POINT p) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  pressed = FALSE;
  if (!dragging) return;
  // Cleared before Redraw so that Paint places the marker at selectedX and no longer at lastDrag.
  dragging = FALSE;
  const int x = std::clamp(static_cast<int>(p.x), 4, rampRight - 4);
  selectedX = XOfPos(PosOfX(x));
  Redraw();
  // Lifted before Notify so that the page can answer the change with MoveSelectedStop. A click
  // without a drag has already returned and notifies no one.
  guard = FALSE;
  Notify();
}

void CMultiColor::OnDoubleClick(POINT p) {
  COLORREF color = 0;
  // The colour is asked for before anything changes, so a cancelled picker leaves stops and
  // selection alone.
  if (!PickColor(m_hWnd, &color)) return;
  const int pos = std::clamp(PosOfX(p.x), 0, 100);
  fillStyle->AddStop(color, static_cast<unsigned>(pos), FALSE);
  PutPosition(pos);
  if (colorButton) colorButton->SetColor(color);
  selectedX = XOfPos(pos);
  Redraw();
  EnableControls(TRUE);
  Notify();
}

void CMultiColor::DrawMarker(HDC dc, int x, BOOL selected) {
  // The tip is at y = 7 and the base at y = 1, inside the band that OnButtonDown tests for
  // presses.
  const POINT corners[3] = {{x, 7}, {x - 6, 1}, {x + 6, 1}};
  DrawFilledPolygon(dc, corners, 3, PS_SOLID, 1, RGB(0, 0, 0), selected ? RGB(0, 0, 0) : RGB(255, 255, 255));
}

void CMultiColor::Paint(HDC dc, const RECT& item) {
  FillSolidRect(dc, RECT{item.left, item.top, item.right + 1, item.bottom + 1}, GetSysColor(COLOR_BTNFACE));
  const HWND startButton = ::GetDlgItem(::GetParent(m_hWnd), kStartColorButtonId);
  RECT startClient{};
  if (startButton) ::GetClientRect(startButton, &startClient);
  const int h = startButton ? startClient.bottom : kDefaultRampHeight;
  // The ramp sits at the bottom of the item; what is left above it holds the markers.
  const RECT r{item.left, item.bottom - h, item.right, item.bottom};
  const HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  const HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  MoveToEx(dc, r.left, r.bottom, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right, r.top);
  SelectObject(dc, shadow);
  MoveToEx(dc, r.left + 1, r.bottom - 1, nullptr);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.right - 1, r.top);
  // Both pens must be out of the DC before they are deleted.
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(shadow);

  const RECT area{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  const int width = area.right - area.left;
  if (!::IsWindowEnabled(m_hWnd)) {
    FillSolidRect(dc, RECT{area.left, area.top, area.right + 1, area.bottom + 1}, GetSysColor(COLOR_BTNFACE));
  } else if (width > 0 && fillStyle && fillStyle->GetStopCount()) {
    const GradientColorPos* s = fillStyle->GetStops();
    const unsigned n = fillStyle->GetStopCount();
    for (int i = 0; i < width; ++i) {
      const double m = 100.0 / width * i;
      COLORREF c = s[n - 1].color;
      const GradientColorPos* exact = std::find_if(s, s + n, [m](const GradientColorPos& g) { return g.pos == m; });
      if (exact != s + n) {
        c = exact->color;
      } else {
        // Here m lies strictly between two stops, so the divisor below is not 0: between 20 and
        // 60, m = 30 gives t = 0.25. Stops sharing a position make a hard edge, as the left side
        // blends towards the first and the right side starts from the last.
        const GradientColorPos* above = std::find_if(s, s + n, [m](const GradientColorPos& g) { return g.pos > m; });
        if (above != s && above != s + n) {
          const GradientColorPos* below = above - 1;
          c = Between(below->color, above->color, (m - below->pos) / (above->pos - below->pos));
        }
      }
      // Each fill is two pixels wide, and the next column covers the second of them.
      FillSolidRect(dc, RECT{area.left + i, area.top, area.left + i + 2, area.bottom + 1}, c);
    }
  }
  if (!fillStyle) return;
  const unsigned n = fillStyle->GetStopCount();
  // Written as i + 1 < n because n - 1 would wrap around for an empty list.
  for (unsigned i = 1; i + 1 < n; ++i) DrawMarker(dc, XOfPos(static_cast<int>(fillStyle->GetStops()[i].pos)), FALSE);
  // Drawn last so that it covers the white marker of the same stop.
  if (selectedX) DrawMarker(dc, dragging ? lastDrag.x : selectedX, TRUE);
}

void CMultiColor::DrawItem(LPDRAWITEMSTRUCT draw) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(draw->hDC, client);
  Paint(buffer.dc(), client);
}

LRESULT CMultiColor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      const LRESULT result = CButton::WindowProc(message, wParam, lParam);
      OnButtonDown(PointOf(lParam));
      return result;
    }
    case WM_MOUSEMOVE: {
      const LRESULT result = CButton::WindowProc(message, wParam, lParam);
      OnMouseMove(PointOf(lParam));
      return result;
    }
    case WM_LBUTTONUP: {
      const LRESULT result = CButton::WindowProc(message, wParam, lParam);
      OnButtonUp(PointOf(lParam));
      return result;
    }
    case WM_LBUTTONDBLCLK: OnDoubleClick(PointOf(lParam)); return 0;
    case WM_KEYDOWN:
      // Delete is sent to the page as a click on the remove button; no stop is removed here
      // directly.
      if (wParam == VK_DELETE && removeButton && removeButton->m_hWnd) {
        ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(removeButton->m_hWnd), BN_CLICKED),
                       reinterpret_cast<LPARAM>(removeButton->m_hWnd));
      }
      break;
    case WM_KILLFOCUS: return 0;
    // Claims the background as erased, since Paint fills the whole client area itself.
    case WM_ERASEBKGND: return TRUE;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}
