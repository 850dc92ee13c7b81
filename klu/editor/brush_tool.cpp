// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/brush_tool.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "kba/registry.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tablet_dialog.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Turns pointer movement into dabs on a temporary layer that is committed as one edit.
// CKluEditorToolBrush handles input and settings, PlaceStrokeDabs spaces the dabs, and CMegaBrush
// holds the transaction on the document. A stroke begins on button down, grows with the moves and
// ends in Commit on button up or Cancel on Escape; carry_, lastPressure_ and lastStroke_ link one
// segment to the next. The view's timer, outline and histogram holds taken at the start are given
// back by EndStrokeHolds on both ways out.
constexpr wchar_t kTabletKey[] = L"Rebars\\EditorRebar\\Tablet\\";
constexpr size_t kRegistryKeyLimit = 260;
constexpr const wchar_t* kTabletValues[kPressureFlagCount] = {L"Diameter", L"Opacity", L"Flow", L"Blur",
                                                              L"SpacingStep"};
constexpr UINT kPickCursor = 20247;
constexpr UINT kIdleCursor = 21566;
// The option bar's ranges, which bound the settings.
constexpr int kDiameterMax = 999, kPercentMax = 100, kSpacingMax = 999;

bool KeyHeld(int key) { return ::GetKeyState(key) < 0; }

// One dab centred at (x, y) with the pressure q, as the flags say the pressure changes it.
SKluDab MakeDab(float size, int parity, float opacity, float flow, float blur, const int* flags, int x, int y,
                float q) {
  // Pressure scales the size first, then parity adds a pixel when the blur is an odd number of
  // pixels. Diameter 10 with 50 percent blur gives blur 5, size 15 and D 16. The edges are
  // inclusive, so at x 100 the box runs from 92 to 107.
  const int D = static_cast<int>(flags[kPressureDiameter] ? size * q : size) + parity;
  SKluDab dab{};
  dab.left = x - D / 2;
  dab.top = y - D / 2;
  dab.right = dab.left + D - 1;
  dab.bottom = dab.top + D - 1;
  dab.strength = flags[kPressureFlow] ? flow * q : flow;
  dab.cap = flags[kPressureOpacity] ? opacity * q : opacity;
  dab.value = 1.0f;
  dab.softness = flags[kPressureBlur] ? blur * q : blur;
  return dab;
}

// Rounds halves away from zero.
int RoundAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

// carry holds minus the distance left before the next dab, and starts a stroke at 0. With diameter
// 20 and spacing 25 the step is 5: the first dab leaves carry at -5, a segment of 12 pixels gets
// dabs at 5 and 10, and t stops at 15. carry becomes -3, so the next segment's first dab lies 3
// pixels in.
void PlaceStrokeDabs(const SKluBrushSettings& settings, const int pressureFlags[kPressureFlagCount], POINT a, POINT b,
                     float pressure, float lastPressure, bool first, float& carry, CKluDabArray& out) {
  static constexpr int kNoFlags[kPressureFlagCount] = {};
  // A negative pressure stands for no reading. The flags are then all off, so q has no effect on
  // size, opacity, flow, blur or spacing.
  const int* flags = pressure >= 0 ? pressureFlags : kNoFlags;
  const float d = static_cast<float>(settings.diameter);
  const float blur = static_cast<float>(settings.blur) / 100.0f * d;
  const float size = d + blur;
  const float step = static_cast<float>(static_cast<int>(static_cast<float>(settings.spacing) / 100.0f * d + 0.5f));
  const float opacity = static_cast<float>(settings.opacity) / 100.0f;
  const float flow = static_cast<float>(settings.flow) / 100.0f;
  const int parity = static_cast<int>(blur) % 2;
  const auto append = [&](int x, int y, float q) {
    out.SetAtGrow(out.GetSize(), MakeDab(size, parity, opacity, flow, blur, flags, x, y, q));
  };
  if (first) {
    append(a.x, a.y, pressure);
    carry -= step;
    return;
  }
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  double t = -carry;
  while (t <= length) {
    const float q = static_cast<float>((pressure - lastPressure) * t / length + lastPressure);
    append(a.x + RoundAway(dx / length * t), a.y + RoundAway(dy / length * t), q);
    // More pressure packs the dabs closer: a step of 20 at pressure 0.75 becomes 5, and at full
    // pressure 0.
    float s = flags[kPressureSpacing] ? step * (1.0f - q) : step;
    // Guarantees progress of at least one pixel; a step of 0 would keep the loop from ending.
    if (s < 1.0f) s = 1.0f;
    t += s;
  }
  carry = static_cast<float>(length - t);
}

