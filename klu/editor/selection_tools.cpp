// SPDX-License-Identifier: GPL-3.0-or-later
// The selection tools' common base (combine modes from the modifier keys, moving and nudging
// the selection, Escape, the mask blurred by the feather and combined as one undo step), the
// rectangle and ellipse tools and the magic wand.
#include "klu/editor/selection_tools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kba/kim_magic_wand.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_view.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

// The names of the selection tools' undo steps.
constexpr unsigned kDeselectStep = 31576;
constexpr unsigned kMoveStep = 31599;
constexpr unsigned kRectangleStep = 31606;
constexpr unsigned kEllipseStep = 31613;
constexpr unsigned kWandStep = 31596;
// The status texts of a shape's place and size, and of no shape.
constexpr unsigned kShapeSizeText = 30390, kNoShapeText = 30391;

// GetKeyState returns a signed short whose top bit is set while the key is down, so a negative
// value means held. The toggle bit alone leaves the value positive.
bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

}  // namespace

bool DrawInWhite(HIMAGE mask, const std::function<void(HDC)>& draw) {
  const kp::gdi::BitmapDC dc(KIMGetBitmap(mask));
  if (dc.Get() == nullptr) return false;
  ::SetROP2(dc.Get(), R2_COPYPEN);
  ::SetPolyFillMode(dc.Get(), ALTERNATE);
  // GDI may queue these calls. The flush after them finishes the drawing before a caller touches
  // the image's bits directly, as DrawSupersampled does after each quadrant.
  draw(dc.Get());
  ::GdiFlush();
  return true;
}

void FillWhite(HDC dc, int shape, const RECT& box) {
  if (shape == kShapeEllipse) {
    DrawFilledEllipse(dc, box, PS_SOLID, 1, kWhite, kWhite);
  } else {
    DrawFilledRect(dc, box, PS_SOLID, 1, kWhite, kWhite);
  }
}

void FillWhitePolygon(HDC dc, const POINT* points, int count) {
  DrawFilledPolygon(dc, points, count, PS_SOLID, 1, kWhite, kWhite);
}

// SetCursor returns the cursor it replaces, which the destructor puts back on whichever path
// leaves the scope.
ScopedWaitCursor::ScopedWaitCursor() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
ScopedWaitCursor::~ScopedWaitCursor() { ::SetCursor(previous_); }

bool DrawSupersampled(HIMAGE mask, const std::function<void(HDC, POINT, POINT)>& draw) {
  const int width = KIMWidth(mask), height = KIMHeight(mask);
  // Rounded up to even so that the work image splits into whole 2 x 2 blocks. A 5 x 3 mask gets a
  // 6 x 4 work image and quadrants of 3 x 2 mask pixels.
  const int workWidth = (width + 1) & ~1, workHeight = (height + 1) & ~1;
  const int quarterWidth = workWidth / 2, quarterHeight = workHeight / 2;
  const HIMAGE work = KIMCreateGrayScaleImage(workWidth, workHeight);
  if (work == 0) return false;
  const size_t bytes = static_cast<size_t>(KIMGetScanBytes(work)) * workHeight;
  const POINT origins[4] = {{0, 0}, {quarterWidth, 0}, {quarterWidth, quarterHeight}, {0, quarterHeight}};
  // The passes paint white over white in the same image, so what remains is the union of the shape
  // and its copies shifted one sub-pixel right, down and both.
  const POINT offsets[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  bool drawn = true;
  for (const POINT& origin : origins) {
    // The work image is reused for each quadrant, so the white left by the previous one has to go
    // first.
    std::memset(KIMGetBits(work), 0, bytes);
    drawn = DrawInWhite(work, [&](HDC dc) {
      for (const POINT& offset : offsets) draw(dc, origin, offset);
    });
    if (!drawn) break;
    // Right and bottom are inclusive here and cut to the mask. With a mask 5 wide, the right-hand
    // quadrants cover columns 3 to 4. With a mask 1 wide, they would run from 1 to 0, and the test
    // below skips them.
    const RECT quadrant{origin.x, origin.y, std::min(origin.x + quarterWidth, width) - 1,
                        std::min(origin.y + quarterHeight, height) - 1};
    if (quadrant.right >= quadrant.left && quadrant.bottom >= quadrant.top) KimDownsizeToRect(work, mask, quadrant);
  }
  KIMDeleteImage(work);
  return drawn;
}

// ---- The overlay that shows the selection's outline while it is dragged ----

class CKluEditorTool_SelectionBase::IroDragSelection : public IroBase {
 public:
  // Keeps a bare pointer to the tool, so the tool must release the overlay before it goes, as its
  // destructor does.
  IroDragSelection(CKluEditorTool_SelectionBase* tool, IrViewRenderer* renderer)
      : IroBase(renderer, kIroKindFloating), tool_(tool) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    if (CKluEditorView* view = tool_->View()) view->DrawSelectionOutlineOn(context);
    return 0;
  }

 private:
  CKluEditorTool_SelectionBase* const tool_;
};

