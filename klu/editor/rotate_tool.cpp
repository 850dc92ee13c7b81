// SPDX-License-Identifier: GPL-3.0-or-later
// The rotate tool: the line's angles, what the pointer takes hold of, new lines, handle and
// whole-line drags, the line and grid overlays, the tool-state steps and the rotation through
// the image library.
#include "klu/editor/rotate_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/kim_image_ref.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// The committed line line_ and the working dragLine_ are both in image pixels. A press copies
// line_ to saved_, each move lets RunDrag rebuild dragLine_ from saved_ and the press point, and
// the release commits it and records a tool step. Two overlays read these fields when they draw:
// one shows the committed line, the other the line being dragged with its grid. ApplyRotation
// turns the picture by the committed line's angle inside one edit transaction and puts the line
// back to its default. The status text and the grid measure the angle in view pixels, the rotation
// measures it in image pixels.
constexpr unsigned kLineStep = 31590, kRotationStep = 31589, kCannotRotate = 30443;
constexpr UINT kIdleCursor = 21566;
constexpr int kHandleCursorKind = 1;
constexpr int kLineStyle = 2, kGridStyle = 7;
constexpr int kAutoCropControl = 1005, kSnapControl = 10272, kGridControl = 10737;
// The status bar's third pane (the view counts its panes from 0 after the first).
constexpr int kAnglePane = 2;
// In view pixels, so the grid keeps its density on the screen at every zoom.
constexpr int kGridSpacing = 150;
// Where the line travels in the tool state of every undo step: present, x, y, dx, dy.
constexpr size_t kGeometryFirst = 5;
constexpr double kPi = 3.14159265358979323846;
// One hundredth of a degree, in radians. The text has two decimals, and below this it is written
// as a plain 0, which also avoids a "-0.00".
constexpr double kLevelEnough = 0.00017453292519943296;

struct PointD {
  double x, y;
};

// The angle of the ray from a to b against the horizontal ray at a, y downwards, folded into
// (-pi/4, pi/4]; `swaps` counts the quarter turns taken off.
double FoldedAngle(POINT a, POINT b, int* swaps) {
  double angle = std::atan2(static_cast<double>(b.y - a.y), static_cast<double>(b.x - a.x));
  // Counts turns in both directions, so only its parity says something: odd means the ray was
  // nearer the vertical. A ray to (100, 300) has 71.57 degrees, which becomes -18.43 with one
  // step; a ray to (100, -300) becomes 18.43, also with one.
  int steps = 0;
  while (angle > kPi / 4) angle -= kPi / 2, ++steps;
  while (angle <= -kPi / 4) angle += kPi / 2, ++steps;
  if (swaps != nullptr) *swaps = steps;
  return angle;
}

// As y points down, a positive angle turns clockwise on the screen: (1, 0) about the origin by 90
// degrees gives (0, 1), below it.
PointD Turned(PointD p, double angle, PointD centre) {
  const double c = std::cos(angle), s = std::sin(angle), x = p.x - centre.x, y = p.y - centre.y;
  return PointD{centre.x + x * c - y * s, centre.y + x * s + y * c};
}

// The part of the segment a-b inside the rectangle (inclusive), false when none.
bool Clipped(PointD& a, PointD& b, RECT r) {
  // Liang-Barsky clipping: t0 and t1 bound the part of the segment still inside, as fractions of
  // its length. For (-10, 5) to (30, 5) and x from 0 to 20, the left edge gives t0 = 10 / 40 =
  // 0.25 and the right one t1 = 30 / 40 = 0.75, so x runs from 0 to 20.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly outside or not limited by it.
    // The test also keeps the division below from a zero divisor.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    if (p[i] > 0) t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  // b is computed first, because both ends are measured from the old a.
  b = PointD{a.x + t1 * dx, a.y + t1 * dy};
  a = PointD{a.x + t0 * dx, a.y + t0 * dy};
  return true;
}

void DrawSegment(IrDrawContext* context, PointD a, PointD b, const RECT* clip) {
  // Without a clip rectangle the whole segment is drawn.
  if (clip != nullptr && !Clipped(a, b, *clip)) return;
  context->DrawLine(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
                    static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y)));
}

