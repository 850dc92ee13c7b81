// SPDX-License-Identifier: GPL-3.0-or-later
// The view's zoom and scrolling: fitting, placing the zoomed image, the scroll bars, zoom
// steps about a point, zooming to a rectangle, scrolling, edge scrolling during a drag, the
// mouse wheel and what follows a size change.
#include "kba/registry.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// The two fit entries are loaded by these resource ids and head the zoom combo, in front of the
// steps.
constexpr UINT kFitText = 31821;
constexpr UINT kFitSmallerText = 31822;

RECT Normalised(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

}  // namespace

// Before the window exists the rectangle stays all zero, so callers need no check of their own.
RECT CKluEditorView::ClientRect() const {
  RECT client{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &client);
  return client;
}

// In manual mode an image larger than the area leaves *zoom unwritten, so a caller gives it a
// starting value.
int CKluEditorView::GetFitZoom(SIZE image, float* zoom, const RECT* client) const {
  const RECT area = client != nullptr ? *client : ClientRect();
  return FitZoom(zoomMode_, image, SizeOf(area), zoom);
}

int CKluEditorView::GetDocumentFitZoom(float* zoom, const RECT* client) const {
  return GetFitZoom(DocumentSize(), zoom, client);
}

// A zoom_ of 0 means that the fit mode decides. With kZoomFit, a 2000 x 1000 image in a 1000 x 800
// client area gives 0.5. The start value 1.0 stands if the mode is still manual and FitZoom writes
// nothing.
float CKluEditorView::EffectiveZoom() const {
  if (zoom_ != 0.0f) return zoom_;
  float fit = 1.0f;
  GetDocumentFitZoom(&fit, nullptr);
  return fit;
}

// This is more than a query: outside kZoomFit, PlaceImage writes offsetX_ and offsetY_ back,
// capped to the scroll range, or -1 where the image is centred.
RECT CKluEditorView::GetImageRect(SIZE image, const RECT* client) {
  const RECT area = client != nullptr ? *client : ClientRect();
  float zoom = zoom_;
  // In this mode zoom_ is normally 0, so the factor is worked out afresh from the area passed in,
  // which may differ from the present client area.
  if (zoomMode_ == kZoomFitSmaller) {
    zoom = 1.0f;
    FitZoom(kZoomFitSmaller, image, SizeOf(area), &zoom);
  }
  return PlaceImage(zoomMode_, zoom, image, area, &offsetX_, &offsetY_);
}

RECT CKluEditorView::GetImageRectInclusive(SIZE image, const RECT* client) {
  return InclusiveRect(GetImageRect(image, client));
}

// Rounds the same product as PlaceAxis does, so the bar ranges and the placed rectangle agree to
// the pixel.
int CKluEditorView::ZoomedExtent(int extent) const { return RoundHalfUp(extent * static_cast<double>(EffectiveZoom())); }

