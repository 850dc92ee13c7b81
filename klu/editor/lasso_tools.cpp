// SPDX-License-Identifier: GPL-3.0-or-later
// The three lassos: the freehand lasso collects the pointer's path from press to release; the
// polygonal lasso joins clicked points with straight segments and the magnetic lasso lets the
// segment to the pointer follow the image's edges. Their outline is one XOR polyline changed
// edge by edge; the polygon is rasterised into the mask once, when it is finished.
#include <algorithm>
#include <cstdlib>

#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/magnetic_lasso_tracer.h"
#include "klu/editor/selection_tools.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

// CommitShape receives one of these ids. The lasso and polygon steps stand for an outline that was
// drawn and combined into the selection, the deselect step for one with too few vertices or a mask
// that could not be made or drawn.
constexpr unsigned kDeselectStep = 31576;
constexpr unsigned kLassoStep = 31592;
constexpr unsigned kPolygonStep = 31593;
// The cursor that shows a click closes the polygon, and the theme's kind of the magnetic
// lasso's mode cursors.
constexpr int kCloseCursor = 21567;
constexpr int kMagneticCursorKind = 14;
// How near the pointer must come to the first vertex, on both axes, for a click to close.
constexpr int kCloseReach = 4;
// Drawing and erasing an edge must use this same style, because an XOR stroke only cancels out
// when it is repeated identically.
constexpr int kPolygonStyle = 3;

// Operations of an update request. The client ones carry window points and the document one
// carries image points; "live" means the segment added last, which still follows the pointer.
enum : int { kAppendClient = 0, kDropLive = 1, kReplaceLive = 2, kAppendDocument = 3 };

// The polygon's vertices drawn into the mask in white, with the outline's pixels, crossings
// following the even-odd rule; supersampled when anti-aliased.
bool DrawPolygonMask(HIMAGE mask, const std::vector<POINT>& vertices, bool antialias) {
  const int count = static_cast<int>(vertices.size());
  if (!antialias) return DrawInWhite(mask, [&](HDC dc) { FillWhitePolygon(dc, vertices.data(), count); });
  std::vector<POINT> doubled(vertices.size());
  return DrawSupersampled(mask, [&](HDC dc, POINT o, POINT d) {
    for (int i = 0; i < count; ++i) {
      // Each vertex is doubled and then shifted. With x = 10, o.x = 8 and d.x = 1 the result is 2
      // * 10 + 1 - 2 * 8 = 5.
      doubled[i] = POINT{2 * vertices[i].x + d.x - 2 * o.x, 2 * vertices[i].y + d.y - 2 * o.y};
    }
    FillWhitePolygon(dc, doubled.data(), count);
  });
}

// The high bit of the key state marks a held key, which makes the returned SHORT negative.
bool AltHeld() { return ::GetKeyState(VK_MENU) < 0; }

}  // namespace

// ---- The polygon overlay ----

IroPolygonXor::IroPolygonXor(const SKluViewMapping* mapping, const RECT* liveRect, IrViewRenderer* renderer)
    : IroBase(renderer, kIroKindFloating), mapping_(mapping), liveRect_(liveRect) {}

// Every vertex is stored twice: in image coordinates for the mask, and anchored to the displayed
// rectangle for the outline on screen. Both lists must keep the same length, since RemoveLast
// tests one and indexes the other.
void IroPolygonXor::Append(POINT client, IrDrawContext* context) {
  POINT vertex{};
  if (mapping_ != nullptr) mapping_->ClientToImage(client, 0, 1, &vertex);
  SKluAnchoredPoint anchored;
  anchored.Bind(liveRect_);
  anchored.Capture(client);
  document_.push_back(vertex);
  if (view_.size() == view_.capacity()) {
    // Capacity grows by an eighth, but by at least 4 and at most 1024 entries: 80 points make room
    // for 90, and 16000 for 17024.
    view_.reserve(view_.size() + std::max<size_t>(4, std::min<size_t>(1024, view_.size() / 8)));
  }
  view_.push_back(anchored);
  // Only the new edge is drawn; the rest of the outline stays on screen untouched. Without a
  // context the vertex is merely recorded.
  if (view_.size() >= 2 && context != nullptr) {
    const POINT edge[2] = {view_[view_.size() - 2].Resolve(), view_.back().Resolve()};
    context->SetStyle(kPolygonStyle);
    context->DrawPolyline(edge, 2);
  }
}