// ---- The base ----

CKluEditorTool_SelectionBase::CKluEditorTool_SelectionBase(int cursorKind) : cursorKind_(cursorKind) {}

CKluEditorTool_SelectionBase::~CKluEditorTool_SelectionBase() {
  if (dragOverlay_ != nullptr) ReleaseOverlay(dragOverlay_);
  // Only the cursors obtained from the theme are destroyed. The move cursor is a shared system
  // cursor from LoadCursorW, which must not be destroyed.
  for (HCURSOR cursor : modeCursors_) {
    if (cursor != nullptr) ::DestroyCursor(cursor);
  }
}

// Loads the theme's mode cursors and the move cursor on first use and keeps them. Index 4 ends at
// the arrow here, so a tool with a close cursor has to override this.
HCURSOR CKluEditorTool_SelectionBase::GetModeCursor(unsigned index) {
  if (index < 4) {
    if (modeCursors_[index] == nullptr) modeCursors_[index] = theThemeManager.GetToolCursor(cursorKind_, index);
    return modeCursors_[index];
  }
  if (index == 5) {
    if (moveCursor_ == nullptr) moveCursor_ = ::LoadCursorW(nullptr, IDC_SIZEALL);
    return moveCursor_;
  }
  return ::LoadCursorW(nullptr, IDC_ARROW);
}

void CKluEditorTool_SelectionBase::UpdateCombineMode() {
  // While a key is noted, the mode stays as it was at the press, so Shift and Ctrl can shape the
  // drag without changing how the result is combined.
  if (keysFlag_ && (IsInProgress() || moving_)) return;
  const bool shift = KeyHeld(VK_SHIFT), ctrl = KeyHeld(VK_CONTROL);
  if (!keysFlag_) {
    // No key is noted any more: return to the mode that was in force before Shift or Ctrl overrode
    // it.
    if (mode_ != kCombineNew) mode_ = savedMode_;
    return;
  }
  state_ = kPressDraws;
  // Returns before savedMode_ is written. Shift and then Ctrl goes from new to add to intersect
  // with savedMode_ still at new, so letting go does not restore the add that Shift had forced.
  if (shift && ctrl) {
    mode_ = kCombineIntersect;
    return;
  }
  savedMode_ = mode_;
  mode_ = shift ? kCombineAdd : ctrl ? kCombineSubtract : kCombineNew;
}

void CKluEditorTool_SelectionBase::HitTest(int* state, int mode, const POINT* point) {
  *state = kPressDraws;
  // Only mode new can grab the selection. In the other modes a press inside it must draw, or
  // nothing could be added to or cut from its interior.
  if (mode != kCombineNew || View() == nullptr || Mapping() == nullptr) return;
  POINT at{};
  Mapping()->ClientToImage(*point, 0, 1, &at);
  if (View()->SelectionHitTest(at)) *state = kPressMoves;
}

int CKluEditorTool_SelectionBase::IsInProgress() { return IsLeftPressed() ? 1 : 0; }

// Does nothing when idle. Otherwise it removes the overlay, aborts the transaction and clears the
// press, so that a later button release finds neither a shape nor a move to commit.
void CKluEditorTool_SelectionBase::Cancel() {
  if (!IsInProgress() && !moving_) return;
  if (dragOverlay_ != nullptr) ReleaseOverlay(dragOverlay_);
  dragOverlay_ = nullptr;
  if (edit_ != nullptr && Document() != nullptr) {
    Document()->AbortEdit(&edit_);
    // Only a move hides the view's own outline at the press, so only a move has to bring it back.
    if (state_ == kPressMoves && View() != nullptr) View()->ShowSelectionOutline(0);
  }
  edit_ = nullptr;
  if (View() != nullptr) View()->StopToolTimer();
  moving_ = 0;
  ClearLeftPressed();
  ResetShape();
  EndSuspension();
}

