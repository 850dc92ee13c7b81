// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/gradual_filter_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kba/tie_layer_info.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/gradual_filter_presets_combo.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"

namespace {

// Lets the user draw and adjust a gradient line over the picture and keeps the document's
// temporary gradual-filter layer in step with it. With the button up, mouse moves hit-test the
// line and choose dragMode_; a press saves the line, moves recompute drag_ from the press point or
// the saved line, and the release writes the result to the layer and makes it current_. A new line
// holds edit_ open from press to release, while other changes open and commit an edit of their
// own. SyncFromLayer copies the layer's gradient back into current_, or clears the ends when no
// such layer is left. Line ends are in image pixels; hit testing and drawing convert them through
// the view's mapping.
constexpr int kToolCursor = 19, kPointCursor = 1;
constexpr UINT kPickCursor = 20247;
constexpr unsigned kFilterStep = 31588, kApplyStep = 31587;
constexpr int kLayerKinds = KluChange_TemporaryLayer | KluChange_ToolState;
// Commit declares an image change as well, unlike the edits that touch only the temporary layer
// and the tool's state.
constexpr int kCommitKinds = KluChange_Image | KluChange_TemporaryLayer | KluChange_ToolState;
// Reaches in client pixels, so the grab areas keep their size on screen at any zoom; the line's
// reach is scaled to image pixels where it is used.
constexpr int kHandleReach = 7, kLineReach = 7, kClickSlack = 2;
constexpr int kNewFilterBlendMode = 2;
constexpr int kDrawStyle = 2;

// Win32's MulDiv answers -1 for a zero divisor; this gives 0 instead, so no stray pixel offset
// arises.
int RoundedMulDiv(int a, int b, int c) { return c != 0 ? MulDiv(a, b, c) : 0; }
// The factors are widened to double before multiplying, so long lines do not overflow int. The
// result is cut down to a whole number.
int LengthOf(int dx, int dy) { return static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy)); }

}  // namespace

// Rounds so that a percentage survives the way there and back: opacity 75 becomes 6425 / 100 = 64,
// and 64 converts back to 75.
int TransparencyOfOpacity(int opacity) { return ((100 - opacity) * 255 + 50) / 100; }
int OpacityOfTransparency(int transparency) { return 100 - (transparency * 100 + 127) / 255; }