// ---- CMegaBrush ----

CMegaBrush::CMegaBrush(unsigned undoTextId) : undoTextId_(undoTextId) {}

// The flags reach the registry only here, so SetTabletFlags changes memory alone until the brush
// is destroyed. Without a registry name there is no key to write to.
CMegaBrush::~CMegaBrush() {
  if (registryKey_.empty()) return;
  for (int i = 0; i < kPressureFlagCount; ++i)
    KbaSaveRegBOOLW(registryKey_.c_str(), kTabletValues[i], pressureFlags_[i], 0);
}

void CMegaBrush::SetRegistryName(const wchar_t* name) {
  registryKey_ = std::wstring(kTabletKey) + (name != nullptr ? name : L"");
  if (registryKey_.size() > kRegistryKeyLimit) registryKey_.resize(kRegistryKeyLimit);
  for (int i = 0; i < kPressureFlagCount; ++i)
    pressureFlags_[i] = KbaLoadRegBOOLW(registryKey_.c_str(), kTabletValues[i], 0, 0);
}

void CMegaBrush::GetTabletFlags(int flags[kPressureFlagCount]) const {
  std::copy(pressureFlags_, pressureFlags_ + kPressureFlagCount, flags);
}

void CMegaBrush::SetTabletFlags(const int flags[kPressureFlagCount]) {
  std::copy(flags, flags + kPressureFlagCount, pressureFlags_);
}

HRESULT CMegaBrush::OpenEdit(int kinds) {
  if (document_ == nullptr) return E_UNEXPECTED;
  return document_->BeginEdit(&transaction_, kinds);
}

// Expects the edit to be open. If the layer cannot be made, the edit is given up, and the caller
// gets the layer's error, not the result of the cleanup.
HRESULT CMegaBrush::MakeLayer(const STIEBrushToolConfig& config) {
  const HRESULT status = document_->TemporaryLayer_InitAsBrushTool(transaction_, config);
  if (FAILED(status)) Abandon();
  return status;
}

HRESULT CMegaBrush::BeginLayer(const STIEBrushToolConfig& config) {
  if (const HRESULT status = OpenEdit(KluChange_Image | KluChange_TemporaryLayer); FAILED(status)) return status;
  return MakeLayer(config);
}

// The order is fixed: the temporary layer goes into the image, then the edit closes under the undo
// text. If the first step fails, the edit is not closed here and the caller has to abandon it, as
// OnLButtonUp does.
HRESULT CMegaBrush::Commit() {
  if (transaction_ == nullptr || document_ == nullptr) return E_UNEXPECTED;
  if (const HRESULT status = document_->CommitTemporaryLayer(transaction_); FAILED(status)) return status;
  return document_->CommitEdit(&transaction_, undoTextId_);
}

HRESULT CMegaBrush::Cancel() {
  if (transaction_ == nullptr || document_ == nullptr) return E_UNEXPECTED;
  if (const HRESULT status = document_->TemporaryLayer_Discard(transaction_); FAILED(status)) return status;
  return document_->AbortEdit(&transaction_);
}

// Aborts without discarding the temporary layer first, for cleanup after another step has failed.
// With nothing open it returns S_FALSE, which is not an error.
HRESULT CMegaBrush::Abandon() {
  if (transaction_ == nullptr || document_ == nullptr) return S_FALSE;
  return document_->AbortEdit(&transaction_);
}

HRESULT CMegaBrush::DrawDabs(ETIEBrushShape shape, const SKluDab* dabs, int count, int opacityVaries) {
  if (transaction_ == nullptr || document_ == nullptr) return E_UNEXPECTED;
  return document_->TemporaryLayer_DrawCirclesIntoAlpha(transaction_, shape, dabs, count, opacityVaries);
}

// ---- CKluEditorToolBrush ----

CKluEditorToolBrush::CKluEditorToolBrush(SKluBrushControls controls, int pickingEnabled)
    : controls_(controls), pickingEnabled_(pickingEnabled) {}

CKluEditorToolBrush::~CKluEditorToolBrush() {
  if (outline_ != nullptr) ReleaseOverlay(outline_);
}

