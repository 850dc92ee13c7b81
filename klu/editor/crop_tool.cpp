// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool: hit tests of the rectangle's edges and corners, the drag steps that make,
// move and resize it (keeping a ratio where the behaviour asks for one), the arrow keys, the
// two overlays (the committed rectangle with the outside darkened, and the dragged one by
// XOR), the tool-state steps and the apply command.
#include "klu/editor/crop_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kba/image_crop.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Lets the user draw, move and resize a crop rectangle over the image and cuts the image down to
// it. crop_ is the committed rectangle in image pixels, drag_ the one under the pointer, and
// press_ the copy of crop_ taken when the button goes down. A press picks the kind of drag from
// handle_, moves run through DragStep into drag_, and the release commits drag_ to crop_ and
// records an undo step. Two overlays read crop_ and drag_ when they draw, so they are replaced
// whenever these change. The view's methods at the end route the commands and carry the rectangle
// through the undo records.
constexpr unsigned kCropStateStep = 31574, kCropStep = 31573, kCannotCrop = 30443;
constexpr int kCropCursorKind = 4;
// In client pixels to either side: an edge at 200 is caught from 197 to 203, whatever the zoom.
constexpr int kHandleReach = 3;
constexpr int kFrameStyle = 2;
// Where the crop rectangle travels in the tool state of every undo step.
constexpr size_t kGeometryFirst = 0;
const wchar_t kRebarKey[] = L"Rebars\\EditorRebar";
const wchar_t kGuideValue[] = L"CropMarkType";

// Half away from zero.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// GetKeyState sets the high bit while the key is down, which makes its SHORT negative.
bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

int DarkenAlpha() {
  const CKluCoordinator* options = GetCoordinator();
  // On a scale of 255: the fallback of 128 darkens by about half.
  return options != nullptr ? options->GetEditorCropDarkenAlpha() : 128;
}

// One side of a ratio rectangle dragged by an edge: the new extent along the dragged axis
// follows the pointer, the other axis is centred on its old centre and kept within the image;
// when the image cut it, the dragged extent is derived back from the cut one.
void RatioEdge(int& lead, int& trail, int& across0, int& across1, int pointer, bool dragLead, int along, int acrossRatio,
               int limit) {
  // Measured from the edge that is not dragged; negative once the pointer has passed that edge.
  const int extent = dragLead ? trail - pointer : pointer - lead;
  if (dragLead) {
    lead = pointer;
  } else {
    trail = pointer;
  }
  // With 3:2 and the bottom edge dragged to a height of 200, w is 3 * 200 / 2 = 300; columns 100
  // to 200 then become 0 to 300 around the same centre. Both ratio parts have to be above zero, as
  // each serves as a divisor here or below.
  const int w = RoundHalfAway(static_cast<double>(acrossRatio) * extent / along);
  across0 = (across0 + across1 - w) / 2;
  across1 = across0 + w;
  // A negative extent gives a negative w and so reversed ends.
  if (across1 < across0) std::swap(across0, across1);
  // First shifts the span into the image at its full length, then cuts what still does not fit.
  if (across0 < 0) {
    across1 -= across0;
    across0 = 0;
  }
  if (across1 > limit) {
    across0 = std::max(0, across0 - (across1 - limit));
    across1 = limit;
  }
  if (std::abs(across1 - across0) == std::abs(w)) return;
  // In the example above, an image 250 wide cuts the width from 300 to 250, and the height follows
  // back to 250 * 2 / 3, rounded to 167, so the ratio holds.
  const int c = RoundHalfAway(static_cast<double>(std::abs(across1 - across0)) * along / acrossRatio);
  const bool fromTrail = dragLead ? extent >= 1 : extent <= 0;
  if (fromTrail) {
    lead = trail - c;
  } else {
    trail = lead + c;
  }
}

}  // namespace

// Drops the pointer perpendicularly onto the line through the anchor with the slope ry : rx, in
// the quadrant the pointer lies in. Neither rx nor ry may be zero, since both are divided by.
POINT RatioCorner(POINT anchor, int rx, int ry, POINT pointer, const RECT& bounds) {
  const double dx = anchor.x < pointer.x ? -rx : rx, dy = anchor.y < pointer.y ? -ry : ry;
  // From anchor 0, 0 at 3:2 with the pointer at 100, 100: dx is -3, dy is -2, t is -500 / 13, and
  // the point rounds to 115, 77. The signs of dx and t cancel out.
  const double t = ((pointer.x - anchor.x) * dx + (pointer.y - anchor.y) * dy) / (dx * dx + dy * dy);
  POINT p{RoundHalfAway(anchor.x + t * dx), RoundHalfAway(anchor.y + t * dy)};
  const auto yOf = [&](int x) { return RoundHalfAway(anchor.y + (x - anchor.x) * dy / dx); };
  const auto xOf = [&](int y) { return RoundHalfAway(anchor.x + (y - anchor.y) * dx / dy); };
  // Rounding each coordinate alone can leave the line, so one is worked out again from the other:
  // 77 * 3 / 2 gives 116, and the result is 116, 77.
  if (dy < dx) {
    p.y = yOf(p.x);
  } else {
    p.x = xOf(p.y);
  }
  // A point beyond a bound is put on it, and its other coordinate is taken from the line again, so
  // the ratio survives the clamp.
  if (p.x < bounds.left) p = POINT{bounds.left, yOf(bounds.left)};
  if (p.x > bounds.right) p = POINT{bounds.right, yOf(bounds.right)};
  if (p.y < bounds.top) p = POINT{xOf(bounds.top), bounds.top};
  if (p.y > bounds.bottom) p = POINT{xOf(bounds.bottom), bounds.bottom};
  return p;
}

