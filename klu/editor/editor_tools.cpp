// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/editor_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

constexpr int kLayerOpacityControl = 10220;
constexpr int kLayerBlendModeControl = 10210;

// Both ranges share a point when an end of one lies within the other.
bool RangesOverlap(int a0, int a1, int b0, int b1) {
  // The first two tests find an end of a within b. The third is needed when a encloses b: with a =
  // 0..10 and b = 3..5 neither end of a lies in b, but b0 does lie in a.
  return (a0 >= b0 && a0 <= b1) || (a1 >= b0 && a1 <= b1) || (b0 >= a0 && b0 <= a1);
}

// Each channel the rounded mean of the readable pixels of the block; black when none is.
COLORREF AverageColour(HDC dc, POINT at) {
  // The block is 5 by 5 pixels around the point. GetPixel answers CLR_INVALID outside the clipping
  // region, and such pixels are left out of the count too: at the client corner (0, 0) at most 9
  // of the 25 can be read, and the mean is taken over those.
  double sum[3] = {0, 0, 0};
  int count = 0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      const COLORREF c = GetPixel(dc, at.x + i, at.y + j);
      if (c == CLR_INVALID) continue;
      sum[0] += GetRValue(c);
      sum[1] += GetGValue(c);
      sum[2] += GetBValue(c);
      ++count;
    }
  }
  if (count == 0) return RGB(0, 0, 0);
  auto mean = [count](double s) { return static_cast<BYTE>(std::floor(s / count + 0.5)); };
  return RGB(mean(sum[0]), mean(sum[1]), mean(sum[2]));
}

}  // namespace

POINT PointerInClient(HWND hwnd) {
  POINT p{};
  ::GetCursorPos(&p);
  // Without a window the point stays in screen coordinates.
  if (hwnd != nullptr) ::ScreenToClient(hwnd, &p);
  return p;
}

// ---- SKluViewMapping ----

int SKluViewMapping::DisplayedWidth() const { return std::abs(right - left) + 1; }
int SKluViewMapping::DisplayedHeight() const { return std::abs(bottom - top) + 1; }

float SKluViewMapping::GetScale() const {
  if (w == 0 || h == 0) return 0.0f;
  // The larger of the two axis scales wins: an image of 100 x 50 shown at 200 x 101 gives 2.02,
  // not 2.0. An empty image was answered with 0 before the division.
  return std::max(static_cast<float>(right - left + 1) / w, static_cast<float>(bottom - top + 1) / h);
}

// The result tells whether the pixel lies in the image, not whether `out` was filled. With
// allowOutside a pixel beyond the image gets its rectangle and still returns 0; the circle cursor
// relies on this at the image's edge.
int SKluViewMapping::ImagePixelToClientRect(int x, int y, int allowOutside, RECT* out) const {
  *out = RECT{-1, -1, -1, -1};
  const bool inside = x >= 0 && y >= 0 && x < w && y < h;
  if (!inside && !allowOutside) return 0;
  if (w == 0 || h == 0) return 0;
  const double s = std::max(static_cast<double>(DisplayedWidth()) / w, static_cast<double>(DisplayedHeight()) / h);
  // With 100 image pixels shown from 10 to 209 the scale is 2, so x = 3 gives left 16 and right
  // ceil(4 * 2 + 10 - 1) = 17: two client pixels, both edges inclusive.
  out->left = static_cast<int>(std::floor(x * s + left));
  out->right = static_cast<int>(std::ceil((x + 1) * s + left - 1));
  out->top = static_cast<int>(std::floor(y * s + top));
  out->bottom = static_cast<int>(std::ceil((y + 1) * s + top - 1));
  // One scale serves both axes, so the axis with the smaller scale can run past the displayed
  // edge; pixels of the image are therefore held within it. std::clamp needs left <= right and top
  // <= bottom here.
  if (inside) {
    out->left = std::clamp<int>(out->left, left, right);
    out->right = std::clamp<int>(out->right, left, right);
    out->top = std::clamp<int>(out->top, top, bottom);
    out->bottom = std::clamp<int>(out->bottom, top, bottom);
  }
  out->right = std::max(out->right, out->left);
  out->bottom = std::max(out->bottom, out->top);
  return inside ? 1 : 0;
}

