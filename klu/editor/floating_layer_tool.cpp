// SPDX-License-Identifier: GPL-3.0-or-later
// The floating layer tool: the frame over the layer with its handles and mode buttons, the hit
// test, the drags that make a new warp record from the points saved at the press, the keys,
// and the steps that commit, discard and reshape the layer.
#include "klu/editor/floating_layer_tool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "kba/tie_geometry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_view.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

constexpr unsigned kStatusFormat = 30393, kNoLayerText = 30394;
constexpr int kStatusPane = 3;
constexpr int kChangeKinds = KluChange_ToolState | KluChange_TemporaryLayer;
// Committing the layer also declares an image change, which the other steps of this tool do not.
constexpr int kCommitKinds = kChangeKinds | KluChange_Image;
constexpr int kSoftnessKinds = KluChange_TemporaryLayer;
constexpr int kConvexStyle = 2, kConcaveStyle = 4;
constexpr int kButtonSize = 16, kButtonCount = 6;
constexpr int kBoundsMargin = 16;
// Compared with squared distances, so it stands for 16 image pixels.
constexpr double kSnapDistanceSqr = 256;
// The tool cursors of the drag kinds from the centre (3) to the perspective (8).
constexpr int kDragCursorKinds[] = {21, 22, 1, 23, 24, 7};

// GetKeyState sets the high bit of its 16-bit result while a key is down, which makes the value
// negative.
bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

// A corner's index for the hit codes 1-4, else -1; an edge's first corner for 6-9, else -1.
int CornerOfHit(int hit) { return hit >= 1 && hit <= 4 ? hit - 1 : -1; }
int EdgeOfHit(int hit) { return hit >= 6 && hit <= 9 ? hit - 6 : -1; }

STIEDoublePoint Nearest(const STIEDoublePoint& a, const STIEDoublePoint& b, const STIEDoublePoint& p) {
  return GetNearestPointOnLine(a, b, p, 0, nullptr);
}

// The crossing of line a1-a2 and line b1-b2, else the nearest point of `p` on line b1-b2.
STIEDoublePoint CrossingOrNearest(const STIEDoublePoint& a1, const STIEDoublePoint& a2, const STIEDoublePoint& b1,
                                  const STIEDoublePoint& b2, const STIEDoublePoint& p) {
  STIEDoublePoint out;
  if (GetIntersectionPointOfTwoLines(a1, a2, b1, b2, out)) return out;
  return Nearest(b1, b2, p);
}

// The drag kind a hit code starts in a transform mode: corners and edges, then outside.
int DragKindOf(int hit, int mode) {
  // Button codes run upwards from kFloatHitButton, so one comparison catches all six. Buttons, the
  // inside and the centre mean the same in every mode; the mode decides for the corners, the edges
  // and the outside.
  if (hit >= kFloatHitButton) return kFloatDragButton;
  if (hit == kFloatHitInside) return kFloatDragMove;
  if (hit == kFloatHitCentre) return kFloatDragCentre;
  if (hit == 0) return kFloatDragNone;
  const bool outside = hit == kFloatHitOutside;
  const bool corner = CornerOfHit(hit) >= 0;
  switch (mode) {
    case kFloatTransform:
      return outside ? kFloatDragRotate : kFloatDragScale;
    case kFloatScale:
      return outside ? kFloatDragNone : kFloatDragScale;
    case kFloatRotate:
      return kFloatDragRotate;
    case kFloatSkew:
      return outside ? kFloatDragNone : kFloatDragSkew;
    case kFloatDistort:
      return outside ? kFloatDragNone : kFloatDragDistort;
    case kFloatPerspective:
      // An edge has no perspective drag of its own, so it skews in this mode.
      return outside ? kFloatDragNone : corner ? kFloatDragPerspective : kFloatDragSkew;
    default:
      return kFloatDragNone;
  }
}

int64_t DistanceSqr(POINT a, POINT b) {
  // The squares are formed in 64 bits: points 50000 pixels apart give 2,500,000,000, more than a
  // 32-bit int holds.
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// For the skew and perspective drags at corner k: the neighbour at the other end of the side
// whose projection of the pointer lies nearer to it (a tie takes the side from the previous
// corner).
int ChosenNeighbour(const SKluFloatingDrag& drag, int k) {
  // Adding 3 steps back by one without going negative: k = 0 gives 3 and 1. The sides are those of
  // the shape at the press, but the pointer is the current one, so the choice can switch during a
  // drag.
  const int prev = (k + 3) % 4, next = (k + 1) % 4;
  const auto& p = drag.start;
  const double toPrev = Nearest(p[prev], p[k], drag.current).GetDistanceSqrTo(drag.current);
  const double toNext = Nearest(p[k], p[next], drag.current).GetDistanceSqrTo(drag.current);
  return toPrev <= toNext ? prev : next;
}

// The pointer's move along the line a-b: the difference of the projections of the current and
// the press point.
STIEDoubleSize MoveAlong(const SKluFloatingDrag& drag, const STIEDoublePoint& a, const STIEDoublePoint& b) {
  // On a line from (0,0) to (100,0), a press at (10,5) and a pointer at (17,9) give (7,0);
  // movement across the line is dropped.
  return Nearest(a, b, drag.current) - Nearest(a, b, drag.down);
}

}  // namespace

// ---- SKluFloatingRect ----

bool SKluFloatingRect::operator==(const SKluFloatingRect& other) const {
  // The rectangular and fitInside flags are compared as yes or no, so two different nonzero values
  // count as equal.
  if (present != other.present || warp.bilinear != other.warp.bilinear) return false;
  for (int i = 0; i < 4; ++i) {
    if (warp.corners[i] != other.warp.corners[i]) return false;
  }
  return warp.center == other.warp.center && (warp.rectangular != 0) == (other.warp.rectangular != 0) &&
         (warp.fitInside != 0) == (other.warp.fitInside != 0);
}

// Fills in the four corners and then the centre as point 4; on false the array is left as it was.
bool SKluFloatingRect::GetPoints(STIEDoublePoint points[5]) const {
  if (present == 0) return false;
  std::copy(warp.corners, warp.corners + 4, points);
  points[4] = warp.center;
  return true;
}