// The line of the filter with its ends and band markers: the current line as a frame overlay,
// the line of a gesture as a floating one the view's overlay timer refreshes.
class CKluEditorTool_GradualFilter::IroGradualFilter : public IroBase {
 public:
  // Keeps a pointer to the tool's current_ or drag_, not a copy, so a repaint shows the line's
  // latest values. The overlay must therefore be released before the tool goes.
  IroGradualFilter(CKluEditorTool_GradualFilter* tool, IrViewRenderer* renderer, const GradientLine* line, uint32_t kind)
      : IroBase(renderer, kind), tool_(tool), line_(line) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    const GradientLine& line = *line_;
    if (line.Empty() || tool_->View() == nullptr) return S_OK;
    context->SetStyle(kDrawStyle);
    const POINT a = tool_->ToClient(line.a), b = tool_->ToClient(line.b);
    // Zoomed far out, both ends can fall on one client pixel; there is then no direction to draw
    // along, but the band markers may still be apart.
    if (a.x != b.x || a.y != b.y) {
      context->DrawHandle(a.x, a.y);
      context->DrawHandle(b.x, b.y);
      DrawClippedLine(context, a, b);
    }
    POINT m1{}, m2{};
    if (!tool_->BandMarkers(line, &m1, &m2)) return S_OK;
    const int dx = line.b.x - line.a.x, dy = line.b.y - line.a.y, len = std::max(1, LengthOf(dx, dy));
    context->DrawHandle(m1.x, m1.y);
    context->DrawHandle(m2.x, m2.y);
    context->DrawLine(m1.x, m1.y, m2.x, m2.y);
    // The two strokes of an arrowhead at the first marker, in client pixels whatever the zoom. For
    // a line running right, dx equals len and dy is 0, so they end at (-10, 15) and (10, 15) from
    // the marker, and the arrow points away from the second marker.
    const POINT c1{m1.x + RoundedMulDiv(-10, dx, len) - RoundedMulDiv(15, dy, len),
                   m1.y + RoundedMulDiv(15, dx, len) - RoundedMulDiv(10, dy, len)};
    const POINT c2{m1.x + RoundedMulDiv(10, dx, len) - RoundedMulDiv(15, dy, len),
                   m1.y + RoundedMulDiv(15, dx, len) + RoundedMulDiv(10, dy, len)};
    context->DrawLine(m1.x, m1.y, c1.x, c1.y);
    context->DrawLine(m1.x, m1.y, c2.x, c2.y);
    // A bar through the second marker parallel to the line, reaching 50 client pixels to either
    // side.
    const POINT u{dx * 50 / len, dy * 50 / len};
    context->DrawLine(m2.x - u.x, m2.y - u.y, m2.x + u.x, m2.y + u.y);
    return S_OK;
  }

 private:
  // The infinite line through a and b, from border to border of the picture on screen.
  void DrawClippedLine(IrDrawContext* context, POINT a, POINT b) const {
    const RECT* r = tool_->View()->DisplayedRect();
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Points on the line are a + t * (b - a); the wide start range stands for an endless line, and
    // the borders narrow it.
    double t0 = -1e9, t1 = 1e9;
    // Applies one border as p * t <= q. A zero p means the line runs parallel to that border and
    // passes only if it lies on the inner side. With the picture from 0 to 100, a.x 20 and b.x 40,
    // the left border gives t0 = -1 and the right one t1 = 4, which are x 0 and 100.
    const auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double t = q / p;
      if (p < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      return true;
    };
    if (!clip(-dx, a.x - r->left) || !clip(dx, r->right - a.x) || !clip(-dy, a.y - r->top) ||
        !clip(dy, r->bottom - a.y) || t0 > t1) {
      return;
    }
    context->DrawLine(static_cast<int>(std::lround(a.x + t0 * dx)), static_cast<int>(std::lround(a.y + t0 * dy)),
                      static_cast<int>(std::lround(a.x + t1 * dx)), static_cast<int>(std::lround(a.y + t1 * dy)));
  }

  CKluEditorTool_GradualFilter* const tool_;
  const GradientLine* const line_;
};

// The overlays go first because they point into this object. The cursors are those SetToolCursor
// obtained and kept.
CKluEditorTool_GradualFilter::~CKluEditorTool_GradualFilter() {
  HideDragOverlay();
  HideLineOverlay();
  if (toolCursor_ != nullptr) ::DestroyCursor(toolCursor_);
  if (pointCursor_ != nullptr) ::DestroyCursor(pointCursor_);
}

int CKluEditorTool_GradualFilter::ReleaseOverlays() {
  HideDragOverlay();
  HideLineOverlay();
  return CKluEditorToolSelecting::ReleaseOverlays();
}

void CKluEditorTool_GradualFilter::Activate() {
  CKluEditorToolSelecting::Activate();
  if (CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr; bar != nullptr && bar->GetSafeHwnd()) {
    // The colour is put on the bar even without a layer, since SyncFromLayer fills the bar only
    // when it finds one.
    CKluEditorView::OptionEcho echo(*View());
    bar->SetPickColor(kColourButton, current_.colour);
  }
  SyncFromLayer(true);
}

// Only the overlays go; the temporary layer stays in the document, and the next Activate picks its
// line up again.
void CKluEditorTool_GradualFilter::Deactivate() {
  HideDragOverlay();
  HideLineOverlay();
}

void CKluEditorTool_GradualFilter::OnDocumentChanged(int, unsigned changeFlags, int sizeChanged) {
  // A new document size makes the old ends meaningless, so the line returns to its default. Size
  // changes that come from undo are left out.
  if (sizeChanged && !(changeFlags & kKluChangeFromUndo)) ResetDefaultLine(true);
}

// Zero without a view, so divisions by the height need a guard.
SIZE CKluEditorTool_GradualFilter::ImageSize() const { return View() != nullptr ? View()->DocumentSize() : SIZE{}; }

POINT CKluEditorTool_GradualFilter::ToImage(POINT client) const {
  POINT at{};
  if (Mapping() != nullptr) Mapping()->ClientToImage(client, 0, 1, &at);
  return at;
}

