// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste tool: the two overlays of its shape (the committed one and the dragged one by
// XOR), the pointer, the keys, the tool-state steps with the shape restored after undo and
// redo, the hand-over to its window and the effect applied as one undo step.
#include "klu/editor/droste_tool.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kba/kim_droste.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/droste_dialog.h"
#include "klu/editor/editor_view.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

constexpr unsigned kShapeStep = 31578, kEffectStep = 31577, kStatusFormat = 30388, kNoShapeText = 30389;
constexpr int kDrosteCursorKind = 20;
constexpr int kStatusPane = 3;
constexpr int kCircleStyle = 2, kSpiralStyle = 4;
constexpr int kBoundsMargin = 4;

// GetKeyState sets the top bit of its SHORT while a key is down, so a held key reads as negative.
// The state is that of the message being handled, not of the moment of the call.
bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

bool DragsRadius(int handle) { return handle == kDrosteInner || handle == kDrosteOuter; }

// Adding a half and taking the floor rounds negative view coordinates the same way as positive
// ones: -2.6 gives -3, where a plain cast would cut it to -2. Points scrolled off the left or top
// edge are negative.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

KimDrosteSettings EffectSettings(const SKluDrosteShape& s) {
  return KimDrosteSettings{s.spiral.x,        s.spiral.y,        s.centre.x, s.centre.y,
                           s.InnerRadius(),   s.OuterRadius(),   s.angle,    s.factor};
}

// The effect runs only for radii it can work with; an inner point on the centre would leave
// a new transparency plane unwritten.
bool EffectUsable(const SKluDrosteShape& s) {
  // Equal radii are refused as well, since a ring without width has nothing to repeat. The inner
  // radius may exceed the outer one here; only equality and zero are excluded.
  const double inner = s.InnerRadius(), outer = s.OuterRadius();
  return s.valid && inner > 0 && outer > 0 && inner != outer;
}

// The mask times the opacity of a transparency image of the same size (8 or 16 bits).
void MultiplyMask(HIMAGE mask, HIMAGE alpha) {
  const int width = KIMWidth(mask), height = KIMHeight(mask), bits = KIMbpp(alpha);
  // A plane of another size or depth leaves the mask as it was, so the picture's transparency then
  // has no influence on it.
  if (KIMWidth(alpha) != width || KIMHeight(alpha) != height || (bits != 8 && bits != 16)) return;
  for (int y = 0; y < height; ++y) {
    // The row number is widened before the multiplication, so the byte offset of a late row in a
    // very large picture does not overflow an int.
    BYTE* m = KIMGetBits(mask) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(mask);
    const BYTE* a = KIMGetBits(alpha) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(alpha);
    for (int x = 0; x < width; ++x) {
      if (bits == 8) {
        // Adding 127 before the division rounds to the nearest value: mask 200 with opacity 128
        // gives 25727 / 255 = 100. Full mask and full opacity stay at 255.
        m[x] = static_cast<BYTE>((m[x] * a[x] + 127) / 255);
      } else {
        const unsigned word = reinterpret_cast<const uint16_t*>(a)[x];
        // The largest product, 255 * 65535 plus 32767, still fits in 32 unsigned bits. A mask of
        // 200 with opacity 32768 gives 6586367 / 65535 = 100, matching the 8-bit case.
        m[x] = static_cast<BYTE>((m[x] * word + 32767u) / 65535u);
      }
    }
  }
}

// A transparency plane for a copy of the picture that has none: 16 bits for pictures of 16 or
// 48 bits, else 8, with the grey palette.
HIMAGE NewAlphaPlane(HIMAGE picture) {
  const int bits = KIMbpp(picture) == 16 || KIMbpp(picture) == 48 ? 16 : 8;
  HIMAGE plane = bits == 8 ? KIMCreateGrayScaleImage(KIMWidth(picture), KIMHeight(picture))
                           : KIMCreateImage(KIMWidth(picture), KIMHeight(picture), 16);
  return plane;
}

}  // namespace