void CKluEditorView::ResetScrollBars() {
  SCROLLINFO none{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  if (m_hWnd != nullptr) {
    ThemeSetScrollInfo(m_hWnd, SB_HORZ, &none, TRUE);
    ThemeSetScrollInfo(m_hWnd, SB_VERT, &none, TRUE);
  }
  hBarShown_ = vBarShown_ = false;
}

// Setting a bar can resize the window and bring control back through OnSize while the first bar is
// still being set. updatingBars_ stops that nested call here and in OnSize.
void CKluEditorView::UpdateScrollBars(SIZE image, int internal) {
  if (updatingBars_ || m_hWnd == nullptr) return;
  updatingBars_ = true;
  const bool hadH = hBarShown_, hadV = vBarShown_;
  SetScrollBars(image, internal);
  updatingBars_ = false;
  // A themed bar shown or hidden changes the window's region, which the device context the
  // surface keeps does not follow (the strip a bar left would never be painted): the surface is
  // made again once both bars stand.
  if (hadH != hBarShown_ || hadV != vBarShown_) AttachRendererSurface();
}

// Works from the area without bars to the bars needed, then to the offsets, and only then to the
// bar positions. A nonzero `internal` keeps the change from being recorded in userChangedView_.
void CKluEditorView::SetScrollBars(SIZE image, int internal) {
  if (!document_->IsOpen() || zoomMode_ == kZoomFit) {
    ResetScrollBars();
    return;
  }
  const int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
  const RECT client = ClientRect();
  // The client area has already lost the bars now shown, so their widths are added back. With a 17
  // pixel vertical bar, a client width of 983 gives 1000. Without this the decision would depend
  // on the bars of the previous state.
  const SIZE area{client.right + (vBarShown_ ? cx : 0), client.bottom + (hBarShown_ ? cy : 0)};
  const SIZE zoomed{ZoomedExtent(image.cx), ZoomedExtent(image.cy)};
  bool needH = false, needV = false;
  DecideScrollBars(zoomed, area, cx, cy, &needH, &needV);
  const RECT visible{0, 0, area.cx - (needV ? cx : 0), area.cy - (needH ? cy : 0)};
  // Called for its effect on the offsets: they are brought into range for the area left beside the
  // new bars before setBar reads them. The returned rectangle is not needed.
  GetImageRect(image, &visible);
  auto setBar = [&](int bar, bool needed, int extent, int page, int position) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (needed) {
      // nMax is inclusive, so the furthest position is extent - page, the limit ClampScroll also
      // uses. An extent of 2000 with a page of 800 gives nMax 1999 and a last position of 1200.
      info.nMax = extent - 1;
      info.nPage = static_cast<UINT>(page);
      // An offset of -1 means centred, which a bar can only show as 0.
      info.nPos = std::max(position, 0);
      if (zoomMode_ == kZoomFitSmaller && extent - 1 < page) {
        info.nPage = static_cast<UINT>(extent - 1);
        info.nPos = 0;
      }
    }
    ThemeSetScrollInfo(m_hWnd, bar, &info, TRUE);
  };
  setBar(SB_HORZ, needH, zoomed.cx, visible.right, offsetX_);
  setBar(SB_VERT, needV, zoomed.cy, visible.bottom, offsetY_);
  hBarShown_ = needH;
  vBarShown_ = needV;
  if (!internal) userChangedView_ = true;
  PlaceHistogram();
}

// The spans the scroll positions move over at a zoomed size: the zoomed extent less one less
// the visible extent, which a scroll bar the picture needs narrows.
void CKluEditorView::ScrollSpans(SIZE zoomed, double* spanX, double* spanY) const {
  const int cx = ::GetSystemMetrics(SM_CXVSCROLL), cy = ::GetSystemMetrics(SM_CYHSCROLL);
  const RECT client = ClientRect();
  const SIZE area{client.right + (vBarShown_ ? cx : 0), client.bottom + (hBarShown_ ? cy : 0)};
  bool needH = false, needV = false;
  DecideScrollBars(zoomed, area, cx, cy, &needH, &needV);
  *spanX = zoomed.cx - 1.0 - (area.cx - (needV ? cx : 0));
  *spanY = zoomed.cy - 1.0 - (area.cy - (needH ? cy : 0));
}

// The zoom, its mode and the scroll positions as parts of their span, for the next document
// while the zoom is locked (a direction without a scroll bar: -1).
void CKluEditorView::SaveViewState() {
  // The positions are kept as fractions, so they carry over to a document of another size.
  const SIZE image = DocumentSize();
  double spanX = 0.0, spanY = 0.0;
  ScrollSpans(SIZE{ZoomedExtent(image.cx), ZoomedExtent(image.cy)}, &spanX, &spanY);
  savedZoom_ = zoom_;
  savedMode_ = zoomMode_;
  // The offset can reach one more than the span, so the fraction may pass 1 slightly: 1200 / 1199
  // for an extent of 2000 and a page of 800. Multiplying by the same span and rounding gives 1200
  // again.
  savedScrollX_ = hBarShown_ && spanX > 0 ? static_cast<float>(std::max(offsetX_, 0) / spanX) : -1.0f;
  savedScrollY_ = vBarShown_ && spanY > 0 ? static_cast<float>(std::max(offsetY_, 0) / spanY) : -1.0f;
}