// 2.5 gives 3 and -2.5 gives -3, so a drag to the left moves the line as far as the same drag to
// the right.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace

SKluRotateLine DefaultRotateLine(int w, int h) {
  if (w <= 0 || h <= 0) return {};
  // A level line over the middle half of the width: 800 x 600 gives x 200, y 300, dx 400. A
  // picture one pixel wide gives dx 0, and the line is marked absent.
  return SKluRotateLine{w / 2 != 0 ? 1 : 0, w / 4, h / 2, w / 2, 0};
}

double CorrectionAngleOf(const SKluRotateLine& line) {
  // Minus dy turns the downward y axis into the usual upward one. The folding to (-90, 90] makes a
  // line and its reverse give the same result.
  double alpha = std::atan2(static_cast<double>(-line.dy), static_cast<double>(line.dx)) * 180 / kPi;
  if (alpha < 0) alpha += 360;
  while (alpha > 90) alpha -= 180;
  while (alpha <= -90) alpha += 180;
  // The shorter way to level or upright, from -45 to 45 degrees. For dx 400 and dy 40, alpha is
  // -5.71 and the result 5.71. For dx 40 and dy 400, alpha is -84.29 and the result -90 + 84.29 =
  // -5.71, towards the vertical.
  if (std::abs(alpha) <= 45) return -alpha;
  return (alpha > 0 ? 90 : -90) - alpha;
}

std::wstring RotateAngleText(POINT a, POINT b) {
  if (a.x == b.x && a.y == b.y) return L"";
  const double angle = FoldedAngle(a, b, nullptr);
  if (std::abs(angle) < kLevelEnough) return L"0\u00B0";
  wchar_t text[32];
  // The sign is turned so that a line rising to the right reads positive: from (0, 0) to (100,
  // -10) the text is 5.71 degrees.
  std::swprintf(text, 32, L"%.2f\u00B0", angle * (-180 / kPi));
  return text;
}

// ---- The overlays: the committed line; the drag line with the grid and the result's outline ----

class CKluEditorTool_Rotate::IroRotateFloating : public IroBase {
 public:
  // The tool is read at each draw and not copied, so the overlay must be gone before the tool is.
  // The tool's destructor takes care of that.
  IroRotateFloating(CKluEditorTool_Rotate* tool, IrViewRenderer* renderer) : IroBase(renderer, kIroKindFrame), tool_(tool) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    RECT clip = tool_->ImageRect();
    ++clip.right, ++clip.bottom;
    tool_->DrawLine(context, tool_->line_, clip);
    return S_OK;
  }

 private:
  CKluEditorTool_Rotate* const tool_;
};

class CKluEditorTool_Rotate::IroRotateFloatingGrid : public IroBase {
 public:
  IroRotateFloatingGrid(CKluEditorTool_Rotate* tool, IrViewRenderer* renderer) : IroBase(renderer, kIroKindFrame), tool_(tool) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    tool_->DrawGrid(context);
    tool_->DrawLine(context, tool_->dragLine_, tool_->ImageRect());
    return S_OK;
  }

 private:
  CKluEditorTool_Rotate* const tool_;
};

void CKluEditorTool_Rotate::DrawLine(IrDrawContext* context, const SKluRotateLine& line, RECT clip) const {
  if (!line.present) return;
  const POINT a = ToView(line.x, line.y), b = ToView(line.x + line.dx, line.y + line.dy);
  // Zoomed far out, both ends can fall on one view pixel, and there is no direction left to draw.
  if (a.x == b.x && a.y == b.y) return;
  context->SetStyle(kLineStyle);
  DrawSegment(context, PointD{1.0 * a.x, 1.0 * a.y}, PointD{1.0 * b.x, 1.0 * b.y}, &clip);
  // The clip applies to the segment only. The handles are drawn at the true ends.
  context->DrawHandle(a.x, a.y);
  context->DrawHandle(b.x, b.y);
}