// Drawing the last edge again by XOR erases it.
void IroPolygonXor::RemoveLast(IrDrawContext* context) {
  // The first vertex always stays; only Clear takes it away.
  if (document_.size() < 2) return;
  if (context != nullptr) {
    const POINT edge[2] = {view_[view_.size() - 2].Resolve(), view_.back().Resolve()};
    context->SetStyle(kPolygonStyle);
    context->DrawPolyline(edge, 2);
  }
  document_.pop_back();
  view_.pop_back();
}

// Removes everything after the segment's start vertex, which stays because it also ends the
// segment before. With five vertices and a start index of 2, n runs from 2 to 1 and vertices 0 to
// 2 remain. Going backwards edge by edge lets each XOR stroke meet the one that drew it.
void IroPolygonXor::DropLiveSegment(IrDrawContext* context) {
  if (segmentStarts_.empty()) return;
  const int start = segmentStarts_.back();
  for (int n = VertexCount() - start - 1; n > 0; --n) RemoveLast(context);
  segmentStarts_.pop_back();
}

// Must run before the segment's points are appended, as it records the present last vertex as the
// start. An empty polygon records nothing, so its first vertex belongs to no segment and cannot be
// dropped as a live one.
void IroPolygonXor::StartSegment() {
  if (!document_.empty()) segmentStarts_.push_back(VertexCount() - 1);
}

HRESULT IroPolygonXor::Apply(const SKluPolygonUpdate& request, IrDrawContext* context) {
  // The request arrives through ApplyUpdate as an untyped pointer, so the tag is checked before
  // its other fields are used.
  if (request.tag != SKluPolygonUpdate::kTag) return E_UNEXPECTED;
  switch (request.operation) {
    case kAppendClient:
      StartSegment();
      for (int i = 0; i < request.count; ++i) Append(request.points[i], context);
      return S_OK;
    case kDropLive:
      DropLiveSegment(context);
      return S_OK;
    case kReplaceLive:
      DropLiveSegment(context);
      StartSegment();
      for (int i = 0; i < request.count; ++i) Append(request.points[i], context);
      return S_OK;
    case kAppendDocument:
      StartSegment();
      for (int i = 0; i < request.count; ++i) {
        POINT client{};
        // Append takes client points and derives the image point itself, so document points are
        // converted to client coordinates first.
        if (mapping_ != nullptr) mapping_->ImageToClient(request.points[i].x, request.points[i].y, 0, &client);
        Append(client, context);
      }
      return S_OK;
    default:
      return E_UNEXPECTED;
  }
}

HRESULT IroPolygonXor::ApplyUpdate(void* change, IrDrawContext* context, const RECT*) {
  if (change == nullptr) return E_UNEXPECTED;
  return Apply(*static_cast<const SKluPolygonUpdate*>(change), context);
}