int SKluViewMapping::ImageToClient(int x, int y, int noCheck, POINT* out) const {
  // Without noCheck a pixel outside the image gives (-1, -1). With it the point is mapped all the
  // same, but for an empty image `out` stays as the caller left it.
  if (!noCheck && (x < 0 || y < 0 || x >= w || y >= h || w == 0 || h == 0)) {
    *out = POINT{-1, -1};
    return 0;
  }
  if (w == 0 || h == 0) return 0;
  const int W = DisplayedWidth(), H = DisplayedHeight();
  // The half extent moves the result to the pixel's middle. With left = 10, W = 200 and w = 100, x
  // = 3 gives 10 + (600 + 100) / 100 = 17.
  out->x = left + (x * W + W / 2) / w;
  out->y = top + (y * H + H / 2) / h;
  return 1;
}

int SKluViewMapping::ClientToImage(POINT client, int rounding, int noClamp, POINT* out) const {
  if (w == 0 || h == 0) {
    *out = POINT{0, 0};
    return 0;
  }
  const int W = DisplayedWidth(), H = DisplayedHeight();
  // Rounding finds the nearest border between pixels instead of the pixel under the point, by
  // adding half a displayed pixel. With 100 pixels shown from 10 to 209, client x = 17 gives pixel
  // 3 without rounding and border 4 with it.
  const int gx = rounding ? W / (2 * w) : 0;
  const int gy = rounding ? H / (2 * h) : 0;
  int x = static_cast<int>(std::floor(static_cast<float>(client.x + gx - left) * static_cast<float>(w) / W));
  int y = static_cast<int>(std::floor(static_cast<float>(client.y + gy - top) * static_cast<float>(h) / H));
  // There is one more border than there are pixels, so rounding allows w and h themselves.
  const int maxX = rounding ? w : w - 1;
  const int maxY = rounding ? h : h - 1;
  int result = 1;
  // A point outside returns 0 even after it was clamped to the edge; with noClamp the raw value is
  // handed out, which may be negative.
  if (x < 0 || x > maxX) {
    result = 0;
    if (!noClamp) x = std::clamp(x, 0, maxX);
  }
  if (y < 0 || y > maxY) {
    result = 0;
    if (!noClamp) y = std::clamp(y, 0, maxY);
  }
  *out = POINT{x, y};
  return result;
}

// Unlike the integer mappings, this takes the extent without the + 1: for edges 10 and 210 and w =
// 100, cx = 110 gives 50, and the right edge gives exactly 100. ImageToClientExact is the inverse
// and must keep the same extent. The displayed edges must differ on both axes.
void SKluViewMapping::ClientToImageExact(double cx, double cy, double* x, double* y) const {
  *x = (cx - left) * w / std::abs(right - left);
  *y = (cy - top) * h / std::abs(bottom - top);
}

void SKluViewMapping::ImageToClientExact(double x, double y, double* cx, double* cy) const {
  *cx = std::abs(right - left) * x / w + left;
  *cy = std::abs(bottom - top) * y / h + top;
}

// ---- SKluAnchoredPoint ----

void SKluAnchoredPoint::Capture(POINT at) {
  point = at;
  // The displayed rectangle is copied along with the point, so that Resolve can later tell how far
  // the image has moved or been scaled since.
  rectAtCapture = liveRect != nullptr ? *liveRect : RECT{};
}