void CKluEditorTool_Rotate::DrawGrid(IrDrawContext* context) const {
  if (!dragLine_.present || !IsOptionChecked(kGridControl)) return;
  const POINT a = ToView(dragLine_.x, dragLine_.y), b = ToView(dragLine_.x + dragLine_.dx, dragLine_.y + dragLine_.dy);
  if (a.x == b.x && a.y == b.y) return;
  int swaps = 0;
  // Measured between view pixels, like everything else in this method.
  const double theta = FoldedAngle(a, b, &swaps);
  const RECT r = ImageRect();
  const int w = std::abs(r.right - r.left) + 1, h = std::abs(r.bottom - r.top) + 1;
  const PointD centre{r.left + w / 2.0, r.top + h / 2.0};
  // The turned picture's bounding box, in the frame of the result.
  const PointD corners[4] = {{1.0 * r.left, 1.0 * r.top}, {1.0 * r.right, 1.0 * r.top}, {1.0 * r.right, 1.0 * r.bottom},
                             {1.0 * r.left, 1.0 * r.bottom}};
  // Start values that the first corner replaces. Turning the corners by -theta puts them where the
  // rotation would, and the box about them is the size of the result.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const PointD& c : corners) {
    const PointD t = Turned(c, -theta, centre);
    x0 = std::min(x0, t.x), y0 = std::min(y0, t.y), x1 = std::max(x1, t.x), y1 = std::max(y1, t.y);
  }
  const bool crop = IsOptionChecked(kAutoCropControl);
  if (crop) {
    // Minus theta is the angle ComputeRotated passes to the image library, so this preview and the
    // result follow the same rule. The rectangle is relative to the box's corner, hence the saved
    // left and top.
    const RECT c = KimGetAutoCropRectForRotated(-theta * 180 / kPi, w, h);
    const double left = x0, top = y0;
    x0 = left + c.left, y0 = top + c.top, x1 = left + c.right, y1 = top + c.bottom;
  }
  PointD outline[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  // Turned back by theta, the outline lies over the picture as it is now, not yet rotated.
  for (PointD& p : outline) p = Turned(p, theta, centre);
  // The grid in the line's frame about A, one line through A every spacing, the one along the
  // drag line left out.
  const PointD origin{1.0 * a.x, 1.0 * a.y};
  double gx0 = 1e300, gy0 = 1e300, gx1 = -1e300, gy1 = -1e300;
  for (const PointD& p : outline) {
    const PointD t = Turned(p, -theta, origin);
    gx0 = std::min(gx0, t.x), gy0 = std::min(gy0, t.y), gx1 = std::max(gx1, t.x), gy1 = std::max(gy1, t.y);
  }
  // After an even number of quarter turns the drag line runs along the frame's horizontal, after
  // an odd number along its vertical. That decides which of the two loops below leaves out k = 0.
  const bool swapped = (swaps % 2) != 0;
  context->SetStyle(kGridStyle);
  const auto grid = [&](PointD p, PointD q) {
    // Without auto-crop the result's box reaches past the turned picture, so the grid is cut at
    // the picture's edge. With it the lines run up to the outline.
    DrawSegment(context, Turned(p, theta, origin), Turned(q, theta, origin), crop ? nullptr : &r);
  };
  // Starts at the first grid line not left of the area: if it begins 320 before the origin,
  // ceil(-2.13) is -2 and the first line lies 300 before it.
  for (int k = static_cast<int>(std::ceil((gx0 - origin.x) / kGridSpacing)); origin.x + k * kGridSpacing < gx1; ++k) {
    if (k == 0 && swapped) continue;
    grid(PointD{origin.x + k * kGridSpacing, gy0}, PointD{origin.x + k * kGridSpacing, gy1});
  }
  for (int k = static_cast<int>(std::ceil((gy0 - origin.y) / kGridSpacing)); origin.y + k * kGridSpacing < gy1; ++k) {
    if (k == 0 && !swapped) continue;
    grid(PointD{gx0, origin.y + k * kGridSpacing}, PointD{gx1, origin.y + k * kGridSpacing});
  }
  context->SetStyle(kLineStyle);
  for (int i = 0; i < 4; ++i) DrawSegment(context, outline[i], outline[(i + 1) % 4], nullptr);
}

// ---- The tool ----

CKluEditorTool_Rotate::~CKluEditorTool_Rotate() {
  // The overlays draw through a pointer to this tool, so they are released before its fields go.
  ReleaseOverlays();
  if (handleCursor_ != nullptr) ::DestroyCursor(handleCursor_);
}