// Draws the whole outline from freshly resolved points, so it follows the displayed rectangle.
// Returns 1 when there is nothing to draw.
HRESULT IroPolygonXor::Draw(IrDrawContext* context, const RECT*, int) {
  if (view_.empty()) return 1;
  std::vector<POINT> points;
  try {
    points.reserve(view_.size());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (const SKluAnchoredPoint& p : view_) points.push_back(p.Resolve());
  context->SetStyle(kPolygonStyle);
  context->DrawPolyline(points.data(), static_cast<int>(points.size()));
  return S_OK;
}

HRESULT IroPolygonXor::GetBounds(RECT* out) {
  if (out != nullptr) *out = RECT{};
  return 1;
}

// Gives the vertex in client coordinates, resolved at the time of the call; 0 leaves the output
// untouched.
int IroPolygonXor::FirstVertex(POINT* out) const {
  if (view_.empty()) return 0;
  *out = view_.front().Resolve();
  return 1;
}

int IroPolygonXor::LastVertex(POINT* out) const {
  if (view_.empty()) return 0;
  *out = view_.back().Resolve();
  return 1;
}

// Forgets the points without drawing, so an outline still on screen has to be hidden beforehand.
void IroPolygonXor::Clear() {
  document_.clear();
  view_.clear();
  segmentStarts_.clear();
}

// ---- What the lassos share ----

CKluEditorTool_SelectionLassoBase::~CKluEditorTool_SelectionLassoBase() { ReleasePolygon(); }

// Can be called repeatedly: an existing polygon is kept and counts as success.
bool CKluEditorTool_SelectionLassoBase::CreatePolygon() {
  if (polygon_ == nullptr && View() != nullptr && OverlayHost() != nullptr) {
    polygon_ = new IroPolygonXor(Mapping(), View()->DisplayedRect(), OverlayHost());
    polygon_->Show();
  }
  return polygon_ != nullptr;
}

void CKluEditorTool_SelectionLassoBase::ReleasePolygon() {
  if (polygon_ != nullptr) ReleaseOverlay(polygon_);
  polygon_ = nullptr;
}

void CKluEditorTool_SelectionLassoBase::UpdatePolygon(int operation, const POINT* points, int count) {
  if (polygon_ == nullptr) return;
  SKluPolygonUpdate request;
  request.operation = operation;
  request.points = points;
  request.count = count;
  // A listed overlay is updated through the renderer. Otherwise the points are recorded without a
  // context and nothing is drawn. The points are borrowed for the duration of the call.
  if (polygon_->IsListed()) {
    polygon_->Update(&request);
  } else {
    polygon_->Apply(request, nullptr);
  }
}

// Returns 1 only if the mask was drawn and combined. Two vertices enclose no area and are refused
// before anything changes. The outline is closed by appending the first vertex again, and the
// vertices are copied because Clear empties the polygon's own list.
int CKluEditorTool_SelectionLassoBase::ClosePolygonIntoSelection() {
  if (polygon_ == nullptr || polygon_->VertexCount() <= 2) return 0;
  POINT first{};
  polygon_->FirstVertex(&first);
  AppendClient(first);
  const std::vector<POINT> vertices = polygon_->DocumentVertices();
  const HIMAGE mask = NewMask();
  const bool drawn = mask != 0 && DrawPolygonMask(mask, vertices, AntialiasInForce());
  // Hide comes before Clear, because Draw has no outline left to repeat once the points are gone.
  polygon_->Hide();
  polygon_->Clear();
  if (drawn) CombineMask(mask);
  // The mask belongs to this method and is deleted whether or not it was combined.
  if (mask != 0) KIMDeleteImage(mask);
  return drawn ? 1 : 0;
}

// ---- The freehand lasso ----

void CKluEditorTool_SelectionLasso::ResetShape() { ReleasePolygon(); }

void CKluEditorTool_SelectionLasso::OnLButtonDown(unsigned flags, const POINT* point, float pressure,
                                                  int doubleClick) {
  // The base class goes first, since the press state tested next depends on its handling of the
  // press.
  CKluEditorTool_SelectionBase::OnLButtonDown(flags, point, pressure, doubleClick);
  if (PressState() != kPressDraws || !StartShape() || Polygon() != nullptr) return;
  if (!CreatePolygon()) return;
  AppendClient(*point);
  View()->StartToolTimer();
}

void CKluEditorTool_SelectionLasso::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  CKluEditorTool_SelectionBase::OnMouseMove(flags, point, pressure);
  if (IsInProgress() && PressState() == kPressDraws) AppendClient(*point);
}

// A press and release without movement gives two vertices, which is too few to close, so the
// result is 0 and the deselect step is committed. One move in between gives three and passes.
int CKluEditorTool_SelectionLasso::Finish(POINT point) {
  AppendClient(point);
  if (View() != nullptr) View()->StopToolTimer();
  if (Polygon() == nullptr) return 0;
  const int combined = ClosePolygonIntoSelection();
  ReleasePolygon();
  return combined;
}

void CKluEditorTool_SelectionLasso::FinishAndCommit(POINT point) {
  const ScopedWaitCursor wait;
  CommitShape(Finish(point) ? kLassoStep : kDeselectStep);
  UpdateCombineMode();
}

void CKluEditorTool_SelectionLasso::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  // The shape is finished before the base class handles the release, so these checks still see the
  // state of the drag.
  if (IsInProgress() && PressState() == kPressDraws && HasTransaction()) FinishAndCommit(*point);
  CKluEditorTool_SelectionBase::OnLButtonUp(flags, point, pressure);
}

// Enter ends the lasso at the pointer's current position while the button may still be down, hence
// the explicit clearing of the pressed state.
int CKluEditorTool_SelectionLasso::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  if (key == VK_RETURN && IsInProgress() && PressState() == kPressDraws && HasTransaction() && View() != nullptr) {
    FinishAndCommit(PointerInClient(View()->GetSafeHwnd()));
    ClearLeftPressed();
    return 1;
  }
  return CKluEditorTool_SelectionBase::OnKeyDown(key, repeat, flags);
}