// Bits 0 to 3 stand for the corners and bit 4 for the centre, so 31 moves the whole record.
void SKluFloatingRect::TranslateByMask(const STIEDoubleSize& by, unsigned mask) {
  for (int i = 0; i < 4; ++i) {
    if (mask & (1u << i)) warp.corners[i] += by;
  }
  if (mask & 16u) warp.center += by;
}

// Turns the corners about warp.center, which stays put. With y pointing down, a positive angle
// turns clockwise: a quarter turn about (0,0) takes (10,0) to (0,10).
void SKluFloatingRect::RotateCorners(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (STIEDoublePoint& p : warp.corners) {
    const double dx = p.x - warp.center.x, dy = p.y - warp.center.y;
    p = STIEDoublePoint(warp.center.x + c * dx - s * dy, warp.center.y + s * dx + c * dy);
  }
}

// The mean of the four corners, taken as the midpoint of two opposite sides' midpoints. In a
// distorted shape this is not the crossing of the diagonals.
STIEDoublePoint SKluFloatingRect::QuadCentre() const {
  return STIEDoublePoint::CreateAVG(STIEDoublePoint::CreateAVG(warp.corners[0], warp.corners[1]),
                                    STIEDoublePoint::CreateAVG(warp.corners[2], warp.corners[3]));
}

// ---- The frame ----

class CKluEditorTool_PasteLayer::IroFloatingRectEx : public IroBase {
 public:
  IroFloatingRectEx(CKluEditorTool_PasteLayer* tool, IrViewRenderer* renderer)
      : IroBase(renderer, kIroKindFrame | kIroReportsBounds), tool_(tool) {}

  // Takes the overlay off the view while it changes; nothing for an equal rectangle.
  void SetGeometry(const SKluFloatingRect& rect) {
    if (shown_ && rect == rect_) return;
    const bool listed = IsListed();
    if (listed) Hide();
    shown_ = true;
    rect_ = rect;
    if (listed) Show();
  }

  // Works from the tool's present geometry, not from `rect_`. Buttons are given by their upper
  // left corner, so the opposite corner is added too, and the margin leaves room for what is drawn
  // around the outermost points.
  HRESULT GetBounds(RECT* out) override {
    POINT handles[5], buttons[kButtonCount];
    if (!tool_->HandlePoints(handles) || !tool_->ButtonPositions(buttons)) return E_FAIL;
    RECT box{handles[0].x, handles[0].y, handles[0].x, handles[0].y};
    const auto extend = [&](POINT p) {
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    };
    for (const POINT& p : handles) extend(p);
    for (const POINT& b : buttons) {
      extend(b);
      extend(POINT{b.x + kButtonSize, b.y + kButtonSize});
    }
    *out = RECT{box.left - kBoundsMargin, box.top - kBoundsMargin, box.right + kBoundsMargin,
                box.bottom + kBoundsMargin};
    return S_OK;
  }

  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    POINT handles[5], buttons[kButtonCount];
    if (!shown_ || !tool_->HandlePoints(handles) || !tool_->ButtonPositions(buttons)) return S_OK;
    context->SetStyle(IsConvex(rect_.warp.corners) ? kConvexStyle : kConcaveStyle);
    for (int i = 0; i < 4; ++i) {
      const POINT a = handles[i], b = handles[(i + 1) % 4];
      context->DrawLine(a.x, a.y, b.x, b.y);
    }
    for (int i = 0; i < 4; ++i) context->DrawHandle(handles[i].x, handles[i].y);
    // The centre handle is drawn in rotate mode, the same condition under which HitTest lets it be
    // grabbed.
    if (tool_->TransformMode() == kFloatRotate) context->DrawHandle(handles[4].x, handles[4].y);
    for (int i = 0; i < kButtonCount; ++i) {
      // Each button is frame i of an image strip; the button of the current mode takes its frame
      // from the other strip.
      const HIMAGE strip = theThemeManager.GetPasteLayerImage(i == tool_->TransformMode() ? TRUE : FALSE);
      if (strip != 0) context->DrawImageFrame(strip, i, buttons[i].x, buttons[i].y, kButtonSize, kButtonSize);
    }
    for (int i = 0; i < 4; ++i) {
      const POINT a = handles[i], b = handles[(i + 1) % 4];
      // 1024 is 32 squared: a side of 32 pixels gets no handle at its middle, one of 33 pixels
      // (1089) does. HitTest considers the middles whatever the length.
      if (DistanceSqr(a, b) > 1024) context->DrawHandle((a.x + b.x) / 2, (a.y + b.y) / 2);
    }
    return S_OK;
  }

 private:
  // Not owned. The tool drops the frame in its own destructor, so the pointer does not outlive it.
  CKluEditorTool_PasteLayer* const tool_;
  bool shown_ = false;
  SKluFloatingRect rect_;
};

// ---- The tool's life ----

CKluEditorTool_PasteLayer::CKluEditorTool_PasteLayer(unsigned changeText, unsigned commitText, int cursorKind)
    : changeText_(changeText), commitText_(commitText), cursorKind_(cursorKind) {}

CKluEditorTool_PasteLayer::~CKluEditorTool_PasteLayer() {
  // The frame goes first because it points back at this tool. The cursors destroyed below are
  // those cached by Cursor; the system cursors from LoadCursorW are not kept in that array.
  DropFrame();
  for (HCURSOR cursor : cursors_) {
    if (cursor != nullptr) ::DestroyCursor(cursor);
  }
}

int CKluEditorTool_PasteLayer::ReleaseOverlays() {
  DropFrame();
  return CKluEditorTool::ReleaseOverlays();
}

void CKluEditorTool_PasteLayer::Activate() {
  CKluEditorTool::Activate();
  ClearLeftPressed();
  // Forgets the last softness step, so the next SetEdgeSoftness hands -1 to SetMergeValue instead
  // of the counter of an earlier step.
  lastSoftnessStep_ = -1;
  RefreshFromDocument(true, false);
  ShowStatus();
}

void CKluEditorTool_PasteLayer::Deactivate() {
  DropFrame();
  // An unfinished step is undone, and the geometry is then read back from the document with no
  // frame shown. A keyboard step never called BeginInteraction, so EndInteraction is left out for
  // it; that is why `keyboardStep_` is cleared after this block.
  if (step_ != nullptr && Document() != nullptr) {
    Document()->AbortEdit(&step_);
    RefreshFromDocument(false, true);
    if (!keyboardStep_) EndInteraction();
  }
  keyboardStep_ = false;
  if (View() != nullptr) View()->SetStatusText(kStatusPane, L"");
}