int CKluEditorTool_Rotate::ReleaseOverlays() {
  DropGridOverlay();
  DropLineOverlay();
  return CKluEditorTool::ReleaseOverlays();
}

// Hit test, drags and the default line use this cached size. Without a view it is 0 x 0, for which
// the default line is absent.
void CKluEditorTool_Rotate::ReadImageSize() {
  const SIZE size = View() != nullptr ? View()->DocumentSize() : SIZE{};
  width_ = size.cx;
  height_ = size.cy;
}

POINT CKluEditorTool_Rotate::ToImage(POINT client) const {
  POINT p{};
  if (Mapping() != nullptr) Mapping()->ClientToImage(client, 0, 1, &p);
  return p;
}

POINT CKluEditorTool_Rotate::ToView(int x, int y) const {
  POINT p{};
  if (Mapping() != nullptr) Mapping()->ImageToClient(x, y, 1, &p);
  return p;
}

// In view pixels and inclusive, which is why DrawGrid adds 1 to get the width and height.
RECT CKluEditorTool_Rotate::ImageRect() const {
  const SKluViewMapping* m = Mapping();
  return m != nullptr ? RECT{m->left, m->top, m->right, m->bottom} : RECT{};
}

void CKluEditorTool_Rotate::MakeLineOverlay() {
  // With no line present a null overlay is passed on. Callers also use this method to renew the
  // overlay after the line has changed.
  const bool shown = OverlayHost() != nullptr && line_.present;
  ShowOwnOverlay(lineOverlay_, shown ? new IroRotateFloating(this, OverlayHost()) : nullptr, false);
}

void CKluEditorTool_Rotate::DropLineOverlay() { DropOwnOverlay(lineOverlay_, false); }

void CKluEditorTool_Rotate::MakeGridOverlay() {
  ShowOwnOverlay(gridOverlay_, OverlayHost() ? new IroRotateFloatingGrid(this, OverlayHost()) : nullptr, true);
}

void CKluEditorTool_Rotate::DropGridOverlay() { DropOwnOverlay(gridOverlay_, true); }

void CKluEditorTool_Rotate::ShowAngle(const SKluRotateLine& line) {
  if (View() == nullptr) return;
  const std::wstring text =
      line.present ? RotateAngleText(ToView(line.x, line.y), ToView(line.x + line.dx, line.y + line.dy)) : L"";
  View()->SetStatusText(kAnglePane, text.c_str());
}

void CKluEditorTool_Rotate::RecordStep() {
  if (Document() != nullptr && Document()->IsOpen()) Document()->RecordToolStep(kLineStep, -1);
}

void CKluEditorTool_Rotate::ResetLine(bool show) {
  // Asked before the overlay is dropped: the reset must not bring up a line that was not on view.
  const bool shown = lineOverlay_ != nullptr;
  DropLineOverlay();
  ReadImageSize();
  line_ = DefaultRotateLine(width_, height_);
  if (shown && show) MakeLineOverlay();
}

void CKluEditorTool_Rotate::SetLine(const SKluRotateLine& line) {
  line_ = line;
  if (lineOverlay_ != nullptr) MakeLineOverlay();
}

bool CKluEditorTool_Rotate::GetCorrectionAngle(double* degrees) const {
  // Without a line the output is left untouched.
  if (!line_.present) return false;
  *degrees = CorrectionAngleOf(line_);
  return true;
}

void CKluEditorTool_Rotate::SaveToolState(SKluToolState& record) const {
  // Five slots from kGeometryFirst, in the order in which RestoreToolState reads them. The two
  // must change together.
  const int32_t values[5] = {line_.present, line_.x, line_.y, line_.dx, line_.dy};
  std::copy(values, values + 5, record.geometry.begin() + kGeometryFirst);
}