POINT CKluEditorTool_GradualFilter::ToClient(POINT image) const {
  POINT client{};
  if (Mapping() != nullptr) Mapping()->ImageToClient(image.x, image.y, 1, &client);
  return client;
}

// Image pixels per client pixel: a w of 4000 displayed 1000 wide gives 4. Without a usable mapping
// the scale is 1.
double CKluEditorTool_GradualFilter::ImagePerClient() const {
  const SKluViewMapping* m = Mapping();
  if (m == nullptr || m->DisplayedWidth() == 0) return 1.0;
  return static_cast<double>(m->w) / m->DisplayedWidth();
}

bool CKluEditorTool_GradualFilter::BandMarkers(const GradientLine& line, POINT* m1, POINT* m2) const {
  if (line.Empty()) return false;
  const int dx = line.b.x - line.a.x, dy = line.b.y - line.a.y, len = std::max(1, LengthOf(dx, dy));
  // The band is a percentage of the image height, independent of the line's length. For a line
  // from (1000, 1000) to (3000, 1000), transition 50 and height 2000, it is 1000, which places the
  // markers at (2000, 500) and (2000, 1500) before conversion to client coordinates. Exchanging
  // the ends exchanges the markers.
  const int band = RoundedMulDiv(line.transition, ImageSize().cy, 100);
  const int a = RoundedMulDiv(dx, band, len), b = RoundedMulDiv(dy, band, len);
  const POINT M{(line.a.x + line.b.x) / 2, (line.a.y + line.b.y) / 2};
  *m1 = ToClient(POINT{M.x + b / 2, M.y - a / 2});
  *m2 = ToClient(POINT{M.x - b / 2, M.y + a / 2});
  return true;
}

void CKluEditorTool_GradualFilter::HitTestHandles(POINT client) {
  // Stands when nothing is hit, so a press away from the line starts a new one. The ends are
  // tested before the markers and the markers before the line, because the areas overlap.
  dragMode_ = kNewLine;
  if (current_.Empty() || Mapping() == nullptr) return;
  const auto near = [&](POINT p, int lo, int hi) {
    return client.x >= p.x - lo && client.x <= p.x + hi && client.y >= p.y - lo && client.y <= p.y + hi;
  };
  RECT pixel{};
  const auto onEnd = [&](POINT end) {
    // Uses the whole client rectangle of the end's image pixel, so a strongly magnified pixel can
    // be grabbed anywhere on it.
    Mapping()->ImagePixelToClientRect(end.x, end.y, 1, &pixel);
    return client.x >= pixel.left - kHandleReach && client.x <= pixel.right + kHandleReach + 1 &&
           client.y >= pixel.top - kHandleReach && client.y <= pixel.bottom + kHandleReach + 1;
  };
  if (onEnd(current_.a)) {
    dragMode_ = kEndA;
    return;
  }
  if (onEnd(current_.b)) {
    dragMode_ = kEndB;
    return;
  }
  const int dx = current_.b.x - current_.a.x, dy = current_.b.y - current_.a.y;
  // Added to the marker modes below, which relies on each V mode being one above its H mode. A
  // steep line has its markers to the left and right, a flat one above and below.
  const int vertical = std::abs(dy) >= std::abs(dx) ? 1 : 0;
  POINT m1{}, m2{};
  BandMarkers(current_, &m1, &m2);
  if (near(m1, kHandleReach, kHandleReach + 1)) {
    dragMode_ = kFirstMarkerH + vertical;
    return;
  }
  if (near(m2, kHandleReach, kHandleReach + 1)) {
    dragMode_ = kSecondMarkerH + vertical;
    return;
  }
  const POINT p = ToImage(client);
  const double len = std::hypot(dx, dy);
  // The perpendicular distance to the endless line, in image pixels, from the cross product over
  // the length. The line is drawn from border to border, so it can be grabbed beyond its ends too.
  const double distance = std::fabs(static_cast<double>(dx) * (p.y - current_.a.y) - static_cast<double>(dy) * (p.x - current_.a.x)) / len;
  // At 4 image pixels per client pixel the reach of 7 becomes 28.
  if (std::lround(distance) <= kLineReach * ImagePerClient()) dragMode_ = kWholeLine;
}