// Sets zoomMode_ and returns the factor to start with, where 0 leaves the choice to the fit mode.
// With the lock on and a savedZoom_ that is not negative, the saved state goes before the option.
float CKluEditorView::GetInitialZoom() {
  if (zoomLock_ && savedZoom_ >= 0.0f) {
    // Factor 0 has no meaning in manual mode, so that pair becomes kZoomFit.
    zoomMode_ = savedZoom_ == 0.0f && savedMode_ == kZoomManual ? kZoomFit : savedMode_;
    const SIZE image = DocumentSize();
    const double scale = savedZoom_;
    double spanX = 0.0, spanY = 0.0;
    ScrollSpans(SIZE{RoundHalfUp(image.cx * scale), RoundHalfUp(image.cy * scale)}, &spanX, &spanY);
    // The positions are only noted here. The next SetZoom that gets past its no-change test uses
    // them in place of its computed origin, then drops them.
    pendingX_ = savedScrollX_ != -1.0f;
    pendingY_ = savedScrollY_ != -1.0f;
    if (pendingX_) pendingScrollX_ = static_cast<int>(spanX * savedScrollX_ + 0.5);
    if (pendingY_) pendingScrollY_ = static_cast<int>(spanY * savedScrollY_ + 0.5);
  // The factor may equal the one shown last, which the zoom would take as no change.
    zoom_ = 0.0f;
    return savedZoom_;
  }
  const CKluCoordinator* options = GetCoordinator();
  const int type = options != nullptr ? options->GetEditorZoomType() : 0;
  if (type == 1) {
    zoomMode_ = kZoomFitSmaller;
    return 0.0f;
  }
  // zoomMode_ is left alone because SetZoom turns it to manual for a nonzero factor.
  if (type == 2) return 1.0f;
  zoomMode_ = kZoomFit;
  return 0.0f;
}

void CKluEditorView::FillZoomCombo() {
  if (optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr) return;
  CThemeComboBox& combo = optionBar_->GetZoomCombo();
  if (combo.GetSafeHwnd() == nullptr) return;
  combo.ResetContent();
  // ShowZoom relies on this order: item 0 is fit, item 1 is fit-smaller, and step i is item i + 2.
  for (UINT id : {kFitText, kFitSmallerText}) {
    CString text;
    text.LoadStringW(AfxGetResourceHandle(), id);
    combo.AddString(text);
  }
  for (float step : kZoomSteps) combo.AddString(ZoomStepText(step).c_str());
  combo.SetCurSel(0);
}

// The zoom commands all end here. A nonzero factor switches to manual mode. Factor 0 keeps the fit
// mode, which the caller must have put in zoomMode_ beforehand. The anchor is in client
// coordinates and may be null.
void CKluEditorView::SetZoom(SIZE image, float factor, const POINT* anchor) {
  // Read before the mode changes below, because EffectiveZoom depends on zoomMode_ while zoom_ is
  // 0.
  const float oldScale = EffectiveZoom();
  if (factor != 0.0f) zoomMode_ = kZoomManual;
  // Zero must get past the clamp, which would otherwise turn a fit request into the smallest step.
  if (std::fabs(factor) >= 0.001f) factor = std::clamp(factor, kZoomSteps[0], kZoomSteps[kZoomStepCount - 1]);
  // Only a manual zoom can be skipped as unchanged. Both fit modes use factor 0, so equal factors
  // there do not mean an equal picture.
  if (std::fabs(zoom_ - factor) < 0.001f && zoomMode_ == kZoomManual) return;
  const RECT client = ClientRect();
  SZoomChange change;
  change.mode = zoomMode_;
  change.client = SizeOf(client);
  change.image = image;
  change.oldScale = oldScale;
  change.newFactor = factor;
  change.fitFactor = 1.0f;
  FitZoom(zoomMode_, image, change.client, &change.fitFactor);
  change.anchor = anchor;
  change.offsetX = offsetX_;
  change.offsetY = offsetY_;
  change.vBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  change.hBarHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  int r = -1, o = -1;
  ZoomOrigin(change, &r, &o);
  const bool pending = pendingX_ || pendingY_;
  // A restored position replaces the computed origin separately in each direction.
  if (pendingX_) r = pendingScrollX_;
  if (pendingY_) o = pendingScrollY_;
  pendingX_ = pendingY_ = false;
  offsetX_ = r;
  offsetY_ = o;
  zoom_ = factor;
  // The offsets and zoom_ must be stored first, since the bar update reads them and brings a raw
  // origin into range. A restored position counts as internal, not as a change by the user.
  UpdateScrollBars(image, pending);
  ShowZoom(image, factor, zoomMode_);
}

// Steps start from the factor in effect, so they also work from a fit: shown at 0.5, the next step
// is 0.667.
void CKluEditorView::ZoomIn(const POINT* anchor) {
  if (!document_->IsOpen()) return;
  SetZoom(DocumentSize(), ZoomStepAbove(EffectiveZoom()), anchor);
}

void CKluEditorView::ZoomOut(const POINT* anchor) {
  if (!document_->IsOpen()) return;
  SetZoom(DocumentSize(), ZoomStepBelow(EffectiveZoom()), anchor);
}

void CKluEditorView::ZoomFit() {
  if (!document_->IsOpen()) return;
  // Must come before SetZoom, which keeps the mode it finds when the factor is 0.
  zoomMode_ = kZoomFit;
  SetZoom(DocumentSize(), 0.0f, nullptr);
}