void CKluEditorTool_Rotate::RestoreToolState(const SKluToolState& record, bool isCurrentTool) {
  const bool shown = lineOverlay_ != nullptr;
  DropLineOverlay();
  const auto& g = record.geometry;
  line_ = SKluRotateLine{g[kGeometryFirst], g[kGeometryFirst + 1], g[kGeometryFirst + 2], g[kGeometryFirst + 3],
                         g[kGeometryFirst + 4]};
  // An undo step made under another tool still updates the line, but only the current tool shows
  // it.
  if (isCurrentTool && line_.present) MakeLineOverlay();
  if ((isCurrentTool || shown) && View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

// ---- Tool life ----

void CKluEditorTool_Rotate::Activate() {
  CKluEditorTool::Activate();
  ReadImageSize();
  // A line left from earlier use is kept. The default steps in only when there is none.
  if (!line_.present) line_ = DefaultRotateLine(width_, height_);
  MakeLineOverlay();
  DropGridOverlay();
  ShowAngle(line_);
}

void CKluEditorTool_Rotate::Deactivate() {
  // The overlays and the status text go, but line_ stays for the next activation.
  heldKey_ = 0;
  DropGridOverlay();
  DropLineOverlay();
  if (View() != nullptr) {
    View()->SetStatusText(kAnglePane, L"");
    ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
  }
}

void CKluEditorTool_Rotate::OnResume() { heldKey_ = 0; }

void CKluEditorTool_Rotate::OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) {
  // A new size makes the line's coordinates meaningless, so it starts afresh. On an undo the line
  // of that step comes back through RestoreToolState, and a reset here could overwrite it.
  if (sizeChanged && (changeFlags & kKluChangeFromUndo) == 0) ResetLine(true);
  if (isCurrent) ShowAngle(line_);
}

int CKluEditorTool_Rotate::SetToolCursor() {
  // dragKind_ holds HitTest's result: 1 for the line's start, 2 for its end, 3 for the line
  // between them, and 0 elsewhere, where a press draws a new line.
  if (dragKind_ == 1 || dragKind_ == 2) {
    if (handleCursor_ == nullptr) handleCursor_ = theThemeManager.GetToolCursor(kHandleCursorKind, 0);
    ::SetCursor(handleCursor_);
  } else if (dragKind_ == 3) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
  } else {
    if (idleCursor_ == nullptr) idleCursor_ = LoadLanguageCursor(kIdleCursor, nullptr);
    ::SetCursor(idleCursor_);
  }
  return 1;
}

// ---- Hit test and drags ----

int CKluEditorTool_Rotate::HitTest(POINT client) const {
  if (!line_.present || Mapping() == nullptr) return 0;
  const auto near = [&](int x, int y) {
    // The margin is in view pixels, so a handle is as easy to catch at any zoom. An end pixel
    // shown from 100 to 101 is caught from 97 to 105.
    RECT r{};
    Mapping()->ImagePixelToClientRect(x, y, 1, &r);
    return client.x >= r.left - 3 && client.x <= r.right + 4 && client.y >= r.top - 3 && client.y <= r.bottom + 4;
  };
  // The handles are tested before the line, since a point on a handle is also near the line. Where
  // both handles overlap, the start wins.
  if (near(line_.x, line_.y)) return 1;
  if (near(line_.x + line_.dx, line_.y + line_.dy)) return 2;
  double px = 0, py = 0;
  Mapping()->ClientToImageExact(client.x, client.y, &px, &py);
  const double ex = line_.x + line_.dx - 1 - line_.x, ey = line_.y + line_.dy - 1 - line_.y;
  const double length = std::hypot(ex, ey);
  // Keeps the division below from a zero length.
  if (length == 0) return 0;
  // The cross product over the length is the perpendicular distance, in image pixels.
  const double distance = std::abs(ex * (py - line_.y) - ey * (px - line_.x)) / length;
  // Three view pixels converted to image pixels: a 4000 pixel picture shown 1000 pixels wide gives
  // a reach of 12.
  const double reach = 3.0 * width_ / (Mapping()->DisplayedWidth() + 1);
  return distance <= reach ? 3 : 0;
}

POINT CKluEditorTool_Rotate::Snapped(POINT p, bool vertical) const {
  POINT snapped{};
  // The point comes back unchanged when snapping is off or no edge is found near it.
  return IsSnapActive() && FindEdgeNear(p, vertical ? 1 : 0, &snapped) ? snapped : p;
}