int CKluEditorTool_GradualFilter::SetToolCursor() {
  // Picking a colour takes precedence over whatever the pointer is resting on.
  if (pickMode_) {
    ::SetCursor(LoadLanguageCursor(kPickCursor, IDC_CROSS));
    return 1;
  }
  switch (dragMode_) {
    case kNewLine:
      if (toolCursor_ == nullptr) toolCursor_ = theThemeManager.GetToolCursor(kToolCursor, 0);
      ::SetCursor(toolCursor_);
      break;
    case kEndA:
    case kEndB:
      if (pointCursor_ == nullptr) pointCursor_ = theThemeManager.GetToolCursor(kPointCursor, 0);
      ::SetCursor(pointCursor_);
      break;
    case kWholeLine:
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
      break;
    case kFirstMarkerH:
    case kSecondMarkerH:
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
      break;
    // The V marker modes, whose band widens sideways.
    default:
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
      break;
  }
  return 1;
}

void CKluEditorTool_GradualFilter::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  CKluEditorToolSelecting::OnMouseMove(flags, point, pressure);
  // Hit testing happens only with the button up, so the mode found before the press holds for the
  // whole gesture.
  if (!IsLeftPressed()) {
    HitTestHandles(*point);
    RefreshCursor();
    return;
  }
  if (point->x == lastMove_.x && point->y == lastMove_.y) return;
  lastMove_ = *point;
  const GradientLine before = drag_;
  FollowPointer(*point);
  // Several client positions can map to the same image pixel; the overlay is rebuilt only when the
  // line really changed.
  if (!(drag_ == before)) ShowDragOverlay();
}

void CKluEditorTool_GradualFilter::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorToolSelecting::OnLButtonDown(flags, point, pressure, doubleClick);
  if (pickMode_) {
    PickColour(*point);
    // Makes the coming button release return early, as no line gesture has begun.
    ClearLeftPressed();
    return;
  }
  HideLineOverlay();
  drag_ = DefaultLine();
  // Must precede the clearing of the ends below: Escape, moving the line and dragging an end or
  // marker all start from this copy.
  saved_ = current_;
  if (!current_.Empty()) current_.a = current_.b = POINT{};
  lastMove_ = *point;
  CKluImageDocument* document = Document();
  // Only a new line opens its edit at the press. The other modes leave edit_ null and write the
  // layer on release.
  if (dragMode_ == kNewLine && document != nullptr && SUCCEEDED(document->BeginEdit(&edit_, kLayerKinds))) {
    if (!HasGradualLayer()) {
      // With no filter to replace, a new one starts at full opacity and the default blend mode
      // rather than with leftover option values.
      replaced_ = 0;
      SetLayerOpacityOption(100);
      SetLayerBlendModeOption(kNewFilterBlendMode);
    } else {
      replaced_ = 1;
      // The old layer is dropped inside the edit that stays open, so FinishNewLine can abort it if
      // the gesture proves to be a plain click.
      document->TemporaryLayer_Discard(edit_);
      SyncFromLayer(true);
    }
  }
  FollowPointer(*point);
  ShowDragOverlay();
}

// Recomputes drag_ from the press point or the saved line, not from its previous value, so
// rounding does not build up over a long drag.
void CKluEditorTool_GradualFilter::FollowPointer(POINT client) {
  switch (dragMode_) {
    case kNewLine:
      drag_.a = ToImage(LeftPressPoint().Resolve());
      drag_.b = ToImage(client);
      drag_.transition = current_.transition;
      drag_.colour = current_.colour;
      drag_.transparency = TransparencyOfOpacity(GetLayerOpacityOption());
      break;
    case kEndA:
    case kEndB:
      drag_ = saved_;
      (dragMode_ == kEndA ? drag_.a : drag_.b) = ToImage(client);
      break;
    case kWholeLine:
      MoveLine(client);
      break;
    default:
      TransitionFromPointer(client);
      break;
  }
}