namespace {

// One axis of a resolved point: moved with the live edge and scaled with the live extent.
int ResolveAxis(int value, int storedStart, int storedEnd, int liveStart, int liveEnd) {
  // With the axis unchanged the captured value comes back exactly, without a trip through the
  // scaling.
  if (liveStart == storedStart && liveEnd == storedEnd) return value;
  double v = value - storedStart;
  const int storedExtent = std::abs(storedEnd - storedStart);
  const int liveExtent = std::abs(liveEnd - liveStart);
  // Equal extents mean a plain shift, and a stored extent of 0 cannot be divided by. Otherwise,
  // for a value of 50 captured in 0..200 and a live axis of 100..500, v becomes 400 * 50 / 200 =
  // 100 and the result 200.
  if (storedExtent != liveExtent && storedExtent != 0) {
    v = static_cast<int>(static_cast<double>(liveExtent) * v / storedExtent + 0.5);
  }
  return static_cast<int>(v) + liveStart;
}

}  // namespace

POINT SKluAnchoredPoint::Resolve() const {
  if (liveRect == nullptr) return point;
  return POINT{ResolveAxis(point.x, rectAtCapture.left, rectAtCapture.right, liveRect->left, liveRect->right),
               ResolveAxis(point.y, rectAtCapture.top, rectAtCapture.bottom, liveRect->top, liveRect->bottom)};
}

// ---- CKluEditorTool ----

CKluEditorTool::~CKluEditorTool() = default;

// Gives back the references that AddCursorOverlay took. The shown state is left as it is, so an
// overlay added afterwards appears at once if the cursors were showing.
int CKluEditorTool::ReleaseOverlays() {
  for (IroBase* overlay : cursorOverlays_) {
    overlay->Hide();
    overlay->Release();
  }
  cursorOverlays_.clear();
  return 0;
}

void CKluEditorTool::Activate() { leftPressed_ = rightPressed_ = middlePressed_ = 0; }

void CKluEditorTool::OnDocumentChanged(int, unsigned, int) {}

int CKluEditorTool::SetToolCursor() {
  // A 0 tells the caller that this tool set no cursor. With overlays the system pointer is hidden,
  // because they are drawn in its place.
  if (cursorOverlays_.empty()) return 0;
  ::SetCursor(nullptr);
  ShowCursorOverlays();
  return 1;
}

// Windows sends no WM_SETCURSOR while the mouse is captured, so during a drag the pointer is
// chosen from each mouse move instead.
void CKluEditorTool::SetCursorForDrag() {
  if (!cursorOverlaysShown_ || cursorOverlays_.empty()) return;
  if (!leftPressed_ && !rightPressed_ && !middlePressed_) return;
  const HWND hwnd = view_ != nullptr ? view_->GetSafeHwnd() : nullptr;
  const POINT p = PointerInClient(hwnd);
  RECT client{};
  if (hwnd != nullptr) ::GetClientRect(hwnd, &client);
  if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom) {
    ::SetCursor(nullptr);
    return;
  }
  for (IroBase* overlay : cursorOverlays_) {
    RECT bounds{};
    // The first overlay whose reported bounds contain the pointer decides; one that reports none
    // is passed over.
    if (overlay->GetBounds(&bounds) != S_OK) continue;
    if (p.x < bounds.left || p.x > bounds.right || p.y < bounds.top || p.y > bounds.bottom) continue;
    // Overlay bounds include their right and bottom edges while a client rectangle does not, hence
    // the - 1. In a client 800 wide a cursor spanning 790..830 still reaches in and keeps the
    // pointer hidden; one at 801..841 is out of view, so the "no" pointer shows.
    const bool overlaps = RangesOverlap(bounds.left, bounds.right, client.left, client.right - 1) &&
                          RangesOverlap(bounds.top, bounds.bottom, client.top, client.bottom - 1);
    ::SetCursor(overlaps ? nullptr : ::LoadCursorW(nullptr, IDC_NO));
    return;
  }
  ::SetCursor(nullptr);
}

