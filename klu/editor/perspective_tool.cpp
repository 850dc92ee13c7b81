// SPDX-License-Identifier: GPL-3.0-or-later
// The perspective tool: the outline's geometry (defaults, convexity, what the pointer takes
// hold of), corner and edge drags that keep it convex, the two overlays, the tool-state steps
// and the correction through the image library.
#include "klu/editor/perspective_tool.h"

#include <algorithm>

#include "kba/image_perspective.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

constexpr unsigned kCornersStep = 31605, kCorrectionStep = 31604;
constexpr unsigned kOutOfMemory = 30443, kCannotCorrect = 31564;
constexpr UINT kIdleCursor = 21566;
constexpr int kCornerCursorKind = 1;
constexpr int kLineStyle = 2;
constexpr int kAutoCropControl = 1005, kSnapControl = 10253;
// The grab zones, squared image-pixel distances.
constexpr int kCornerReach = 640, kEdgeReach = 160;
// Where the corners travel in the tool state of every undo step: a valid flag and eight values.
constexpr size_t kGeometryFirst = 10;
// The edges' endpoints: left, right, top, bottom.
constexpr int kEdgeEnds[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
// The outline's cyclic order.
constexpr int kCycle[4] = {0, 1, 3, 2};

// The products are taken in 64 bits because squares soon pass the 32-bit limit: 50000 pixels apart
// is already 2500000000. Comparing squares also spares the hit test a square root.
int64_t Squared(POINT a, POINT b) {
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
// The far border is outside: on a picture 200 wide, x = 199 passes and x = 200 fails. A picture of
// size zero contains no point.
bool Inside(POINT p, int width, int height) { return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height; }

// The projection of p onto the infinite line through a and b, rounded; a for a point.
POINT Projection(POINT p, POINT a, POINT b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
  // Coinciding ends give the line no direction, and the division below would be by zero.
  if (length == 0) return a;
  // t is not limited to 0..1, so the projection can lie beyond either end of the edge.
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
  return POINT{static_cast<LONG>(std::lround(a.x + t * dx)), static_cast<LONG>(std::lround(a.y + t * dy))};
}

// Whether the corners keep left and right, top and bottom apart.
bool StrictlyOrdered(const KluQuadCorners& p) {
  // Stricter than convexity: a diamond standing on its tip is convex but fails here. Edge drags
  // demand both tests, corner drags only convexity.
  return std::max(p[0].x, p[1].x) < std::min(p[2].x, p[3].x) && std::max(p[0].y, p[2].y) < std::min(p[1].y, p[3].y);
}

}  // namespace

// The index order set here is used throughout: 0 top left, 1 bottom left, 2 top right, 3 bottom
// right. The divisions round down, x before multiplying and y after it, so a 10 by 10 picture gets
// x = 2 and 6 but y = 2 and 7. IsAtDefault compares exactly, so it has to use this same function.
KluQuadCorners DefaultPerspectiveCorners(int w, int h) {
  return {POINT{w / 4, h / 4}, POINT{w / 4, 3 * h / 4}, POINT{3 * (w / 4), h / 4}, POINT{3 * (w / 4), 3 * h / 4}};
}

// Walks round the outline and takes the cross product of each two successive sides. All four turns
// must have the same sign; a dent or a crossing mixes the signs, and a zero turn means three
// corners in line or two that coincide. For corners at 100 and 300 in both directions every
// product is -40000. Either sense of rotation passes.
bool IsConvexOutline(const KluQuadCorners& corners) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const POINT a = corners[kCycle[i]], b = corners[kCycle[(i + 1) % 4]], c = corners[kCycle[(i + 2) % 4]];
    const int64_t cross = static_cast<int64_t>(b.x - a.x) * (c.y - b.y) - static_cast<int64_t>(b.y - a.y) * (c.x - b.x);
    const int turn = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (turn == 0 || (sign != 0 && turn != sign)) return false;
    sign = turn;
  }
  return true;
}