// suspension_ makes this run once per press, although both Cancel and OnLButtonUp call it. The
// view's two suspensions are thus ended as often as they were begun.
void CKluEditorTool_SelectionBase::EndSuspension() {
  if (!suspension_ || View() == nullptr) return;
  View()->ResumeOutlineAnimation();
  View()->EndHistogramSuspension();
  suspension_ = 0;
}

void CKluEditorTool_SelectionBase::Activate() {
  CKluEditorTool::Activate();
  if (View() != nullptr) View()->SetMaskFeather(feather_);
}

void CKluEditorTool_SelectionBase::Deactivate() {
  // Cleared first, because UpdateCombineMode restores the saved mode only when no key is noted.
  keysFlag_ = 0;
  UpdateCombineMode();
}

void CKluEditorTool_SelectionBase::OnDocumentChanged(int, unsigned changeFlags, int sizeChanged) {
  if (sizeChanged && (changeFlags & kKluChangeFromUndo) == 0) ResetShape();
}

int CKluEditorTool_SelectionBase::SetToolCursor() {
  // The press state outranks the combine mode: moving gives 5, closing gives 4, and otherwise the
  // mode itself, 0 to 3, is the index.
  const int index = state_ == kPressMoves ? 5 : state_ == kPressCloses ? 4 : mode_;
  if (index < 0 || index > 5) return 1;
  ::SetCursor(GetModeCursor(static_cast<unsigned>(index)));
  return 1;
}

bool IsEscapeOrEnterKey(const MSG* message) {
  const bool key = message->message == WM_KEYDOWN || message->message == WM_KEYUP ||
                   message->message == WM_SYSKEYDOWN || message->message == WM_SYSKEYUP;
  return key && (message->wParam == VK_ESCAPE || message->wParam == VK_RETURN);
}

int CKluEditorTool_SelectionBase::PreTranslateKey(const MSG* message) {
  return IsEscapeOrEnterKey(message) && IsLeftPressed() ? 1 : 0;
}

void CKluEditorTool_SelectionBase::OnResume() {
  keysFlag_ = 0;
  // Forgetting the last key lets OnKeyDown treat the next Shift or Ctrl as a fresh press even if
  // it is the same key as before.
  lastKey_ = 0;
  UpdateCombineMode();
  RefreshCursor();
}

void CKluEditorTool_SelectionBase::UpdatePressState(const POINT& point) {
  HitTest(&state_, mode_, &point);
  RefreshCursor();
}

void CKluEditorTool_SelectionBase::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  CKluEditorTool::OnMouseMove(flags, point, pressure);
  // A move under way skips the hit test below, which could change state_ when the pointer leaves
  // the selection and so end the move early.
  if (moving_ && state_ == kPressMoves) {
    MoveSelectionTo(*point);
    return;
  }
  UpdatePressState(*point);
}

bool CKluEditorTool_SelectionBase::OpenTransaction() {
  // An open transaction is reused, so a caller may ask again without starting a second undo step.
  if (edit_ != nullptr) return true;
  if (Document() == nullptr || !Document()->IsOpen()) return false;
  return SUCCEEDED(Document()->BeginEdit(&edit_, KluChange_Selection)) && edit_ != nullptr;
}

// Every press suspends the outline animation and the histogram until EndSuspension. The rest runs
// only for a move, decided by the state_ the last hit test left. A drawing press returns early and
// the derived tool goes on from there.
void CKluEditorTool_SelectionBase::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  if (View() == nullptr) return;
  View()->SuspendOutlineAnimation();
  View()->BeginHistogramSuspension();
  suspension_ = 1;
  if (state_ != kPressMoves || !OpenTransaction()) return;
  View()->HideSelectionOutline(0);
  if (dragOverlay_ == nullptr && OverlayHost() != nullptr) dragOverlay_ = new IroDragSelection(this, OverlayHost());
  if (dragOverlay_ != nullptr) dragOverlay_->Show();
  View()->StartToolTimer();
  // The start position is read before anything moves. MovedPosition measures each later position
  // from it, so rounding does not add up over the drag.
  Document()->GetSelectionPosition(moveOrigin_);
  moving_ = 1;
}

