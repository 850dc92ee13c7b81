// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard's layout view: the card zoomed and scrolled, the selected photo framed, and the
// mouse editing of selection, moves, corner resizing, photo drops, swaps and colour picks.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "klu/browser/draw_image_in_rect.h"
#include "klu/utils/control_window.h"
#include "klu/wizards/postcards/postcards_preview.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/mouse_input.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KDA_POSTCARDSPREVIEW";
constexpr UINT kDropAllowedCursor = 21996, kDropRefusedCursor = 21997, kPipetteCursor = 20247;
// Measured in view pixels at whatever zoom, and compared with less-than: a corner at 100 is caught
// from 91 to 109.
constexpr int kNear = 10;
// Reach of a handle on either side of its corner, which makes the squares seven pixels wide.
constexpr int kHandle = 3;
constexpr size_t kDragPathLength = 259;
constexpr COLORREF kFrameGrey = RGB(128, 128, 128);

// For inclusive edges this is one less than the number of pixels, hence the added one wherever
// callers need a size.
int Span(LONG a, LONG b) { return std::abs(static_cast<int>(b - a)); }
bool Near(LONG a, LONG b) { return std::abs(static_cast<int>(a - b)) < kNear; }
// Counts the right and bottom edges as inside, unlike PtInRect, to match the inclusive rectangles
// used here.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }
POINT PointOf(LPARAM lParam) {
  // The halves are read as signed because a captured mouse can be left of or above the window. A
  // position of -5 arrives as 65531 and would otherwise land far to the right.
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// A cursor of the resource modules, else the system cursor standing in for it.
HCURSOR ModuleCursor(UINT id, const wchar_t* fallback) {
  if (const HCURSOR cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))) return cursor;
  return ::LoadCursorW(nullptr, fallback);
}

// Shifts the rectangle along one axis by what brings `edge` to `to`.
void ShiftX(RECT& r, LONG edge, LONG to) { OffsetRect(&r, to - edge, 0); }
void ShiftY(RECT& r, LONG edge, LONG to) { OffsetRect(&r, 0, to - edge); }

void FrameInclusive(HDC dc, const RECT& r, COLORREF color) {
  const RECT area{r.left, r.top, r.right + 1, r.bottom + 1};
  const HBRUSH brush = CreateSolidBrush(color);
  FrameRect(dc, &area, brush);
  DeleteObject(brush);
}

}  // namespace