// Works from saved_ and the press point each time and never from the previous dragLine_, so
// rounding does not add up and the release can run it once more.
void CKluEditorTool_Rotate::RunDrag(POINT client) {
  SetSnapOption(IsOptionChecked(kSnapControl));
  const POINT pressClient = LeftPressPoint().Resolve();
  const POINT pointer = ToImage(client), press = ToImage(pressClient);
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  if (dragKind_ == 0) {
    // A pointer that has moved further up or down than sideways is drawing an upright line, which
    // snaps to vertical edges.
    const bool vertical = std::abs(pointer.x - press.x) < std::abs(pointer.y - press.y);
    const POINT a = Snapped(press, vertical), b = Snapped(pointer, vertical);
    dragLine_ = SKluRotateLine{a.x != b.x || a.y != b.y ? 1 : 0, a.x, a.y, b.x - a.x, b.y - a.y};
  } else if (dragKind_ == 1 || dragKind_ == 2) {
    // The end that stays put becomes the new line's start. With (100, 100) + (200, 0) and its
    // start dragged to (150, 120), the result is (300, 100) + (-150, 20). The reversed direction
    // does not affect the correction angle.
    const POINT fixed = dragKind_ == 1 ? POINT{saved_.x + saved_.dx, saved_.y + saved_.dy} : POINT{saved_.x, saved_.y};
    const POINT end = Snapped(pointer, std::abs(saved_.dx) < std::abs(saved_.dy));
    dragLine_ = SKluRotateLine{1, fixed.x, fixed.y, end.x - fixed.x, shift ? 0 : end.y - fixed.y};
    // Dropping one end on the other leaves no line.
    dragLine_.present = dragLine_.dx != 0 || dragLine_.dy != 0;
  } else {
    const double scale = Mapping() != nullptr ? 1.0 * width_ / (Mapping()->DisplayedWidth() + 1) : 1.0;
    SKluRotateLine moved = saved_;
    moved.x += RoundHalfAway((client.x - pressClient.x) * scale);
    moved.y += RoundHalfAway((client.y - pressClient.y) * scale);
    const auto clampAxis = [](int32_t& start, int32_t step, int size) {
      // Keeps both ends inside: for size 1000 a step of 300 allows a start from 0 to 699, a step
      // of -300 one from 300 to 999.
      start = std::clamp(start, std::max(0, -step), std::max(0, size - 1 - std::max(0, step)));
    };
    clampAxis(moved.x, moved.dx, width_);
    clampAxis(moved.y, moved.dy, height_);
    if (shift) {
      const POINT end{moved.x + moved.dx, moved.y + moved.dy};
      const auto d2 = [&](POINT p) { return std::hypot(p.x - pointer.x, p.y - pointer.y); };
      // With Shift the line is levelled at the height of the end nearer the pointer.
      if (d2(POINT{moved.x, moved.y}) < d2(end)) moved.y = end.y;
      moved.dy = 0;
    }
    dragLine_ = moved;
  }
}

void CKluEditorTool_Rotate::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  if (IsLeftPressed()) {
    const SKluRotateLine before = dragLine_;
    RunDrag(*point);
    // The overlay is renewed only when the line has really changed, not at each mouse message.
    if (!(dragLine_ == before)) MakeGridOverlay();
    ShowAngle(dragLine_);
  } else {
    // Tested only with the button up, so what was taken hold of stays fixed for the whole drag.
    const int kind = HitTest(*point);
    if (kind != dragKind_) {
      dragKind_ = kind;
      RefreshCursor();
    }
  }
  CKluEditorTool::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_Rotate::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  // The base handler comes first, because RunDrag asks for the recorded press point.
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  ReadImageSize();
  DropLineOverlay();
  dragLine_ = {};
  // Every step of the drag starts from this copy, and Escape restores it.
  saved_ = line_;
  RunDrag(*point);
}

void CKluEditorTool_Rotate::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  // False after Escape has cancelled the drag: the release then commits nothing and records no
  // step.
  if (IsLeftPressed()) {
    RunDrag(*point);
    DropGridOverlay();
    // A plain click beside the line draws nothing new, so the previous line stays.
    if (dragKind_ == 0 && !dragLine_.present && saved_.present) dragLine_ = saved_;
    // Set before RecordStep, since SaveToolState reads line_.
    line_ = dragLine_;
    MakeLineOverlay();
    ShowAngle(line_);
    RecordStep();
  }
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
}