// The drag distance is kept a whole number of document pixels at the zoom shown.
POINT CKluEditorTool_SelectionBase::MovedPosition(POINT point) const {
  const POINT start = LeftPressPoint().Resolve();
  // The client rectangle of a pixel is inclusive: at 100 % its edges coincide.
  RECT pixel{};
  // Without a pixel rectangle to measure by, the selection stays where the move began.
  if (!Mapping()->ImagePixelToClientRect(0, 0, 0, &pixel)) return moveOrigin_;
  // The added 1 makes up for the inclusive edges and keeps both sizes at 1 or more, so the
  // remainders below never divide by zero.
  const int cx = std::abs(pixel.right - pixel.left) + 1, cy = std::abs(pixel.bottom - pixel.top) + 1;
  // Pulls the pointer back towards the press to a whole number of pixels. With cx 4, a press at
  // 100 and the pointer at 110, the remainder of -10 is -2, giving 108: two document pixels. At 91
  // it gives 92, two pixels the other way.
  point.x += (start.x - point.x) % cx;
  point.y += (start.y - point.y) % cy;
  double sx = 0, sy = 0, px = 0, py = 0;
  Mapping()->ClientToImageExact(start.x, start.y, &sx, &sy);
  Mapping()->ClientToImageExact(point.x, point.y, &px, &py);
  return POINT{moveOrigin_.x + static_cast<LONG>(px - sx), moveOrigin_.y + static_cast<LONG>(py - sy)};
}

void CKluEditorTool_SelectionBase::MoveSelectionTo(POINT point) {
  if (edit_ == nullptr || Mapping() == nullptr) return;
  const POINT position = MovedPosition(point);
  // The overlay draws the selection wherever it currently is, so it is hidden before the position
  // changes and shown again afterwards.
  if (dragOverlay_ != nullptr && dragOverlay_->IsListed()) {
    dragOverlay_->BeginMask();
    dragOverlay_->Hide();
    Document()->Selection_SetPosition(edit_, position);
    dragOverlay_->Show();
    dragOverlay_->EndMask();
  } else {
    Document()->Selection_SetPosition(edit_, position);
  }
}

void CKluEditorTool_SelectionBase::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  // The final position comes from the release point, not the last mouse move. Alignment waits
  // until here, while the steps of the drag only set the position. Derived tools commit their own
  // shapes before calling this.
  if (moving_ && state_ == kPressMoves && edit_ != nullptr) {
    if (dragOverlay_ != nullptr) ReleaseOverlay(dragOverlay_);
    dragOverlay_ = nullptr;
    View()->StopToolTimer();
    Document()->Selection_SetPosition(edit_, MovedPosition(*point));
    Document()->Selection_Align(edit_);
    CommitShape(kMoveStep);
    View()->ShowSelectionOutline(0);
    moving_ = 0;
  }
  EndSuspension();
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
}

int CKluEditorTool_SelectionBase::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (View() == nullptr) return 0;
  const POINT pointer = PointerInClient(View()->GetSafeHwnd());
  // Escape undoes one thing at a time: first the shape or move under way, then the selection. With
  // neither, it returns 0 to leave the key unhandled.
  if (key == VK_ESCAPE) {
    if (IsInProgress() || moving_) {
      Cancel();
    } else if (View()->HasSelection()) {
      View()->Deselect();
    } else {
      return 0;
    }
    // The selection under the pointer may have moved back or gone, so the press state and cursor
    // are worked out again.
    UpdatePressState(pointer);
    return 1;
  }
  const int step = KeyHeld(VK_CONTROL) ? 5 : 1;
  switch (key) {
    case VK_LEFT: return Nudge(-step, 0);
    case VK_UP: return Nudge(0, -step);
    case VK_RIGHT: return Nudge(step, 0);
    case VK_DOWN: return Nudge(0, step);
    default: break;
  }
  // Auto-repeat must not reach UpdateCombineMode. A repeated Shift would store the forced add in
  // savedMode_, and the tool would stay in add after the key was released.
  if (key != lastKey_) {
    keysFlag_ = 1;
    lastKey_ = key;
    if (key == VK_SHIFT || key == VK_CONTROL) {
      UpdateCombineMode();
      RefreshCursor();
    }
  }
  return 0;
}

