// SPDX-License-Identifier: GPL-3.0-or-later
// The colinearity tool: the lines' geometry (where they cross the borders, the correction's
// quadrangle, which pairs are accepted, what the pointer takes hold of), the drags that keep a
// pair acceptable, the two overlays, the tool-state steps and the keystone warp.
#include "klu/editor/colinearity_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kba/image_perspective.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Pointer events move four endpoints kept in image pixels, and the apply command turns them into a
// warp of the picture. A press finds the endpoint or line in reach and backs up the lines, each
// move tries a new place and falls back when the pair would be unacceptable, and the release
// records a tool step. The overlays hold no geometry of their own but draw from the tool's lines
// and drag indices, so these must be right when an overlay is shown or dropped. The checks rely on
// the stored picture size, which is read again at the start of a press, a reset, a restore and a
// correction.
constexpr unsigned kLinesStep = 31569, kCorrectionStep = 31568, kCannotCorrect = 30443;
constexpr UINT kIdleCursor = 21566;
constexpr int kEndpointCursorKind = 1;
constexpr int kLineStyle = 2;
constexpr int kAutoCropControl = 1005, kSnapControl = 10154;
// The grab zones, squared image-pixel distances.
constexpr int kEndpointReach = 640, kLineReach = 160;
// Where the lines travel in the tool state of every undo step: a valid flag and eight values.
constexpr size_t kGeometryFirst = 19;

int Trunc(double v) { return static_cast<int>(v); }

// For values from 0 up: 2.4 gives 2 and 2.5 gives 3.
int RoundHalfUp(double v) { return static_cast<int>(v + 0.5); }
int Squared(POINT a, POINT b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
bool Same(const KluLinePair& a, const KluLinePair& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}
bool Inside(POINT p, int width, int height) { return p.x >= 0 && p.x < width && p.y >= 0 && p.y < height; }

// The foot of the perpendicular from p onto the line through f and s, rounded; f for a point.
POINT Foot(POINT p, POINT f, POINT s) {
  const int dx = s.x - f.x, dy = s.y - f.y;
  const int length = dx * dx + dy * dy;
  if (length == 0) return f;
  // t is the place along the line, 0 at f and 1 at s, and is not limited to that range, so the
  // foot may lie beyond either endpoint. With f (10, 0), s (10, 100) and p (14, 30), t is 0.3 and
  // the foot (10, 30).
  const double t = static_cast<double>((p.x - f.x) * dx + (p.y - f.y) * dy) / length;
  return POINT{RoundHalfUp(f.x + t * dx), RoundHalfUp(f.y + t * dy)};
}

// A foot that leaves the picture falls back on an endpoint of the line.
POINT WithinLine(POINT foot, POINT f, POINT s, int width, int height) {
  // Each test picks the endpoint nearer the border that was passed, such as the one with the
  // larger x on the right. A foot on the last column or row is already replaced, while one on
  // column or row 0 stays.
  if (f.x == s.x && f.y == s.y) return f;
  if (foot.x >= width - 1) foot = f.x > s.x ? f : s;
  if (foot.y >= height - 1) foot = f.y > s.y ? f : s;
  if (foot.x < 0) foot = f.x < s.x ? f : s;
  if (foot.y < 0) foot = f.y < s.y ? f : s;
  return foot;
}

// One pixel closer to the fixed end's column when the foot leans more than the line does.
POINT NudgedFoot(POINT foot, POINT moved, POINT fixed) {
  // Level with the fixed end there is no slope to divide by. The result is the fixed end itself,
  // which the caller's validity check then refuses.
  if (foot.y == fixed.y) return POINT{fixed.x, foot.y};
  // Both slopes are columns per row, measured from the fixed end. With fixed (50, 100) and moved
  // (60, 0) the line has 0.1; a foot rounded to (56, 45) has 6/55, about 0.109, so its x becomes
  // 55.
  const double lean = std::abs(static_cast<double>(foot.x - fixed.x)) / std::abs(foot.y - fixed.y);
  const double line =
      moved.y != fixed.y ? std::abs(static_cast<double>(moved.x - fixed.x)) / std::abs(moved.y - fixed.y) : 0;
  if (lean > line) foot.x += foot.x < fixed.x ? 1 : -1;
  return foot;
}

// Where the line crosses the row y (the column of a vertical line's endpoint at that end).
POINT BorderPoint(POINT a, POINT b, int y, int width, bool upper) {
  const bool vertical = a.x == b.x;
  // The line is y = m * x + g. The 0 for a vertical line only avoids the division and is never
  // used as a slope, because that case returns first.
  const double m = vertical ? 0 : static_cast<double>(a.y - b.y) / (a.x - b.x);
  const double g = b.y - b.x * m;
  if (vertical) return POINT{upper ? a.x : b.x, y};
  // A horizontal line never crosses the row, so its ends are put on the left and right columns.
  if (m == 0) return POINT{upper ? 0 : width - 1, a.y};
  // For (20, 75) and (40, 25), m is -2.5 and g is 125: row 0 is crossed at column 50, and row 99
  // at 10.4, which gives 10.
  const double x = (y - g) / m + 0.5;
  // Left of the picture, the row is read where the line meets column 0, which is g; on the right
  // it is worked out for the last column.
  if (x < 0) return POINT{0, Trunc(g + 0.5)};
  if (x >= width) return POINT{width - 1, Trunc((width - 1) * m + g + 0.5)};
  return POINT{Trunc(x), y};
}

}  // namespace