void CKluEditorTool_PasteLayer::OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) {
  // A size change discards the layer unless bit 0x40000000 is set in the flags. This comes before
  // the refresh, which then reads the state that is left.
  if (sizeChanged != 0 && (changeFlags & 0x40000000u) == 0) Discard();
  if (isCurrent) {
    RefreshFromDocument(true, false);
    ShowStatus();
  }
}

void CKluEditorTool_PasteLayer::OnModuleShow() { RefreshCursor(); }

// Loads a cursor on first use and keeps it by `index`. `kind` matters for that first load alone,
// so an index has to be used with one kind throughout.
HCURSOR CKluEditorTool_PasteLayer::Cursor(int index, int kind) {
  if (cursors_[index] == nullptr) cursors_[index] = theThemeManager.GetToolCursor(kind, 0);
  return cursors_[index];
}

int CKluEditorTool_PasteLayer::SetToolCursor() {
  HCURSOR cursor = nullptr;
  if (noLayer_) {
    cursor = Cursor(0, cursorKind_);
  } else if (dragKind_ == kFloatDragMove) {
    cursor = ::LoadCursorW(nullptr, IDC_SIZEALL);
  } else if (dragKind_ >= kFloatDragCentre) {
    // Slot 0 belongs to the cursor shown without a layer. Drag kind 3 uses slot 1 with table entry
    // 0, and kind 8 uses slot 6 with entry 5.
    cursor = Cursor(dragKind_ - kFloatDragCentre + 1, kDragCursorKinds[dragKind_ - kFloatDragCentre]);
  }
  ::SetCursor(cursor != nullptr ? cursor : ::LoadCursorW(nullptr, IDC_ARROW));
  return 1;
}

// ---- Mapping, frame and status ----

STIEDoublePoint CKluEditorTool_PasteLayer::ToImage(POINT client) const {
  STIEDoublePoint p;
  if (Mapping() != nullptr) Mapping()->ClientToImageExact(client.x, client.y, &p.x, &p.y);
  return p;
}

STIEDoublePoint CKluEditorTool_PasteLayer::ToView(const STIEDoublePoint& image) const {
  STIEDoublePoint p;
  if (Mapping() != nullptr) Mapping()->ImageToClientExact(image.x, image.y, &p.x, &p.y);
  return p;
}

bool CKluEditorTool_PasteLayer::HandlePoints(POINT out[5]) const {
  STIEDoublePoint points[5];
  if (noLayer_ || Mapping() == nullptr || !geometry_.GetPoints(points)) return false;
  // Corners name pixels, but the frame has to enclose them. Adding 0.5 reaches the pixel's middle,
  // and another 0.5 away from the centre reaches its outer edge. For corners at x = 0 and x = 9
  // around a centre of 4.5, the handles map from 0 and 10, the full ten pixels.
  const STIEDoublePoint centre = geometry_.QuadCentre();
  for (int i = 0; i < 4; ++i) {
    const double ox = points[i].x - centre.x > 0 ? 0.5 : -0.5;
    const double oy = points[i].y - centre.y > 0 ? 0.5 : -0.5;
    out[i] = ToView(STIEDoublePoint(points[i].x + 0.5 + ox, points[i].y + 0.5 + oy)).ToRoundedPOINT();
  }
  out[4] = ToView(STIEDoublePoint(points[4].x + 0.5, points[4].y + 0.5)).ToRoundedPOINT();
  return true;
}

// Places the buttons in a row along the top side and 16 view pixels beyond it, on the left side's
// extension, so the row turns with the layer. Each step is 22 pixels, which leaves 6 between
// buttons when the row is level. For an upright layer whose corner 0 is at (100,100) in the view,
// the anchor is (108,84), the first button starts at (100,76) and the second at (122,76).
bool CKluEditorTool_PasteLayer::ButtonPositions(POINT out[6]) const {
  STIEDoublePoint points[5];
  if (noLayer_ || Mapping() == nullptr || !geometry_.GetPoints(points)) return false;
  const STIEDoublePoint q0 = ToView(points[0]), q1 = ToView(points[1]), q3 = ToView(points[3]);
  const double a = std::sqrt(q0.GetDistanceSqrTo(q1)), b = std::sqrt(q3.GetDistanceSqrTo(q0));
  const STIEDoubleSize top = q1 - q0;
  // The factor runs from corner 3 (0) to corner 0 (1): a side of 100 pixels needs 1.16 to end 16
  // pixels past the corner. The zero tests here and below avoid dividing by the length of a
  // collapsed side.
  const STIEDoublePoint beyond = b > 0 ? GetPointOnLineFromFactor(q3, q0, (b + 16) / b) : q0;
  const STIEDoublePoint anchor = a > 0 ? beyond + top * (8 / a) : beyond;
  const STIEDoubleSize step = a > 0 ? top * (22 / a) : STIEDoubleSize(22, 0);
  for (int i = 0; i < kButtonCount; ++i) {
    out[i] = (anchor + step * static_cast<double>(i) - STIEDoubleSize(8, 8)).ToRoundedPOINT();
  }
  return true;
}

void CKluEditorTool_PasteLayer::ShowStatus() {
  if (View() == nullptr) return;
  if (!HasGeometry()) {
    View()->SetStatusText(kStatusPane, LoadText(kNoLayerText).c_str());
    return;
  }
  const auto& c = geometry_.warp.corners;
  const auto length = [](const STIEDoublePoint& a, const STIEDoublePoint& b) {
    return std::lround(std::sqrt(a.GetDistanceSqrTo(b)));
  };
  // Corners are the outermost pixels themselves, so a side from 0 to 9 measures 9 and covers 10.
  // In an uneven shape the longer of two opposite sides is reported.
  const long width = std::max(length(c[0], c[1]), length(c[3], c[2])) + 1;
  const long height = std::max(length(c[0], c[3]), length(c[1], c[2])) + 1;
  const std::wstring text = LoadTextFilled(
      kStatusFormat, {std::to_wstring(std::lround(c[0].x)), std::to_wstring(std::lround(c[0].y)),
                      std::to_wstring(width), std::to_wstring(height)});
  View()->SetStatusText(kStatusPane, text.c_str());
}