void CKluEditorTool_GradualFilter::MoveLine(POINT client) {
  drag_ = saved_;
  const POINT press = LeftPressPoint().Resolve();
  const double scale = ImagePerClient();
  // Converts the client movement into image pixels: 10 client pixels at scale 4 move the line by
  // 40.
  const int mx = static_cast<int>(std::lround((client.x - press.x) * scale));
  const int my = static_cast<int>(std::lround((client.y - press.y) * scale));
  const SIZE size = ImageSize();
  // A is held inside the image first, then both ends are shifted together for B. In an image 1000
  // wide, a line from x 100 to 700 dragged by 500 gives 600 and 1200; the shift of -201 leaves 399
  // and 999.
  POINT a{std::clamp<LONG>(saved_.a.x + mx, 0, size.cx - 1), std::clamp<LONG>(saved_.a.y + my, 0, size.cy - 1)};
  const int dx = saved_.b.x - saved_.a.x, dy = saved_.b.y - saved_.a.y;
  POINT b{a.x + dx, a.y + dy};
  // Shifted back so that B lies inside as well, keeping direction and length.
  const LONG sx = b.x < 0 ? -b.x : (b.x > size.cx - 1 ? size.cx - 1 - b.x : 0);
  const LONG sy = b.y < 0 ? -b.y : (b.y > size.cy - 1 ? size.cy - 1 - b.y : 0);
  drag_.a = POINT{a.x + sx, a.y + sy};
  drag_.b = POINT{b.x + sx, b.y + sy};
}

void CKluEditorTool_GradualFilter::TransitionFromPointer(POINT client) {
  drag_ = saved_;
  const SIZE size = ImageSize();
  const POINT p = ToImage(client);
  const POINT M{(drag_.a.x + drag_.b.x) / 2, (drag_.a.y + drag_.b.y) / 2};
  const int distance = static_cast<int>(std::hypot(p.x - M.x, p.y - M.y));
  // The reverse of BandMarkers: a marker sits half a band from the middle, hence 200 rather than
  // 100. A pointer 500 pixels away in an image 2000 high gives 50, and the value stops at 100.
  drag_.transition = size.cy > 0 ? std::min(100, distance * 200 / static_cast<int>(size.cy)) : drag_.transition;
  POINT m1{}, m2{};
  BandMarkers(saved_, &m1, &m2);
  const bool first = dragMode_ == kFirstMarkerH || dragMode_ == kFirstMarkerV;
  const POINT marker = ToImage(first ? m1 : m2);
  // The markers of a flat line differ from the middle mainly in y, those of a steep one in x, so
  // the side is judged on that axis.
  const bool byY = std::abs(drag_.b.y - drag_.a.y) < std::abs(drag_.b.x - drag_.a.x);
  const int pointer = byY ? p.y - M.y : p.x - M.x, held = byY ? marker.y - M.y : marker.x - M.x;
  // Dragging a marker across the middle turns the filter round, so that the marker stays on the
  // pointer's side.
  if ((pointer < 0 && held > 0) || (pointer > 0 && held < 0)) std::swap(drag_.a, drag_.b);
  if (CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr; bar != nullptr && bar->GetSafeHwnd()) {
    // While this is set SetTransitionSize returns at once, so writing the spin value here cannot
    // change the layer in mid-drag.
    suppressTransition_ = 1;
    {
      CKluEditorView::OptionEcho echo(*View());
      bar->SetValue(kTransitionSpin, drag_.transition, CKluEditorReBar::kOptionBar);
    }
    suppressTransition_ = 0;
  }
  DeselectPresetIfDifferent(CGradualFilterPresetsComboBox::kTransition, drag_.transition);
}

void CKluEditorTool_GradualFilter::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  // Read before the base class handles the release. It is false when a colour pick or Escape has
  // already ended the gesture.
  const bool pressed = IsLeftPressed();
  CKluEditorToolSelecting::OnLButtonUp(flags, point, pressure);
  if (!pressed) return;
  // The release can come at a point no move reported, so the line is brought up to date once more.
  FollowPointer(*point);
  HideDragOverlay();
  if (dragMode_ == kNewLine) {
    FinishNewLine(*point);
  } else {
    UpdateLayerChange(drag_);
  }
  // Taken after the layer is written, and after FinishNewLine may have replaced drag_ with the
  // saved or a default line.
  current_ = drag_;
  drag_ = DefaultLine();
  ShowLineOverlay(true);
}