SKluLineBorder LineBorderPoints(POINT a, POINT b, int width, int height) {
  SKluLineBorder border{BorderPoint(a, b, 0, width, true), BorderPoint(a, b, height - 1, width, false)};
  // Matters for two equal points: BorderPoint takes them as a vertical line and would give the top
  // and bottom rows.
  if (a.y == b.y) border.upper.y = border.lower.y = a.y;
  return border;
}

bool ComputeCorrectionQuad(const KluLinePair& p, int width, int height, POINT quad[4]) {
  // The slopes below are columns per row, so a horizontal line would divide by zero.
  if (p[1].y == p[0].y || p[3].y == p[2].y) return false;
  const double dA = static_cast<double>(p[1].x - p[0].x) / (p[1].y - p[0].y);
  const double dB = static_cast<double>(p[3].x - p[2].x) / (p[3].y - p[2].y);
  // Both lines are vertical already. The endpoints, put in corner order, form a quadrangle with
  // upright sides, which BuildCorrectedImage takes as nothing to correct.
  if (dA == 0 && dB == 0) {
    quad[0] = p[0], quad[1] = p[2], quad[2] = p[3], quad[3] = p[1];
    return true;
  }
  const int cA = (p[1].x + p[0].x) / 2, cB = (p[3].x + p[2].x) / 2;
  // Lines with the same middle column leave no distance over which to spread the difference of
  // their slopes.
  if (cA == cB) return false;
  const double k = -(dB - dA) / (cB - cA);
  // The negated slope as a linear function of the column: -dA at cA and -dB at cB, carried on to
  // the picture's edges.
  const auto shift = [&](double x) { return k * x - dA - cA * k; };
  // Take a 301 by 201 picture with lines (110, 50)-(90, 150) and (190, 50)-(210, 150). The slopes
  // are -0.2 and 0.2, k is -0.004, left is 120.6 and right is -120.6. The top then runs from -60
  // to 360 and the bottom from 60 to 239, so the end where the lines converge is widened.
  const double left = shift(0) * height, right = shift(width - 1) * height;
  const int t = Trunc(width - 1 - right / 2);
  quad[0] = POINT{Trunc(-left / 2), 0};
  quad[1] = POINT{t, 0};
  quad[2] = POINT{Trunc(t + right), height - 1};
  quad[3] = POINT{Trunc(left / 2), height - 1};
  // Refuses a quadrangle whose top or bottom edge would run backwards, with its sides crossed.
  return quad[1].x >= quad[0].x && quad[2].x >= quad[3].x;
}