// Returns the corner taken hold of, or -1 with the edge in *edge. Corners come first, so near a
// corner the edge stays -1. The reach is in image pixels: straight across, a corner is caught at
// 25 (625 < 640) but not at 26, an edge at 12 (144 < 160) but not at 13.
int HitTestPerspective(const KluQuadCorners& p, POINT pointer, int* edge, bool takeCorners) {
  if (edge != nullptr) *edge = -1;
  int best = -1;
  int64_t bestDistance = kCornerReach;
  for (const auto& ends : kEdgeEnds) {
    if (!takeCorners) break;
    // Only the nearer end of each edge is tried. The corner nearest overall is the nearer end of
    // its own edges, so it cannot be missed.
    const int near = Squared(p[ends[1]], pointer) < Squared(p[ends[0]], pointer) ? ends[1] : ends[0];
    const int64_t d = Squared(p[near], pointer);
    if (d < bestDistance) best = near, bestDistance = d;
  }
  if (best >= 0 || edge == nullptr) return best;
  int64_t edgeDistance = kEdgeReach;
  for (int e = 0; e < 4; ++e) {
    // The distance is to the edge's whole line: with a left edge from (100,100) to (100,300), a
    // pointer at (105,900) is 25 squared pixels away and takes hold of it.
    const int64_t d = Squared(Projection(pointer, p[kEdgeEnds[e][0]], p[kEdgeEnds[e][1]]), pointer);
    if (d < edgeDistance) *edge = e, edgeDistance = d;
  }
  return -1;
}

// ---- The overlays: the outline while idle (floating), the outline while dragged (XOR) ----

class CKluEditorTool_Perspective::IroPerspectiveFloating : public IroBase {
 public:
  IroPerspectiveFloating(CKluEditorTool_Perspective* tool, IrViewRenderer* renderer, bool dragged)
      : IroBase(renderer, kIroKindFloating), tool_(tool), dragged_(dragged) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    // Each overlay draws only in its own state, so the idle and the dragged outline never both
    // appear, even while both objects exist.
    if (tool_->Dragging() == dragged_) tool_->DrawOutline(context);
    return S_OK;
  }

 private:
  CKluEditorTool_Perspective* const tool_;
  const bool dragged_;
};

// The corners are read and mapped at each drawing; the overlays keep no geometry of their own.
void CKluEditorTool_Perspective::DrawOutline(IrDrawContext* context) const {
  if (Mapping() == nullptr) return;
  POINT v[4];
  for (int i = 0; i < 4; ++i) Mapping()->ImageToClient(corners_[i].x, corners_[i].y, 1, &v[i]);
  context->SetStyle(kLineStyle);
  for (int i = 0; i < 4; ++i) {
    // Joining the corners in index order would run a line across from bottom left to top right,
    // hence the cyclic order.
    const POINT a = v[kCycle[i]], b = v[kCycle[(i + 1) % 4]];
    context->DrawLine(a.x, a.y, b.x, b.y);
  }
  for (const POINT& c : v) context->DrawHandle(c.x, c.y);
}

// ---- The tool ----

CKluEditorTool_Perspective::~CKluEditorTool_Perspective() {
  // The overlays hold a plain pointer to this tool and must be gone before its members are.
  ReleaseOverlays();
  if (cornerCursor_ != nullptr) ::DestroyCursor(cornerCursor_);
}

int CKluEditorTool_Perspective::ReleaseOverlays() {
  DropXor();
  DropFloating();
  return CKluEditorTool::ReleaseOverlays();
}

void CKluEditorTool_Perspective::ReadImageSize() {
  const SIZE size = View() != nullptr ? View()->DocumentSize() : SIZE{};
  width_ = size.cx;
  height_ = size.cy;
}

void CKluEditorTool_Perspective::ClientPointsToImage(POINT* points, int count) const {
  for (int i = 0; i < count; ++i) {
    POINT p{};
    if (Mapping() != nullptr) Mapping()->ClientToImage(points[i], 0, 1, &p);
    // Without a mapping the points become (0,0) rather than keeping their client coordinates.
    points[i] = p;
  }
}

void CKluEditorTool_Perspective::MakeFloating() {
  ShowOwnOverlay(floating_, OverlayHost() ? new IroPerspectiveFloating(this, OverlayHost(), false) : nullptr, false);
}

void CKluEditorTool_Perspective::DropFloating() { DropOwnOverlay(floating_, false); }

void CKluEditorTool_Perspective::MakeXor() {
  ShowOwnOverlay(xor_, OverlayHost() ? new IroPerspectiveFloating(this, OverlayHost(), true) : nullptr, true);
}

void CKluEditorTool_Perspective::DropXor() { DropOwnOverlay(xor_, true); }

void CKluEditorTool_Perspective::ResetCorners(bool show) {
  // Has to be read before the drop, since the overlay's existence is what tells that the outline
  // was on show.
  const bool shown = floating_ != nullptr;
  DropFloating();
  ReadImageSize();
  corners_ = DefaultPerspectiveCorners(width_, height_);
  dragCorner_ = dragEdge_ = -1;
  if (shown && show) MakeFloating();
}