// ---- The overlays ----

class CKluEditorTool_Crop::IroCropFloating : public IroBase {
 public:
  IroCropFloating(CKluEditorTool_Crop* tool, IrViewRenderer* renderer, bool guides)
      : IroBase(renderer, kIroKindFrame | kIroReportsBounds), tool_(tool), guides_(guides) {}
  HRESULT GetBounds(RECT* out) override {
    // The bounds are the whole image, not the crop, because the darkening covers what lies outside
    // the rectangle.
    if (!tool_->crop_.valid || tool_->View() == nullptr) return S_FALSE;
    *out = tool_->View()->GetImageRectInclusive(tool_->ImageSize(), nullptr);
    return S_OK;
  }
  HRESULT Draw(IrDrawContext* context, const RECT* rects, int count) override {
    RECT crop{};
    if (!tool_->ToClient(tool_->crop_, &crop)) return S_OK;
    if (tool_->shade_) {
      const RECT image = tool_->View()->GetImageRectInclusive(tool_->ImageSize(), nullptr);
      const float opacity = static_cast<float>(DarkenAlpha()) / 255.0f;
      // The renderer's rectangles and the image's, like the crop's, include their edges.
      for (int i = 0; i < count; ++i) {
        const RECT r{std::max(rects[i].left, image.left), std::max(rects[i].top, image.top),
                     std::min(rects[i].right, image.right), std::min(rects[i].bottom, image.bottom)};
        // With inclusive edges, equal left and right still mean one column, so only a smaller
        // right is empty.
        if (r.right < r.left || r.bottom < r.top) continue;
        const auto fill = [&](LONG l, LONG t, LONG rr, LONG b) {
          // Turns inclusive edges into a width and height, and drops a band that turned out empty.
          if (rr >= l && b >= t) context->FillRectAlpha(l, t, rr - l + 1, b - t + 1, 0, opacity);
        };
        // Four bands surround the crop: left and right at full height, then above and below
        // between the crop's columns. They must not overlap, or the shared pixels would be
        // darkened twice. With a repaint from 0 to 99 and a crop from 20 to 59, the side bands are
        // 0 to 19 and 60 to 99.
        fill(r.left, r.top, std::min(r.right, crop.left - 1), r.bottom);
        fill(std::max(r.left, crop.right + 1), r.top, r.right, r.bottom);
        const LONG l = std::max(r.left, crop.left), rr = std::min(r.right, crop.right);
        fill(l, r.top, rr, std::min(r.bottom, crop.top - 1));
        fill(l, std::max(r.top, crop.bottom + 1), rr, r.bottom);
      }
    }
    if (guides_) tool_->DrawFrame(context, crop);
    return S_OK;
  }

 private:
  CKluEditorTool_Crop* const tool_;
  const bool guides_;
};

class CKluEditorTool_Crop::IroCropXor : public IroBase {
 public:
  IroCropXor(CKluEditorTool_Crop* tool, IrViewRenderer* renderer)
      : IroBase(renderer, kIroKindFloating | kIroReportsBounds), tool_(tool) {}
  HRESULT GetBounds(RECT* out) override {
    // Covers just the dragged rectangle, and reports no bounds while there is none.
    if (!tool_->drag_.valid || !tool_->ToClient(tool_->drag_, out)) return S_FALSE;
    return S_OK;
  }
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    RECT r{};
    if (tool_->drag_.valid && tool_->ToClient(tool_->drag_, &r)) tool_->DrawFrame(context, r);
    return S_OK;
  }

 private:
  CKluEditorTool_Crop* const tool_;
};

void CKluEditorTool_Crop::DrawFrame(IrDrawContext* context, const RECT& client) const {
  const float left = static_cast<float>(std::min(client.left, client.right));
  const float top = static_cast<float>(std::min(client.top, client.bottom));
  const float right = static_cast<float>(std::max(client.left, client.right));
  const float bottom = static_cast<float>(std::max(client.top, client.bottom));
  const float w = right - left, h = bottom - top;
  // Adding a half and cutting off rounds to the nearest pixel for coordinates from zero up.
  const auto px = [](float v) { return static_cast<int>(static_cast<double>(v) + 0.5); };
  context->SetStyle(kFrameStyle);
  context->DrawRectangle(px(left), px(top), px(right), px(bottom));
  // Kind 0 is the bare frame. The others add a small cross in the middle, spanning 47 to 53
  // percent of each side.
  if (guideKind_ == 0) return;
  context->DrawLine(px(left + 0.47f * w), px(top + 0.47f * h), px(left + 0.53f * w), px(top + 0.53f * h));
  context->DrawLine(px(left + 0.53f * w), px(top + 0.47f * h), px(left + 0.47f * w), px(top + 0.53f * h));
  // A larger kind can come from the settings, which are read with a range up to 255; it gets the
  // frame and the cross alone.
  if (guideKind_ > 2) return;
  // Kind 1 divides by the golden ratio, kind 2 into thirds: a frame 300 wide has its thirds at 100
  // and 200. The lines stop 5 percent short of the frame.
  const float f[2] = {guideKind_ == 1 ? 0.618034f : 0.6666667f, guideKind_ == 1 ? 0.381966f : 0.3333333f};
  for (const float k : f) {
    context->DrawLine(px(left + 0.05f * w), px(top + k * h), px(right - 0.05f * w), px(top + k * h));
    context->DrawLine(px(left + k * w), px(top + 0.05f * h), px(left + k * w), px(bottom - 0.05f * h));
  }
}