void CKluEditorView::ZoomFitSmaller() {
  if (!document_->IsOpen()) return;
  zoomMode_ = kZoomFitSmaller;
  SetZoom(DocumentSize(), 0.0f, nullptr);
}

// Takes a rectangle in client coordinates with its corners in either order. Only the part over
// both the client area and the image counts, and if nothing is left the zoom stays as it is.
void CKluEditorView::ZoomToRect(const RECT& rect) {
  if (!document_->IsOpen()) return;
  const SIZE size = DocumentSize();
  const RECT client = ClientRect();
  const RECT image = GetImageRect(size, nullptr);
  RECT r = Normalised(rect), shown{};
  if (!::IntersectRect(&shown, &r, &client) || !::IntersectRect(&shown, &shown, &image)) return;
  const int w = shown.right - shown.left, h = shown.bottom - shown.top;
  const POINT anchor{shown.left + RoundHalfUp(w * 0.5), shown.top + RoundHalfUp(h * 0.5)};
  // With zoom_ at 0, the scale is measured from the placed image's height.
  const double a = zoom_ != 0.0f ? zoom_ : static_cast<double>(image.bottom - image.top) / size.cy;
  const double imageWidth = image.right - image.left, imageHeight = image.bottom - image.top;
  // Dividing by a turns the selection into document pixels. The side that covers the larger share
  // of the image sets the factor: 400 x 100 selected at scale 1 on a 1000 x 1000 image, in a
  // client 1000 wide, gives 1000 / 400 = 2.5, and the step below is 2.0.
  const double b = (w / a) / imageWidth > (h / a) / imageHeight ? (client.right - client.left) / (w / a)
                                                                  : (client.bottom - client.top) / (h / a);
  SetZoom(size, ZoomStepBelow(static_cast<float>(b)), &anchor);
}

// Must run after any change of zoom, offset or client size, so that the mapping, the displayed
// rectangle, the outline mask and the renderer all follow one placement.
void CKluEditorView::UpdateGeometry() {
  const SIZE size = DocumentSize();
  const RECT image = GetImageRectInclusive(size, nullptr);
  mapping_.left = image.left;
  mapping_.top = image.top;
  mapping_.right = image.right;
  mapping_.bottom = image.bottom;
  mapping_.w = size.cx;
  mapping_.h = size.cy;
  displayedRect_ = image;
  outlineMask_.Invalidate();
  if (document_->IsOpen()) renderer_.SetDocument(document_->Engine(), image, InclusiveRect(ClientRect()));
}

// When the picture moves under a pointer at rest, another document point lies below it without a
// mouse message. The last move is repeated so that a drag in progress follows. Pressure is -1 if
// none has arrived.
void CKluEditorView::RepeatDragMove() {
  if (tool_ == nullptr || !(leftDown_ || rightDown_ || middleDown_)) return;
  POINT p = PointerInClient(m_hWnd);
  tool_->OnMouseMove(lastFlags_, &p, pressureArrived_ ? pressure_ : -1.0f);
}

void CKluEditorView::ShowZoom(SIZE, float factor, int mode) {
  if (optionBar_ != nullptr && optionBar_->GetSafeHwnd() != nullptr &&
      optionBar_->GetZoomCombo().GetSafeHwnd() != nullptr) {
    const int step = ZoomStepIndex(factor);
    // A factor of 1.0 is step 15 and so item 17. A factor between steps gives -1, which clears the
    // combo's selection.
    int item = step >= 0 ? step + 2 : -1;
    if (factor == 0.0f) item = mode == kZoomFitSmaller ? 1 : 0;
    optionBar_->GetZoomCombo().SetCurSel(item);
  }
  selectedZoom_ = factor;
  UpdateGeometry();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  RepeatDragMove();
}

// Moves by pixels in the directions that have a bar. The other direction keeps its offset, so a
// centred image stays centred.
void CKluEditorView::ScrollBy(int dx, int dy) {
  userScrolled_ = true;
  if (!document_->IsOpen() || (zoom_ == 0.0f && zoomMode_ == kZoomFit)) return;
  const SIZE size = DocumentSize();
  const RECT client = ClientRect();
  const int x = hBarShown_ ? ClampScroll(offsetX_, dx, ZoomedExtent(size.cx), client.right) : 0;
  const int y = vBarShown_ ? ClampScroll(offsetY_, dy, ZoomedExtent(size.cy), client.bottom) : 0;
  // Compares with -1 taken as 0, so a scroll against the end of the range causes no repaint and no
  // repeated move.
  if (x == std::max(offsetX_, 0) && y == std::max(offsetY_, 0)) return;
  if (hBarShown_) {
    ThemeSetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    offsetX_ = x;
  }
  if (vBarShown_) {
    ThemeSetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    offsetY_ = y;
  }
  UpdateGeometry();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  RepeatDragMove();
}