bool IsValidLinePair(const KluLinePair& p, int width, int height) {
  for (int line = 0; line < 2; ++line) {
    if (p[2 * line].y == p[2 * line + 1].y) return false;
  }
  POINT quad[4];
  if (!ComputeCorrectionQuad(p, width, height, quad)) return false;
  for (const POINT& e : p) {
    if (!Inside(e, width, height)) return false;
  }
  // The column ranges may not even touch: a left line reaching column 40 rules out a right line
  // that starts at 40.
  if (std::max(p[0].x, p[1].x) >= std::min(p[2].x, p[3].x)) return false;
  const SKluLineBorder a = LineBorderPoints(p[0], p[1], width, height), b = LineBorderPoints(p[2], p[3], width, height);
  // The drawn lines reach the borders, so their extensions must keep the same order there, and
  // equal columns are refused.
  return a.upper.x < b.upper.x && a.lower.x < b.lower.x;
}

int HitTestLines(const KluLinePair& p, POINT pointer, int* line) {
  *line = -1;
  const int nearA = Squared(p[1], pointer) < Squared(p[0], pointer) ? 1 : 0;
  const int nearB = Squared(p[3], pointer) < Squared(p[2], pointer) ? 3 : 2;
  const int dA = Squared(p[nearA], pointer), dB = Squared(p[nearB], pointer);
  // Endpoints win over lines, so a line can be taken only away from its handles. The distances are
  // squared: 25 pixels (625) is in reach, 26 (676) is not.
  if (dA < kEndpointReach || dB < kEndpointReach) return dA < dB ? nearA : nearB;
  // The foot may lie beyond the endpoints, so the part of a line drawn out to the borders can be
  // grabbed as well. Here 12 pixels (144) is in reach and 13 (169) is not.
  const int fA = Squared(Foot(pointer, p[0], p[1]), pointer), fB = Squared(Foot(pointer, p[2], p[3]), pointer);
  if (fA < kLineReach || fB < kLineReach) *line = fA < fB ? 0 : 1;
  return -1;
}

// ---- The overlays: both lines, or the one not dragged (frame); the dragged one (XOR) ----

class CKluEditorTool_Colinearity::IroColinearity : public IroBase {
 public:
  IroColinearity(CKluEditorTool_Colinearity* tool, IrViewRenderer* renderer, bool dragged)
      : IroBase(renderer, (dragged ? kIroKindFloating : kIroKindFrame) | kIroReportsBounds),
        tool_(tool),
        dragged_(dragged) {}
  HRESULT GetBounds(RECT* out) override {
    if (tool_->View() == nullptr) return S_FALSE;
    *out = tool_->View()->GetImageRectInclusive(SIZE{tool_->width_, tool_->height_}, nullptr);
    return S_OK;
  }
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    const int moving = tool_->dragLine_ >= 0 ? tool_->dragLine_ : tool_->dragPoint_ >= 0 ? tool_->dragPoint_ / 2 : -1;
    context->SetStyle(kLineStyle);
    for (int line = 0; line < 2; ++line) {
      if ((line == moving) == dragged_) tool_->DrawLine(context, line);
    }
    return S_OK;
  }

 private:
  // Not owned. The overlay reads the tool's lines whenever it draws, so the tool has to release
  // its overlays before it goes away.
  CKluEditorTool_Colinearity* const tool_;
  const bool dragged_;
};

void CKluEditorTool_Colinearity::DrawLine(IrDrawContext* context, int line) const {
  if (Mapping() == nullptr) return;
  const auto view = [&](POINT p) {
    POINT c{};
    Mapping()->ImageToClient(p.x, p.y, 1, &c);
    return c;
  };
  const POINT a = lines_[2 * line], b = lines_[2 * line + 1];
  const SKluLineBorder border = LineBorderPoints(a, b, width_, height_);
  const POINT u = view(border.upper), l = view(border.lower), va = view(a), vb = view(b);
  // The line runs from border to border, while the handles mark the endpoints that can be dragged.
  context->DrawLine(u.x, u.y, l.x, l.y);
  context->DrawHandle(va.x, va.y);
  context->DrawHandle(vb.x, vb.y);
}