int CKluEditorToolBrush::ReleaseOverlays() {
  CKluEditorTool::ReleaseOverlays();
  if (outline_ != nullptr) ReleaseOverlay(outline_);
  outline_ = nullptr;
  return 0;
}

void CKluEditorToolBrush::SetCurrentBrush(CMegaBrush* brush) {
  brush_ = brush;
  if (brush_ != nullptr) brush_->SetDocument(Document());
}

void CKluEditorToolBrush::Activate() {
  CKluEditorTool::Activate();
  if (View() != nullptr) lastStroke_.Bind(View()->DisplayedRect());
  lastPressure_ = 0;
  ctrlPick_ = 0;
  if (outline_ == nullptr && OverlayHost() != nullptr) outline_ = new IroMouseCursor_Circle(this, OverlayHost());
  if (outline_ == nullptr) return;
  UpdateBrushCursor();
  AddCursorOverlay(outline_);
}

void CKluEditorToolBrush::Deactivate() {
  if (outline_ != nullptr) RemoveCursorOverlay(outline_);
  if (View() != nullptr) View()->StopToolTimer();
}

void CKluEditorToolBrush::UpdateBrushCursor() {
  if (outline_ != nullptr) outline_->SetSize(settings_.diameter, 0);
}

int CKluEditorToolBrush::SetToolCursor() {
  UINT cursor = 0;
  RECT box{};
  // Picking takes precedence over the outline. The idle cursor is chosen only when there is no
  // outline box, and cursor 0 leaves the choice to the base class.
  if (pickingEnabled_ && (pickMode_ || ctrlPick_)) {
    cursor = kPickCursor;
  } else if (outline_ == nullptr || !outline_->Box(&box)) {
    cursor = kIdleCursor;
  }
  const HCURSOR shown = cursor != 0 ? LoadLanguageCursor(cursor, nullptr) : nullptr;
  if (shown == nullptr) return CKluEditorTool::SetToolCursor();
  HideCursorOverlays();
  ::SetCursor(shown);
  return 1;
}

void CKluEditorToolBrush::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  if (brush_ == nullptr) return;
  if (pickingEnabled_ && (pickMode_ || ctrlPick_)) {
    PickColorAtCursor();
    return;
  }
  // A button down during a stroke, or an edit that cannot be opened, ends here before the view's
  // holds are taken, so they stay paired with EndStrokeHolds.
  if (brush_->IsActive() || FAILED(brush_->Begin())) return;
  if (CKluEditorView* view = View()) {
    view->StartToolTimer();
    view->SuspendOutlineAnimation();
    view->BeginHistogramSuspension();
  }
  carry_ = 0;
  lastStroke_.Capture(*point);
  DrawStrokeSegment(*point, pressure, true);
}

void CKluEditorToolBrush::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  CKluEditorTool::OnMouseMove(flags, point, pressure);
  DrawStrokeSegment(*point, pressure, false);
}

void CKluEditorToolBrush::EndStrokeHolds() {
  if (CKluEditorView* view = View()) {
    view->StopToolTimer();
    view->ResumeOutlineAnimation();
    view->EndHistogramSuspension();
  }
}

void CKluEditorToolBrush::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  if (IsStroking()) {
    // A stroke the engine cannot blend into the image must not stay on the screen as if it
    // were part of the document: its edit is put back.
    if (FAILED(brush_->Commit()) && brush_->IsActive()) brush_->Abandon();
    EndStrokeHolds();
  }
  CKluEditorTool::OnLButtonUp(flags, point, pressure);
}