void CKluEditorTool_PasteLayer::InvalidateView() {
  if (View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

// InvalidateRect just marks an area for painting; UpdateWindow has it painted at once, so the
// picture follows the pointer during a drag.
void CKluEditorTool_PasteLayer::RepaintView() {
  if (View() != nullptr) ::UpdateWindow(View()->GetSafeHwnd());
}

// Marks the place where the frame is by the current geometry. While `noLayer_` is set the bounds
// cannot be computed and nothing is marked.
void CKluEditorTool_PasteLayer::InvalidateFrame() {
  RECT bounds{};
  if (frame_ == nullptr || View() == nullptr || frame_->GetBounds(&bounds) != S_OK) return;
  ::InvalidateRect(View()->GetSafeHwnd(), &bounds, FALSE);
}

void CKluEditorTool_PasteLayer::DropFrame() {
  if (frame_ == nullptr) return;
  ReleaseOverlay(frame_);
  // Cleared so that the next call returns early and does not release the same frame twice.
  frame_ = nullptr;
}

// Makes the document's warp record the tool's geometry again and builds a new frame instead of
// changing the old one. `hideFrame` wins over `show`. On each path the whole view is invalidated,
// which also clears the old frame's place.
void CKluEditorTool_PasteLayer::RefreshFromDocument(bool show, bool hideFrame) {
  // No layer is assumed until the document hands over a warp record. If that fails the flag stays
  // set, and handles, buttons and drags are then all refused.
  noLayer_ = true;
  if (!HasOwnLayer()) {
    InvalidateFrame();
    geometry_ = SKluFloatingRect();
    DropFrame();
    InvalidateView();
    return;
  }
  InvalidateFrame();
  DropFrame();
  STIELayer_FloatingImage_WarpInfo warp{};
  if (Document() != nullptr && SUCCEEDED(Document()->GetFloatingWarp(warp))) {
    // The flag and the geometry are set before the frame is made, because the frame asks the tool
    // for its handle and button positions.
    noLayer_ = false;
    geometry_.present = 1;
    geometry_.warp = warp;
    if (show && !hideFrame && OverlayHost() != nullptr) {
      frame_ = new IroFloatingRectEx(this, OverlayHost());
      frame_->SetGeometry(geometry_);
      frame_->Show();
      InvalidateFrame();
    }
  }
  InvalidateView();
}

// ---- Steps ----

void CKluEditorTool_PasteLayer::BeginInteraction() {
  // The flag keeps suspend and resume, and timer start and stop, in pairs however often these two
  // methods are called.
  if (interaction_ || View() == nullptr) return;
  interaction_ = true;
  View()->SuspendOutlineAnimation();
  View()->StartToolTimer();
}

void CKluEditorTool_PasteLayer::EndInteraction() {
  if (!interaction_ || View() == nullptr) return;
  interaction_ = false;
  View()->StopToolTimer();
  View()->ResumeOutlineAnimation();
}

void CKluEditorTool_PasteLayer::CommitStep() {
  if (step_ != nullptr && Document() != nullptr) Document()->CommitEdit(&step_, changeText_);
  // A commit that leaves `step_` set is followed by an abort, so that the step does not stay open
  // and block the next one.
  if (step_ != nullptr && Document() != nullptr) Document()->AbortEdit(&step_);
}

// A given `at` is used as it is. Otherwise the layer is centred in the part of the image visible
// in the window, and without a mapping it goes to (0,0).
POINT CKluEditorTool_PasteLayer::LayerOrigin(SIZE layer, const POINT* at) const {
  if (at != nullptr) return *at;
  const SKluViewMapping* m = Mapping();
  if (m == nullptr || View() == nullptr) return POINT{};
  RECT client{};
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  // The overlap of the image's area and the window's client area. The mapping's right and bottom
  // are the last pixels themselves, hence the + 1.
  const RECT shown{std::max<LONG>(m->left, client.left), std::max<LONG>(m->top, client.top),
                   std::min<LONG>(m->right + 1, client.right), std::min<LONG>(m->bottom + 1, client.bottom)};
  double left = 0, top = 0, right = 0, bottom = 0;
  m->ClientToImageExact(shown.left, shown.top, &left, &top);
  m->ClientToImageExact(shown.right, shown.bottom, &right, &bottom);
  // For a visible range of 100 to 300 and an extent of 50 the origin is 100 + 150 / 2 = 175. In an
  // image 210 wide the layer would end at 225, so it moves back to 160. A layer larger than the
  // image would start below 0 and is set to 0.
  const auto place = [](int low, int high, int extent, int imageExtent) {
    int origin = low + (high - low - extent) / 2;
    if (origin + extent > imageExtent) origin = imageExtent - extent;
    return std::max(origin, 0);
  };
  return POINT{place(static_cast<int>(left), static_cast<int>(right), layer.cx, m->w),
               place(static_cast<int>(top), static_cast<int>(bottom), layer.cy, m->h)};
}

// The far corners are the last pixels, hence the - 1. An origin of (10,20) and a size of 4 by 3
// give corners from (10,20) to (13,22) and the centre (11.5,21).
STIELayer_FloatingImage_WarpInfo CKluEditorTool_PasteLayer::UprightWarp(POINT origin, SIZE size) {
  const double x = origin.x, y = origin.y, w = size.cx, h = size.cy;
  STIELayer_FloatingImage_WarpInfo warp{};
  warp.corners[0] = STIEDoublePoint(x, y);
  warp.corners[1] = STIEDoublePoint(x + w - 1, y);
  warp.corners[2] = STIEDoublePoint(x + w - 1, y + h - 1);
  warp.corners[3] = STIEDoublePoint(x, y + h - 1);
  warp.center = STIEDoublePoint((x + x + w - 1) / 2, (y + y + h - 1) / 2);
  warp.bilinear = 0;
  warp.rectangular = 1;
  warp.fitInside = 1;
  return warp;
}

// Runs in an edit of its own, not in `step_`. CommitEdit is reached when the layer could be
// committed; an edit that is still open afterwards is aborted, so neither way leaves one pending.
// The result is 0 on each path.
int CKluEditorTool_PasteLayer::Commit() {
  CKluImageDocument* document = Document();
  if (!HasOwnLayer() || document == nullptr) return 0;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document->BeginEdit(&edit, kCommitKinds))) return 0;
  const HRESULT status = document->CommitTemporaryLayer(edit);
  RefreshFromDocument(true, false);
  if (SUCCEEDED(status)) document->CommitEdit(&edit, commitText_);
  if (edit != nullptr) document->AbortEdit(&edit);
  RepaintView();
  return 0;
}