void CKluEditorTool::OnMouseMove(unsigned, const POINT* point, float) {
  SetCursorForDrag();
  MoveCursorOverlays(*point);
  lastPoint_ = *point;
}

void CKluEditorTool::OnLButtonDown(unsigned, const POINT* point, float, int) {
  leftPressed_ = 1;
  lastPoint_ = *point;
  leftPress_.Capture(*point);
}

void CKluEditorTool::OnLButtonUp(unsigned, const POINT* point, float) {
  // Only the pressed flag goes down; leftPress_ keeps the start of the drag until the next press.
  leftPressed_ = 0;
  lastPoint_ = *point;
}

void CKluEditorTool::OnRButtonDown(unsigned, const POINT* point, int) {
  rightPressed_ = 1;
  lastPoint_ = *point;
  rightPress_.Capture(*point);
}

void CKluEditorTool::OnRButtonUp(unsigned, const POINT* point) {
  rightPressed_ = 0;
  lastPoint_ = *point;
}

void CKluEditorTool::OnMButtonDown(unsigned, const POINT* point, int) {
  middlePressed_ = 1;
  lastPoint_ = *point;
  middlePress_.Capture(*point);
}

void CKluEditorTool::OnMButtonUp(unsigned, const POINT* point) {
  middlePressed_ = 0;
  lastPoint_ = *point;
}

void CKluEditorTool::OnMouseLeave() { HideCursorOverlays(); }

int CKluEditorTool::OnKeyDown(unsigned, unsigned, unsigned) { return 0; }
void CKluEditorTool::OnKeyUp(unsigned, unsigned, unsigned) {}
int CKluEditorTool::PreTranslateKey(const MSG*) { return 0; }
void CKluEditorTool::GetRegistrySubkey(CString&) {}
void CKluEditorTool::LoadSettings(CString, int, int) {}
void CKluEditorTool::SaveSettings(CString, int) {}

// The tool keeps addresses inside the view, and the press points are bound to its live displayed
// rectangle. The view must not be null and has to outlive the use of them.
void CKluEditorTool::AttachToView(CKluEditorView* view) {
  view_ = view;
  mapping_ = &view->ViewMapping();
  overlayHost_ = &view->Renderer();
  document_ = &view->Document();
  leftPress_.Bind(view->DisplayedRect());
  rightPress_.Bind(view->DisplayedRect());
  middlePress_.Bind(view->DisplayedRect());
}

// Reading the refusal clears it, so each one is reported once.
int CKluEditorTool::TakeCaptureRefusal() {
  const int refusal = captureRefusal_;
  captureRefusal_ = 0;
  return refusal;
}

HRESULT CKluEditorTool::AddCursorOverlay(IroBase* overlay) {
  if (overlay == nullptr) return E_INVALIDARG;
  // A second entry for the same overlay would need a second reference and a second removal, so it
  // is refused before AddRef.
  if (std::find(cursorOverlays_.begin(), cursorOverlays_.end(), overlay) != cursorOverlays_.end()) {
    return E_UNEXPECTED;
  }
  // The newest overlay stands first and is therefore the first that SetCursorForDrag asks.
  cursorOverlays_.push_front(overlay);
  overlay->AddRef();
  if (auto* cursor = dynamic_cast<IroMouseCursorBase*>(overlay)) {
    // Placed before it is shown, so that it does not appear at a stale position first.
    cursor->SetPosition(PointerInClient(view_ != nullptr ? view_->GetSafeHwnd() : nullptr));
  }
  if (cursorOverlaysShown_) overlay->Show();
  return S_OK;
}

HRESULT CKluEditorTool::RemoveCursorOverlay(IroBase* overlay) {
  if (overlay == nullptr || cursorOverlays_.empty()) return E_INVALIDARG;
  const auto it = std::find(cursorOverlays_.begin(), cursorOverlays_.end(), overlay);
  if (it == cursorOverlays_.end()) return E_INVALIDARG;
  // The entry leaves the list before Release, which may destroy the overlay.
  cursorOverlays_.erase(it);
  overlay->Hide();
  overlay->Release();
  return S_OK;
}