void CKluEditorTool_SelectionBase::OnKeyUp(unsigned key, unsigned, unsigned) {
  FinishNudging();
  keysFlag_ = 0;
  lastKey_ = 0;
  // During a drag only the flag is cleared. The mode then stays until the shape ends, where the
  // tool calls UpdateCombineMode itself.
  if (!IsInProgress() && !moving_ && (key == VK_SHIFT || key == VK_CONTROL || key == VK_ESCAPE)) {
    UpdateCombineMode();
    RefreshCursor();
  }
}

// Each press of an arrow key (with its repeats) is one undo step.
int CKluEditorTool_SelectionBase::Nudge(int dx, int dy) {
  // OpenTransaction comes last in the chain, so no transaction is left open when another condition
  // refuses the nudge.
  if (edit_ != nullptr || !View()->HasSelection() || IsInProgress() || moving_ || !OpenTransaction()) return 0;
  View()->HideSelectionOutline(0);
  POINT position{};
  Document()->GetSelectionPosition(position);
  Document()->BeginUpdate();
  Document()->Selection_SetPosition(edit_, POINT{position.x + dx, position.y + dy});
  Document()->Selection_Align(edit_);
  Document()->EndUpdate();
  // The first press passes -1 and each repeat passes the change counter read after the previous
  // commit, which ties it to that step. The counter must therefore be read after CommitShape.
  Document()->SetMergeValue(edit_, nudgeStep_);
  CommitShape(kMoveStep);
  nudgeStep_ = Document()->History().ChangeCounter();
  View()->ShowSelectionOutline(0);
  return 1;
}

void CKluEditorTool_SelectionBase::FinishNudging() {
  // After a nudge, any key release commits one last alignment under the same merge value.
  // Resetting to -1 then makes the next arrow press start a new undo step.
  if (nudgeStep_ != -1 && edit_ == nullptr && OpenTransaction()) {
    Document()->Selection_Align(edit_);
    Document()->SetMergeValue(edit_, nudgeStep_);
    CommitShape(kMoveStep);
  }
  nudgeStep_ = -1;
}

void CKluEditorTool_SelectionBase::SetCombineModeCommand(int command) {
  if (command < 1 || command > 4) return;
  // Commands count from 1 and modes from 0, so command 3 gives mode 2, subtract. Both fields are
  // set so that releasing Shift or Ctrl comes back to this choice.
  mode_ = savedMode_ = command - 1;
}

void CKluEditorTool_SelectionBase::SetFeather(int feather) {
  // Values outside 0 to 1000 are cut to the nearest end. A feather above 0 also turns
  // anti-aliasing off through AntialiasInForce.
  feather_ = std::clamp(feather, 0, 1000);
  if (View() != nullptr) View()->SetMaskFeather(feather_);
}

bool CKluEditorTool_SelectionBase::StartShape() {
  if (!OpenTransaction()) return false;
  UpdateCombineMode();
  // The old selection is cleared through the transaction, so Cancel can still take it back, and a
  // commit without any mask leaves nothing selected.
  if (mode_ == kCombineNew) Document()->SelectNone(edit_);
  return true;
}

// Leaves the mask to the caller, which deletes it afterwards whatever the result.
HRESULT CKluEditorTool_SelectionBase::CombineMask(HIMAGE mask) {
  if (edit_ == nullptr || mask == 0) return E_UNEXPECTED;
  return Document()->CombineSelectionWithFeather(edit_, mode_, mask);
}

void CKluEditorTool_SelectionBase::CommitShape(unsigned titleId) {
  if (edit_ == nullptr) return;
  // A failed commit may leave the transaction open, in which case it is aborted. Either way edit_
  // ends null, so the next press can open a new one.
  if (FAILED(Document()->CommitEdit(&edit_, titleId)) && edit_ != nullptr) Document()->AbortEdit(&edit_);
  edit_ = nullptr;
}