void CKluEditorTool_GradualFilter::FinishNewLine(POINT client) {
  // No edit was opened at the press, so there is nothing to commit or abort.
  if (edit_ == nullptr) return;
  CKluImageDocument* document = Document();
  const POINT press = LeftPressPoint().Resolve();
  // More than 2 client pixels on either axis counts as a drag; anything less is a click.
  if (std::abs(client.x - press.x) > kClickSlack || std::abs(client.y - press.y) > kClickSlack) {
    if (!drag_.Empty()) CreateLayer(drag_, true);
    document->CommitEdit(&edit_, kFilterStep);
    return;
  }
  // A plain click must not cost the user an existing filter: the edit that discarded it is aborted
  // and its line restored.
  if (replaced_) {
    document->AbortEdit(&edit_);
    drag_ = saved_;
    return;
  }
  const SIZE size = ImageSize();
  POINT at{};
  const bool inside = Mapping() != nullptr && Mapping()->ClientToImage(client, 0, 1, &at) != 0;
  const LONG y = inside ? at.y : size.cy / 2;
  // A click with no filter present sets a level line through the clicked row, or through half the
  // height if the click is outside. In an image 4000 wide, a click at y 1200 gives (1000, 1200) to
  // (3000, 1200).
  drag_.a = POINT{size.cx / 4, y};
  drag_.b = POINT{size.cx * 3 / 4, y};
  CreateLayer(drag_, true);
  document->CommitEdit(&edit_, kFilterStep);
}

void CKluEditorTool_GradualFilter::OnRButtonDown(unsigned flags, const POINT* point, int doubleClick) {
  Commit();
  CKluEditorToolSelecting::OnRButtonDown(flags, point, doubleClick);
}

// Escape undoes one thing at a time: first a running gesture, then a selection, then the filter
// itself. With none of these it answers 0, leaving the key unhandled.
int CKluEditorTool_GradualFilter::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (key != VK_ESCAPE) return 0;
  if (IsLeftPressed()) {
    // Only a new line has an edit open here; for the other gestures the layer has not been written
    // yet.
    if (edit_ != nullptr) Document()->AbortEdit(&edit_);
    HideDragOverlay();
    current_ = saved_;
    ShowLineOverlay(true);
    ClearLeftPressed();
    return 1;
  }
  if (View() != nullptr && View()->HasSelection()) {
    View()->Deselect();
    return 1;
  }
  if (current_.Empty()) return 0;
  Discard();
  return 1;
}

// The temporary layer may be of another type, so its existence alone is not enough.
bool CKluEditorTool_GradualFilter::HasGradualLayer() const {
  CKluImageDocument* document = Document();
  return document != nullptr && document->IsOpen() && document->TemporaryLayerExists() == S_OK &&
         document->GetTemporaryLayerType() == TIETemporaryLayer_GradualFilter;
}

bool CKluEditorTool_GradualFilter::CanEditPreset() const { return HasGradualLayer(); }

STIELayer_GradualFilter_GradientInfo CKluEditorTool_GradualFilter::GradientOf(const GradientLine& line) const {
  return STIELayer_GradualFilter_GradientInfo{line.a, line.b, line.colour, line.transition};
}

// Needs an edit open in edit_ and a document. With create false the existing layer is kept and
// only its values are rewritten. A failed step skips those after it, but EndUpdate still runs to
// match BeginUpdate.
void CKluEditorTool_GradualFilter::CreateLayer(const GradientLine& line, bool create) {
  CKluImageDocument* document = Document();
  document->BeginUpdate();
  HRESULT status = create ? document->TemporaryLayer_InitAsGradualFilter(edit_) : S_OK;
  if (SUCCEEDED(status)) status = document->TemporaryLayer_SetGradient(edit_, GradientOf(line));
  // The gradient record carries no opacity, so it is set separately, with the percentage scaled to
  // a fraction: 50 becomes 0.5.
  if (SUCCEEDED(status)) document->TemporaryLayer_SetOpacity(edit_, static_cast<float>(GetLayerOpacityOption()) / 100.0f);
  if (SUCCEEDED(status)) {
    document->TemporaryLayer_SetImageBlendMode(edit_, static_cast<ETIEImageBlendMode>(GetLayerBlendModeOption()));
  }
  document->EndUpdate();
}