// ---- The tool ----

CKluEditorTool_Colinearity::CKluEditorTool_Colinearity() {
  // An x of -1 means the lines were never placed. Activate looks for it and then sets the default
  // places.
  for (POINT& p : lines_) p = POINT{-1, -1};
}

CKluEditorTool_Colinearity::~CKluEditorTool_Colinearity() {
  ReleaseOverlays();
  if (endpointCursor_ != nullptr) ::DestroyCursor(endpointCursor_);
}

int CKluEditorTool_Colinearity::ReleaseOverlays() {
  DropXor();
  DropFloating(false);
  return CKluEditorTool::ReleaseOverlays();
}

void CKluEditorTool_Colinearity::ReadImageSize() {
  const SIZE size = View() != nullptr ? View()->DocumentSize() : SIZE{};
  width_ = size.cx;
  height_ = size.cy;
}

POINT CKluEditorTool_Colinearity::ToPixel(POINT client) const {
  POINT p{};
  if (Mapping() != nullptr) Mapping()->ClientToImage(client, 0, 0, &p);
  return p;
}

void CKluEditorTool_Colinearity::MakeFloating() {
  ShowOwnOverlay(floating_, OverlayHost() ? new IroColinearity(this, OverlayHost(), false) : nullptr, false);
}

void CKluEditorTool_Colinearity::DropFloating(bool repaint) {
  if (floating_ == nullptr) return;
  DropOwnOverlay(floating_, false);
  if (repaint && View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

void CKluEditorTool_Colinearity::MakeXor() {
  ShowOwnOverlay(xor_, OverlayHost() ? new IroColinearity(this, OverlayHost(), true) : nullptr, true);
}

void CKluEditorTool_Colinearity::DropXor() { DropOwnOverlay(xor_, true); }

void CKluEditorTool_Colinearity::ResetLines(bool repaint) {
  // Remembered before the overlay is dropped, so that a reset while the lines are hidden does not
  // show them.
  const bool shown = floating_ != nullptr;
  DropFloating(repaint);
  ReadImageSize();
  const int w = width_ / 3, q = height_ / 4;
  // A picture of 300 by 200 gives lines at columns 100 and 200, each from row 50 to row 149.
  lines_ = {POINT{w, q}, POINT{w, height_ - q - 1}, POINT{2 * w, q}, POINT{2 * w, height_ - q - 1}};
  dragPoint_ = dragLine_ = -1;
  if (shown) MakeFloating();
}

bool CKluEditorTool_Colinearity::AtDefaultPlaces() const {
  const int w = width_ / 3, q = height_ / 4;
  // Must stay the same formula as in ResetLines, or Escape would keep resetting and recording
  // steps for lines already at their places.
  const KluLinePair defaults{POINT{w, q}, POINT{w, height_ - q - 1}, POINT{2 * w, q}, POINT{2 * w, height_ - q - 1}};
  return Same(lines_, defaults);
}

void CKluEditorTool_Colinearity::SetLines(const KluLinePair& lines) {
  lines_ = lines;
  if (floating_ != nullptr) MakeFloating();
}

void CKluEditorTool_Colinearity::RecordStep() {
  if (Document() != nullptr && Document()->IsOpen()) Document()->RecordToolStep(kLinesStep, -1);
}

void CKluEditorTool_Colinearity::SaveLinesToSnapshot(SKluToolState& record) const {
  // One endpoint outside, as with lines never placed, leaves the record untouched.
  for (const POINT& p : lines_) {
    if (!Inside(p, width_, height_)) return;
  }
  StoreFourPoints(record, kGeometryFirst, lines_);
}

void CKluEditorTool_Colinearity::RestoreLinesFromSnapshot(const SKluToolState& record, bool isCurrentTool) {
  const bool shown = floating_ != nullptr;
  DropFloating(false);
  ReadImageSize();
  const int w = width_ / 3;
  // Used when the record holds no usable lines. Unlike the default places of ResetLines, these run
  // the full height.
  lines_ = {POINT{w, 0}, POINT{w, height_ - 1}, POINT{2 * w, 0}, POINT{2 * w, height_ - 1}};
  const KluLinePair stored = ReadFourPoints(record, kGeometryFirst);
  // The flag alone is not enough: the stored points must also fit the picture as it is now, so its
  // size is read first.
  bool inside = record.geometry[kGeometryFirst] == 1;
  for (const POINT& p : stored) inside = inside && Inside(p, width_, height_);
  if (inside) lines_ = stored;
  dragPoint_ = dragLine_ = -1;
  if (isCurrentTool) MakeFloating();
  if ((isCurrentTool || shown) && View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

// ---- Tool life ----

void CKluEditorTool_Colinearity::Activate() {
  CKluEditorTool::Activate();
  ReadImageSize();
  // Only the first activation places the lines; later ones find them where they were left.
  if (lines_[0].x == -1) ResetLines(false);
  backup_ = lines_;
  dragPoint_ = dragLine_ = -1;
  cursorState_ = 0;
  MakeFloating();
  DropXor();
}

void CKluEditorTool_Colinearity::Deactivate() {
  lastKey_ = 0;
  DropXor();
  DropFloating(true);
}

void CKluEditorTool_Colinearity::OnResume() { lastKey_ = 0; }

void CKluEditorTool_Colinearity::OnDocumentChanged(int, unsigned changeFlags, int sizeChanged) {
  // A size change that comes from undo is passed over, since a reset here would overwrite lines
  // restored from that step.
  if (sizeChanged && (changeFlags & kKluChangeFromUndo) == 0) ResetLines(true);
}

int CKluEditorTool_Colinearity::SetToolCursor() {
  if (cursorState_ == 1) {
    if (endpointCursor_ == nullptr) endpointCursor_ = theThemeManager.GetToolCursor(kEndpointCursorKind, 0);
    ::SetCursor(endpointCursor_);
  } else if (cursorState_ == 2) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
  } else {
    if (idleCursor_ == nullptr) idleCursor_ = LoadLanguageCursor(kIdleCursor, nullptr);
    ::SetCursor(idleCursor_);
  }
  return 1;
}

// ---- Dragging ----

void CKluEditorTool_Colinearity::DragLine(POINT pointer) {
  const POINT press = ToPixel(LeftPressPoint().Resolve());
  const int first = 2 * dragLine_, second = first + 1;
  const POINT before[2] = {lines_[first], lines_[second]};
  for (const int i : {first, second}) {
    // Counted from the backup and the whole way since the press, so refused steps and rounding do
    // not add up. A press at (50, 40) and a pointer at (57, 38) move (100, 50) to (107, 48).
    lines_[i] = POINT{backup_[i].x + pointer.x - press.x, backup_[i].y + pointer.y - press.y};
  }
  if (::GetKeyState(VK_SHIFT) < 0) {
    // The endpoint nearer the pointer, on the line whose foot is nearer, takes the other's x.
    const int fA = Squared(Foot(pointer, lines_[0], lines_[1]), pointer);
    const int fB = Squared(Foot(pointer, lines_[2], lines_[3]), pointer);
    const int line = fA < fB ? 0 : 1;
    const bool second = Squared(lines_[2 * line + 1], pointer) < Squared(lines_[2 * line], pointer);
    const int nearer = second ? 2 * line + 1 : 2 * line;
    // Keeps the change on the dragged line: when the nearer endpoint belongs to the other line,
    // the second endpoint of the dragged one is moved.
    const int moved = nearer == first ? first : second;
    lines_[moved].x = lines_[moved == first ? second : first].x;
  }
  // A refused step goes back to the last accepted place, not to where the drag began.
  if (!IsValidLinePair(lines_, width_, height_) || lines_[first].y == lines_[second].y) {
    lines_[first] = before[0];
    lines_[second] = before[1];
  }
}

void CKluEditorTool_Colinearity::DragEndpoint(POINT pointer) {
  // Clearing the lowest bit gives the line's first endpoint: 2 and 3 both give 2.
  const int index = dragPoint_, first = index & ~1, second = first + 1;
  const POINT before[2] = {lines_[first], lines_[second]};
  const auto restore = [&] {
    lines_[first] = before[0];
    lines_[second] = before[1];
  };
  POINT e = pointer;
  SetSnapOption(IsOptionChecked(kSnapControl));
  POINT snapped{};
  if (IsSnapActive() && FindEdgeNear(e, 1, &snapped)) e = snapped;
  if (::GetKeyState(VK_SHIFT) < 0) {
    // Each row names the endpoint that gives the column, the other end of the same line, and the
    // one that gives the row, its counterpart on the other line. Endpoint 0 takes x from 1 and y
    // from 2. This replaces a snapped place too.
    static constexpr int kAlign[4][2] = {{1, 2}, {0, 3}, {3, 0}, {2, 1}};
    e = POINT{lines_[kAlign[index][0]].x, lines_[kAlign[index][1]].y};
  }
  lines_[index] = e;
  // Tries in turn the wanted place, the foot on the line as it was before this step, and the
  // nudged foot; if all fail, the old endpoints stay.
  if (!IsValidLinePair(lines_, width_, height_)) {
    for (POINT& p : lines_) p = POINT{std::clamp<LONG>(p.x, 0, width_ - 1), std::clamp<LONG>(p.y, 0, height_ - 1)};
    restore();
    // Read after the restore, so the endpoint slides along its former line and keeps its direction
    // as nearly as whole pixels allow.
    const POINT f = lines_[first], s = lines_[second];
    lines_[index] = WithinLine(Foot(pointer, f, s), f, s, width_, height_);
    if (!IsValidLinePair(lines_, width_, height_)) {
      restore();
      const POINT fixed = index == first ? s : f, moved = index == first ? f : s;
      lines_[index] = WithinLine(NudgedFoot(Foot(pointer, f, s), moved, fixed), f, s, width_, height_);
      if (!IsValidLinePair(lines_, width_, height_)) restore();
    }
  }
  if (lines_[first].y == lines_[second].y) restore();
}

void CKluEditorTool_Colinearity::DragLinesStep(POINT client) {
  // Must come before the lines change: the overlay draws from them, and an XOR drawing is removed
  // by drawing the same pixels again.
  DropXor();
  const POINT pointer = ToPixel(client);
  if (dragLine_ >= 0) {
    DragLine(pointer);
  } else {
    DragEndpoint(pointer);
  }
  MakeXor();
}

void CKluEditorTool_Colinearity::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  if (dragPoint_ >= 0 || dragLine_ >= 0) DragLinesStep(*point);
  int line = -1;
  // Tested after the drag step, so the cursor fits the lines where they are now.
  const int endpoint = HitTestLines(lines_, ToPixel(*point), &line);
  const int state = endpoint >= 0 ? 1 : line >= 0 ? 2 : 0;
  if (state != cursorState_) {
    cursorState_ = state;
    RefreshCursor();
  }
  CKluEditorTool::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_Colinearity::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  dragPoint_ = dragLine_ = -1;
  ReadImageSize();
  int line = -1;
  int endpoint = HitTestLines(lines_, ToPixel(*point), &line);
  // On a picture under three pixels across only whole lines move.
  if (endpoint >= 0 && (width_ < 3 || height_ < 3)) {
    line = endpoint / 2;
    endpoint = -1;
  }
  if (endpoint >= 0 || line >= 0) {
    DropFloating(false);
    dragPoint_ = endpoint;
    dragLine_ = line;
    // Whole-line drags measure from this copy, and Escape returns to it.
    backup_ = lines_;
  }
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
}

void CKluEditorTool_Colinearity::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  if (dragPoint_ >= 0 || dragLine_ >= 0) {
    if (xor_ != nullptr) ReleaseOverlay(xor_);
    xor_ = nullptr;
    if (View() != nullptr) View()->StopToolTimer();
    DropFloating(true);
    // Cleared before the frame overlay is made, since it leaves out the line these indices name.
    dragPoint_ = dragLine_ = -1;
    MakeFloating();
    RecordStep();
  }
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
}

void CKluEditorTool_Colinearity::OnRButtonUp(unsigned flags, const POINT* point) {
  // Posted rather than sent, so the correction runs after this handler has returned.
  if (View() != nullptr) ::PostMessageW(View()->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_APPLY_TOOL, 0);
  CKluEditorTool::OnRButtonUp(flags, point);
}

// ---- Keys ----

int CKluEditorTool_Colinearity::OnKeyDown(unsigned key, unsigned, unsigned) {
  const bool dragging = dragPoint_ >= 0 || dragLine_ >= 0;
  // During a drag Escape takes back the drag alone and records no step. With the indices cleared,
  // a later button release finds no drag to finish.
  if (key == VK_ESCAPE && dragging) {
    DropXor();
    DropFloating(false);
    dragPoint_ = dragLine_ = -1;
    lines_ = backup_;
    MakeFloating();
    ClearLeftPressed();
    return 1;
  }
  if (key == VK_ESCAPE && !AtDefaultPlaces()) {
    // Dropped first so that ResetLines finds no overlay and makes none; it is made once, after the
    // step is recorded.
    DropFloating(true);
    ResetLines(false);
    RecordStep();
    MakeFloating();
    return 1;
  }
  if (key != lastKey_) {
    lastKey_ = key;
    // Shift changes the constraint without any pointer movement, so a step is run at once from the
    // current pointer position. Releasing it does the same.
    if (key == VK_SHIFT && dragging && View() != nullptr) DragLinesStep(PointerInClient(View()->GetSafeHwnd()));
  }
  return 0;
}

void CKluEditorTool_Colinearity::OnKeyUp(unsigned key, unsigned, unsigned) {
  lastKey_ = 0;
  if (key == VK_SHIFT && (dragPoint_ >= 0 || dragLine_ >= 0) && View() != nullptr) {
    DragLinesStep(PointerInClient(View()->GetSafeHwnd()));
  }
}

// ---- The correction ----

HRESULT CKluEditorTool_Colinearity::BuildCorrectedImage(bool crop, HIMAGE* out) {
  *out = 0;
  ReadImageSize();
  POINT quad[4];
  if (!ComputeCorrectionQuad(lines_, width_, height_, quad)) return S_FALSE;
  // Upright sides on both edges mean there is nothing to warp.
  if (quad[0].x == quad[3].x && quad[1].x == quad[2].x) return S_FALSE;
  if (View() == nullptr) return E_UNEXPECTED;
  HIMAGE copied = 0;
  if (const HRESULT status = View()->Document().CopyOutBackground(&copied); FAILED(status)) return status;
  const KimImageRef source(copied);
  if (!source) return E_OUTOFMEMORY;
  LONG xs[4], ys[4];
  for (int i = 0; i < 4; ++i) xs[i] = quad[i].x, ys[i] = quad[i].y;
  // For the corner columns -60, 360, 239 and 60 the sorted order is -60, 60, 239, 360. Cropped,
  // the result starts at 60 and is 179 wide; uncropped, it starts at -60 and is 420 wide.
  std::sort(xs, xs + 4);
  std::sort(ys, ys + 4);
  // Cropped: between the inner corners; else the whole quadrangle (its width without the + 1).
  const LONG left = crop ? xs[1] : xs[0], top = crop ? ys[1] : ys[0];
  const int width = std::max<int>(1, crop ? xs[2] - xs[1] : xs[3] - xs[0]);
  const int height = std::max<int>(1, crop ? ys[2] - ys[1] + 1 : ys[3] - ys[0] + 1);
  // Moves the corners into the result's own coordinates. When cropped, some of them may lie
  // outside it.
  for (POINT& corner : quad) corner = POINT{corner.x - left, corner.y - top};
  KimImageRef result(KimCreateImageEx(width, height, KIMbpp(source.Get()), crop ? 0 : 1, 0));
  if (!result) return E_OUTOFMEMORY;
  if (KIMbpp(result.Get()) == 8) KimInitAlphaPalette(result.Get());
  // Filled before the warp, so pixels the warp does not write stay white.
  KIMFillImageByRGBColor(result.Get(), RGB(255, 255, 255));
  if (!IPLWarpPerspectiveQ(source.Get(), result.Get(), 0, quad, 1)) return E_OUTOFMEMORY;
  // The transparency is an image of its own. It is warped with the same corners into the same
  // size, so that it still matches the colours pixel for pixel.
  if (const HIMAGE alpha = KIMGetImageTransparentImageEx(source.Get())) {
    KimImageRef mask(KimCreateImageEx(width, height, KIMbpp(alpha), 1, 0));
    if (!mask) return E_OUTOFMEMORY;
    KimInitAlphaPalette(mask.Get());
    if (!IPLWarpPerspectiveQ(alpha, mask.Get(), 0, quad, 1)) return E_OUTOFMEMORY;
    if (!KIMSetImageTransparentEx(result.Get(), mask.Get())) return E_OUTOFMEMORY;
    // Given up only after the result has accepted the mask; on the failure path above, the
    // reference still owns it.
    mask.Detach();
  }
  *out = result.Detach();
  return S_OK;
}

void CKluEditorTool_Colinearity::ApplyCorrection() {
  if (View() == nullptr || !View()->Document().IsOpen()) return;
  CKluImageDocument& document = View()->Document();
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // EndUpdate and the old cursor must follow on every path, so nothing in between may return
  // early.
  document.BeginUpdate();
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (SUCCEEDED(document.BeginEdit(&edit, KluChange_All))) {
    const bool crop = IsOptionChecked(kAutoCropControl);
    HIMAGE corrected = 0;
    // S_FALSE does not count as a failure: the image stays 0, the lines are reset and the edit is
    // committed without a replacement.
    if (FAILED(BuildCorrectedImage(crop, &corrected))) {
      View()->ShowMessage(kCannotCorrect);
      document.AbortEdit(&edit);
    } else {
      // Comes after the image is built, because the correction is worked out from the lines that
      // this resets.
      ResetLines(true);
      HRESULT status = S_OK;
      if (corrected != 0) status = document.ReplaceImage(edit, corrected, true);
      CKluImageDocument::ReleaseImage(&corrected);
      if (SUCCEEDED(status)) document.CommitEdit(&edit, kCorrectionStep);
      // A transaction still held here was not committed, so it is aborted.
      if (edit != nullptr) document.AbortEdit(&edit);
    }
  }
  document.EndUpdate();
  ::SetCursor(previous);
}

// ---- The view's apply command ----

void CKluEditorView::OnApplyToolCommand(UINT) {
  if (toolId_ == kToolColinearity) colinearityTool_.ApplyCorrection();
  if (toolId_ == kToolPerspective) perspectiveTool_.ApplyCorrection();
  if (toolId_ == kToolRotate) rotateTool_.ApplyRotation();
}

void CKluEditorView::UpdateApplyToolCommand(CCmdUI* ui) {
  // Rotation needs a drawn line before it can be applied, while the other two tools need only an
  // open document.
  const bool tool = toolId_ == kToolColinearity || toolId_ == kToolPerspective ||
                    (toolId_ == kToolRotate && rotateTool_.Line().present);
  ui->Enable(document_->IsOpen() && tool);
}