HIMAGE CKluEditorTool_SelectionBase::NewMask() const { return View() != nullptr ? View()->MakeBlankMask() : 0; }

// ---- The shape shown in the status bar ----

void CKluEditorTool::ShowShapeSize(int valid, int left, int top, int width, int height, int clear) {
  if (view_ == nullptr) return;
  // Clearing outranks valid: it empties the pane, while an invalid shape shows the text for no
  // shape.
  if (clear) {
    view_->SetStatusText(3, L"");
    return;
  }
  CString text;
  if (valid) {
    CString format;
    format.LoadStringW(AfxGetResourceHandle(), kShapeSizeText);
    text.Format(format, left, top, std::abs(width - 1) + 1, std::abs(height - 1) + 1);
  } else {
    text.LoadStringW(AfxGetResourceHandle(), kNoShapeText);
  }
  view_->SetStatusText(3, text);
}

// ---- Rectangle and ellipse ----

CKluEditorTool_SelectionShape::CKluEditorTool_SelectionShape(int cursorKind, bool ellipse)
    : CKluEditorTool_SelectionBase(cursorKind), ellipse_(ellipse) {}

CKluEditorTool_SelectionShape::~CKluEditorTool_SelectionShape() { DropOverlay(); }

void CKluEditorTool_SelectionShape::DropOverlay() {
  if (overlay_ != nullptr) ReleaseOverlay(overlay_);
  overlay_ = nullptr;
}

void CKluEditorTool_SelectionShape::ResetShape() {
  DropOverlay();
  // This also drops the square and centre constraints, so none carries over to the next drag.
  shape_ = SKluDragShape{};
  ShowShapeSize(0, 0, 0, 0, 0, 1);
}

bool CKluEditorTool_SelectionShape::Drawing() const {
  // The transaction is part of the test because a press whose StartShape failed has nothing to
  // draw into.
  return IsLeftPressed() && PressState() == kPressDraws && HasTransaction();
}

void CKluEditorTool_SelectionShape::ComputeShape(POINT current) {
  if (Mapping() == nullptr) return;
  POINT s{}, c{};
  const int noClamp = ellipse_ ? 1 : 0;
  Mapping()->ClientToImage(LeftPressPoint().Resolve(), 1, noClamp, &s);
  Mapping()->ClientToImage(current, 1, noClamp, &c);
  // The rectangle's corners snap to the image's corners near them.
  if (!ellipse_ && IsSnapActive() && !shape_.square && !shape_.fromCentre) {
    // The corner index adds 2 when the drag goes left and 1 when it goes up; the opposite corner
    // is 3 - q. Dragging right and down gives 0 for the press and 3 for the pointer. It is taken
    // before either point snaps, so both use the same direction.
    const int q = 2 * (c.x < s.x ? 1 : 0) + (c.y < s.y ? 1 : 0);
    POINT snapped{};
    if (FindCornerNear(s, q, &snapped)) s = snapped;
    if (FindCornerNear(c, 3 - q, &snapped)) c = snapped;
  }
  if (shape_.square) {
    const int dx = std::abs(s.x - c.x), dy = std::abs(s.y - c.y);
    const int sx = c.x - s.x <= 0 ? -1 : 1, sy = c.y - s.y <= 0 ? -1 : 1;
    // The shorter side wins. From (10, 10) to (30, 18) the sides are 20 and 8, so c.x becomes 18
    // and the shape 8 x 8, still on the pointer's side of the press.
    if (dx < dy) {
      c.y = s.y + dx * sy;
    } else if (dy < dx) {
      c.x = s.x + dy * sx;
    }
  }
  // Mirrors the pointer through the press point. A centre of (10, 10) and a pointer at (14, 13)
  // give the opposite corner (6, 7) and a size of 8 x 6. It runs after the squaring, and doubling
  // both sides keeps a square square.
  if (shape_.fromCentre) s = POINT{2 * s.x - c.x, 2 * s.y - c.y};
  shape_.left = std::min(s.x, c.x);
  shape_.top = std::min(s.y, c.y);
  shape_.width = std::abs(s.x - c.x);
  shape_.height = std::abs(s.y - c.y);
  // A shape without extent in either direction is not valid: it is neither shown nor drawn into a
  // mask.
  shape_.valid = shape_.width != 0 && shape_.height != 0;
}