// ---- The overlays ----

class CKluEditorTool_Droste::IroDrosteBase : public IroBase {
 public:
  IroDrosteBase(CKluEditorTool_Droste* tool, IrViewRenderer* renderer, uint32_t flags, const SKluDrosteShape& shape)
      : IroBase(renderer, flags), tool_(tool), shape_(shape) {}

  HRESULT GetBounds(RECT* out) override {
    // S_FALSE leaves the rectangle unwritten, so a caller must not read it then.
    if (!shape_.valid || tool_->Mapping() == nullptr) return S_FALSE;
    const double r = shape_.OuterRadius();
    // The spiral centre may lie outside the ring, so it widens the box. With the centre at x 100,
    // an outer radius of 40.5 and the spiral at x 50, left is min(50, 59.5) = 50 and right is
    // ceil(140.5) = 141. The margin is added after the conversion to view coordinates, so it keeps
    // its width at every zoom.
    const double left = std::floor(std::min(shape_.spiral.x, shape_.centre.x - r));
    const double right = std::ceil(std::max(shape_.spiral.x, shape_.centre.x + r));
    const double top = std::floor(std::min(shape_.spiral.y, shape_.centre.y - r));
    const double bottom = std::ceil(std::max(shape_.spiral.y, shape_.centre.y + r));
    const SKluToolStatePoint a = tool_->ToView({left, top}), b = tool_->ToView({right, bottom});
    *out = RECT{static_cast<LONG>(std::floor(a.x)) - kBoundsMargin, static_cast<LONG>(std::floor(a.y)) - kBoundsMargin,
                static_cast<LONG>(std::ceil(b.x)) + kBoundsMargin, static_cast<LONG>(std::ceil(b.y)) + kBoundsMargin};
    return S_OK;
  }

  // Points are converted at each drawing rather than stored in view coordinates, so the overlay
  // follows a changed zoom or scroll position without being rebuilt.
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    if (!shape_.valid || tool_->Mapping() == nullptr) return S_OK;
    const auto circle = [&](double radius) {
      const SKluToolStatePoint a = tool_->ToView({shape_.centre.x - radius, shape_.centre.y - radius});
      const SKluToolStatePoint b = tool_->ToView({shape_.centre.x + radius, shape_.centre.y + radius});
      context->DrawEllipse(Round(a.x), Round(a.y), Round(b.x), Round(b.y));
    };
    const auto handle = [&](SKluToolStatePoint p) {
      const SKluToolStatePoint v = tool_->ToView(p);
      context->DrawHandle(Round(v.x), Round(v.y));
    };
    context->SetStyle(kCircleStyle);
    circle(shape_.InnerRadius());
    circle(shape_.OuterRadius());
    handle(shape_.centre);
    handle(shape_.inner);
    handle(shape_.outer);
    context->SetStyle(kSpiralStyle);
    handle(shape_.spiral);
    return S_OK;
  }

 private:
  // Not owned. The overlay calls back into the tool while it draws, so the tool has to release its
  // overlays before it goes away.
  CKluEditorTool_Droste* const tool_;
  // A fixed copy taken at construction. A later change of the tool's shape does not reach an
  // existing overlay, which is why the tool drops the overlay and makes a new one for each new
  // shape.
  const SKluDrosteShape shape_;
};

class CKluEditorTool_Droste::IroDrosteFloating : public IroDrosteBase {
 public:
  IroDrosteFloating(CKluEditorTool_Droste* tool, IrViewRenderer* renderer, const SKluDrosteShape& shape)
      : IroDrosteBase(tool, renderer, kIroKindFrame | kIroReportsBounds, shape) {}
};