void CKluEditorTool_Rotate::OnRButtonDown(unsigned flags, const POINT* point, int doubleClick) {
  // Posted rather than sent, so the rotation starts only after this handler has returned.
  if (line_.present && View() != nullptr) ::PostMessageW(View()->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_APPLY_TOOL, 0);
  CKluEditorTool::OnRButtonDown(flags, point, doubleClick);
}

int CKluEditorTool_Rotate::OnKeyDown(unsigned key, unsigned, unsigned) {
  heldKey_ = key;
  // The result is 1 only when Escape has cancelled a drag or reset the line, and 0 otherwise.
  if (key != VK_ESCAPE) return 0;
  if (IsLeftPressed()) {
    DropGridOverlay();
    line_ = saved_;
    dragLine_ = {};
    MakeLineOverlay();
    // Makes the coming button release pass without a commit.
    ClearLeftPressed();
  } else {
    const SKluRotateLine defaults = DefaultRotateLine(width_, height_);
    // Already at the default: no step is recorded and the key is reported as unused.
    if (line_.x == defaults.x && line_.y == defaults.y && line_.dx == defaults.dx && line_.dy == defaults.dy) return 0;
    RecordStep();
    DropLineOverlay();
    line_ = defaults;
    MakeLineOverlay();
  }
  ShowAngle(line_);
  return 1;
}

void CKluEditorTool_Rotate::OnKeyUp(unsigned, unsigned, unsigned) { heldKey_ = 0; }

// ---- The rotation ----

HRESULT CKluEditorTool_Rotate::ComputeRotated(bool autoCrop, HIMAGE* out) {
  *out = 0;
  double correction = 0;
  // No line or one already level is not an error. S_FALSE with a zero image tells ApplyRotation
  // that there is nothing to replace.
  if (!GetCorrectionAngle(&correction) || correction == 0) return S_FALSE;
  if (View() == nullptr) return E_UNEXPECTED;
  HIMAGE copied = 0;
  if (const HRESULT status = View()->Document().CopyOutBackground(&copied); FAILED(status)) return status;
  // Owns the copy from here on, so each return below releases it.
  const KimImageRef source(copied);
  if (!source) return E_OUTOFMEMORY;
  KimImageRef rotated(KIMRotateImageEx(source.Get(), -correction, RGB(255, 255, 255), 0));
  if (!rotated) return E_OUTOFMEMORY;
  if (autoCrop) {
    // The crop needs the size before the rotation as well as the angle, so the source has to live
    // until here.
    rotated.Reset(KimAutoCropRotatedImage(rotated.Get(), -correction, KIMWidth(source.Get()), KIMHeight(source.Get())));
    if (!rotated) return E_OUTOFMEMORY;
  }
  *out = rotated.Detach();
  return S_OK;
}

void CKluEditorTool_Rotate::ApplyRotation() {
  if (View() == nullptr || !View()->Document().IsOpen()) return;
  CKluImageDocument& document = View()->Document();
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  document.BeginUpdate();
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (SUCCEEDED(document.BeginEdit(&edit, KluChange_All))) {
    HIMAGE rotated = 0;
    // Computed before ResetLine, which replaces the line the angle is taken from.
    const HRESULT computed = ComputeRotated(IsOptionChecked(kAutoCropControl), &rotated);
    // S_FALSE does not count as failed: the step is then committed with the picture as it was.
    if (FAILED(computed)) {
      View()->ShowMessage(kCannotRotate);
      document.AbortEdit(&edit);
    } else {
      ResetLine(true);
      HRESULT status = S_OK;
      if (rotated != 0) status = document.ReplaceImage(edit, rotated, true);
      // This method's own handle, released whether or not the replacement worked.
      CKluImageDocument::ReleaseImage(&rotated);
      if (SUCCEEDED(status)) document.CommitEdit(&edit, kRotationStep);
      // When ReplaceImage has failed the commit is skipped and the transaction is still open, so
      // it is closed here.
      if (edit != nullptr) document.AbortEdit(&edit);
    }
  }
  document.EndUpdate();
  ::SetCursor(previous);
}