void CKluEditorTool_PasteLayer::Discard() {
  CKluImageDocument* document = Document();
  if (!HasOwnLayer() || document == nullptr) return;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document->BeginEdit(&edit, kChangeKinds))) return;
  const HRESULT status = document->TemporaryLayer_Discard(edit);
  RefreshFromDocument(true, false);
  if (SUCCEEDED(status)) document->CommitEdit(&edit, changeText_);
  if (edit != nullptr) document->AbortEdit(&edit);
  RepaintView();
}

void CKluEditorTool_PasteLayer::ResetWarp() {
  CKluImageDocument* document = Document();
  // Refused while a drag or key step is open, since the reset makes a separate edit.
  if (step_ != nullptr || !HasOwnLayer() || document == nullptr) return;
  document->BeginUpdate();
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (SUCCEEDED(document->BeginEdit(&edit, kChangeKinds))) {
    const HRESULT status = document->TemporaryLayer_FloatingImage_ResetWarpInfo(edit);
    RefreshFromDocument(true, false);
    if (SUCCEEDED(status)) document->CommitEdit(&edit, changeText_);
    if (edit != nullptr) document->AbortEdit(&edit);
  }
  // Outside the inner block, so the BeginUpdate above is matched even when the edit could not be
  // started.
  document->EndUpdate();
  RepaintView();
}

void CKluEditorTool_PasteLayer::SetEdgeSoftness(int value) {
  if (value == softness_) return;
  // Stored before the checks below, so a value set while another tool is current is remembered
  // although no layer is changed.
  softness_ = value;
  CKluImageDocument* document = Document();
  if (View() == nullptr || View()->CurrentTool() != this || step_ != nullptr || !HasOwnLayer() ||
      document == nullptr) {
    return;
  }
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document->BeginEdit(&edit, kSoftnessKinds))) return;
  const HRESULT status = document->TemporaryLayer_FloatingImage_SetAlphaBlur(edit, value);
  // Passes the change counter noted after the previous softness step, or -1 if none has been
  // committed since activation. The counter is noted anew below once the commit has succeeded.
  document->SetMergeValue(edit, lastSoftnessStep_);
  if (SUCCEEDED(status) && SUCCEEDED(document->CommitEdit(&edit, changeText_))) {
    lastSoftnessStep_ = document->History().ChangeCounter();
  }
  if (edit != nullptr) document->AbortEdit(&edit);
  RepaintView();
}

void CKluEditorTool_PasteLayer::SetTransformMode(int mode) {
  if (mode == mode_) return;
  mode_ = mode;
  // The highlighted button and the centre handle depend on the mode, so the frame is repainted if
  // this tool is the one shown.
  if (View() != nullptr && View()->CurrentTool() == this) InvalidateFrame();
}

// ---- Hit test ----

void CKluEditorTool_PasteLayer::HitTestAtCursor() {
  if (View() != nullptr) HitTest(PointerInClient(View()->GetSafeHwnd()));
}

void CKluEditorTool_PasteLayer::HitTest(POINT client) {
  // Cleared first, so each early return below leaves no hit and no drag kind from an earlier
  // position.
  dragKind_ = kFloatDragNone;
  hit_ = 0;
  CKluImageDocument* document = Document();
  if (document == nullptr || !document->IsOpen()) return;
  if (document->TemporaryLayerExists() == S_OK && noLayer_) return;
  POINT handles[5], buttons[kButtonCount];
  if (!HandlePoints(handles) || !ButtonPositions(buttons)) return;
  // Tries the targets in order of priority: buttons, then handles, then the inside, then the full
  // length of the edges, and last the outside.
  hit_ = [&]() -> int {
    for (int i = 0; i < kButtonCount; ++i) {
      if (client.x >= buttons[i].x && client.x < buttons[i].x + kButtonSize && client.y >= buttons[i].y &&
          client.y < buttons[i].y + kButtonSize) {
        return kFloatHitButton + i;
      }
    }
    int64_t smallest = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < 5; ++i) {
      for (int j = i + 1; j < 5; ++j) smallest = std::min(smallest, DistanceSqr(handles[i], handles[j]));
    }
    // The reach shrinks with the frame so that neighbouring handles stay apart. All values are
    // squared: handles 64 pixels apart give 4096 / 32 = 128, about 11 pixels. Below 1152 the reach
    // stays at 36 (6 pixels), and from 8192 on it is capped at 256 (16 pixels).
    const int64_t tolerance = smallest < 1152 ? 36 : std::min<int64_t>(smallest / 32, 256);
    int best = 0;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    const auto consider = [&](int code, POINT p) {
      // Strictly less, so at equal distance the earlier candidate stays: a corner beats the
      // centre, and both beat the middle of an edge.
      if (const int64_t d = DistanceSqr(client, p); d < bestDistance) {
        bestDistance = d;
        best = code;
      }
    };
    for (int i = 0; i < 4; ++i) consider(1 + i, handles[i]);
    if (mode_ == kFloatRotate) consider(kFloatHitCentre, handles[4]);
    for (int i = 0; i < 4; ++i) {
      const POINT a = handles[i], b = handles[(i + 1) % 4];
      consider(6 + i, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
    if (bestDistance <= tolerance) return best;
    // Tested after the handles, otherwise the half of a handle that lies within the layer would
    // start a move.
    if (IsPointInside(handles, client)) return kFloatHitInside;
    // The search starts afresh for the edges. From outside an edge can be caught anywhere near its
    // length, whereas from inside only its middle counts.
    best = 0;
    bestDistance = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < 4; ++i) consider(6 + i, GetNearestPointOnLine(handles[i], handles[(i + 1) % 4], client, 1, nullptr));
    return bestDistance <= tolerance ? best : kFloatHitOutside;
  }();
  dragKind_ = DragKindOf(hit_, mode_);
}

// ---- Pointer ----