// ---- The polygonal and magnetic lassos ----

CKluEditorTool_SelectionLassoPolygonal::~CKluEditorTool_SelectionLassoPolygonal() {
  // Only the theme's cursors are destroyed here. The closing cursor comes from LoadCursorW, which
  // returns a shared resource that must not be destroyed.
  for (HCURSOR cursor : magneticCursors_) {
    if (cursor != nullptr) ::DestroyCursor(cursor);
  }
}

HCURSOR CKluEditorTool_SelectionLassoPolygonal::GetModeCursor(unsigned index) {
  if (index < 4 && lassoMode_ == 2) {
    // Loaded on first use and kept; a failed load leaves null and is tried again on the next
    // request.
    if (magneticCursors_[index] == nullptr) {
      magneticCursors_[index] = theThemeManager.GetToolCursor(kMagneticCursorKind, static_cast<int>(index));
    }
    return magneticCursors_[index];
  }
  if (index == 4) {
    if (closeCursor_ == nullptr) closeCursor_ = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kCloseCursor));
    return closeCursor_;
  }
  return CKluEditorTool_SelectionBase::GetModeCursor(index);
}

// While a polygon is open a press can only close it or add to it. With the first vertex at (100,
// 100), a pointer at (104, 96) closes and one at (105, 100) draws.
void CKluEditorTool_SelectionLassoPolygonal::HitTest(int* state, int mode, const POINT* point) {
  POINT first{};
  if (IsInProgress() && Polygon() != nullptr) {
    const bool onFirst = Polygon()->FirstVertex(&first) && std::abs(first.x - point->x) <= kCloseReach &&
                         std::abs(first.y - point->y) <= kCloseReach;
    *state = onFirst ? kPressCloses : kPressDraws;
    return;
  }
  CKluEditorTool_SelectionBase::HitTest(state, mode, point);
}

void CKluEditorTool_SelectionLassoPolygonal::ResetShape() {
  ReleasePolygon();
  if (View() == nullptr) return;
  View()->StopToolTimer();
  // The flag pairs each release with a hold this tool took, so a reset without an open polygon
  // releases nothing.
  if (captureHeld_) View()->ReleaseCaptureHold();
  captureHeld_ = false;
}

// The pressed button counts too, which covers the first click between setting polygonActive_ and
// creating the polygon.
int CKluEditorTool_SelectionLassoPolygonal::IsInProgress() {
  return polygonActive_ && (Polygon() != nullptr || IsLeftPressed()) ? 1 : 0;
}

void CKluEditorTool_SelectionLassoPolygonal::Cancel() {
  CKluEditorTool_SelectionBase::Cancel();
  polygonActive_ = 0;
}

// Claims Escape and Enter only while a polygon is open or a selection is being dragged.
int CKluEditorTool_SelectionLassoPolygonal::PreTranslateKey(const MSG* message) {
  if (!IsEscapeOrEnterKey(message)) return 0;
  return IsInProgress() || (IsLeftPressed() && PressState() == kPressMoves) ? 1 : 0;
}

void CKluEditorTool_SelectionLassoPolygonal::Deactivate() {
  // Leaving the tool commits the points placed so far. This has to precede the base class's
  // deactivation, because Finish does nothing without a transaction.
  if (Polygon() != nullptr) Finish(nullptr);
  CKluEditorTool_SelectionBase::Deactivate();
}

void CKluEditorTool_SelectionLassoPolygonal::OnSuspend() { Finish(nullptr); }

void CKluEditorTool_SelectionLassoPolygonal::OnLButtonDown(unsigned flags, const POINT* point, float pressure,
                                                           int doubleClick) {
  CKluEditorTool_SelectionBase::OnLButtonDown(flags, point, pressure, doubleClick);
  if (PressState() == kPressCloses) {
    Finish(point);
    return;
  }
  if (PressState() != kPressDraws || View() == nullptr) return;
  // The first click opens a transaction that stays open across the following clicks until the
  // polygon is finished or cancelled; polygonActive_ keeps later clicks from opening another.
  if (!polygonActive_ && OpenTransaction()) {
    polygonActive_ = 1;
    StartShape();
  }
  if (doubleClick) {
    Finish(point);
    return;
  }
  if (Polygon() == nullptr) {
    if (!CreatePolygon()) return;
    // The first click adds its point twice: here as the fixed start, and below as the end of a
    // live segment that has no length yet.
    AppendClient(*point);
    View()->StartToolTimer();
    View()->HoldCapture();
    captureHeld_ = true;
  }
  // Starting a new segment fixes the previous live one, be it a straight edge or a traced path.
  AppendClient(*point);
}