HRESULT CKluEditorTool::ShowCursorOverlays() {
  if (cursorOverlaysShown_) return S_OK;
  cursorOverlaysShown_ = 1;
  const POINT p = PointerInClient(view_ != nullptr ? view_->GetSafeHwnd() : nullptr);
  for (IroBase* overlay : cursorOverlays_) {
    // The pointer may have come back at another place while the overlays were hidden, so they are
    // placed anew before showing.
    if (auto* cursor = dynamic_cast<IroMouseCursorBase*>(overlay)) cursor->SetPosition(p);
    const HRESULT hr = overlay->Show();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CKluEditorTool::HideCursorOverlays() {
  if (!cursorOverlaysShown_) return S_OK;
  cursorOverlaysShown_ = 0;
  for (IroBase* overlay : cursorOverlays_) {
    const HRESULT hr = overlay->Hide();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

void CKluEditorTool::MoveCursorOverlays(POINT point) {
  for (IroBase* overlay : cursorOverlays_) {
    auto* cursor = dynamic_cast<IroMouseCursorBase*>(overlay);
    if (cursor == nullptr) continue;
    const POINT at = cursor->Position();
    if (at.x == point.x && at.y == point.y) continue;
    // Bounds follow from the position, so a visible overlay is taken off while its old bounds
    // still hold and put back at the new place. A hidden one just moves.
    const bool visible = overlay->IsListed();
    if (visible) overlay->Hide();
    cursor->SetPosition(point);
    if (visible) overlay->Show();
  }
}

int CKluEditorTool::PickScreenColor(unsigned, const POINT* point, float) {
  // A 0 means that no colour is being picked and the tool may handle the click itself; after a
  // pick the result is 1.
  if (view_ == nullptr || !view_->IsPickingColor()) return 0;
  const HWND hwnd = view_->GetSafeHwnd();
  const HDC dc = ::GetDC(hwnd);
  // The colour is read from the window as displayed, not from the document. A point outside the
  // image still sends its colour, with (0, 0) as the position.
  const COLORREF colour = view_->IsPickAveraging() ? AverageColour(dc, *point) : GetPixel(dc, point->x, point->y);
  ::ReleaseDC(hwnd, dc);
  POINT image{};
  if (mapping_->ClientToImage(*point, 0, 0, &image)) {
    view_->SendPickedColor(colour, image.x, image.y);
  } else {
    view_->SendPickedColor(colour, 0, 0);
  }
  return 1;
}

void CKluEditorTool::RefreshCursor() {
  POINT p{};
  ::GetCursorPos(&p);
  const HWND under = ::WindowFromPoint(p);
  if (under == nullptr) return;
  // Repeats what Windows does on a mouse move: the hit test takes screen coordinates, and its
  // answer goes back in the low word of WM_SETCURSOR with the mouse message in the high word. The
  // cursor thus changes without the pointer moving.
  const LRESULT hit = ::SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  ::SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

void CKluEditorTool::ShowOwnOverlay(IroBase*& slot, IroBase* overlay, bool timed) {
  // The slot takes over the caller's reference, as none is added here. The old overlay goes first,
  // with the same `timed`, so one slot should be used with one setting throughout; a null overlay
  // just empties it.
  DropOwnOverlay(slot, timed);
  if (overlay == nullptr) return;
  slot = overlay;
  slot->Show();
  if (view_ == nullptr) return;
  if (timed) {
    view_->StartToolTimer();
  } else {
    ::InvalidateRect(view_->GetSafeHwnd(), nullptr, FALSE);
  }
}

void CKluEditorTool::DropOwnOverlay(IroBase*& slot, bool timed) {
  // An empty slot returns before the timer is touched, so a repeated drop neither releases twice
  // nor stops the timer again.
  if (slot == nullptr) return;
  ReleaseOverlay(slot);
  slot = nullptr;
  if (timed && view_ != nullptr) view_->StopToolTimer();
}

bool CKluEditorTool::IsOptionChecked(int control) const {
  const CKluEditorReBar* bar = view_ != nullptr ? view_->OptionBar() : nullptr;
  return bar != nullptr && bar->GetSafeHwnd() != nullptr && bar->IsChecked(control);
}

int CKluEditorTool::IsSnapActive() const {
  const bool alt = ::GetKeyState(VK_MENU) < 0;
  // Alt reverses the option while it is held: snapping that is on goes off, and snapping that is
  // off goes on.
  return alt ? !snapOption_ : snapOption_;
}

namespace {

// One pixel at the point copied as 8-bit blue, green, red by the copy given.
template <typename Copy>
int ReadPixelWith(CKluImageDocument* document, POINT point, COLORREF* out, Copy copy) {
  // Once `out` is known to be valid it is set to all ones, the value of CLR_INVALID, so each later
  // failure leaves a recognisable colour behind. The point is checked against the document's size
  // before the copy is tried.
  if (out == nullptr) return 0;
  *out = static_cast<COLORREF>(-1);
  SIZE size{};
  if (document == nullptr || !document->IsOpen() || FAILED(document->GetSize(size))) return 0;
  if (point.x < 0 || point.y < 0 || point.x >= size.cx || point.y >= size.cy) return 0;
  uint8_t pixel[3] = {};
  STIEImageDataBufferEx buffer;
  buffer.nWidth = 1;
  buffer.nHeight = 1;
  buffer.eType = TIEImageBufferType_BGR8;
  buffer.nStride = sizeof(pixel);
  buffer.pData = pixel;
  buffer.rcROI = RECT{0, 0, 0, 0};
  buffer.ptPosition = point;
  if (FAILED(copy(document, &buffer))) return 0;
  *out = RGB(pixel[2], pixel[1], pixel[0]);
  return 1;
}

}  // namespace

int CKluEditorTool::ReadBackgroundPixel(POINT point, COLORREF* out) const {
  return ReadPixelWith(document_, point, out,
                       [](CKluImageDocument* document, STIEImageDataBufferEx* buffer) { return document->CopyBackgroundTo(buffer); });
}

int CKluEditorTool::ReadBlendedPixel(POINT point, COLORREF* out) const {
  return ReadPixelWith(document_, point, out, [](CKluImageDocument* document, STIEImageDataBufferEx* buffer) {
    return document->CopyBlendedTo(buffer, 1);
  });
}

int CKluEditorTool::GetUndoReach() const { return document_ != nullptr ? document_->UndoReach() : 0; }

int CKluEditorTool::GetLayerOpacityOption() const {
  // Without an option bar the layer opacity is 100.
  if (view_ == nullptr || view_->OptionBar() == nullptr) return 100;
  return view_->OptionBar()->GetValue(kLayerOpacityControl, CKluEditorReBar::kLayerBar);
}

void CKluEditorTool::SetLayerOpacityOption(int value) {
  if (view_ == nullptr || view_->OptionBar() == nullptr) return;
  // The echo object is a named local so that it lives until SetValue has returned; a temporary
  // would be gone before the call.
  CKluEditorView::OptionEcho echo(*view_);
  view_->OptionBar()->SetValue(kLayerOpacityControl, value, CKluEditorReBar::kLayerBar);
}

int CKluEditorTool::GetLayerBlendModeOption() const {
  if (view_ == nullptr || view_->OptionBar() == nullptr) return 0;
  return view_->OptionBar()->GetValue(kLayerBlendModeControl, CKluEditorReBar::kLayerBar);
}

void CKluEditorTool::SetLayerBlendModeOption(int value) {
  if (view_ == nullptr || view_->OptionBar() == nullptr) return;
  CKluEditorView::OptionEcho echo(*view_);
  view_->OptionBar()->SetValue(kLayerBlendModeControl, value, CKluEditorReBar::kLayerBar);
}

// ---- The shared overlays ----

CKluEditorTool::IroMouseCursorBase::IroMouseCursorBase(CKluEditorTool* tool, IrViewRenderer* renderer)
    : IroBase(renderer, kIroKindFloating | kIroReportsBounds), tool_(tool) {}

// The two values are read by each cursor in its own way: the circle takes a diameter in image
// pixels and the kind of sign beside it, the cross an offset from the pointer in client pixels.
// Both affect what is drawn, so a visible cursor is hidden around the change.
void CKluEditorTool::IroMouseCursorBase::Store(int a, int b) {
  const bool visible = IsListed();
  if (visible) Hide();
  a_ = a;
  b_ = b;
  if (visible) Show();
}

void CKluEditorTool::IroMouseCursorBase::SetSize(int a, int b) {
  if (a == a_ && b == b_) return;
  Store(a, b);
}

void CKluEditorTool::IroMouseCursorBase::SetOffset(POINT offset) { Store(offset.x, offset.y); }

// Does no hiding or showing of its own; for a visible cursor the caller brackets the call, as
// MoveCursorOverlays does.
void CKluEditorTool::IroMouseCursorBase::SetPosition(POINT position) { position_ = position; }

bool CKluEditorTool::IroMouseCursor_Circle::Box(RECT* box) const {
  const SKluViewMapping* mapping = tool_->Mapping();
  if (mapping == nullptr) return false;
  POINT p{};
  mapping->ClientToImage(position_, 0, 1, &p);
  const int d = a_;
  RECT first{}, last{}, centre{};
  // The halves are split so that exactly d pixels are covered: d = 5 runs from p - 2 to p + 2, d =
  // 4 from p - 2 to p + 1.
  mapping->ImagePixelToClientRect(p.x - d / 2, p.y - d / 2, 1, &first);
  mapping->ImagePixelToClientRect(p.x + d - d / 2 - 1, p.y + d - d / 2 - 1, 1, &last);
  *box = RECT{first.left, first.top, last.right, last.bottom};
  // A circle whose box spans less than 8 client pixels on an axis is not drawn, and GetBounds then
  // reports none.
  if (std::abs(box->right - box->left) < 8 || std::abs(box->bottom - box->top) < 8) return false;
  mapping->ImagePixelToClientRect(p.x, p.y, 1, &centre);
  // The box so far sits on whole image pixels. Shifting it by the pointer's distance from the
  // pixel's centre lets it follow the pointer smoothly in a magnified view: for a pixel shown at
  // 50..59 the centre is 54, and a pointer at 58 moves the box by 4.
  const int dx = position_.x - (centre.left + centre.right) / 2;
  const int dy = position_.y - (centre.top + centre.bottom) / 2;
  *box = RECT{box->left + dx, box->top + dy, box->right + dx, box->bottom + dy};
  return true;
}

HRESULT CKluEditorTool::IroMouseCursor_Circle::GetBounds(RECT* out) {
  RECT box{};
  if (!Box(&box)) return S_FALSE;
  *out = RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
  if (b_ != 0) {
    out->right = box.right + 7;
    out->bottom = box.bottom + 7;
  }
  return S_OK;
}

HRESULT CKluEditorTool::IroMouseCursor_Circle::Draw(IrDrawContext* context, const RECT*, int) {
  RECT box{};
  if (!Box(&box)) return S_FALSE;
  context->SetStyle(1);
  context->DrawEllipse(box.left, box.top, box.right + 1, box.bottom + 1);
  // A large circle also gets a small cross to mark its centre.
  if (box.right - box.left > 100 || box.bottom - box.top > 100) {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    context->DrawLine(cx - 10, cy, cx + 10, cy);
    context->DrawLine(cx, cy - 10, cx, cy + 10);
  }
  if (b_ != 1 && b_ != 2) return S_OK;
  const double half = std::abs(box.right - box.left) / 2;
  // The sign stands on the diagonal, 8 pixels beyond the circle on each axis. For half = 50 the
  // circle's point at 45 degrees is sqrt(1250), rounded to 35, so the sign's centre lies 43 right
  // of and below the pointer.
  const int m = static_cast<int>(std::floor(std::sqrt(half * half / 2) + 0.5));
  const int X = position_.x + m + 8, Y = position_.y + m + 8;
  if (b_ == 2) {
    context->DrawLine(X - 6, Y - 1, X + 6, Y - 1);
    context->DrawLine(X - 6, Y, X + 6, Y);
    return S_OK;
  }
  context->DrawLine(X - 1, Y - 6, X - 1, Y + 6);
  context->DrawLine(X, Y - 6, X, Y + 6);
  // The crossbar is drawn in two parts that leave out the columns of the upright.
  for (int y : {Y - 1, Y}) {
    context->DrawLine(X - 6, y, X - 1, y);
    context->DrawLine(X + 1, y, X + 6, y);
  }
  return S_OK;
}

HRESULT CKluEditorTool::IroMouseCursor_Cross::GetBounds(RECT* out) {
  const int x = position_.x + a_, y = position_.y + b_;
  *out = RECT{x - 7, y - 7, x + 7, y + 7};
  return S_OK;
}

HRESULT CKluEditorTool::IroMouseCursor_Cross::Draw(IrDrawContext* context, const RECT*, int) {
  const int x = position_.x + a_, y = position_.y + b_;
  context->SetStyle(1);
  // The end is one past x + 7, the last column that GetBounds reports; the vertical line does the
  // same.
  context->DrawLine(x - 7, y, x + 8, y);
  context->DrawLine(x, y - 7, x, y + 8);
  return S_OK;
}

CKluEditorTool::IroDragRect::IroDragRect(CKluEditorTool* tool, IrViewRenderer* renderer)
    : IroBase(renderer, kIroKindFloating | kIroReportsBounds), tool_(tool) {}

void CKluEditorTool::IroDragRect::SetRect(const RECT& rect) {
  const bool visible = IsListed();
  if (visible) Hide();
  rect_ = rect;
  // Until a first rectangle is set, GetBounds and Draw answer S_FALSE and nothing appears.
  valid_ = 1;
  if (visible) Show();
}

void CKluEditorTool::IroDragRect::SetCorners(POINT a, POINT b) {
  // The corners may come in any order, as a drag can run in any direction: (30, 5) and (10, 20)
  // give 10, 5, 30, 20.
  SetRect(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
}

HRESULT CKluEditorTool::IroDragRect::GetBounds(RECT* out) {
  if (!valid_) {
    *out = RECT{};
    return S_FALSE;
  }
  *out = rect_;
  return S_OK;
}

HRESULT CKluEditorTool::IroDragRect::Draw(IrDrawContext* context, const RECT*, int) {
  if (!valid_) return S_FALSE;
  context->SetStyle(2);
  return context->DrawRectangle(rect_.left, rect_.top, rect_.right, rect_.bottom);
}

HRESULT CKluEditorTool::IroDragEllipse::GetBounds(RECT* out) {
  // The ellipse reports one pixel more on each side than its rectangle, since Draw lets it run to
  // right + 1 and bottom + 1.
  if (!valid_) {
    *out = RECT{};
    return S_FALSE;
  }
  *out = RECT{rect_.left - 1, rect_.top - 1, rect_.right + 1, rect_.bottom + 1};
  return S_OK;
}

HRESULT CKluEditorTool::IroDragEllipse::Draw(IrDrawContext* context, const RECT*, int) {
  if (!valid_) return S_FALSE;
  context->SetStyle(2);
  return context->DrawEllipse(rect_.left, rect_.top, rect_.right + 1, rect_.bottom + 1);
}