// The two overlays differ only in their flags, and the names cross over: the one for the drag
// carries the floating kind, while IroDrosteFloating carries the frame kind.
class CKluEditorTool_Droste::IroDrosteXor : public IroDrosteBase {
 public:
  IroDrosteXor(CKluEditorTool_Droste* tool, IrViewRenderer* renderer, const SKluDrosteShape& shape)
      : IroDrosteBase(tool, renderer, kIroKindFloating | kIroReportsBounds, shape) {}
};

// ---- The tool ----

CKluEditorTool_Droste::CKluEditorTool_Droste() = default;

// The window keeps a pointer to this tool and the overlays call its mapping, so both go while the
// tool's members still exist. Within a destructor ReleaseOverlays resolves to this class's own
// version.
CKluEditorTool_Droste::~CKluEditorTool_Droste() {
  if (dialog_ != nullptr && dialog_->GetSafeHwnd() != nullptr) dialog_->DestroyWindow();
  dialog_.reset();
  retired_.reset();
  ReleaseOverlays();
  if (cursor_ != nullptr) ::DestroyCursor(cursor_);
}

// The tool's own two overlays are released first, which also sets their pointers to null, so a
// second call finds nothing left to release here.
int CKluEditorTool_Droste::ReleaseOverlays() {
  DropXor();
  DropFloating(false);
  return CKluEditorTool::ReleaseOverlays();
}

SIZE CKluEditorTool_Droste::GetDrosteImageSize() const { return View() != nullptr ? View()->DocumentSize() : SIZE{}; }

SKluToolStatePoint CKluEditorTool_Droste::ToImage(POINT client) const {
  SKluToolStatePoint p;
  if (Mapping() != nullptr) Mapping()->ClientToImageExact(client.x, client.y, &p.x, &p.y);
  return p;
}

SKluToolStatePoint CKluEditorTool_Droste::ToView(SKluToolStatePoint image) const {
  SKluToolStatePoint p;
  if (Mapping() != nullptr) Mapping()->ImageToClientExact(image.x, image.y, &p.x, &p.y);
  return p;
}

SKluDrosteShape CKluEditorTool_Droste::Normalised(const SKluDrosteShape& shape) const {
  SKluDrosteShape n = shape;
  const SIZE size = GetDrosteImageSize();
  // An invalid shape or an empty picture is returned unchanged, which also avoids a division by
  // zero.
  if (!n.valid || size.cx <= 0 || size.cy <= 0) return n;
  for (SKluToolStatePoint* p : {&n.centre, &n.inner, &n.outer, &n.spiral}) {
    // In a 4000 x 3000 picture the centre (1000, 1500) becomes (0.25, 0.5). Unless the picture is
    // square the two axes scale differently, so radii must not be measured on the result. Angle
    // and factor pass through untouched.
    p->x /= size.cx;
    p->y /= size.cy;
  }
  return n;
}