void CKluEditorToolBrush::DrawStrokeSegment(POINT point, float pressure, bool first) {
  if (!IsStroking() || Mapping() == nullptr) return;
  // The old position must be resolved before Capture replaces it with the new one.
  const POINT from = lastStroke_.Resolve();
  lastStroke_.Capture(point);
  POINT a{}, b{};
  Mapping()->ClientToImage(from, 0, 1, &a);
  Mapping()->ClientToImage(point, 0, 1, &b);
  // When zoomed in, several moves can fall on one image pixel. They add no dabs, but the first
  // call of a stroke still places its one.
  if (a.x == b.x && a.y == b.y && !first) return;
  CKluDabArray dabs;
  dabs.SetSize(0, 256);
  const int* flags = brush_->PressureFlags();
  try {
    PlaceStrokeDabs(settings_, flags, a, b, pressure, lastPressure_, first, carry_, dabs);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (dabs.GetSize() > 0) {
    const int opacityVaries = pressure >= 0 && flags[kPressureOpacity] ? 1 : 0;
    brush_->DrawDabs(TIEBrushShape_Disc, dabs.GetData(), dabs.GetSize(), opacityVaries);
  }
  if (pressure >= 0) lastPressure_ = pressure;
}

// Moves to a multiple of the step that belongs to the current range. A range includes its lower
// bound going up and its upper bound going down, so 50 rises by 10 to 60 but falls by 5 to 45, and
// 12 rises to 15.
int CKluEditorToolBrush::DiameterStep(int diameter, bool up) {
  static constexpr int kBounds[] = {0, 10, 50, 100, 200, 500, 1000};
  static constexpr int kSteps[] = {1, 5, 10, 20, 50, 100};
  // Treating 999 as 1000 makes a step down give 900; computed from 999 it would give 800. Results
  // outside the range, such as 0 or 1000, are left for SetBrushDiameter to limit.
  const int d = diameter == kDiameterMax ? 1000 : diameter;
  int s = 1;
  for (int row = 0; row < 6; ++row) {
    const bool inside = up ? kBounds[row] <= d && d < kBounds[row + 1] : kBounds[row] < d && d <= kBounds[row + 1];
    if (inside) {
      s = kSteps[row];
      break;
    }
  }
  return up ? s * ((d + s) / s) : s * ((d - s) / s);
}

int CKluEditorToolBrush::ChangeSettingByKey(bool up) {
  const bool shift = KeyHeld(VK_SHIFT), ctrl = KeyHeld(VK_CONTROL);
  if (shift && ctrl) return 0;
  const int delta = up ? 1 : -1;
  if (!shift && !ctrl) {
    const int d = settings_.diameter;
    const int wanted = DiameterStep(d, up);
    if (wanted == d) return 0;
    SetBrushDiameter(wanted);
    ctrlPick_ = 0;
    RefreshCursor();
    return 1;
  }
  if (ctrl) {
    if (settings_.opacity + delta < 1 || settings_.opacity + delta > kPercentMax) return 0;
    SetBrushOpacity(settings_.opacity + delta);
    // Pressing Ctrl for this shortcut may already have turned on picking in OnKeyDown, so it is
    // turned off again.
    if (ctrlPick_) {
      ctrlPick_ = 0;
      RefreshCursor();
    }
    return 1;
  }
  if (settings_.blur + delta < 0 || settings_.blur + delta > kPercentMax) return 0;
  SetBrushBlur(settings_.blur + delta);
  return 1;
}

int CKluEditorToolBrush::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (key == VK_ESCAPE) {
    // One Escape does one thing: a running stroke is cancelled, and only without one is the
    // selection dropped.
    if (IsStroking()) {
      if (FAILED(brush_->Cancel()) && brush_->IsActive()) brush_->Abandon();
      EndStrokeHolds();
      return 1;
    }
    if (View() != nullptr && View()->HasSelection()) {
      View()->Deselect();
      RefreshCursor();
      return 1;
    }
  }
  const bool down = key == VK_OEM_4 || key == '9';
  const bool up = key == VK_OEM_6 || key == '0';
  if ((down || up) && ChangeSettingByKey(up)) return 1;
  if (pickingEnabled_ && key == VK_CONTROL && !IsStroking()) {
    ctrlPick_ = 1;
    RefreshCursor();
  }
  return 0;
}

void CKluEditorToolBrush::OnKeyUp(unsigned key, unsigned, unsigned) {
  if (key != VK_CONTROL || !ctrlPick_) return;
  ctrlPick_ = 0;
  RefreshCursor();
}

void CKluEditorToolBrush::OnResume() {
  // Ctrl may have been released while its key-up went elsewhere, which would leave picking on.
  ctrlPick_ = 0;
  RefreshCursor();
}

int CKluEditorToolBrush::PickColorAtCursor() {
  if (View() == nullptr || Mapping() == nullptr) return 0;
  const POINT client = PointerInClient(View()->GetSafeHwnd());
  POINT at{};
  if (!Mapping()->ClientToImage(client, 0, 1, &at)) return 0;
  COLORREF colour = 0;
  if (!ReadBackgroundPixel(at, &colour)) return 0;
  pickedColor_ = colour;
  // A successful pick ends this mode, while ctrlPick_ lasts until Ctrl is released, so several
  // colours can be tried with the key held. The failing returns above leave both as they were.
  pickMode_ = 0;
  RefreshCursor();
  return 1;
}