void CKluEditorTool_PasteLayer::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  // During a key step the pointer neither tests nor drags. While the button is down the hit test
  // is skipped, because DragUpdate depends on `hit_` and `dragKind_` staying as they were at the
  // press.
  if (!keyboardStep_) {
    if (!IsLeftPressed()) {
      HitTest(*point);
      RefreshCursor();
    } else if (step_ != nullptr) {
      DragUpdate(flags, *point);
    }
  }
  CKluEditorTool::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_PasteLayer::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  if (noLayer_ || keyboardStep_) return;
  HitTest(*point);
  if (dragKind_ == kFloatDragNone) return;
  if (dragKind_ == kFloatDragButton) {
    InvalidateFrame();
    // Button i stands for mode i, in the order of the image strip. Clearing the drag kind makes
    // the press a plain click that opens no step.
    mode_ = hit_ - kFloatHitButton;
    dragKind_ = kFloatDragNone;
    InvalidateFrame();
    return;
  }
  STIEDoublePoint points[5];
  // Each drag update computes from these points and not from the previous update, so rounding does
  // not add up and moving the pointer back restores the shape.
  if (geometry_.GetPoints(points)) std::copy(points, points + 5, saved_.begin());
  // If the edit cannot be started `step_` stays null, and OnMouseMove then ignores the drag.
  if (HasOwnLayer() && step_ == nullptr && Document() != nullptr &&
      SUCCEEDED(Document()->BeginEdit(&step_, kChangeKinds))) {
    BeginInteraction();
  }
}

void CKluEditorTool_PasteLayer::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  // Read before the base class handles the release, since the pressed state is needed afterwards.
  const bool wasDown = IsLeftPressed();
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
  if (keyboardStep_ || !wasDown || step_ == nullptr) return;
  CommitStep();
  EndInteraction();
}

void CKluEditorTool_PasteLayer::OnRButtonUp(unsigned flags, const POINT* point) {
  CKluEditorTool::OnRButtonUp(flags, point);
  Commit();
}

void CKluEditorTool_PasteLayer::DragUpdate(unsigned flags, POINT client) {
  SKluFloatingDrag drag;
  drag.keys = flags;
  drag.kind = dragKind_;
  drag.hit = hit_;
  drag.points = saved_;
  drag.start = saved_;
  drag.quadCentre = STIEDoublePoint::CreateAVG(STIEDoublePoint::CreateAVG(saved_[0], saved_[1]),
                                               STIEDoublePoint::CreateAVG(saved_[2], saved_[3]));
  // A centre less than 16 image pixels from the middle of the corners moves with them, while one
  // placed farther away keeps its place. An offset of 10 (100 squared) follows; one of exactly 16
  // does not.
  drag.centreFollows = saved_[4].GetDistanceSqrTo(drag.quadCentre) < kSnapDistanceSqr;
  drag.down = ToImage(LeftPressPoint().Resolve());
  drag.current = ToImage(client);
  drag.delta = drag.current - drag.down;
  switch (dragKind_) {
    case kFloatDragMove:
      DragMove(drag);
      break;
    case kFloatDragCentre:
      DragCentre(drag);
      break;
    case kFloatDragScale:
      DragScale(drag);
      break;
    case kFloatDragRotate:
      DragRotate(drag);
      break;
    case kFloatDragSkew:
      DragSkew(drag);
      break;
    case kFloatDragDistort:
      DragDistort(drag);
      break;
    case kFloatDragPerspective:
      DragPerspective(drag);
      break;
    default:
      return;
  }
  ApplyDragRecord(drag);
}

void CKluEditorTool_PasteLayer::ApplyDragRecord(const SKluFloatingDrag& drag) {
  // Starting from the current record carries over its flags. This method clears rectangular and
  // fitInside but does not set them, so a shape that has lost one does not regain it in later
  // updates of the drag.
  SKluFloatingRect next = geometry_;
  std::copy(drag.points.begin(), drag.points.begin() + 4, next.warp.corners);
  next.warp.center = drag.centreFollows ? next.QuadCentre() : drag.points[4];
  // Compared before the flags change, so a pointer that has not altered the shape writes nothing
  // and keeps the flags.
  if (next == geometry_ || Document() == nullptr) return;
  const bool keepsShape =
      drag.kind == kFloatDragMove || drag.kind == kFloatDragCentre || drag.kind == kFloatDragScale;
  if (!keepsShape) next.warp.rectangular = 0;
  if (!drag.keep) next.warp.fitInside = 0;
  // A layer that is still rectangular gets whole-pixel corners. The centre was computed above from
  // the unrounded ones and is left as it is.
  if (next.warp.rectangular != 0) {
    for (STIEDoublePoint& corner : next.warp.corners) corner = STIEDoublePoint(corner.ToRoundedPOINT());
  }
  Document()->BeginUpdate();
  Document()->TemporaryLayer_FloatingImage_UpdateWarpInfo(step_, next.warp);
  OnGeometryChanged();
  Document()->EndUpdate();
  RepaintView();
  ShowStatus();
}

// ---- Drags ----

void CKluEditorTool_PasteLayer::DragMove(SKluFloatingDrag& drag) {
  // Moves by whole pixels, so corners on the pixel grid stay on it: a pointer move of 2.6 shifts
  // by 3. All five points move, the centre included.
  const STIEDoubleSize by(std::round(drag.delta.cx), std::round(drag.delta.cy));
  for (STIEDoublePoint& p : drag.points) p += by;
}

void CKluEditorTool_PasteLayer::DragCentre(SKluFloatingDrag& drag) {
  // Without this ApplyDragRecord would put the centre back in the middle of the corners and undo
  // the drag.
  drag.centreFollows = false;
  drag.points[4] = drag.start[4] + drag.delta;
  // Near the middle the centre snaps to it unless Control is held. Once snapped it counts as
  // following again at the next press.
  if (!drag.Control() && drag.points[4].GetDistanceSqrTo(drag.quadCentre) < kSnapDistanceSqr) {
    drag.points[4] = drag.quadCentre;
  }
}

void CKluEditorTool_PasteLayer::DragRotate(SKluFloatingDrag& drag) {
  SKluFloatingRect turned;
  std::copy(drag.points.begin(), drag.points.begin() + 4, turned.warp.corners);
  turned.warp.center = drag.points[4];
  // The angle is the one at the centre between the press point and the pointer. The centre itself
  // does not turn, so just the four corners are copied back.
  turned.RotateCorners(GetAngle(drag.down, drag.current, drag.start[4]));
  std::copy(turned.warp.corners, turned.warp.corners + 4, drag.points.begin());
}