// ---- The tool ----

CKluEditorTool_Crop::CKluEditorTool_Crop() {
  // The guide kind outlives the tool: the destructor writes it back to the same value.
  guideKind_ = KbaLoadRegIntW(kRebarKey, kGuideValue, 0, 0, 255, 0);
}

CKluEditorTool_Crop::~CKluEditorTool_Crop() {
  KbaSaveRegIntW(kRebarKey, kGuideValue, guideKind_, 0);
  ReleaseOverlays();
  if (cropCursor_ != nullptr) ::DestroyCursor(cropCursor_);
}

int CKluEditorTool_Crop::ReleaseOverlays() {
  // Clears xor_ and floating_ before the base class does its part, so neither is left pointing at
  // a released overlay.
  DropXor();
  DropFloating(false);
  return CKluEditorTool::ReleaseOverlays();
}

SIZE CKluEditorTool_Crop::ImageSize() const { return View() != nullptr ? View()->DocumentSize() : SIZE{}; }

bool CKluEditorTool_Crop::ToClient(const SKluCropRect& rect, RECT* out) const {
  if (!rect.valid || Mapping() == nullptr) return false;
  RECT first{}, last{};
  Mapping()->ImagePixelToClientRect(rect.x, rect.y, 1, &first);
  // The last pixel is x + width - 1: with x 10 and width 5, pixels 10 to 14 are covered. Taking
  // its right and bottom edge includes the whole pixel when zoomed in.
  Mapping()->ImagePixelToClientRect(rect.x + rect.width - 1, rect.y + rect.height - 1, 1, &last);
  if (first.left < 0 && first.right < 0) return false;
  *out = RECT{first.left, first.top, last.right, last.bottom};
  return true;
}

// Serves the drags that set edges, NewRect and ResizedRect: two such points 10 apart span 10
// pixels, with no 1 to add.
POINT CKluEditorTool_Crop::ToBoundary(POINT client) const {
  POINT p{};
  if (Mapping() != nullptr) Mapping()->ClientToImage(client, 1, 0, &p);
  return p;
}

// Serves MovedRect, where just the difference between two points counts.
POINT CKluEditorTool_Crop::ToPixel(POINT client) const {
  POINT p{};
  if (Mapping() != nullptr) Mapping()->ClientToImage(client, 0, 0, &p);
  return p;
}