bool CKluEditorTool_Perspective::IsAtDefault() const {
  const KluQuadCorners defaults = DefaultPerspectiveCorners(width_, height_);
  for (int i = 0; i < 4; ++i) {
    if (corners_[i].x != defaults[i].x || corners_[i].y != defaults[i].y) return false;
  }
  return true;
}

void CKluEditorTool_Perspective::SetCorners(const KluQuadCorners& corners) {
  corners_ = corners;
  if (floating_ != nullptr) MakeFloating();
}

void CKluEditorTool_Perspective::RecordStep() {
  if (Document() != nullptr && Document()->IsOpen()) Document()->RecordToolStep(kCornersStep, -1);
}

// Stores all four corners or nothing: a single corner outside the picture leaves the record as it
// was.
void CKluEditorTool_Perspective::SaveToolState(SKluToolState& record) const {
  for (const POINT& p : corners_) {
    if (!Inside(p, width_, height_)) return;
  }
  StoreFourPoints(record, kGeometryFirst, corners_);
}

void CKluEditorTool_Perspective::RestoreToolState(const SKluToolState& record, bool isCurrentTool) {
  const bool shown = floating_ != nullptr;
  DropFloating();
  // The picture may have another size after an undo step, so the size is read again before the
  // defaults are computed and the stored corners are tested.
  ReadImageSize();
  corners_ = DefaultPerspectiveCorners(width_, height_);
  // The valid flag is not consulted: corners inside the picture are taken.
  const KluQuadCorners stored = ReadFourPoints(record, kGeometryFirst);
  bool inside = true;
  for (const POINT& p : stored) inside = inside && Inside(p, width_, height_);
  // The stored corners are taken together or not at all; one of them outside the picture leaves
  // the defaults in place.
  if (inside) corners_ = stored;
  dragCorner_ = dragEdge_ = -1;
  if (isCurrentTool) MakeFloating();
  if ((isCurrentTool || shown) && View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

// ---- Tool life ----

void CKluEditorTool_Perspective::Activate() {
  CKluEditorTool::Activate();
  ReadImageSize();
  // (-1,-1) in the first corner counts as not yet set. Any other corners are kept, so the outline
  // survives a change to another tool and back.
  if (corners_[0].x == -1 && corners_[0].y == -1) corners_ = DefaultPerspectiveCorners(width_, height_);
  saved_ = corners_;
  hover_ = 0;
  dragCorner_ = dragEdge_ = -1;
  MakeFloating();
  DropXor();
}

void CKluEditorTool_Perspective::Deactivate() {
  heldKey_ = 0;
  DropXor();
  DropFloating();
  if (View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

// The release of a key may have gone elsewhere meanwhile; forgetting it lets the next press count
// as new.
void CKluEditorTool_Perspective::OnResume() { heldKey_ = 0; }

void CKluEditorTool_Perspective::OnDocumentChanged(int, unsigned changeFlags, int sizeChanged) {
  // Changes that come from undo are left out, as the corners then come back through
  // RestoreToolState and a reset would overwrite them.
  if (sizeChanged && (changeFlags & kKluChangeFromUndo) == 0) ResetCorners(true);
}

int CKluEditorTool_Perspective::SetToolCursor() {
  if (hover_ == 1) {
    if (cornerCursor_ == nullptr) cornerCursor_ = theThemeManager.GetToolCursor(kCornerCursorKind, 0);
    ::SetCursor(cornerCursor_);
  } else if (hover_ == 2) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
  } else {
    if (idleCursor_ == nullptr) idleCursor_ = LoadLanguageCursor(kIdleCursor, nullptr);
    ::SetCursor(idleCursor_);
  }
  return 1;
}

// ---- Dragging ----

void CKluEditorTool_Perspective::DragCorner(POINT pointer) {
  const int k = dragCorner_;
  POINT p = pointer;
  // Read at each step, so switching the option takes effect in the middle of a drag.
  SetSnapOption(IsOptionChecked(kSnapControl));
  POINT snapped{};
  // The corner's quadrant is the way its two edges run from it.
  if (IsSnapActive() && FindCornerNear(p, k, &snapped)) p = snapped;
  corners_[k] = p;
  if (::GetKeyState(VK_SHIFT) < 0) {
    // With Shift the corner takes its x from one neighbour and its y from the other, which makes
    // both its edges upright or level wherever the pointer is. For the top left corner, a bottom
    // left at (100,300) and a top right at (320,90) give (100,90).
    static constexpr int kFrom[4][2] = {{1, 2}, {0, 3}, {3, 0}, {2, 1}};
    corners_[k] = POINT{corners_[kFrom[k][0]].x, corners_[kFrom[k][1]].y};
  }
  // saved_ holds the outline of the step before, so a corner pulled too far stays at its last
  // valid place.
  if (!IsConvexOutline(corners_)) corners_ = saved_;
}

void CKluEditorTool_Perspective::DragEdge(POINT pointer) {
  POINT press = LeftPressPoint().Resolve();
  ClientPointsToImage(&press, 1);
  const int a = kEdgeEnds[dragEdge_][0], b = kEdgeEnds[dragEdge_][1];
  KluQuadCorners moved = saved_;
  // The whole way from the press is added to the corners saved at the press, so steps do not add
  // up rounding. A press at (100,200) and a pointer at (112,195) shift both ends by (12,-5).
  for (const int i : {a, b}) moved[i] = POINT{saved_[i].x + pointer.x - press.x, saved_[i].y + pointer.y - press.y};
  if (::GetKeyState(VK_SHIFT) < 0) {
    // The end nearer the pointer gives way. With left ends at (100,100) and (120,300) and the
    // pointer by the lower one, that end moves to x = 100.
    const int nearest = Squared(moved[b], pointer) < Squared(moved[a], pointer) ? b : a;
    const int other = nearest == a ? b : a;
    // Left and right edges straighten along x, top and bottom along y, onto the far corner.
    if (dragEdge_ < 2) {
      moved[nearest].x = moved[other].x;
    } else {
      moved[nearest].y = moved[other].y;
    }
  }
  // A refused move shows the outline from the press again, not the last accepted step.
  corners_ = IsConvexOutline(moved) && StrictlyOrdered(moved) ? moved : saved_;
  for (POINT& c : corners_) {
    // On a picture 400 wide, x = 412 becomes 399. The inner max keeps the upper bound from falling
    // below zero for an empty picture, which std::clamp does not permit.
    c = POINT{std::clamp<LONG>(c.x, 0, std::max(0, width_ - 1)), std::clamp<LONG>(c.y, 0, std::max(0, height_ - 1))};
  }
}

void CKluEditorTool_Perspective::DragStep(POINT client) {
  // The overlay draws from corners_, so it is taken away while they still hold what it showed, and
  // made again after the change.
  DropXor();
  POINT pointer = client;
  ClientPointsToImage(&pointer, 1);
  if (dragCorner_ >= 0) {
    // A corner drag goes on from step to step, so saved_ follows it. An edge drag must leave
    // saved_ alone, because DragEdge measures from the press.
    saved_ = corners_;
    DragCorner(pointer);
  } else {
    DragEdge(pointer);
  }
  MakeXor();
}

void CKluEditorTool_Perspective::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  if (Dragging() && IsLeftPressed()) DragStep(*point);
  POINT pointer = *point;
  ClientPointsToImage(&pointer, 1);
  int edge = -1;
  // Tested after the drag step, so the cursor fits the outline as it now stands.
  const int corner = HitTestPerspective(corners_, pointer, &edge);
  const int hover = corner >= 0 ? 1 : edge >= 0 ? 2 : 0;
  if (hover != hover_) {
    hover_ = hover;
    RefreshCursor();
  }
  CKluEditorTool::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_Perspective::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  dragCorner_ = dragEdge_ = -1;
  ReadImageSize();
  POINT pointer = *point;
  ClientPointsToImage(&pointer, 1);
  int edge = -1;
  int corner = HitTestPerspective(corners_, pointer, &edge);
  // On a picture under three pixels across or down only edges move.
  if (corner >= 0 && (width_ < 3 || height_ < 3)) corner = HitTestPerspective(corners_, pointer, &edge, false);
  if (corner < 0 && edge < 0) {
    // No corner or edge is held here, so this overlay draws nothing and the idle outline stays.
    MakeXor();
    if (floating_ == nullptr) MakeFloating();
  } else {
    DropFloating();
    dragCorner_ = corner;
    dragEdge_ = corner >= 0 ? -1 : edge;
    saved_ = corners_;
    MakeXor();
  }
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
}

void CKluEditorTool_Perspective::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  if (IsLeftPressed()) {
    DropXor();
    DropFloating();
    // Cleared before MakeFloating, because the idle outline is drawn only when nothing is dragged.
    dragCorner_ = dragEdge_ = -1;
    MakeFloating();
    RecordStep();
  }
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
}

void CKluEditorTool_Perspective::OnRButtonUp(unsigned flags, const POINT* point) {
  // Posted rather than sent, so the correction starts only after this handler has returned.
  if (View() != nullptr) ::PostMessageW(View()->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_APPLY_TOOL, 0);
  CKluEditorTool::OnRButtonUp(flags, point);
}

// ---- Keys ----

int CKluEditorTool_Perspective::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (key == VK_ESCAPE && IsLeftPressed() && Dragging()) {
    DropXor();
    DropFloating();
    corners_ = saved_;
    dragCorner_ = dragEdge_ = -1;
    // The button is still down; with the press cleared, its later release skips the block in
    // OnLButtonUp and records no step.
    ClearLeftPressed();
    MakeFloating();
    return 1;
  }
  // Outside a drag, Escape returns to the default outline as an undo step of its own. At the
  // default already, the key is reported as not handled.
  if (key == VK_ESCAPE && !IsLeftPressed() && !IsAtDefault()) {
    DropFloating();
    ResetCorners(false);
    RecordStep();
    MakeFloating();
    return 1;
  }
  // Auto-repeat sends the same key again and again; only its first press gets through, so holding
  // Shift does not repeat the drag step.
  if (key != heldKey_) {
    heldKey_ = key;
    if (key == VK_SHIFT && Dragging() && View() != nullptr) DragStep(PointerInClient(View()->GetSafeHwnd()));
  }
  return 0;
}