// Points slide along a side's own direction. A corner moves along the side chosen by
// ChosenNeighbour; an edge moves both its ends by the same amount, so its length is kept. Dragging
// the top side from (0,0) to (100,0) by (7,4) shifts both ends by (7,0).
void CKluEditorTool_PasteLayer::DragSkew(SKluFloatingDrag& drag) {
  drag.keep = false;
  if (const int k = CornerOfHit(drag.hit); k >= 0) {
    const int other = ChosenNeighbour(drag, k);
    drag.points[k] += MoveAlong(drag, drag.start[other], drag.start[k]);
  } else if (const int e = EdgeOfHit(drag.hit); e >= 0) {
    const int a = e, b = (e + 1) % 4;
    const STIEDoubleSize by = MoveAlong(drag, drag.start[a], drag.start[b]);
    drag.points[a] += by;
    drag.points[b] += by;
  }
}

// Follows the pointer in both directions: a corner alone, or an edge with both its ends, while the
// other points stay.
void CKluEditorTool_PasteLayer::DragDistort(SKluFloatingDrag& drag) {
  drag.keep = false;
  if (const int k = CornerOfHit(drag.hit); k >= 0) {
    drag.points[k] += drag.delta;
  } else if (const int e = EdgeOfHit(drag.hit); e >= 0) {
    drag.points[e] += drag.delta;
    drag.points[(e + 1) % 4] += drag.delta;
  }
}

// The dragged corner and its neighbour move by opposite amounts, so the side grows or shrinks
// about its middle. Pulling the right end of a side from 0 to 100 outwards by 10 gives -10 to 110.
void CKluEditorTool_PasteLayer::DragPerspective(SKluFloatingDrag& drag) {
  drag.keep = false;
  const int k = CornerOfHit(drag.hit);
  if (k < 0) return;
  const int other = ChosenNeighbour(drag, k);
  const STIEDoubleSize by = MoveAlong(drag, drag.start[other], drag.start[k]);
  drag.points[k] += by;
  drag.points[other] -= by;
}

void CKluEditorTool_PasteLayer::DragScale(SKluFloatingDrag& drag) {
  // Without Control the proportions are kept; with it the dragged corner or edge follows the
  // pointer freely.
  drag.keep = !drag.Control();
  const auto& p = drag.start;
  const int k = CornerOfHit(drag.hit), e = EdgeOfHit(drag.hit);
  STIEDoublePoint target = drag.current;
  // Takes out the distance between the handle and the spot that was pressed, so the shape does not
  // jump at the start. With the corner at (100,50), a press at (103,48) and the pointer at
  // (110,60), the target is (107,62).
  if (k >= 0) target = drag.current - (drag.down - p[k]);
  // For an edge the distance is measured to the nearest point on its line, so any spot of the edge
  // can be grabbed.
  if (e >= 0) target = drag.current - (drag.down - Nearest(p[e], p[(e + 1) % 4], drag.down));

  STIEDoublePoint left, right, up, bottom, v;
  // `v` is where the top and bottom sides meet when extended. Carrying the target along the line
  // through `v` onto the left and right sides respects the shape's perspective; for parallel sides
  // the nearest points do the same. The next block finds the places on the top and bottom sides in
  // the same way.
  if (GetIntersectionPointOfTwoLines(p[0], p[1], p[2], p[3], v)) {
    left = CrossingOrNearest(v, target, p[3], p[0], target);
    right = CrossingOrNearest(v, target, p[1], p[2], target);
  } else {
    left = Nearest(p[3], p[0], target);
    right = Nearest(p[1], p[2], target);
  }
  if (GetIntersectionPointOfTwoLines(p[1], p[2], p[3], p[0], v)) {
    up = CrossingOrNearest(v, target, p[0], p[1], target);
    bottom = CrossingOrNearest(v, target, p[2], p[3], target);
  } else {
    up = Nearest(p[0], p[1], target);
    bottom = Nearest(p[2], p[3], target);
  }

  // Free scaling puts the points in place directly. For hit 1, corner 0 goes to the target, corner
  // 1 slides along the right side, corner 3 slides along the bottom, and corner 2 opposite stays
  // fixed.
  if (!drag.keep) {
    const STIEDoublePoint l = left, r = right, u = up, b = bottom, t = target;
    auto& q = drag.points;
    switch (drag.hit) {
      case 1: q[0] = t, q[1] = r, q[3] = b; break;
      case 2: q[0] = l, q[1] = t, q[2] = b; break;
      case 3: q[1] = u, q[2] = t, q[3] = l; break;
      case 4: q[0] = u, q[2] = r, q[3] = t; break;
      case 6: q[0] = l, q[1] = r; break;
      case 7: q[1] = u, q[2] = b; break;
      case 8: q[2] = r, q[3] = l; break;
      case 9: q[0] = u, q[3] = b; break;
      default: break;
    }
    return;
  }

  // Side factors: top, right, bottom, left.
  double f[4] = {GetFactorOfNearestPointOnLine(p[3], p[0], left, 0),
                 GetFactorOfNearestPointOnLine(p[0], p[1], up, 0),
                 GetFactorOfNearestPointOnLine(p[1], p[2], right, 0),
                 GetFactorOfNearestPointOnLine(p[2], p[3], bottom, 0)};
  // Each factor says how far a side has moved away from the one opposite: 1 is its old place, 0
  // lies on the opposite side, and a negative value is beyond it, which flips the layer.
  if (k >= 0) {
    // The two sides meeting at the corner: 0 top and left, 1 top and right, 2 right and
    // bottom, 3 bottom and left.
    static constexpr int kSides[4][2] = {{0, 3}, {0, 1}, {1, 2}, {2, 3}};
    const int s1 = kSides[k][0], s2 = kSides[k][1];
    // Both sides take the smaller size of change but keep their own sign. Factors of 1.5 and -1.2
    // become 1.2 and -1.2, so the proportions hold even when one direction is flipped.
    const double m = std::min(std::fabs(f[s1]), std::fabs(f[s2]));
    f[s1] = std::copysign(m, f[s1]);
    f[s2] = std::copysign(m, f[s2]);
    for (int s = 0; s < 4; ++s) {
      if (s != s1 && s != s2) f[s] = 1;
    }
  } else if (e >= 0) {
    // The neighbouring sides spread evenly to match the dragged one. If the top edge doubles the
    // height its factor is 2 and each neighbour gets 1.5: a width from 0 to 100 becomes -50 to
    // 150, also doubled. The absolute value keeps a flip of the edge from mirroring the other
    // direction.
    const double across = std::fabs(f[e]) * 0.5 + 0.5;
    f[(e + 2) % 4] = 1;
    f[(e + 1) % 4] = across;
    f[(e + 3) % 4] = across;
  }
  const auto at = [&](int from, int to, double t) { return GetPointOnLineFromFactor(p[from], p[to], t); };
  // Each new side is a line through two points at the same factor on the two sides next to it; the
  // new corners are where neighbouring lines cross.
  const STIEDoublePoint top[2] = {at(3, 0, f[0]), at(2, 1, f[0])};
  const STIEDoublePoint rightLine[2] = {at(0, 1, f[1]), at(3, 2, f[1])};
  const STIEDoublePoint bottomLine[2] = {at(1, 2, f[2]), at(0, 3, f[2])};
  const STIEDoublePoint leftLine[2] = {at(2, 3, f[3]), at(1, 0, f[3])};
  const auto meet = [&](const STIEDoublePoint a[2], const STIEDoublePoint b[2], STIEDoublePoint& corner) {
    STIEDoublePoint out;
    // Where two lines do not cross, the corner keeps its position from the press.
    if (GetIntersectionPointOfTwoLines(a[0], a[1], b[0], b[1], out)) corner = out;
  };
  meet(top, leftLine, drag.points[0]);
  meet(rightLine, top, drag.points[1]);
  meet(bottomLine, rightLine, drag.points[2]);
  meet(leftLine, bottomLine, drag.points[3]);
}