// Wraps one layer write in one edit. It does nothing while edit_ is set, so an option changed
// during a new-line gesture does not open a second edit.
void CKluEditorTool_GradualFilter::LayerChange(const GradientLine& line, bool create) {
  CKluImageDocument* document = Document();
  if (document == nullptr || edit_ != nullptr || FAILED(document->BeginEdit(&edit_, kLayerKinds))) return;
  CreateLayer(line, create);
  document->CommitEdit(&edit_, kFilterStep);
}

void CKluEditorTool_GradualFilter::Commit() {
  CKluImageDocument* document = Document();
  // HasGradualLayer comes first because it also rules out a null document.
  if (!HasGradualLayer() || edit_ != nullptr || FAILED(document->BeginEdit(&edit_, kCommitKinds))) return;
  document->CommitTemporaryLayer(edit_);
  // The temporary layer has just been committed, so this is the point where the line and its
  // overlay are brought into agreement with the document.
  SyncFromLayer(true);
  document->CommitEdit(&edit_, kApplyStep);
  if (View() != nullptr) ::UpdateWindow(View()->GetSafeHwnd());
}

void CKluEditorTool_GradualFilter::Discard() {
  CKluImageDocument* document = Document();
  if (!HasGradualLayer() || edit_ != nullptr || FAILED(document->BeginEdit(&edit_, kLayerKinds))) return;
  document->TemporaryLayer_Discard(edit_);
  SyncFromLayer(true);
  document->CommitEdit(&edit_, kFilterStep);
  if (View() != nullptr) ::UpdateWindow(View()->GetSafeHwnd());
}

void CKluEditorTool_GradualFilter::SyncFromLayer(bool withBar) {
  const HWND view = View() != nullptr ? View()->GetSafeHwnd() : nullptr;
  STIELayer_GradualFilter_GradientInfo info{};
  if (HasGradualLayer() && SUCCEEDED(Document()->GetGradient(info))) {
    HideLineOverlay();
    current_.a = info.start;
    current_.b = info.end;
    current_.transition = info.transition;
    current_.colour = info.color;
    // Without the bar the overlay is not shown again either, so a caller passing false has to show
    // the line itself.
    if (withBar) {
      ShowOnBar();
      ShowLineOverlay(true);
    }
    if (view != nullptr) ::InvalidateRect(view, nullptr, FALSE);
    return;
  }
  // Tested before HideLineOverlay clears the pointer; a repaint is needed only if a line was on
  // screen.
  if (lineOverlay_ != nullptr && view != nullptr) ::InvalidateRect(view, nullptr, FALSE);
  // Only the ends are cleared. Colour and transition remain and serve the next line.
  current_.a = current_.b = POINT{};
  HideLineOverlay();
}

void CKluEditorTool_GradualFilter::ShowOnBar() const {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
  CKluEditorView::OptionEcho echo(*View());
  bar->SetValue(kTransitionSpin, current_.transition, CKluEditorReBar::kOptionBar);
  bar->SetPickColor(kColourButton, current_.colour);
}

// Sets a level line across the middle half of the image, for 4000 by 3000 from (1000, 1500) to
// (3000, 1500). It leaves the layer alone and rebuilds the overlay only if one was showing.
void CKluEditorTool_GradualFilter::ResetDefaultLine(bool redraw) {
  const SIZE size = ImageSize();
  current_.a = POINT{size.cx / 4, size.cy / 2};
  current_.b = POINT{size.cx * 3 / 4, size.cy / 2};
  if (lineOverlay_ == nullptr) return;
  HideLineOverlay();
  ShowLineOverlay(redraw);
}

void CKluEditorTool_GradualFilter::SetTransitionSize(int size) {
  // Set while TransitionFromPointer writes the spin control itself.
  if (suppressTransition_) return;
  current_.transition = size;
  // Without a layer the value simply waits in current_ for the next line.
  if (HasGradualLayer()) UpdateLayerChange(current_);
}

void CKluEditorTool_GradualFilter::SetColour(COLORREF colour) {
  current_.colour = colour;
  if (HasGradualLayer()) UpdateLayerChange(current_);
}