void CKluEditorTool_SelectionShape::ShowShape() {
  if (overlay_ == nullptr && OverlayHost() != nullptr) {
    overlay_ = ellipse_ ? new IroDragEllipse(this, OverlayHost()) : new IroDragRect(this, OverlayHost());
  }
  if (overlay_ != nullptr) {
    if (shape_.valid) {
      RECT first{}, last{};
      Mapping()->ImagePixelToClientRect(shape_.left, shape_.top, 1, &first);
      // Width and height count pixels, so the last one is at left + width - 1: a left of 4 and a
      // width of 3 end at pixel 6.
      Mapping()->ImagePixelToClientRect(shape_.left + shape_.width - 1, shape_.top + shape_.height - 1, 1, &last);
      overlay_->SetRect(RECT{first.left, first.top, last.right, last.bottom});
      overlay_->Show();
    } else {
      overlay_->Hide();
    }
  }
  ShowShapeSize(shape_.valid, shape_.left, shape_.top, shape_.width, shape_.height, 0);
}

void CKluEditorTool_SelectionShape::OnLButtonDown(unsigned flags, const POINT* point, float pressure,
                                                  int doubleClick) {
  CKluEditorTool_SelectionBase::OnLButtonDown(flags, point, pressure, doubleClick);
  // The base has already dealt with a press that moves the selection, so only a drawing press
  // starts a shape.
  if (PressState() != kPressDraws || !StartShape()) return;
  shape_ = SKluDragShape{};
  ComputeShape(*point);
  if (View() != nullptr) View()->StartToolTimer();
  // In any mode but new, Shift or Ctrl may be what chose the mode, so both start unarmed and must
  // be released once first. This also holds when the option bar chose the mode.
  shiftArmed_ = ctrlArmed_ = Mode() == kCombineNew ? 1 : 0;
}

void CKluEditorTool_SelectionShape::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  CKluEditorTool_SelectionBase::OnMouseMove(flags, point, pressure);
  if (!Drawing()) return;
  ComputeShape(*point);
  ShowShape();
}

HIMAGE CKluEditorTool_SelectionShape::RasteriseShape() const {
  const HIMAGE mask = NewMask();
  if (mask == 0) return 0;
  const SKluDragShape s = shape_;
  bool drawn = true;
  if (s.width == 1 && s.height == 1) {
    // This write goes straight into the bits without GDI's clipping, hence the bounds test. A
    // pixel outside leaves the mask blank.
    if (s.left >= 0 && s.top >= 0 && s.left < KIMWidth(mask) && s.top < KIMHeight(mask)) {
      // Rows are stored bottom up: in a mask 100 high, top 0 is row 99.
      KIMGetBits(mask)[static_cast<ptrdiff_t>(KIMHeight(mask) - 1 - s.top) * KIMGetScanBytes(mask) + s.left] = 255;
    }
  } else if (!ellipse_) {
    drawn = DrawInWhite(mask, [&](HDC dc) {
      FillWhite(dc, kShapeRectangle, RECT{s.left, s.top, s.left + s.width, s.top + s.height});
    });
  } else if (!AntialiasInForce()) {
    drawn = DrawInWhite(mask, [&](HDC dc) {
      FillWhite(dc, kShapeEllipse, RECT{s.left, s.top, s.left + s.width, s.top + s.height});
    });
  } else {
    // Doubles the box relative to the quadrant's origin and adds the sub-pixel offset. With left
    // 12, width 4, origin 10 and offset 1, it runs from 5 to 13 in the work image.
    drawn = DrawSupersampled(mask, [&](HDC dc, POINT o, POINT d) {
      FillWhite(dc, kShapeEllipse,
                RECT{2 * (s.left - o.x) + d.x, 2 * (s.top - o.y) + d.y, 2 * (s.left + s.width - o.x) + d.x,
                     2 * (s.top + s.height - o.y) + d.y});
    });
  }
  // A mask that could not be drawn is deleted here; otherwise it passes to the caller.
  if (!drawn) {
    KIMDeleteImage(mask);
    return 0;
  }
  return mask;
}