void CKluEditorTool_Crop::MakeFloating(bool guides) {
  // Any earlier overlay goes first, so calling this again is how a change of shading or guides
  // reaches the screen.
  DropFloating(false);
  if (!crop_.valid || OverlayHost() == nullptr) return;
  floating_ = new IroCropFloating(this, OverlayHost(), guides);
  floating_->Show();
  // The darkening reaches over the whole image, so the whole view is repainted, without erasing
  // its background.
  if (View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

void CKluEditorTool_Crop::DropFloating(bool repaint) {
  if (floating_ == nullptr) return;
  ReleaseOverlay(floating_);
  floating_ = nullptr;
  // Callers pass false when a new overlay follows at once or the tool is going away.
  if (repaint && View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

void CKluEditorTool_Crop::DropXor() {
  if (xor_ != nullptr) ReleaseOverlay(xor_);
  xor_ = nullptr;
}

// Records no undo step; the callers do so where one is due.
void CKluEditorTool_Crop::SetCropRect(const SKluCropRect& rect) {
  const bool had = floating_ != nullptr;
  // Set before MakeFloating, which makes no overlay for an invalid crop_.
  crop_ = rect;
  DropFloating(had);
  if (crop_.valid) MakeFloating(true);
  // Paints at once instead of waiting for the next paint message.
  if (View() != nullptr) ::UpdateWindow(View()->GetSafeHwnd());
}

void CKluEditorTool_Crop::SetDragRect(const SKluCropRect& rect) {
  // A pointer that moved without changing the rectangle causes no redraw.
  if (rect == drag_) return;
  // The overlay reads drag_ for its bounds and its drawing, so the old one is dropped before drag_
  // changes.
  DropXor();
  drag_ = rect;
  if (drag_.valid && OverlayHost() != nullptr) {
    xor_ = new IroCropXor(this, OverlayHost());
    xor_->Show();
  }
}

// The RECT includes its right and bottom: x 10 and width 100 give 10 to 109. Without a rectangle
// it is all zero and the answer is 0.
int CKluEditorTool_Crop::GetCropRect(RECT* out) const {
  *out = crop_.valid ? RECT{crop_.x, crop_.y, crop_.x + crop_.width - 1, crop_.y + crop_.height - 1} : RECT{};
  return crop_.valid;
}

void CKluEditorTool_Crop::RecordStep() {
  // SaveToSnapshot reads crop_, so callers change the rectangle before they record.
  if (Document() != nullptr && Document()->IsOpen()) Document()->RecordToolStep(kCropStateStep, -1);
}

void CKluEditorTool_Crop::ShowRectSize(const SKluCropRect& rect) {
  ShowShapeSize(rect.valid, rect.x, rect.y, rect.width, rect.height, 0);
}

// Without a rectangle nothing is recorded, even if a step was asked for. Callers pass false for
// recordStep when the rectangle goes because the image changed.
void CKluEditorTool_Crop::ClearCropRect(bool recordStep, bool repaint) {
  if (!crop_.valid) return;
  DropFloating(repaint);
  crop_ = SKluCropRect{};
  if (recordStep) RecordStep();
}

SKluCropRect CKluEditorTool_Crop::BehaviourRect() const {
  const SIZE image = ImageSize();
  // The modes not handled below, and a ratio with a part of zero or less, keep the whole image.
  SKluCropRect r{1, 0, 0, image.cx, image.cy};
  if (mode_ == kFixedRatio && ratioX_ > 0 && ratioY_ > 0) {
    // The largest rectangle of the ratio from the top left corner. For 4:3 in 1920 by 1080, the
    // corner first lands at 1747, 1310, then the bottom bound brings it to 1440, 1080.
    const POINT p = RatioCorner(POINT{0, 0}, ratioX_, ratioY_, POINT{image.cx, image.cy},
                                RECT{0, 0, image.cx, image.cy});
    r.width = p.x;
    r.height = p.y;
  } else if (mode_ == kFixedSize) {
    // In this mode ratioX_ and ratioY_ hold a width and a height, cut to the image.
    r.width = std::min<int>(ratioX_, image.cx);
    r.height = std::min<int>(ratioY_, image.cy);
  }
  // Centres the rectangle, with an odd gap rounded up: 1920 - 1440 gives x 240, and a gap of 5
  // gives 3.
  r.x = r.width < image.cx ? static_cast<int>((image.cx - r.width) * 0.5 + 0.5) : 0;
  r.y = r.height < image.cy ? static_cast<int>((image.cy - r.height) * 0.5 + 0.5) : 0;
  r.valid = r.width != 0 && r.height != 0;
  return r;
}

void CKluEditorTool_Crop::ResetCropRect() {
  SetCropRect(BehaviourRect());
  ShowRectSize(crop_);
  RecordStep();
}

void CKluEditorTool_Crop::SetGuideKind(int kind) {
  guideKind_ = kind;
  if (xor_ != nullptr) {
    const SKluCropRect drag = drag_;
    // SetDragRect ignores an equal rectangle, so drag_ is emptied first to have the overlay built
    // anew with the new guides.
    drag_ = SKluCropRect{};
    SetDragRect(drag);
  }
  // During a drag the committed rectangle is shown without its frame, and MakeFloating(true) would
  // bring the frame back.
  if (floating_ != nullptr && !IsDragging()) MakeFloating(true);
}

void CKluEditorTool_Crop::SetShade(int on) {
  if ((on != 0) == (shade_ != 0)) return;
  shade_ = on != 0;
  if (crop_.valid && floating_ != nullptr) MakeFloating(true);
}

// Leaves the present rectangle alone; the values take effect with the next drag, resizing key or
// ResetCropRect.
void CKluEditorTool_Crop::SetBehaviour(int mode, int x, int y) {
  mode_ = mode;
  ratioX_ = x;
  ratioY_ = y;
}

void CKluEditorTool_Crop::GetBehaviour(int* mode, int* x, int* y) const {
  *mode = mode_;
  *x = ratioX_;
  *y = ratioY_;
}

void CKluEditorTool_Crop::SaveToSnapshot(SKluToolState& record) const {
  // The order of these five slots has to match RestoreFromSnapshot.
  record.geometry[kGeometryFirst] = crop_.valid;
  record.geometry[kGeometryFirst + 1] = crop_.x;
  record.geometry[kGeometryFirst + 2] = crop_.y;
  record.geometry[kGeometryFirst + 3] = crop_.width;
  record.geometry[kGeometryFirst + 4] = crop_.height;
}

void CKluEditorTool_Crop::RestoreFromSnapshot(const SKluToolState& record, bool isCurrentTool) {
  // Set directly rather than through SetCropRect, so that a tool not in use gets its rectangle
  // back without an overlay appearing.
  crop_ = SKluCropRect{record.geometry[kGeometryFirst], record.geometry[kGeometryFirst + 1],
                       record.geometry[kGeometryFirst + 2], record.geometry[kGeometryFirst + 3],
                       record.geometry[kGeometryFirst + 4]};
  DropFloating(true);
  if (isCurrentTool && crop_.valid) MakeFloating(true);
}

// ---- Tool life ----

void CKluEditorTool_Crop::Activate() {
  CKluEditorTool::Activate();
  // Done once, at the first activation.
  if (!presetsReady_) InitPresets();
  // Deactivate removes the overlays but keeps crop_, so the rectangle is back when the tool is
  // chosen again.
  if (crop_.valid) MakeFloating(true);
  DropXor();
  ShowRectSize(crop_);
}

void CKluEditorTool_Crop::Deactivate() {
  DropXor();
  DropFloating(true);
  ShowShapeSize(0, 0, 0, 0, 0, 1);
}

void CKluEditorTool_Crop::OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) {
  // A rectangle measured in the old image need not fit one of another size. An undo is left out
  // because RestoreFromSnapshot supplies the rectangle that belongs to the restored step.
  if (sizeChanged && (changeFlags & kKluChangeFromUndo) == 0) ClearCropRect(false, true);
  if (isCurrent) ShowRectSize(crop_);
}

int CKluEditorTool_Crop::SetToolCursor() {
  // Indexed by handle_, so the entries have to stay in the order of the handle constants. kOutside
  // is dealt with before the table is read.
  static const LPCWSTR kCursors[] = {nullptr,     IDC_SIZEALL,  IDC_SIZENS,   IDC_SIZENS,   IDC_SIZEWE,
                                     IDC_SIZEWE,  IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENESW, IDC_SIZENWSE};
  if (handle_ == kOutside) {
    // Fetched on first use and kept; the destructor destroys it.
    if (cropCursor_ == nullptr) cropCursor_ = theThemeManager.GetToolCursor(kCropCursorKind, 0);
    ::SetCursor(cropCursor_);
  } else {
    ::SetCursor(::LoadCursorW(nullptr, kCursors[handle_]));
  }
  return 1;
}

// ---- Pointer ----

int CKluEditorTool_Crop::HitTest(POINT p) const {
  RECT r{};
  if (!ToClient(crop_, &r)) return kOutside;
  const auto near = [](LONG a, LONG b) { return std::abs(a - b) <= kHandleReach; };
  // A rectangle of fixed size has no handles and can only be moved.
  if (mode_ != kFixedSize) {
    // Corners come before edges, since a point near a corner is near two edges as well.
    if (near(p.x, r.left) && near(p.y, r.top)) return kTopLeft;
    if (near(p.x, r.right) && near(p.y, r.top)) return kTopRight;
    if (near(p.x, r.left) && near(p.y, r.bottom)) return kBottomLeft;
    if (near(p.x, r.right) && near(p.y, r.bottom)) return kBottomRight;
    const bool rows = p.y >= r.top && p.y <= r.bottom, columns = p.x >= r.left && p.x <= r.right;
    if (near(p.x, r.left) && rows) return kLeft;
    if (near(p.x, r.right) && rows) return kRight;
    if (near(p.y, r.top) && columns) return kTop;
    if (near(p.y, r.bottom) && columns) return kBottom;
  }
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom ? kInside : kOutside;
}

// Takes right and bottom as exclusive and the sides in either order. From -10 to 50, x becomes 0
// and the width 60 - 10 = 50; in an image 40 wide it is then cut to 40. A rectangle with nothing
// left comes back all zero, so two empty ones compare equal.
SKluCropRect CKluEditorTool_Crop::Clipped(int left, int top, int right, int bottom) const {
  const SIZE image = ImageSize();
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  SKluCropRect r{0, std::max(left, 0), std::max(top, 0), right - left, bottom - top};
  if (left < 0) r.width += left;
  if (top < 0) r.height += top;
  r.width = std::min<int>(r.width, image.cx - r.x);
  r.height = std::min<int>(r.height, image.cy - r.y);
  r.valid = r.width > 0 && r.height > 0;
  if (!r.valid) r = SKluCropRect{};
  return r;
}

SKluCropRect CKluEditorTool_Crop::NewRect(POINT client) {
  const SIZE image = ImageSize();
  POINT s = ToBoundary(LeftPressPoint().Resolve());
  const POINT c = ToBoundary(client);
  // The top left corner follows the pointer and the press point plays no part, so a plain click
  // already places a rectangle. Near the border it is pushed back inside: width 640 at x 300 in an
  // image 800 wide moves to 160.
  if (mode_ == kFixedSize) {
    SKluCropRect r{1, std::max<int>(0, c.x), std::max<int>(0, c.y), std::min<int>(ratioX_, image.cx),
                   std::min<int>(ratioY_, image.cy)};
    if (r.x + r.width > image.cx) r.x = image.cx - r.width;
    if (r.y + r.height > image.cy) r.y = image.cy - r.height;
    r.valid = r.width != 0 && r.height != 0;
    return r;
  }
  const bool ratio = (mode_ == kFixedRatio || mode_ == kImageRatio) && ratioX_ > 0 && ratioY_ > 0;
  if (ratio) {
    // The orientation follows the drag, on the option bar too.
    const int dx = std::abs(c.x - s.x), dy = std::abs(c.y - s.y);
    // A drag 50 across and 120 down turns 3:2 into 2:3. The members are swapped too, so the new
    // orientation stays for later drags.
    if ((dx > dy && ratioY_ > ratioX_) || (dy > dx && ratioX_ > ratioY_)) {
      int mode = mode_, x = ratioX_, y = ratioY_;
      SwapBarValues(&mode, &x, &y);
      std::swap(ratioX_, ratioY_);
    }
  }
  POINT e = c;
  // Ctrl lifts the ratio for as long as it is held. Snapping belongs to the free case, because a
  // snapped corner would leave the ratio line.
  if (ratio && !KeyHeld(VK_CONTROL)) {
    e = RatioCorner(s, ratioX_, ratioY_, c, RECT{0, 0, image.cx, image.cy});
  } else if (IsSnapActive()) {
    // Both corners snap to the image's corners near them.
    const int q = 2 * (c.x < s.x ? 1 : 0) + (c.y < s.y ? 1 : 0);
    // Above, q numbers the corner at the press point: 0 top left, 1 bottom left, 2 top right, 3
    // bottom right. The pointer is at the opposite corner, 3 - q, and each of the two snaps on its
    // own.
    POINT snapped{};
    if (FindCornerNear(s, q, &snapped)) s = snapped;
    if (FindCornerNear(c, 3 - q, &snapped)) e = snapped;
  }
  const SKluCropRect r{0, std::min(s.x, e.x), std::min(s.y, e.y), std::abs(e.x - s.x), std::abs(e.y - s.y)};
  // A click without movement or snapping gives zero size and so an invalid rectangle, which on
  // release takes the place of the committed one and removes it.
  return r.width != 0 && r.height != 0 ? SKluCropRect{1, r.x, r.y, r.width, r.height} : SKluCropRect{};
}

SKluCropRect CKluEditorTool_Crop::MovedRect(POINT client) const {
  const SIZE image = ImageSize();
  const POINT s = ToPixel(LeftPressPoint().Resolve()), p = ToPixel(client);
  // Starts from the rectangle at the press and adds the whole distance, so clamping at a border
  // does not build up from move to move.
  SKluCropRect r = press_;
  r.x = std::max<int>(0, r.x + p.x - s.x);
  r.y = std::max<int>(0, r.y + p.y - s.y);
  // The size is kept and the position gives way; the rectangle stops at the image's edge.
  r.x = std::min<int>(r.x, image.cx - r.width);
  r.y = std::min<int>(r.y, image.cy - r.height);
  return r;
}

POINT CKluEditorTool_Crop::SnappedResizePoint(POINT p, bool keepRatio) const {
  if (!IsSnapActive()) return p;
  POINT snapped{};
  switch (handle_) {
    // A dragged side meets an image edge that runs along it: a horizontal search finds the
    // edge across the top and bottom sides, a vertical one across the left and right sides.
    case kTop:
    case kBottom:
      if (FindEdgeNear(p, 0, &snapped)) p.y = snapped.y;
      break;
    case kLeft:
    case kRight:
      if (FindEdgeNear(p, 1, &snapped)) p.x = snapped.x;
      break;
    default: {
      // A corner meets the corner of edges running into the rectangle.
      const int quadrant = handle_ == kTopLeft ? 0 : handle_ == kBottomLeft ? 1 : handle_ == kTopRight ? 2 : 3;
      // With the ratio kept the corner is not snapped, as RatioCorner would move it off the found
      // point again.
      if (!keepRatio && FindCornerNear(p, quadrant, &snapped)) p = snapped;
      break;
    }
  }
  return p;
}

SKluCropRect CKluEditorTool_Crop::ResizedRect(POINT client) const {
  const SIZE image = ImageSize();
  // Right and bottom are exclusive here, as Clipped expects them.
  int left = press_.x, top = press_.y, right = press_.x + press_.width, bottom = press_.y + press_.height;
  // The inequality makes Ctrl a toggle: it frees the two ratio modes and holds the ratio in the
  // others.
  const bool keep = ((mode_ == kFixedRatio || mode_ == kImageRatio) != KeyHeld(VK_CONTROL)) && ratioX_ > 0 &&
                    ratioY_ > 0;
  const POINT p = SnappedResizePoint(ToBoundary(client), keep);
  // Relies on the corner handles being numbered from kTopLeft upwards, after the edges.
  const bool corner = handle_ >= kTopLeft;
  const bool dragsLeft = handle_ == kLeft || handle_ == kTopLeft || handle_ == kBottomLeft;
  const bool dragsRight = handle_ == kRight || handle_ == kTopRight || handle_ == kBottomRight;
  const bool dragsTop = handle_ == kTop || handle_ == kTopLeft || handle_ == kTopRight;
  const bool dragsBottom = handle_ == kBottom || handle_ == kBottomLeft || handle_ == kBottomRight;
  if (!keep) {
    if (dragsLeft) left = p.x;
    if (dragsRight) right = p.x;
    if (dragsTop) top = p.y;
    if (dragsBottom) bottom = p.y;
  } else if (corner) {
    // The corner opposite the dragged one stays where it is.
    const POINT anchor{dragsLeft ? right : left, dragsTop ? bottom : top};
    // Outside the fixed ratio mode, a corner keeps the proportions the rectangle had at the press.
    const int rx = mode_ == kFixedRatio ? ratioX_ : press_.width, ry = mode_ == kFixedRatio ? ratioY_ : press_.height;
    const POINT q = RatioCorner(anchor, rx, ry, p, RECT{0, 0, image.cx, image.cy});
    (dragsLeft ? left : right) = q.x;
    (dragsTop ? top : bottom) = q.y;
  } else if (dragsTop || dragsBottom) {
    RatioEdge(top, bottom, left, right, p.y, dragsTop, ratioY_, ratioX_, image.cx);
  } else {
    RatioEdge(left, right, top, bottom, p.x, dragsLeft, ratioX_, ratioY_, image.cy);
  }
  // A side dragged past its opposite arrives reversed, and Clipped puts the two in order.
  return Clipped(left, top, right, bottom);
}

SKluCropRect CKluEditorTool_Crop::DragStep(POINT client) {
  // OnMouseMove does not hit-test during a drag, so handle_ keeps its value and one drag stays of
  // one kind.
  if (handle_ == kOutside) return NewRect(client);
  if (handle_ == kInside) return MovedRect(client);
  return ResizedRect(client);
}

void CKluEditorTool_Crop::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  if (IsDragging()) {
    SetDragRect(DragStep(*point));
    ShowRectSize(drag_);
  } else if (const int handle = HitTest(*point); handle != handle_) {
    handle_ = handle;
    RefreshCursor();
  }
  CKluEditorTool::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_Crop::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  // Runs first because DragStep below reads LeftPressPoint, which is not set in this class.
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  if (View() == nullptr || !View()->Document().IsOpen()) return;
  View()->StartToolTimer();
  // While dragging, the committed rectangle shows only as darkening.
  if (crop_.valid && floating_ != nullptr) {
    if (shade_) {
      MakeFloating(false);
    } else {
      DropFloating(true);
    }
  }
  // Emptied so that SetDragRect does not take the first rectangle for an unchanged one.
  drag_ = SKluCropRect{};
  // Has to precede DragStep, which moves and resizes from press_; Escape also returns to it.
  press_ = crop_;
  SetDragRect(DragStep(*point));
}

void CKluEditorTool_Crop::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  // Asked before the base class handles the release, so its call comes last here, the reverse of
  // OnLButtonDown.
  if (IsDragging() && View() != nullptr) {
    DropXor();
    // Copied because drag_ is emptied before the commit.
    const SKluCropRect committed = drag_;
    drag_ = SKluCropRect{};
    SetCropRect(committed);
    ShowRectSize(crop_);
    RecordStep();
    View()->StopToolTimer();
  }
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
}

void CKluEditorTool_Crop::OnRButtonDown(unsigned flags, const POINT* point, int doubleClick) {
  // Posted rather than called, so the crop runs as an ordinary command after this handler has
  // returned.
  if (crop_.valid && View() != nullptr) ::PostMessageW(View()->GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_CROP_APPLY, 0);
  CKluEditorTool::OnRButtonDown(flags, point, doubleClick);
}

// ---- Keys ----

int CKluEditorTool_Crop::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (key == VK_TAB) {
    // Steps through 0, 1, 2 and back to 0; a kind above 2 is left as it is.
    if (guideKind_ <= 2) SetGuideKind((guideKind_ + 1) % 3);
    return 0;
  }
  if (key == VK_ESCAPE) {
    if (IsDragging()) {
      DropXor();
      drag_ = SKluCropRect{};
      // crop_ did not change during the drag, so no undo step is recorded. The call brings the
      // framed overlay back.
      SetCropRect(press_);
      if (View() != nullptr) View()->StopToolTimer();
      ClearLeftPressed();
    } else if (crop_.valid) {
      // Outside a drag, Escape removes the committed rectangle, and that is a step of its own.
      ClearCropRect(true, true);
    } else {
      return 0;
    }
    ShowRectSize(crop_);
    return 1;
  }
  return ArrowKey(key);
}