void CKluEditorTool_GradualFilter::SwapDirection() {
  // The band markers follow from the direction A to B, so exchanging the ends reverses the filter
  // without moving the line.
  if (!current_.Empty()) std::swap(current_.a, current_.b);
  UpdateLayerChange(current_);
  ShowLineOverlay(true);
}

void CKluEditorTool_GradualFilter::FillPresetRecord(GradualFilterPreset& record) const {
  record.colour = static_cast<int32_t>(current_.colour);
  record.transition = current_.transition;
  // Taken from the opacity option, not from current_, whose transparency field is not refreshed
  // when the layer is read back. The record's name is left to the caller.
  record.transparency = TransparencyOfOpacity(GetLayerOpacityOption());
  record.blendMode = GetLayerBlendModeOption();
}

void CKluEditorTool_GradualFilter::ApplyPreset(const GradualFilterPreset& record) {
  // Stays set while the preset's values are written to the bar and the layer options, and is
  // cleared before the layer changes.
  applyingPreset_ = 1;
  current_.colour = static_cast<COLORREF>(record.colour);
  current_.transition = record.transition;
  current_.transparency = record.transparency;
  ShowOnBar();
  SetLayerOpacityOption(OpacityOfTransparency(record.transparency));
  SetLayerBlendModeOption(record.blendMode);
  applyingPreset_ = 0;
  if (Document() != nullptr && Document()->TemporaryLayerExists() == S_OK) {
    UpdateLayerChange(current_);
    return;
  }
  // With no temporary layer the preset needs a line first: the default ends are set before
  // LayerChange passes current_ to a new layer.
  ResetDefaultLine(false);
  ShowLineOverlay(true);
  LayerChange(current_, true);
}

void CKluEditorTool_GradualFilter::PickColour(POINT client) {
  POINT at{};
  // A click outside the image, or a pixel that cannot be read, leaves pick mode on so the user can
  // try again.
  if (Mapping() == nullptr || !Mapping()->ClientToImage(client, 0, 1, &at)) return;
  COLORREF picked = 0;
  if (!ReadBlendedPixel(at, &picked)) return;
  pickMode_ = 0;
  current_.colour = picked;
  ShowOnBar();
  if (HasGradualLayer()) UpdateLayerChange(current_);
  // Comes after pickMode_ is cleared, since SetToolCursor would otherwise choose the picking
  // cursor again.
  RefreshCursor();
}

void CKluEditorTool_GradualFilter::DeselectPresetIfDifferent(int property, int value) const {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  if (bar == nullptr || bar->GetGradualFilterPresetsCombo() == nullptr) return;
  bar->GetGradualFilterPresetsCombo()->DeselectIfDifferent(property, value);
}

void CKluEditorTool_GradualFilter::ShowLineOverlay(bool redraw) {
  // An overlay already showing reads current_ through its pointer, so a changed line needs only
  // the repaint below.
  if (lineOverlay_ == nullptr && OverlayHost() != nullptr && !current_.Empty()) {
    lineOverlay_ = new IroGradualFilter(this, OverlayHost(), &current_, kIroKindFrame);
    lineOverlay_->Show();
  }
  if (redraw && View() != nullptr) ::InvalidateRect(View()->GetSafeHwnd(), nullptr, FALSE);
}

void CKluEditorTool_GradualFilter::HideLineOverlay() {
  if (lineOverlay_ == nullptr) return;
  ReleaseOverlay(lineOverlay_);
  lineOverlay_ = nullptr;
}

void CKluEditorTool_GradualFilter::ShowDragOverlay() {
  // Removes the previous overlay and stops its timer first, so there is at most one floating line,
  // and none when drag_ is empty.
  HideDragOverlay();
  if (OverlayHost() == nullptr || drag_.Empty()) return;
  dragOverlay_ = new IroGradualFilter(this, OverlayHost(), &drag_, kIroKindFloating);
  dragOverlay_->Show();
  if (View() != nullptr) View()->StartToolTimer();
}

void CKluEditorTool_GradualFilter::HideDragOverlay() {
  if (dragOverlay_ == nullptr) return;
  ReleaseOverlay(dragOverlay_);
  dragOverlay_ = nullptr;
  // Reached only if an overlay was showing, which pairs this stop with the start in
  // ShowDragOverlay.
  if (View() != nullptr) View()->StopToolTimer();
}