CKluEditorReBar* CKluEditorToolBrush::OptionBar() const {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  return bar != nullptr && bar->GetSafeHwnd() != nullptr ? bar : nullptr;
}

// With a bar the value is written to the control and read back, so the control has the last word
// and the setting agrees with it; minimum and maximum apply only without a bar. View() is not null
// past the check, since OptionBar finds a bar only through it.
int CKluEditorToolBrush::ThroughControl(int id, int value, int minimum, int maximum) const {
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return std::clamp(value, minimum, maximum);
  CKluEditorView::OptionEcho echo(*View());
  bar->SetValue(id, value, CKluEditorReBar::kOptionBar);
  return bar->GetValue(id, CKluEditorReBar::kOptionBar);
}

void CKluEditorToolBrush::SetBrushDiameter(int value) {
  // An id of 0 means the tool has no such control, and the setting keeps its value. The other four
  // setters that go through a control do the same.
  if (controls_.diameter == 0) return;
  settings_.diameter = ThroughControl(controls_.diameter, value, 1, kDiameterMax);
  UpdateBrushCursor();
}

void CKluEditorToolBrush::SetBrushBlur(int value) {
  if (controls_.blur != 0) settings_.blur = ThroughControl(controls_.blur, value, 0, kPercentMax);
}

void CKluEditorToolBrush::SetBrushOpacity(int value) {
  if (controls_.opacity != 0) settings_.opacity = ThroughControl(controls_.opacity, value, 1, kPercentMax);
}

void CKluEditorToolBrush::SetBrushFlow(int value) {
  if (controls_.flow != 0) settings_.flow = ThroughControl(controls_.flow, value, 1, kPercentMax);
}

void CKluEditorToolBrush::SetBrushSpacing(int value) {
  if (controls_.spacing != 0) settings_.spacing = ThroughControl(controls_.spacing, value, 1, kSpacingMax);
}

// Stores the value as given, past both the control and the limits, so the caller must pass one in
// range.
void CKluEditorToolBrush::SetDiameterValue(int value) {
  settings_.diameter = value;
  UpdateBrushCursor();
}

void CKluEditorToolBrush::LoadSettings(CString key, int, int) {
  const wchar_t* k = key.GetString();
  const int diameter = KbaLoadRegIntW(k, L"BrushDiameter", 10, 0, 0, 0);
  const int opacity = KbaLoadRegIntW(k, L"BrushOpacity", 100, 0, 0, 0);
  const int flow = KbaLoadRegIntW(k, L"BrushOpacityFlow", 100, 0, 0, 0);
  const int blur = KbaLoadRegIntW(k, L"BrushBlur", 0, 0, 0, 0);
  const int spacing = KbaLoadRegIntW(k, L"BrushSpacing", 0, 0, 0, 0);
  SetBrushDiameter(diameter);
  SetBrushBlur(blur);
  SetBrushOpacity(opacity);
  SetBrushFlow(flow);
  SetBrushSpacing(spacing);
  // SetBrushDiameter returns early for a tool without a diameter control, so the outline is sized
  // here as well.
  UpdateBrushCursor();
}

void CKluEditorToolBrush::SaveSettings(CString key, int) {
  const wchar_t* k = key.GetString();
  KbaSaveRegIntW(k, L"BrushDiameter", settings_.diameter, 0);
  KbaSaveRegIntW(k, L"BrushOpacity", settings_.opacity, 0);
  KbaSaveRegIntW(k, L"BrushOpacityFlow", settings_.flow, 0);
  KbaSaveRegIntW(k, L"BrushBlur", settings_.blur, 0);
  KbaSaveRegIntW(k, L"BrushSpacing", settings_.spacing, 0);
}

void CKluEditorToolBrush::ShowTabletSettings() { ShowTabletDialog(nullptr); }

void CKluEditorToolBrush::ShowTabletDialog(const int* available) {
  if (brush_ == nullptr) return;
  // The dialog works on a copy, so the brush keeps its flags unless the dialog closes with IDOK.
  int flags[kPressureFlagCount] = {};
  brush_->GetTabletFlags(flags);
  CDlgEditorBrushesTablet dialog(View(), flags, available);
  if (dialog.DoModal() == IDOK) brush_->SetTabletFlags(flags);
}