int CKluEditorTool_Crop::ArrowKey(unsigned key) {
  int dx = 0, dy = 0;
  switch (key) {
    case VK_LEFT: dx = -1; break;
    case VK_UP: dy = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_DOWN: dy = 1; break;
    default: return 0;
  }
  if (!crop_.valid || IsDragging()) return 0;
  const SIZE image = ImageSize();
  const int step = KeyHeld(VK_CONTROL) ? 5 : 1;
  dx *= step;
  dy *= step;
  SKluCropRect r = crop_;
  // Shift resizes from the fixed top left corner; without it the rectangle moves. In fixed size
  // mode Shift with an arrow changes nothing.
  if (KeyHeld(VK_SHIFT)) {
    if (mode_ == kFree) {
      r.width += dx;
      r.height += dy;
    } else if ((mode_ == kFixedRatio || mode_ == kImageRatio) && ratioX_ > 0 && ratioY_ > 0) {
      if (dx != 0) {
        r.width += dx;
        // The other side follows by integer division: at 3:2 a width of 301 gives 2 * 301 / 3 =
        // 200.
        r.height = ratioY_ * r.width / ratioX_;
      } else {
        r.height += dy;
        r.width = ratioX_ * r.height / ratioY_;
      }
    }
  } else {
    r.x = std::min<int>(std::max(0, r.x + dx), image.cx - r.width);
    r.y = std::min<int>(std::max(0, r.y + dy), image.cy - r.height);
  }
  r = Clipped(r.x, r.y, r.x + r.width, r.y + r.height);
  // At the image's border a key may change nothing; then there is no redraw and no step either.
  if (r == crop_) return 0;
  DropXor();
  SetCropRect(r);
  // A held key repeats, and the step waits for OnKeyUp, so the whole run becomes one undo step.
  keyChanged_ = 1;
  ShowRectSize(crop_);
  return 1;
}