// Dropping the old overlay first keeps at most one alive. An invalid shape ends with no overlay,
// so callers may use this after any change of the current shape.
void CKluEditorTool_Droste::MakeFloating() {
  DropFloating(false);
  if (!current_.valid || OverlayHost() == nullptr) return;
  floating_ = new IroDrosteFloating(this, OverlayHost(), current_);
  floating_->Show();
  if (View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

void CKluEditorTool_Droste::DropFloating(bool repaint) {
  if (floating_ == nullptr) return;
  ReleaseOverlay(floating_);
  floating_ = nullptr;
  if (repaint && View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

void CKluEditorTool_Droste::MakeXor() {
  DropXor();
  if (!drag_.valid || OverlayHost() == nullptr) return;
  xor_ = new IroDrosteXor(this, OverlayHost(), drag_);
  xor_->Show();
}

void CKluEditorTool_Droste::DropXor() {
  if (xor_ != nullptr) ReleaseOverlay(xor_);
  xor_ = nullptr;
}

void CKluEditorTool_Droste::SetDrosteSettings(const SKluDrosteShape& shape) {
  // Only the valid flag and the points are compared, so a shape that differs just in angle or
  // factor stops here and those two values are not taken over. Callers that need them must copy
  // them separately, as OnDocumentChanged does.
  if (DrosteShapesEqual(shape, current_)) return;
  DropFloating(true);
  current_ = shape;
  MakeFloating();
}

// Takes no shape: callers put the new one into current_, or clear it, before they call this.
void CKluEditorTool_Droste::RecordDrosteStep() {
  if (Document() != nullptr && Document()->IsOpen()) Document()->RecordToolStep(kShapeStep, -1);
}

void CKluEditorTool_Droste::SaveDrosteToSnapshot(SKluToolState& record) const {
  record.droste = current_.ToToolState();
}

void CKluEditorTool_Droste::RestoreDrosteFromSnapshot(const SKluToolState& record) {
  pending_ = SKluDrosteShape::FromToolState(record.droste);
  // A flag of its own is needed because the restored step may hold no shape. An invalid pending_
  // is then a real result that has to remove the present shape, not a sign that nothing is
  // waiting.
  restorePending_ = true;
}

void CKluEditorTool_Droste::ShowDrosteStatus() const {
  if (View() == nullptr) return;
  if (!current_.valid) {
    View()->SetStatusText(kStatusPane, LoadText(kNoShapeText).c_str());
    return;
  }
  // The cast drops the fraction instead of rounding, so a radius of 99.9 is shown as 99.
  const auto whole = [](double v) { return std::to_wstring(static_cast<int>(v)); };
  const SKluDrosteShape& s = current_;
  const std::wstring text =
      LoadTextFilled(kStatusFormat, {whole(s.centre.x), whole(s.centre.y), whole(s.InnerRadius()),
                                     whole(s.OuterRadius()), whole(s.spiral.x), whole(s.spiral.y)});
  View()->SetStatusText(kStatusPane, text.c_str());
}

// ---- Tool life ----

void CKluEditorTool_Droste::Activate() {
  CKluEditorTool::Activate();
  // A shape can be there before the window is, for instance one restored by undo while another
  // tool was in use. Without a shape the tool starts with no window.
  if (dialog_ == nullptr && current_.valid) ShowDialogWith(current_, false);
  MakeFloating();
  DropXor();
  ShowDrosteStatus();
}

// The window is destroyed directly and not through CloseDrosteDialog, which would clear the shape
// and could record a step. The shape thus survives a change of tool and Activate shows it again.
void CKluEditorTool_Droste::Deactivate() {
  if (dialog_ != nullptr) {
    if (dialog_->GetSafeHwnd() != nullptr) dialog_->DestroyWindow();
    dialog_.reset();
  }
  DropXor();
  DropFloating(true);
  if (View() != nullptr) View()->SetStatusText(kStatusPane, L"");
}

void CKluEditorTool_Droste::OnModuleShow() {
  if (dialog_ != nullptr) dialog_->ShowWindow(SW_SHOWNOACTIVATE);
}

void CKluEditorTool_Droste::OnModuleHide() {
  if (dialog_ != nullptr) dialog_->ShowWindow(SW_HIDE);
}

void CKluEditorTool_Droste::OnDocumentChanged(int isCurrent, unsigned changeFlags, int) {
  const bool selectionChanged = (changeFlags & KluChange_Selection) != 0;
  if (restorePending_) {
    // Cleared before the calls below, so a further document notice arriving during them would not
    // run the restore a second time.
    restorePending_ = false;
    if (isCurrent && pending_.valid) {
      ShowDialogWith(pending_, selectionChanged);
      SetDrosteSettings(pending_);
    } else if (dialog_ != nullptr) {
      ::SendMessageW(dialog_->GetSafeHwnd(), WM_KLU_DROSTE_CLOSE, 0, 0);
    } else {
      // Not the current tool: the shape of the step is kept for when it is chosen again.
      SetDrosteSettings(pending_);
    }
    // The step's angle and factor come back too, also when the points were the same.
    if (pending_.valid) {
      current_.angle = pending_.angle;
      current_.factor = pending_.factor;
    }
    ClearDrosteShape(&pending_);
  } else if (selectionChanged && current_.valid && dialog_ != nullptr) {
    // The preview's mask comes from the selection, so a changed selection needs a new mask even
    // though the shape is the same.
    PushDrosteToDialog(current_, true);
  }
  if (isCurrent) ShowDrosteStatus();
}

int CKluEditorTool_Droste::SetToolCursor() {
  if (handle_ == kDrosteNewShape) {
    // Fetched once and kept, as this runs for every cursor change; the destructor destroys it. The
    // system's size cursor is shared and is not destroyed.
    if (cursor_ == nullptr) cursor_ = theThemeManager.GetToolCursor(kDrosteCursorKind, 0);
    ::SetCursor(cursor_);
  } else {
    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
  }
  return 1;
}

// ---- Pointer ----

int CKluEditorTool_Droste::HitTestDroste(POINT client) const {
  if (!current_.valid || Mapping() == nullptr) return kDrosteNewShape;
  // Testing in view coordinates keeps the grab distance constant on screen: at a zoom of 25 %, 5
  // view pixels cover 20 image pixels.
  SKluDrosteShape inView = current_;
  inView.centre = ToView(current_.centre);
  inView.inner = ToView(current_.inner);
  inView.outer = ToView(current_.outer);
  inView.spiral = ToView(current_.spiral);
  return HitTestDrosteShape(inView, SKluToolStatePoint{static_cast<double>(client.x), static_cast<double>(client.y)});
}

void CKluEditorTool_Droste::DragDrosteStep(POINT client, bool final) {
  // The final call only removes the overlay. The release point is not evaluated, so the result is
  // the shape of the last move or key refresh, still held in drag_.
  if (final) {
    DropXor();
    return;
  }
  // Each step starts from the shape at the press and not from the previous step. Rounding
  // therefore does not add up, and letting go of Control or Shift brings back the unconstrained
  // shape.
  const SKluDrosteShape result =
      DragDrosteShape(press_, handle_, ToImage(LeftPressPoint().Resolve()), ToImage(client), control_, shift_);
  if (!result.valid) return;
  if (!DrosteShapesEqual(result, drag_)) {
    DropXor();
    drag_ = result;
    MakeXor();
  }
  if (dialog_ != nullptr) PushDrosteToDialog(result, false);
}

// For changes that come without a pointer movement, such as a modifier key: the step is repeated
// at the pointer's present position.
void CKluEditorTool_Droste::RefreshDroste() {
  if (View() == nullptr || !Dragging()) return;
  DragDrosteStep(PointerInClient(View()->GetSafeHwnd()), false);
}

void CKluEditorTool_Droste::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  if (Dragging()) {
    DragDrosteStep(*point, false);
    // The status text reads current_, which is invalid during a drag, so the dragged shape is lent
    // to it for one call. It has to be put back: if current_ already equalled drag_ at the
    // release, SetDrosteSettings would return early and make no overlay.
    const SKluDrosteShape committed = current_;
    current_ = drag_;
    ShowDrosteStatus();
    current_ = committed;
  } else if (const int handle = HitTestDroste(*point); handle != handle_) {
    handle_ = handle;
    RefreshCursor();
  }
  CKluEditorTool::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_Droste::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  if (View() == nullptr || !View()->Document().IsOpen()) return;
  // The order matters: the hit test needs current_ before it is cleared, and press_ has to copy it
  // first as the base for every drag step and for a cancel. While current_ is invalid the
  // committed overlay stays away.
  handle_ = HitTestDroste(*point);
  control_ = KeyHeld(VK_CONTROL);
  shift_ = KeyHeld(VK_SHIFT);
  View()->StartToolTimer();
  DropFloating(false);
  ClearDrosteShape(&drag_);
  press_ = current_;
  ClearDrosteShape(&current_);
  DragDrosteStep(*point, false);
}

void CKluEditorTool_Droste::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  if (Dragging() && View() != nullptr) {
    DragDrosteStep(*point, true);
    View()->StopToolTimer();
    control_ = shift_ = false;
    if (press_.valid && (!drag_.valid || DrosteShapesEqual(drag_, press_))) {
      // A click without movement keeps the shape there was, and is no step.
      current_ = press_;
      ClearDrosteShape(&drag_);
      MakeFloating();
    } else {
      const SIZE size = GetDrosteImageSize();
      // Reached without a dragged shape only when there was none at the press either, so a plain
      // click makes the default shape. Because current_ was cleared at the press,
      // SetDrosteSettings sees a difference and builds the overlay.
      const SKluDrosteShape shape = drag_.valid ? drag_ : DefaultDrosteShape(size.cx, size.cy);
      ClearDrosteShape(&drag_);
      SetDrosteSettings(shape);
      RecordDrosteStep();
      ShowDialogWith(current_, false);
      ShowDrosteStatus();
    }
    // The shape under the pointer may have changed, so the handle is found anew for the next
    // cursor choice.
    handle_ = HitTestDroste(*point);
  }
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
}

void CKluEditorTool_Droste::CancelDrosteDrag() {
  // press_ is a full copy, so angle and factor return with the points. If there was no shape at
  // the press it is invalid, and MakeFloating below then shows nothing. No undo step is recorded.
  current_ = press_;
  ClearDrosteShape(&drag_);
  if (View() != nullptr) View()->StopToolTimer();
  DropXor();
  MakeFloating();
  ClearLeftPressed();
  control_ = shift_ = false;
  if (dialog_ != nullptr && current_.valid) PushDrosteToDialog(current_, false);
}

// ---- Keys ----

int CKluEditorTool_Droste::OnKeyDown(unsigned key, unsigned, unsigned) {
  // Each press of Escape undoes one level: a running drag, then the selection, then the shape with
  // its window. With none of these the key is reported as unhandled.
  if (key == VK_ESCAPE) {
    if (Dragging()) {
      CancelDrosteDrag();
    } else if (View() != nullptr && View()->HasSelection()) {
      View()->Deselect();
    } else if (current_.valid) {
      if (dialog_ != nullptr) {
        ::SendMessageW(dialog_->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
      } else {
        CloseDrosteDialog(true);
      }
      return 1;
    } else {
      return 0;
    }
    ShowDrosteStatus();
    return 1;
  }
  if (Dragging() && DragsRadius(handle_)) {
    // Testing the stored flag ignores the key's auto-repeat, which would otherwise recompute the
    // same shape again and again.
    if (key == VK_CONTROL && !control_) {
      control_ = true;
      RefreshDroste();
      return 1;
    }
    if (key == VK_SHIFT && !shift_) {
      shift_ = true;
      RefreshDroste();
      return 1;
    }
  }
  return ArrowKey(key);
}

int CKluEditorTool_Droste::ArrowKey(unsigned key) {
  int dx = 0, dy = 0;
  switch (key) {
    case VK_LEFT: dx = -1; break;
    case VK_UP: dy = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_DOWN: dy = 1; break;
    default: return 0;
  }
  if (!current_.valid || Dragging()) return 0;
  const SKluDrosteShape moved = StepDrosteShape(current_, dx, dy, KeyHeld(VK_CONTROL), KeyHeld(VK_SHIFT));
  if (DrosteShapesEqual(moved, current_)) return 0;
  DropXor();
  SetDrosteSettings(moved);
  ShowDialogWith(current_, false);
  // No step is recorded here. A held arrow key repeats, and the flag leaves the recording to
  // OnKeyUp, so thirty repeats become one undo step.
  keyChanged_ = true;
  ShowDrosteStatus();
  return 1;
}

void CKluEditorTool_Droste::OnKeyUp(unsigned key, unsigned, unsigned) {
  // The release of any key ends the run. With Shift and Right held, letting go of Shift first
  // already records the step, and the later release of Right records another only if the arrow
  // moved the shape again in between.
  if (keyChanged_) {
    keyChanged_ = false;
    RecordDrosteStep();
    return;
  }
  if (!Dragging() || !DragsRadius(handle_)) return;
  if (key == VK_CONTROL && control_) {
    control_ = false;
    RefreshDroste();
  } else if (key == VK_SHIFT && shift_) {
    shift_ = false;
    RefreshDroste();
  }
}

// ---- The window ----

HIMAGE CKluEditorTool_Droste::BuildDrosteMask(HIMAGE alpha) const {
  if (View() == nullptr) return 0;
  CKluImageDocument& document = View()->Document();
  HIMAGE copied = 0;
  if (FAILED(document.CopyOutSelectionMask(&copied)) || copied == 0) return 0;
  KimImageRef mask(copied);
  KimInitAlphaPalette(mask.Get());
  if (!View()->HasSelection()) {
    const int height = KIMHeight(mask.Get()), width = KIMWidth(mask.Get());
    for (int y = 0; y < height; ++y) {
      BYTE* row = KIMGetBits(mask.Get()) + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(mask.Get());
      std::fill(row, row + width, BYTE{255});
    }
  }
  if (alpha != 0) MultiplyMask(mask.Get(), alpha);
  return mask.Detach();
}

HRESULT CKluEditorTool_Droste::OpenDrosteDialog() {
  if (dialog_ != nullptr) return S_OK;
  retired_.reset();
  if (View() == nullptr) return E_UNEXPECTED;
  HIMAGE picture = 0;
  if (const HRESULT status = View()->Document().CopyOutBackground(&picture); FAILED(status)) return status;
  KimImageRef current(picture);
  KimImageRef mask(BuildDrosteMask(KIMGetImageTransparentImageEx(current.Get())));
  if (!mask) return E_OUTOFMEMORY;
  dialog_ = std::make_unique<CDlgEditorDrosteTool>(View(), this, current.Get(), mask.Get());
  if (!dialog_->Create(CDlgEditorDrosteTool::kTemplate, View())) {
    // The pointer doubles as the sign that the window is open, so it must not remain set after a
    // failed creation.
    dialog_.reset();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void CKluEditorTool_Droste::ShowDialogWith(const SKluDrosteShape& shape, bool newMask) {
  if (dialog_ == nullptr && FAILED(OpenDrosteDialog())) return;
  dialog_->ShowWindow(SW_SHOWNOACTIVATE);
  PushDrosteToDialog(shape, newMask);
}

void CKluEditorTool_Droste::PushDrosteToDialog(const SKluDrosteShape& shape, bool newMask) {
  if (dialog_ == nullptr) return;
  // Copying the picture and building a mask is costly, so it is done only on request and not at
  // every drag step. If it fails, SetMask is not called, but the shape is still passed on.
  if (newMask && View() != nullptr) {
    HIMAGE picture = 0;
    if (SUCCEEDED(View()->Document().CopyOutBackground(&picture)) && picture != 0) {
      KimImageRef current(picture);
      KimImageRef mask(BuildDrosteMask(KIMGetImageTransparentImageEx(current.Get())));
      if (mask) dialog_->SetMask(mask.Get());
    }
  }
  dialog_->SetFromTool(shape, Normalised(shape), newMask);
}

// The reverse of Normalised: (0.25, 0.5) in a 4000 x 3000 picture becomes (1000, 1500). Nothing is
// sent back to the window and no undo step is recorded; RecordDrosteStep is a separate call.
void CKluEditorTool_Droste::SetDrosteFromDialog(const SKluDrosteShape& normalised) {
  SKluDrosteShape pixels = normalised;
  const SIZE size = GetDrosteImageSize();
  if (pixels.valid) {
    for (SKluToolStatePoint* p : {&pixels.centre, &pixels.inner, &pixels.outer, &pixels.spiral}) {
      p->x *= size.cx;
      p->y *= size.cy;
    }
  }
  if (DrosteShapesEqual(pixels, current_)) return;
  DropFloating(true);
  current_ = pixels;
  MakeFloating();
  ShowDrosteStatus();
}

HRESULT CKluEditorTool_Droste::ApplyDroste() {
  if (View() == nullptr || !EffectUsable(current_)) return S_FALSE;
  CKluImageDocument& document = View()->Document();
  HIMAGE picture = 0;
  if (const HRESULT status = document.CopyOutBackground(&picture); FAILED(status)) return status;
  KimImageRef current(picture);
  KimImageRef mask(BuildDrosteMask(KIMGetImageTransparentImageEx(current.Get())));
  if (!mask) return E_OUTOFMEMORY;
  const KimDrosteSettings settings = EffectSettings(current_);
  KimImageRef result(KIMCreateImageFrom(current.Get(), 0));
  if (!result) return E_OUTOFMEMORY;
  // The effect writes transparency too, so the result needs a plane even when the source picture
  // has none.
  if (KIMGetImageTransparentImageEx(result.Get()) == 0) {
    KimImageRef plane(NewAlphaPlane(result.Get()));
    if (!plane) return E_OUTOFMEMORY;
    KimInitAlphaPalette(plane.Get());
    if (!KIMSetImageTransparentEx(result.Get(), plane.Get())) return E_OUTOFMEMORY;
    // From here the result owns the plane. Without the detach it would be released twice; on the
    // failure path above it is still released by its own reference.
    plane.Detach();
  }
  // With a window open the effect runs through it, which gives the progress display; otherwise it
  // is computed directly without progress.
  if (dialog_ != nullptr) {
    dialog_->RunDroste(current.Get(), result.Get(), mask.Get(), settings);
  } else {
    HIMAGE target = result.Get();
    KimDroste(current.Get(), target, mask.Get(), settings, nullptr, nullptr);
  }
  mask.Reset();
  current.Reset();

  document.BeginUpdate();
  SetLayerOpacityOption(100);
  SetLayerBlendModeOption(0);
  CKluImageDocument::EditTransaction* edit = nullptr;
  HRESULT status = document.BeginEdit(&edit, KluChange_Image | KluChange_ToolState);
  if (SUCCEEDED(status)) {
    status = document.ReplaceImage(edit, result.Get(), false);
    if (SUCCEEDED(status)) {
      DropFloating(true);
      // Cleared before the commit, so the finished step carries no shape: the effect and the
      // disappearance of the ring form one undo step.
      ClearDrosteShape(&current_);
      status = document.CommitEdit(&edit, kEffectStep);
    }
    // A transaction still open after a failure is aborted here. EndUpdate below runs on both
    // paths, matching BeginUpdate.
    if (edit != nullptr) document.AbortEdit(&edit);
  }
  document.EndUpdate();
  return status;
}

void CKluEditorTool_Droste::CloseDrosteDialog(bool recordStep) {
  if (dialog_ != nullptr) {
    // The window may be closing from its own handler: it is destroyed now and deleted once
    // that handler has returned.
    if (dialog_->GetSafeHwnd() != nullptr) dialog_->DestroyWindow();
    retired_ = std::move(dialog_);
  }
  // Only the removal of an existing shape can become an undo step; closing without a shape records
  // nothing, whatever the argument says.
  if (current_.valid) {
    DropFloating(true);
    ClearDrosteShape(&current_);
    if (recordStep) RecordDrosteStep();
  }
  ShowDrosteStatus();
}