// ---- Keys ----

void CKluEditorTool_PasteLayer::EscapeStep() {
  // The caller has made sure that a step is open. The abort comes before the refresh, so that the
  // geometry read back is the one from before the step.
  Document()->AbortEdit(&step_);
  RefreshFromDocument(true, false);
  if (!keyboardStep_) EndInteraction();
  keyboardStep_ = false;
  // The mouse button may still be down. Clearing the pressed state stops further moves from
  // dragging and makes the later release do nothing here.
  ClearLeftPressed();
  HitTestAtCursor();
  RefreshCursor();
  ShowStatus();
}

void CKluEditorTool_PasteLayer::Nudge(int dx, int dy) {
  CKluImageDocument* document = Document();
  if (!HasOwnLayer() || document == nullptr) return;
  // A step that is open without `keyboardStep_` is a pointer drag, and the arrow keys must not
  // write into it.
  if (step_ != nullptr && !keyboardStep_) return;
  keyboardStep_ = true;
  // The step stays open over repeated key messages until OnKeyUp commits it, so holding an arrow
  // key makes one edit, not one per repeat.
  if (step_ == nullptr && FAILED(document->BeginEdit(&step_, kChangeKinds))) return;
  SKluFloatingRect next = geometry_;
  next.TranslateByMask(STIEDoubleSize(dx, dy), 31);
  if (next == geometry_) return;
  document->BeginUpdate();
  document->TemporaryLayer_FloatingImage_UpdateWarpInfo(step_, next.warp);
  // Reads the moved record back, so the next repeat adds to the new position.
  RefreshFromDocument(true, false);
  document->EndUpdate();
  RepaintView();
}

void CKluEditorTool_PasteLayer::SetWarpModel(int bilinear) {
  CKluImageDocument* document = Document();
  // An open drag or key step is reused, and its owner ends it. A step opened here is committed at
  // the end. The caller has already checked the document.
  const bool opened = step_ == nullptr;
  if (opened && FAILED(document->BeginEdit(&step_, kChangeKinds))) return;
  document->BeginUpdate();
  STIELayer_FloatingImage_WarpInfo warp{};
  // The document's own record is changed in this one field, so the corners and the other flags
  // stay as stored.
  if (SUCCEEDED(document->GetFloatingWarp(warp))) {
    warp.bilinear = bilinear;
    document->TemporaryLayer_FloatingImage_UpdateWarpInfo(step_, warp);
  }
  geometry_.warp.bilinear = bilinear;
  geometry_.present = 1;
  RefreshFromDocument(true, false);
  document->EndUpdate();
  RepaintView();
  if (opened) CommitStep();
}

int CKluEditorTool_PasteLayer::OnKeyDown(unsigned key, unsigned, unsigned) {
  // Arrow keys move by 1 image pixel, or by 5 with Control held.
  const int step = KeyHeld(VK_CONTROL) ? 5 : 1;
  switch (key) {
    case VK_ESCAPE:
    case VK_DELETE:
      // Escape undoes the nearest thing first: an open step, then a selection, and only then the
      // layer itself. Delete skips the first two and discards the layer. Without a layer the key
      // is reported as not handled by returning 0.
      if (key == VK_ESCAPE && step_ != nullptr) {
        EscapeStep();
        return 1;
      }
      if (key == VK_ESCAPE && View() != nullptr && View()->HasSelection()) {
        View()->Deselect();
        return 1;
      }
      if (!HasGeometry()) return 0;
      Discard();
      ShowStatus();
      return 1;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      const int dx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
      const int dy = key == VK_UP ? -step : key == VK_DOWN ? step : 0;
      Nudge(dx, dy);
      ShowStatus();
      return 1;
    }
    case VK_F6:
    case VK_F7:
      if (!HasOwnLayer() || Document() == nullptr) return 0;
      // F6 turns the bilinear warp on and F7 turns it off.
      SetWarpModel(key == VK_F6 ? 1 : 0);
      return 1;
    default:
      return 0;
  }
}

void CKluEditorTool_PasteLayer::OnKeyUp(unsigned, unsigned, unsigned) {
  // The release of any key ends the key step, not just that of the arrow that opened it. No
  // EndInteraction is needed, since key steps do not begin one.
  if (!keyboardStep_) return;
  CommitStep();
  keyboardStep_ = false;
}

// ---- The layers of the derived tools ----

bool CKluEditorTool_PasteLayer::LayerIs(ETIETemporaryLayerType kind) const {
  // A missing document counts as no match.
  return Document() != nullptr && Document()->GetTemporaryLayerType() == kind;
}