void CKluEditorTool_SelectionShape::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  if (Drawing()) {
    ComputeShape(*point);
    DropOverlay();
    View()->StopToolTimer();
    const POINT press = LeftPressPoint().Resolve();
    // A click without a drag in mode new only keeps the clearing done by StartShape, so the step
    // is named as a deselection.
    if (Mode() == kCombineNew && point->x == press.x && point->y == press.y) {
      CommitShape(kDeselectStep);
    } else {
      if (shape_.valid) {
        if (const HIMAGE mask = RasteriseShape()) {
          CombineMask(mask);
          KIMDeleteImage(mask);
        }
      }
      CommitShape(ellipse_ ? kEllipseStep : kRectangleStep);
    }
    shape_ = SKluDragShape{};
    // A Shift or Ctrl released during the drag has not restored the mode yet, so that happens
    // here.
    UpdateCombineMode();
    ShowShapeSize(0, 0, 0, 0, 0, 1);
  }
  // Runs last because Drawing and ComputeShape above depend on the recorded press.
  CKluEditorTool_SelectionBase::OnLButtonUp(flags, point, pressure);
}

// Shift squares and Ctrl centres the shape once the key that chose the mode at the press was
// released; a key armed from the press works at once.
int CKluEditorTool_SelectionShape::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  if (Drawing() && (key == VK_SHIFT || key == VK_CONTROL)) {
    if (key == VK_SHIFT && shiftArmed_) shape_.square = 1;
    if (key == VK_CONTROL && ctrlArmed_) shape_.fromCentre = 1;
    // Recomputed from the last pointer position, so the shape follows the key without waiting for
    // a mouse move.
    ComputeShape(LastPoint());
    ShowShape();
  }
  // The base still notes the key, but its mode update returns early while the button is down.
  // Escape also gets to Cancel this way.
  return CKluEditorTool_SelectionBase::OnKeyDown(key, repeat, flags);
}

void CKluEditorTool_SelectionShape::OnKeyUp(unsigned key, unsigned repeat, unsigned flags) {
  if (Drawing() && (key == VK_SHIFT || key == VK_CONTROL)) {
    int& armed = key == VK_SHIFT ? shiftArmed_ : ctrlArmed_;
    int& constraint = key == VK_SHIFT ? shape_.square : shape_.fromCentre;
    // An unarmed key's first release only arms it. From then on pressing it sets the constraint
    // and releasing it lifts it.
    if (armed) {
      constraint = 0;
    } else {
      armed = 1;
    }
    ComputeShape(LastPoint());
    ShowShape();
  }
  CKluEditorTool_SelectionBase::OnKeyUp(key, repeat, flags);
}

// ---- The magic wand ----

void CKluEditorTool_SelectionWand::OnLButtonDown(unsigned flags, const POINT* point, float pressure,
                                                 int doubleClick) {
  CKluEditorTool_SelectionBase::OnLButtonDown(flags, point, pressure, doubleClick);
  if (PressState() != kPressDraws || View() == nullptr) return;
  // Opens the transaction and, in mode new, clears the selection even if the click misses the
  // picture below. If it fails, CombineMask and CommitShape find no transaction and change
  // nothing.
  StartShape();
  const RECT* shown = View()->DisplayedRect();
  if (point->x >= shown->left && point->x <= shown->right && point->y >= shown->top && point->y <= shown->bottom) {
    const ScopedWaitCursor wait;
    POINT at{};
    Mapping()->ClientToImage(*point, 0, 0, &at);
    const HIMAGE mask = NewMask();
    HIMAGE picture = 0;
    if (mask != 0 && SUCCEEDED(Document()->CopyOutBackground(&picture)) && picture != 0) {
      // Any match mode other than 1 or 2 compares red, green and blue.
      const wandCompareMethod method = matchMode_ == 1   ? wandCompareLuminance
                                       : matchMode_ == 2 ? wandCompareHSV
                                                         : wandCompareRGB;
      KimMagicWand(picture, mask, kWhite, at, tolerance_, contiguous_, AntialiasInForce() ? 1 : 0, method);
      CKluImageDocument::ReleaseImage(&picture);
      CombineMask(mask);
    }
    if (mask != 0) KIMDeleteImage(mask);
  }
  // Outside the branches, so the transaction is closed even when no mask was made or the click
  // fell outside the picture.
  CommitShape(kWandStep);
}