void CKluEditorTool_Perspective::OnKeyUp(unsigned key, unsigned, unsigned) {
  heldKey_ = 0;
  // Shift is up by now, so the step is redone at the pointer without the constraint and needs no
  // mouse movement.
  if (key == VK_SHIFT && Dragging() && View() != nullptr) DragStep(PointerInClient(View()->GetSafeHwnd()));
}

// ---- The correction ----

HRESULT CKluEditorTool_Perspective::ComputeCorrected(bool autoCrop, HIMAGE* out) {
  *out = 0;
  if (View() == nullptr) return E_UNEXPECTED;
  HIMAGE copied = 0;
  if (const HRESULT status = View()->Document().CopyOutBackground(&copied); FAILED(status)) return status;
  const KimImageRef source(copied);
  if (!source) return E_OUTOFMEMORY;
  KimImageRef result(IPLCorrectPerspective(source.Get(), corners_.data(), autoCrop ? 1 : 0, RGB(255, 255, 255)));
  if (!result) return E_FAIL;
  // The alpha goes through the same correction with the same corners and cropping, so that it
  // still fits the picture.
  if (const HIMAGE alpha = KIMGetImageTransparentImageEx(source.Get())) {
    KimImageRef mask(IPLCorrectPerspective(alpha, corners_.data(), autoCrop ? 1 : 0, 0));
    if (!mask || !KIMSetImageTransparentEx(result.Get(), mask.Get())) return E_FAIL;
    // The result owns the mask from here on; on the failure path above it is still ours and is
    // released with its reference.
    mask.Detach();
  }
  *out = result.Detach();
  return S_OK;
}