void CKluEditorTool_Crop::OnKeyUp(unsigned, unsigned, unsigned) {
  if (!keyChanged_) return;
  keyChanged_ = 0;
  RecordStep();
}

bool CKluEditorTool_Crop::ApplyCrop() {
  if (!crop_.valid || View() == nullptr) return false;
  CKluImageDocument& document = View()->Document();
  RECT rect{};
  GetCropRect(&rect);
  HIMAGE current = 0, cropped = 0;
  // The cropped image is made before the edit begins, so a failure here leaves the document
  // unchanged and ends in the message. GetCropRect's inclusive edges go in as they are.
  if (SUCCEEDED(document.CopyOutBackground(&current)) && current != 0) cropped = KIMCropImageEx(current, &rect, 1);
  // The copy is this method's to release, whether or not the crop worked.
  CKluImageDocument::ReleaseImage(&current);
  bool applied = false;
  if (cropped == 0) {
    View()->ShowMessage(kCannotCrop);
  } else {
    CKluImageDocument::EditTransaction* edit = nullptr;
    if (SUCCEEDED(document.BeginEdit(&edit, KluChange_Selection | KluChange_Image | KluChange_TemporaryLayer |
                                                KluChange_ExtendedData))) {
      // The rectangle is in the old image's pixels, so it goes before the image is replaced. No
      // step is recorded for it, as the commit below makes one for the whole crop.
      ClearCropRect(false, true);
      applied = SUCCEEDED(document.ReplaceImage(edit, cropped, true)) && SUCCEEDED(document.CommitEdit(&edit, kCropStep));
      // A transaction still open after a failed replace or commit is abandoned here.
      if (edit != nullptr) document.AbortEdit(&edit);
    }
    CKluImageDocument::ReleaseImage(&cropped);
  }
  ::SetFocus(View()->GetSafeHwnd());
  return applied;
}