void CKluEditorTool_SelectionLassoPolygonal::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  CKluEditorTool_SelectionBase::OnMouseMove(flags, point, pressure);
  if (!IsInProgress() || (PressState() != kPressDraws && PressState() != kPressCloses)) return;
  Track(*point);
  UpdatePressState(*point);
}

// The live segment is straight for the polygonal lasso unless Alt is held, and for the
// magnetic lasso only while it is.
void CKluEditorTool_SelectionLassoPolygonal::Track(POINT point) {
  if ((lassoMode_ == 2) == AltHeld()) {
    UpdatePolygon(kReplaceLive, &point, 1);
    return;
  }
  // The old live segment goes first, so that the last vertex is the fixed one from which the trace
  // has to start.
  UpdatePolygon(kDropLive, nullptr, 0);
  AppendEdgeSegment(point);
}

// Traces in image coordinates from the last vertex to the pointer and adds the whole path as one
// segment, so the next move or Backspace removes it in one go.
void CKluEditorTool_SelectionLassoPolygonal::AppendEdgeSegment(POINT point) {
  POINT last{};
  if (Polygon() == nullptr || !Polygon()->LastVertex(&last) || Mapping() == nullptr) return;
  POINT from{}, to{};
  Mapping()->ClientToImage(last, 0, 0, &from);
  Mapping()->ClientToImage(point, 0, 0, &to);
  CMagneticLassoTracer tracer;
  tracer.SetOptions(sensitivity_, smoothing_, addEndPoint_);
  tracer.SetEndpoints(from, to);
  RECT band = tracer.GetBandBounds();
  int left = 0, top = 0, copied = 0;
  const HIMAGE area = View()->CopyRegionAsRgb(band, &left, &top, &copied);
  std::vector<POINT> path;
  if (area != 0) {
    tracer.SetSource(area, left, top);
    tracer.Trace(&path);
    KIMDeleteImage(area);
  }
  // Without a usable path, or when the image area could not be copied, a straight edge to the
  // target takes its place.
  if (path.size() <= 1) {
    UpdatePolygon(kAppendDocument, &to, 1);
    return;
  }
  const SIZE size = View()->DocumentSize();
  for (POINT& p : path) {
    // Keeps the path on the image: for a width of 800, x stays within 0 to 799.
    p.x = std::clamp<LONG>(p.x, 0, size.cx - 1);
    p.y = std::clamp<LONG>(p.y, 0, size.cy - 1);
  }
  // The path's first point is skipped because the polygon already ends at the vertex where the
  // trace began.
  UpdatePolygon(kAppendDocument, path.data() + 1, static_cast<int>(path.size()) - 1);
}

int CKluEditorTool_SelectionLassoPolygonal::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  if (IsInProgress() && Polygon() != nullptr && View() != nullptr) {
    if (key == VK_BACK || key == VK_DELETE) {
      const POINT pointer = PointerInClient(View()->GetSafeHwnd());
      // Two drops are needed: this one removes the live segment, and the replacement below removes
      // the last fixed one before drawing a new live edge to the pointer. The first vertex
      // survives however often the key is pressed.
      UpdatePolygon(kDropLive, nullptr, 0);
      UpdatePolygon(kReplaceLive, &pointer, 1);
      return 1;
    }
    if (key == VK_RETURN) {
      Finish(nullptr);
      return 1;
    }
  }
  return CKluEditorTool_SelectionBase::OnKeyDown(key, repeat, flags);
}

// Takes the final point, or null to end with the fixed vertices only. Without a polygon or a
// transaction it does nothing, so callers need not check.
void CKluEditorTool_SelectionLassoPolygonal::Finish(const POINT* point) {
  if (Polygon() == nullptr || !HasTransaction()) return;
  const ScopedWaitCursor wait;
  // In magnetic mode the extra point fixes the traced path up to the click; the drop that follows
  // then takes this short segment instead of the path.
  if (lassoMode_ == 2 && point != nullptr) AppendClient(*point);
  UpdatePolygon(kDropLive, nullptr, 0);
  const int combined = ClosePolygonIntoSelection();
  ResetShape();
  CommitShape(combined ? kPolygonStep : kDeselectStep);
  UpdateCombineMode();
  polygonActive_ = 0;
}