void CKluEditorTool_Perspective::ApplyCorrection() {
  if (View() == nullptr || !View()->Document().IsOpen()) return;
  CKluImageDocument& document = View()->Document();
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // Paired with EndUpdate at the end, which the failure paths reach as well.
  document.BeginUpdate();
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (SUCCEEDED(document.BeginEdit(&edit, KluChange_All))) {
    HIMAGE corrected = 0;
    const HRESULT computed = ComputeCorrected(IsOptionChecked(kAutoCropControl), &corrected);
    if (FAILED(computed)) {
      View()->ShowMessage(computed == E_OUTOFMEMORY ? kOutOfMemory : kCannotCorrect);
      document.AbortEdit(&edit);
    } else {
      // Only possible once ComputeCorrected has run, since it reads the corners that are reset
      // here.
      ResetCorners(true);
      HRESULT status = document.ReplaceImage(edit, corrected, true);
      // Released whether or not the replacement succeeded; this function owns the handle.
      CKluImageDocument::ReleaseImage(&corrected);
      if (SUCCEEDED(status)) status = document.CommitEdit(&edit, kCorrectionStep);
      // An edit still open means that the replacement or the commit failed, and it is rolled back.
      if (edit != nullptr) document.AbortEdit(&edit);
    }
  }
  document.EndUpdate();
  ::SetCursor(previous);
}