// ---- The view's crop commands and the crop rectangle in the undo steps ----

void CKluEditorView::WriteToolGeometry(SKluToolState& record) {
  // The tools write whether or not they are current, so a step also carries the geometry of a tool
  // not in use.
  cropTool_.SaveToSnapshot(record);
  drosteTool_.SaveDrosteToSnapshot(record);
  colinearityTool_.SaveLinesToSnapshot(record);
  perspectiveTool_.SaveToolState(record);
  rotateTool_.SaveToolState(record);
  meshTool_.SaveToolState(record);
}

void CKluEditorView::RestoreToolGeometry(const SKluToolState& record) {
  // The rectangle is restored in any case; its overlay appears when the crop tool is current and
  // the step was recorded under it.
  cropTool_.RestoreFromSnapshot(record, record.toolId == kToolCrop && toolId_ == kToolCrop);
  drosteTool_.RestoreDrosteFromSnapshot(record);
  colinearityTool_.RestoreLinesFromSnapshot(record, toolId_ == kToolColinearity);
  gradualFilterTool_.RestoreToolState(toolId_ == kToolGradualFilter);
  perspectiveTool_.RestoreToolState(record, toolId_ == kToolPerspective);
  rotateTool_.RestoreToolState(record, toolId_ == kToolRotate);
  meshTool_.RestoreToolState(record, record.toolId == kToolMorphingMesh);
}