// Scrolls only while a button is held. ScrollBy then repeats the drag move, so the tool keeps up
// with the picture.
void CKluEditorView::AutoScrollTick() {
  if (!(leftDown_ || rightDown_ || middleDown_)) return;
  POINT p = PointerInClient(m_hWnd);
  const POINT d = AutoScrollDelta(p, ClientRect());
  if (d.x != 0 || d.y != 0) ScrollBy(d.x, d.y);
}

// Serves both bars with one switch, as the SB_LINELEFT family has the same values as SB_LINEUP and
// its companions.
void CKluEditorView::OnScroll(int bar, int code) {
  const SIZE size = DocumentSize();
  const RECT client = ClientRect();
  const bool horizontal = bar == SB_HORZ;
  const int extent = ZoomedExtent(horizontal ? size.cx : size.cy);
  const int page = horizontal ? client.right : client.bottom;
  if (!document_->IsOpen() || page >= extent) return;
  // The thumb position comes from the bar because the scroll message itself carries only 16 bits
  // of it.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ThemeGetScrollInfo(m_hWnd, bar, &info);
  int delta = 0;
  switch (code) {
    case SB_LINELEFT:
      delta = -15;
      break;
    case SB_LINERIGHT:
      delta = 15;
      break;
    case SB_PAGELEFT:
      delta = -page;
      break;
    case SB_PAGERIGHT:
      delta = page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The thumb gives an absolute position, which ScrollBy needs as a difference: track position
      // 340 at offset 100 gives 240.
      delta = info.nTrackPos - (horizontal ? std::max(offsetX_, 0) : std::max(offsetY_, 0));
      break;
    default:
      break;
  }
  if (delta == 0) return;
  if (horizontal) {
    ScrollBy(delta, 0);
  } else {
    ScrollBy(0, delta);
  }
}

void CKluEditorView::OnMouseWheel(int delta, UINT keys) {
  // A wheel turn during a drag or capture is dropped, so the file or zoom cannot change under a
  // working tool.
  if (::GetCapture() == m_hWnd || leftDown_ || middleDown_ || rightDown_) return;
  const CKluCoordinator* options = GetCoordinator();
  const bool browses = options == nullptr || options->GetEditorMouseWheel();
  // The pointer serves as the zoom anchor, in client coordinates.
  POINT p = PointerInClient(m_hWnd);
  const HWND frame = ::GetParent(m_hWnd);
  switch (WheelActionFor(delta, (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0, browses)) {
    case WheelAction::kNextFile:
      ::PostMessageW(frame, WM_COMMAND, IDM_EDITOR_NEXT, 0);
      break;
    case WheelAction::kPreviousFile:
      ::PostMessageW(frame, WM_COMMAND, IDM_EDITOR_PREV, 0);
      break;
    case WheelAction::kZoomIn:
      ZoomIn(&p);
      break;
    case WheelAction::kZoomOut:
      ZoomOut(&p);
      break;
    case WheelAction::kLineDown:
      PostScroll(WM_VSCROLL, SB_LINEDOWN);
      break;
    case WheelAction::kLineUp:
      PostScroll(WM_VSCROLL, SB_LINEUP);
      break;
    case WheelAction::kLineRight:
      PostScroll(WM_HSCROLL, SB_LINERIGHT);
      break;
    case WheelAction::kLineLeft:
      PostScroll(WM_HSCROLL, SB_LINELEFT);
      break;
  }
}

// The surface is attached again even during a bar update, since the window's size has changed in
// that case too.
void CKluEditorView::OnSize() {
  AttachRendererSurface();
  // A scroll bar that the bars' update shows or hides narrows the window before the other
  // bar has its place: the picture is placed once the update has set both.
  if (updatingBars_) return;
  const SIZE size = DocumentSize();
  if (!document_->IsOpen()) {
    ResetScrollBars();
  } else {
    // Passed as internal: a resize is not a view change made by the user.
    UpdateScrollBars(size, 1);
    UpdateGeometry();
  }
  // SetScrollBars returns early for kZoomFit and is not reached without a document, so the
  // histogram is placed here for those cases.
  PlaceHistogram();
}