BOOL CPostcardsPreview::Create(CWnd* page, const RECT& rect, int width, int height, int cardRimWidth,
                               BOOL drawOuterRim, UINT id) {
  // The settings are stored before the window exists, so code that runs while it is being created
  // already finds the card's size.
  settings_.width = width;
  settings_.height = height;
  settings_.cardRimWidth = cardRimWidth;
  settings_.drawOuterRim = drawOuterRim;
  if (!RegisterControlClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  if (!CreateEx(0, kClassName, L"PostcardsPreview", WS_CHILD | WS_BORDER | WS_TABSTOP, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, page ? page->m_hWnd : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  ::ShowWindow(m_hWnd, SW_SHOW);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  windowWidth = viewWidth = client.right;
  windowHeight = viewHeight = client.bottom;
  page_ = page;
  owner = page;
  return TRUE;
}

void CPostcardsPreview::ZoomActual() {
  zoom = 1.0f;
  fitMode = 0;
  UpdateScrollBars();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPostcardsPreview::ZoomToFit() { FitWithin(::GetSystemMetrics(SM_CXHSCROLL), ::GetSystemMetrics(SM_CYHSCROLL)); }

// Takes over a drag begun in the photo list. This window captures the mouse, so its own
// OnMouseMove and OnLButtonUp finish the drag even though the button went down elsewhere.
void CPostcardsPreview::BeginPhotoDrag(int listIndex, const std::wstring& path) {
  if (photoDrag_) ::ReleaseCapture();
  dragPath_ = path.substr(0, kDragPathLength);
  photoDrag_ = true;
  dragIndex_ = listIndex;
  // A negative source marks a drag from the list, and OnLButtonUp tests it to tell this drag from
  // a right-button one.
  rightSource_ = -1;
  if (m_hWnd) ::SetCapture(m_hWnd);
}

// Does nothing without a drag, so it never releases a capture taken for another purpose. The path
// is kept, since OnLButtonUp cancels first and reads it afterwards.
void CPostcardsPreview::CancelPhotoDrag() {
  if (!photoDrag_) return;
  ::ReleaseCapture();
  photoDrag_ = false;
}

void CPostcardsPreview::ResetProgress(int position) {
  if (ShowsProgress()) progress_->SetProgressPos(position);
}

void CPostcardsPreview::Notify(UINT message) const {
  // The message is posted, so the page handles it only after the current mouse or key handler has
  // finished. It carries the control's id as its first parameter.
  if (m_hWnd && page_ && page_->m_hWnd) ::PostMessageW(page_->m_hWnd, message, GetDlgCtrlID(), 0);
}

// The card's place in the view, with right and bottom excluded. Callers that need inclusive edges
// take one off each.
RECT CPostcardsPreview::GetCardRect() const {
  const POINT corner = PictureCorner();
  return {corner.x, corner.y, corner.x + DisplayedWidth(), corner.y + DisplayedHeight()};
}

// Turns an inclusive rectangle in card pixels into an inclusive one in view pixels. The position
// scales with the displayed card and the size with the zoom. With a card 400 wide shown 200 wide
// from x 0 at zoom 0.5, a cell from 100 to 199 starts at 50, is 50 wide and so ends at 99.
RECT CPostcardsPreview::MapToView(const RECT& r) const {
  RECT s = GetCardRect();
  s.right -= 1;
  s.bottom -= 1;
  RECT mapped;
  mapped.left = s.left + nint((Span(s.left, s.right) + 1) * static_cast<double>(r.left) / settings_.width);
  mapped.right = mapped.left + nint((Span(r.left, r.right) + 1) * static_cast<double>(zoom)) - 1;
  mapped.top = s.top + nint((Span(s.top, s.bottom) + 1) * static_cast<double>(r.top) / settings_.height);
  mapped.bottom = mapped.top + nint((Span(r.top, r.bottom) + 1) * static_cast<double>(zoom)) - 1;
  return mapped;
}

int CPostcardsPreview::ElementFromPoint(POINT point) const {
  // Runs backwards because later elements are painted over earlier ones, so the first hit is the
  // one the user sees. The result is -1 when nothing is hit.
  for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
    if (Inside(MapToView(elements_[i].cell), point)) return i;
  }
  return -1;
}

// Returns 1 to 4 for the image's corners, clockwise from the top left, 5 for a place where the
// image can be moved, and 0 for no hit. An invalid index or an element without a photo also gives
// 0, so callers may pass -1.
int CPostcardsPreview::HitTestImage(int index, POINT p) const {
  if (index < 0 || index >= static_cast<int>(elements_.size()) || !elements_[index].display) return 0;
  const PostcardElement& element = elements_[index];
  const RECT c = MapToView(element.cell), i = MapToView(element.image);
  // Corners are tested before the inside and without regard to the cell, so a handle can still be
  // grabbed where the image reaches beyond its cell.
  if (Near(p.x, i.left) && Near(p.y, i.top)) return 1;
  if (Near(p.x, i.right) && Near(p.y, i.top)) return 2;
  if (Near(p.x, i.right) && Near(p.y, i.bottom)) return 3;
  if (Near(p.x, i.left) && Near(p.y, i.bottom)) return 4;
  // A filling image is kept over the whole cell by MovedImage and ResizedImage, so testing the
  // cell is enough.
  if (element.placement == PlacementFill) return Inside(c, p) ? 5 : 0;
  return Inside(c, p) && Inside(i, p) ? 5 : 0;
}

bool CPostcardsPreview::UpdateCursor(POINT point) {
  const int code = HitTestImage(selected_, point);
  const wchar_t* cursor = code == 1 || code == 3   ? IDC_SIZENWSE
                          : code == 2 || code == 4 ? IDC_SIZENESW
                          : code == 5              ? IDC_SIZEALL
                                                   : nullptr;
  // A false result tells OnSetCursor that nothing was set, and the message then goes on to the
  // base class for its usual cursor.
  if (!cursor) return false;
  ::SetCursor(::LoadCursorW(nullptr, cursor));
  return true;
}

// Builds the part of the selected cell that no later element covers, in card pixels rather than
// view pixels. OnPaint clips to it while a drag redraws the element inside the finished card, so
// it must be rebuilt whenever a drag starts on a new selection.
void CPostcardsPreview::ComputeSelectionRegion() {
  if (selectionRegion_) DeleteObject(selectionRegion_);
  selectionRegion_ = nullptr;
  if (selected_ < 0) return;
  const RECT& cell = elements_[selected_].cell;
  selectionRegion_ = CreateRectRgn(cell.left, cell.top, cell.right + 1, cell.bottom + 1);
  const int inner = settings_.innerRimWidth;
  for (int j = static_cast<int>(elements_.size()) - 1; j > selected_; --j) {
    RECT grown = elements_[j].cell;
    // Later elements are grown by the inner rim because DrawElement paints that rim outside the
    // cell, and it must not be overdrawn either.
    InflateRect(&grown, inner, inner);
    const bool across = grown.left <= cell.right && grown.right >= cell.left;
    const bool down = grown.top <= cell.bottom && grown.bottom >= cell.top;
    if (!across || !down) continue;
    const HRGN later = CreateRectRgn(grown.left, grown.top, grown.right + 1, grown.bottom + 1);
    CombineRgn(selectionRegion_, selectionRegion_, later, RGN_DIFF);
    DeleteObject(later);
  }
}

void CPostcardsPreview::SelectAndNotify(int index) {
  selected_ = index;
  Notify(kPostcardsSelectionChanged);
}

// Draws into the paint buffer and not into card_, so the frame and handles never become part of
// the picture. An element without a photo gets a red frame around its cell; one with a photo gets
// a grey frame around the image, which may reach past the cell.
void CPostcardsPreview::PaintSelection(HDC dc) {
  if (selected_ < 0) return;
  const PostcardElement& element = elements_[selected_];
  if (!element.display) {
    FrameInclusive(dc, MapToView(element.cell), RGB(255, 0, 0));
    return;
  }
  const RECT image = MapToView(element.image);
  FrameInclusive(dc, image, kFrameGrey);
  const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  for (const POINT corner : {POINT{image.left, image.top}, POINT{image.right, image.top},
                             POINT{image.right, image.bottom}, POINT{image.left, image.bottom}}) {
    const RECT square{corner.x - kHandle, corner.y - kHandle, corner.x + kHandle, corner.y + kHandle};
    const RECT area{square.left, square.top, square.right + 1, square.bottom + 1};
    FillRect(dc, &area, white);
    FrameInclusive(dc, square, kFrameGrey);
  }
  DeleteObject(white);
}

void CPostcardsPreview::OnPaint() {
  PAINTSTRUCT paint{};
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HBRUSH window = ::GetSysColorBrush(::IsWindowEnabled(m_hWnd) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (!card_) {
    FillRect(dc, &client, window);
    ::EndPaint(m_hWnd, &paint);
    return;
  }
  // While dragging, only the moving element is redrawn, and this changes card_ itself, so the
  // whole card need not be rendered for every mouse move.
  if (dragMode_ != 0 && selected_ >= 0 && elements_[selected_].display) {
    // The element at its dragged place, drawn into the card itself within what of its cell shows.
    const HDC cardDc = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(cardDc, KIMGetBitmap(card_));
    // GDI works with a copy of the region, so selectionRegion_ stays ours and serves the following
    // paints too.
    SelectClipRgn(cardDc, selectionRegion_);
    DrawElement(cardDc, elements_[selected_]);
    SelectObject(cardDc, old);
    DeleteDC(cardDc);
  }
  const HDC buffer = CreateCompatibleDC(dc);
  // Card, frame and handles are put together off screen and copied over in one step, which avoids
  // flicker. The minimum of 1 keeps the bitmap valid when the client area is empty.
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
  const HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
  RECT card = GetCardRect();
  card.right -= 1;
  card.bottom -= 1;
  RECT whole{client.left, client.top, client.right - 1, client.bottom - 1};
  DrawImageInRect(buffer, card_, 0, window, &card, &whole, &viewCache_, nullptr, TRUE, 3, 0, 0, FALSE, kDrawOverBrush);
  PaintSelection(buffer);
  BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(buffer, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(buffer);
  ::EndPaint(m_hWnd, &paint);
}

void CPostcardsPreview::OnLButtonDown(POINT point) {
  ::SetFocus(m_hWnd);
  buttonDown_ = true;
  ::SetCapture(m_hWnd);
  if (picking_) {
    const HDC dc = ::GetDC(m_hWnd);
    // The colour is read from the screen, so it is the pixel as displayed after scaling, frames
    // and handles included. It is sent rather than posted, and no drag mode is chosen for this
    // press.
    const COLORREF color = GetPixel(dc, point.x, point.y);
    ::ReleaseDC(m_hWnd, dc);
    if (page_) page_->SendMessage(kPostcardsColorPicked, color, 0);
    return;
  }
  const int under = ElementFromPoint(point);
  const int code = HitTestImage(selected_, point);
  // The corners of the current selection win over whatever element lies under the pointer.
  // Otherwise a handle lying over a neighbour would select that neighbour instead of resizing.
  if (selected_ >= 0 && code >= 1 && code <= 4) {
    dragMode_ = code;
  } else {
    selected_ = under;
    // A press on another element selects it and can start moving its photo at once. With nothing
    // under the pointer the index is -1 and the mode 0, so a mode other than 0 implies a valid
    // selection.
    dragMode_ = HitTestImage(under, point);
  }
  if (dragMode_ != 0) {
    // Mouse moves are always worked out from this starting point and rectangle, not from the
    // previous move, so rounding errors do not add up during a long drag.
    downPoint_ = point;
    downImage_ = elements_[selected_].image;
  }
  ComputeSelectionRegion();
  UpdateCursor(point);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  Notify(kPostcardsSelectionChanged);
}

// Shifts the rectangle saved at the press by an offset in card pixels, then corrects it by the
// rules of the element's placement. The size never changes here, which OnLButtonUp relies on to
// tell a move from a resize.
RECT CPostcardsPreview::MovedImage(const PostcardElement& element, int dx, int dy) const {
  const RECT& cell = element.cell;
  RECT r = downImage_;
  OffsetRect(&r, dx, dy);
  // A tenth of the cell's width, the amount of the photo that must stay in reach. A cell from 0 to
  // 99 gives 10.
  const int hmin = nint(0.1 * (Span(cell.left, cell.right) + 1));
  const int vmin = nint(0.1 * (Span(cell.top, cell.bottom) + 1));
  // Keeps the image covering the cell: neither edge may come inside it and open a gap. This
  // presumes an image at least as wide as the cell.
  auto pinX = [&] {
    if (r.left > cell.left) ShiftX(r, r.left, cell.left);
    if (r.right < cell.right) ShiftX(r, r.right, cell.right);
  };
  auto pinY = [&] {
    if (r.top > cell.top) ShiftY(r, r.top, cell.top);
    if (r.bottom < cell.bottom) ShiftY(r, r.bottom, cell.bottom);
  };
  // The opposite rule, which keeps an image that is narrower than the cell entirely within it.
  auto insideX = [&] {
    if (r.left < cell.left) ShiftX(r, r.left, cell.left);
    if (r.right > cell.right) ShiftX(r, r.right, cell.right);
  };
  auto insideY = [&] {
    if (r.top < cell.top) ShiftY(r, r.top, cell.top);
    if (r.bottom > cell.bottom) ShiftY(r, r.bottom, cell.bottom);
  };
  switch (element.placement) {
    case PlacementFill:
      pinX();
      pinY();
      break;
    case PlacementFit:
      // A fitted photo matches the cell along one axis. That axis is held in place and the photo
      // slides along the other, within the cell.
      if (Span(downImage_.left, downImage_.right) == Span(cell.left, cell.right)) {
        pinX();
        insideY();
      } else if (Span(downImage_.top, downImage_.bottom) == Span(cell.top, cell.bottom)) {
        pinY();
        insideX();
      }
      break;
    case PlacementStretch:
      // A stretched photo does not move. Returning the current rectangle makes OnMouseMove see no
      // change and skip the repaint.
      return element.image;
    default:
      // Other placements may leave the cell in part. For a cell from 0 to 99 the left edge stops
      // at 90, so columns 90 to 99 still show the photo and it can be grabbed again.
      if (r.left > cell.right - hmin + 1) ShiftX(r, r.left, cell.right - hmin + 1);
      if (r.top > cell.bottom - vmin + 1) ShiftY(r, r.top, cell.bottom - vmin + 1);
      if (r.right < cell.left + hmin + 1) ShiftX(r, r.right, cell.left + hmin + 1);
      if (r.bottom < cell.top + vmin + 1) ShiftY(r, r.bottom, cell.top + vmin + 1);
      break;
  }
  return r;
}

// Moves the dragged corner while the opposite one stays where it was at the press. With the
// control key both axes follow the pointer freely; without it the photo's proportions decide the
// height.
RECT CPostcardsPreview::ResizedImage(const PostcardElement& element, int dx, int dy, bool control) const {
  const RECT& cell = element.cell;
  const LONG L0 = downImage_.left, T0 = downImage_.top, R0 = downImage_.right, B0 = downImage_.bottom;
  const int hmin = nint(0.1 * (Span(cell.left, cell.right) + 1));
  const int vmin = nint(0.1 * (Span(cell.top, cell.bottom) + 1));
  const bool left = dragMode_ == 1 || dragMode_ == 4, top = dragMode_ == 1 || dragMode_ == 2;
  RECT r = downImage_;
  if (control) {
    // The edge obeys three limits at once: the pointer, the part of the cell that must stay
    // covered, and a smallest size measured from the fixed edge. The last also keeps the rectangle
    // from turning inside out.
    if (left) r.left = std::min({L0 + dx, cell.right - hmin + 1, R0 - hmin + 1});
    if (!left) r.right = std::max({R0 + dx, cell.left + hmin + 1, L0 + hmin + 1});
    if (top) r.top = std::min({T0 + dy, cell.bottom - vmin + 1, B0 - vmin + 1});
    if (!top) r.bottom = std::max({B0 + dy, cell.top + vmin + 1, T0 + vmin + 1});
    return r;
  }
  const double iw = KIMWidth(element.display), ih = KIMHeight(element.display);
  // Gives the height in pixels that belongs to a width, passed as the distance between inclusive
  // edges. For a photo of 300 by 200, a distance of 149 means 150 columns and gives 100 rows.
  auto hx = [&](LONG v) { return nint((std::abs(static_cast<double>(v)) + 1) * ih / iw); };
  auto wy = [&](LONG v) { return nint((std::abs(static_cast<double>(v)) + 1) * iw / ih); };
  const bool fill = element.placement == PlacementFill;
  // A filling photo may not pull its edge inside the cell, since that would uncover it. Any other
  // photo may shrink until about a tenth of the cell is left.
  const LONG limitL = fill ? cell.left : std::min(R0, cell.right) - hmin + 1;
  const LONG limitR = fill ? cell.right : std::max(L0, cell.left) + hmin + 1;
  const LONG limitT = fill ? cell.top : std::min(B0, cell.bottom) - vmin + 1;
  const LONG limitB = fill ? cell.bottom : std::max(T0, cell.top) + vmin + 1;
  if (left) {
    r.left = std::min(L0 + dx, limitL);
  } else {
    r.right = std::max(R0 + dx, limitR);
  }
  // Only the horizontal movement counts from here on. The vertical offset is ignored because the
  // height follows from this width.
  const LONG width = left ? R0 - r.left : r.right - L0;
  if (top) {
    r.top = B0 - hx(width) + 1;
    // If the derived height falls short of the vertical limit, the limit takes over and the width
    // is worked out again from the height, so the proportions hold even at the stop.
    if (r.top > limitT) {
      r.top = limitT;
      if (left) r.left = R0 - wy(B0 - r.top) + 1;
      if (!left) r.right = L0 + wy(B0 - r.top) + 1;
    }
  } else {
    r.bottom = T0 + hx(width) + 1;
    if (r.bottom < limitB) {
      r.bottom = limitB;
      if (left) r.left = R0 - wy(r.bottom - T0) + 1;
      if (!left) r.right = L0 + wy(r.bottom - T0) + 1;
    }
  }
  return r;
}

void CPostcardsPreview::OnMouseMove(POINT point, bool control) {
  if (photoDrag_) {
    ::SetCursor(ElementFromPoint(point) >= 0 ? ModuleCursor(kDropAllowedCursor, IDC_ARROW)
                                             : ModuleCursor(kDropRefusedCursor, IDC_NO));
    return;
  }
  if (!buttonDown_ || dragMode_ == 0 || selected_ < 0 || !elements_[selected_].display) return;
  PostcardElement& element = elements_[selected_];
  // The pointer moves in view pixels and the rectangles are in card pixels. At zoom 0.5 a movement
  // of 10 on screen shifts the photo by 20.
  const int dx = nint((point.x - downPoint_.x) / zoom), dy = nint((point.y - downPoint_.y) / zoom);
  const RECT moved = dragMode_ == 5 ? MovedImage(element, dx, dy) : ResizedImage(element, dx, dy, control);
  if (EqualRect(&moved, &element.image)) return;
  // The element is changed directly, and the next paint draws it into card_ because a drag mode is
  // still set.
  element.image = moved;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPostcardsPreview::OnLButtonUp(POINT point) {
  if (photoDrag_ && rightSource_ < 0) {
    // The capture and the drag flag are given up before the photo is loaded, so the drag is
    // already over while that work runs.
    CancelPhotoDrag();
    const int target = ElementFromPoint(point);
    if (target >= 0 && !dragPath_.empty()) {
      LoadElementPhoto(dragPath_, target, true);
      UpdateElementDisplayImage(target);
      RenderAndShow();
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    dragPath_.clear();
    return;
  }
  if (buttonDown_) {
    buttonDown_ = false;
    if (dragMode_ != 0 && selected_ >= 0) {
      PostcardElement& element = elements_[selected_];
      // Only a changed size needs a new display image and turns the placement into a custom one. A
      // plain move keeps both.
      const bool resized = Span(element.image.left, element.image.right) != Span(downImage_.left, downImage_.right) ||
                           Span(element.image.top, element.image.bottom) != Span(downImage_.top, downImage_.bottom);
      if (resized) {
        UpdateElementDisplayImage(selected_);
        element.placement = PlacementCustom;
        Notify(kPostcardsSelectionChanged);
      }
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      ::UpdateWindow(m_hWnd);
    }
  }
  // Cleared only after the forced paint above, because OnPaint draws the element's last position
  // into card_ only while a drag mode is set.
  dragMode_ = 0;
  buttonDown_ = false;
  ::ReleaseCapture();
}

// Starts dragging a photo from one element to another. Pressing beside all elements stores -1 as
// the source, and OnRButtonUp then ends the drag without a change.
void CPostcardsPreview::OnRButtonDown(POINT point) {
  ::SetFocus(m_hWnd);
  rightSource_ = ElementFromPoint(point);
  if (photoDrag_) ::ReleaseCapture();
  photoDrag_ = true;
  dragPath_.clear();
  ::SetCapture(m_hWnd);
}

// Dropping on another element swaps the two photos, or with the control key copies the source's
// photo and leaves the source alone. An element without a photo takes part too and hands over an
// empty image.
void CPostcardsPreview::OnRButtonUp(POINT point, bool control) {
  if (!photoDrag_) return;
  photoDrag_ = false;
  ::ReleaseCapture();
  const int target = ElementFromPoint(point), source = rightSource_;
  if (target < 0 || source < 0 || target == source) {
    rightSource_ = -1;
    return;
  }
  const HIMAGE sourcePhoto = elements_[source].photo, targetPhoto = elements_[target].photo;
  const HIMAGE toTarget = sourcePhoto ? KIMCreateImageFrom(sourcePhoto, 1) : 0;
  if (control) {
    SetElementImage(toTarget, target, true);
    UpdateElementDisplayImage(target);
  } else {
    // Both copies are made before either element is changed, so the second assignment does not
    // pick up a photo that the first has already replaced.
    const HIMAGE toSource = targetPhoto ? KIMCreateImageFrom(targetPhoto, 1) : 0;
    SetElementImage(toTarget, target, true);
    SetElementImage(toSource, source, true);
    UpdateElementDisplayImage(target);
    UpdateElementDisplayImage(source);
  }
  RenderAndShow();
  rightSource_ = -1;
  selected_ = target;
}

bool CPostcardsPreview::OnSetCursor() {
  if (picking_) {
    ::SetCursor(ModuleCursor(kPipetteCursor, IDC_CROSS));
    return true;
  }
  // Keeps the cursor chosen at the press for as long as the button is held, even when a fast drag
  // leaves the corner behind.
  if (buttonDown_) return true;
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  if (photoDrag_) {
    ::SetCursor(ElementFromPoint(point) >= 0 ? ModuleCursor(kDropAllowedCursor, IDC_ARROW)
                                             : ModuleCursor(kDropRefusedCursor, IDC_NO));
    return true;
  }
  return UpdateCursor(point);
}

// Cases that break also pass their message to the base class, while those that return have dealt
// with it completely.
LRESULT CPostcardsPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool control = (wParam & MK_CONTROL) != 0;
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam), control);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(PointOf(lParam));
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(PointOf(lParam));
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(PointOf(lParam), control);
      break;
    case WM_SETCURSOR:
      // Limited to the client area, so the border and the scroll bars keep their normal cursors.
      if (LOWORD(lParam) == HTCLIENT && OnSetCursor()) return TRUE;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      break;
    case WM_SIZE: {
      RECT window{};
      ::GetWindowRect(m_hWnd, &window);
      viewWidth = LOWORD(lParam);
      viewHeight = HIWORD(lParam);
      // The window size leaves out the border but still counts the space of the scroll bars, while
      // the view size is only what remains beside them.
      windowWidth = window.right - window.left - 2 * ::GetSystemMetrics(SM_CXBORDER);
      windowHeight = window.bottom - window.top - 2 * ::GetSystemMetrics(SM_CYBORDER);
      Redisplay();
      return 0;
    }
    case WM_MOUSEWHEEL:
      // The upper half is the signed wheel distance, so turning towards the user is negative and
      // zooms out.
      if (static_cast<short>(HIWORD(wParam)) >= 0) {
        ZoomIn();
      } else {
        ZoomOut();
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_INSERT) Notify(kPostcardsInsertPhoto);
      if (wParam == VK_DELETE) Notify(kPostcardsRemovePhoto);
      break;
    case kPostcardsColorPicked:
      // Sent rather than posted, so the page has handled the new colour before the elements are
      // laid out again.
      if (page_) page_->SendMessage(kPostcardsColorPicked, wParam, lParam);
      LayoutElements(true);
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      return 0;
    default:
      break;
  }
  return CZoomScrollView::WindowProc(message, wParam, lParam);
}