void CKluEditorView::OnCropCommand(UINT id) {
  if (!document_->IsOpen()) return;
  // Select-all works from any tool: it changes to the crop tool, then reaches the default case,
  // which in free mode selects the whole image.
  if (id == IDM_EDITOR_SELECTALL_EX && toolId_ != kToolCrop) SelectTool(kToolCrop, kSelectNormal);
  // Checked after the switch, so that nothing runs if the tool did not change; the other commands
  // need the crop tool chosen already.
  if (toolId_ != kToolCrop) return;
  switch (id) {
    case IDM_EDITOR_CROP_APPLY:
      cropTool_.ApplyCrop();
      break;
    case IDM_EDIOTR_CROPMODE_NORMAL:
    case IDM_EDIOTR_CROPMODE_GOLDENRATIO:
    case IDM_EDIOTR_CROPMODE_THIRDS:
      // The numbers are the guide kinds DrawFrame tells apart, and UpdateCropCommand has to map
      // them the same way.
      cropTool_.SetGuideKind(id == IDM_EDIOTR_CROPMODE_NORMAL ? 0 : id == IDM_EDIOTR_CROPMODE_GOLDENRATIO ? 1 : 2);
      break;
    default:
      cropTool_.ResetCropRect();
      break;
  }
}

void CKluEditorView::UpdateCropCommand(CCmdUI* ui) {
  const bool current = document_->IsOpen() && toolId_ == kToolCrop;
  switch (ui->m_nID) {
    case IDM_EDITOR_CROP_APPLY:
      // ApplyCrop does nothing without a rectangle, so the command is greyed out then.
      ui->Enable(current && cropTool_.HasCropRect());
      break;
    case IDM_EDIOTR_CROPMODE_NORMAL:
    case IDM_EDIOTR_CROPMODE_GOLDENRATIO:
    case IDM_EDIOTR_CROPMODE_THIRDS: {
      const int kind = ui->m_nID == IDM_EDIOTR_CROPMODE_NORMAL ? 0 : ui->m_nID == IDM_EDIOTR_CROPMODE_GOLDENRATIO ? 1 : 2;
      ui->Enable(current);
      ui->SetCheck(cropTool_.GetGuideKind() == kind ? 1 : 0);
      break;
    }
    case IDM_EDITOR_SELECTALL_EX:
      // Does not ask for the crop tool, since OnCropCommand switches to it.
      ui->Enable(document_->IsOpen());
      break;
    default:
      ui->Enable(current);
      break;
  }
}
