// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/clone_brushes.h"

#include "kba/registry.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Two brush tools share a base that turns presses into a source point and an offset, both in image
// pixels. A Ctrl press stores the source and frees the offset, and the next plain press measures
// the offset, hands it to the brush with the blend mode and lets the base class go on with the
// press. The brush passes these values to the engine when its layer begins. A cross overlay,
// dropped again when a stroke is over, shows where the pixels come from.
constexpr unsigned kCloneTitle = 30406, kHealingTitle = 30408;
// "Set the source first", shown with a warning icon.
constexpr UINT kNoSourceText = 30405, kWarningStyle = 0x30;
constexpr UINT kSourceCursor = 21681;

}  // namespace

// ---- The brushes ----

CSourceBrush::CSourceBrush(int engineKind, unsigned undoTextId, const wchar_t* registryName)
    : CMegaBrush(undoTextId), engineKind_(engineKind) {
  SetRegistryName(registryName);
}

// Takes the offsets and the blend mode as they stand at this call, so the tool must store them in
// the brush before the layer begins.
HRESULT CSourceBrush::Begin() { return BeginLayer(STIEBrushToolConfig{engineKind_, offsetX, offsetY, blendMode, 0}); }

CCloneBrush::CCloneBrush() : CSourceBrush(TIEBrushTool_Clone, kCloneTitle, L"CloneBrush") {}

CHealingBrush::CHealingBrush() : CSourceBrush(TIEBrushTool_Healing, kHealingTitle, L"HealingBrush") {}

// ---- The tools ----

CKluEditorToolSourceBrush::CKluEditorToolSourceBrush(CSourceBrush& brush, SKluBrushControls controls,
                                                     int alignedControl, int blendControl, unsigned captionId,
                                                     bool healing)
    : CKluEditorToolBrushSelecting(controls, 1),
      brush_(brush),
      alignedControl_(alignedControl),
      blendControl_(blendControl),
      captionId_(captionId),
      healing_(healing) {}

CKluEditorToolSourceBrush::~CKluEditorToolSourceBrush() {
  if (marker_ != nullptr) ReleaseOverlay(marker_);
}

int CKluEditorToolSourceBrush::ReleaseOverlays() {
  DropSourceMarker();
  return CKluEditorToolBrush::ReleaseOverlays();
}

// Takes the marker out of the cursor overlays before releasing it, and clears the pointer so that
// a second call does nothing.
void CKluEditorToolSourceBrush::DropSourceMarker() {
  if (marker_ == nullptr) return;
  RemoveCursorOverlay(marker_);
  ReleaseOverlay(marker_);
  marker_ = nullptr;
}

void CKluEditorToolSourceBrush::Activate() {
  SetCurrentBrush(&brush_);
  CKluEditorToolBrush::Activate();
}

void CKluEditorToolSourceBrush::Deactivate() {
  CKluEditorToolBrush::Deactivate();
  DropSourceMarker();
}

int CKluEditorToolSourceBrush::SetToolCursor() {
  if (!IsStroking()) DropSourceMarker();
  // A negative key state means Ctrl is down now. If the cursor can't be loaded, the base class
  // chooses one as usual.
  if (::GetKeyState(VK_CONTROL) < 0 || CtrlPick()) {
    if (const HCURSOR cursor = LoadLanguageCursor(kSourceCursor, nullptr)) {
      HideCursorOverlays();
      DropSourceMarker();
      ::SetCursor(cursor);
      return 1;
    }
  }
  return CKluEditorToolBrush::SetToolCursor();
}

void CKluEditorToolSourceBrush::UpdateSourceMarker() {
  // The offset is in image pixels but the marker wants screen pixels: 30 at zoom 0.5 gives 15.5,
  // cut to 15.
  const float scale = View() != nullptr ? View()->EffectiveZoom() : 1.0f;
  const POINT offset{static_cast<int>(brush_.offsetX * scale + 0.5f), static_cast<int>(brush_.offsetY * scale + 0.5f)};
  if (marker_ == nullptr && OverlayHost() != nullptr) {
    marker_ = new IroMouseCursor_Cross(this, OverlayHost());
    AddCursorOverlay(marker_);
  }
  if (marker_ != nullptr) marker_->SetOffset(offset);
}

void CKluEditorToolSourceBrush::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  POINT at{};
  // Returns without calling the base class, so picking a source starts no stroke. Freeing the
  // offset makes the next plain press measure it from the new source.
  if (flags & MK_CONTROL) {
    offsetSet_ = 0;
    SetCtrlPick(1);
    if (Mapping() != nullptr) Mapping()->ClientToImage(*point, 0, 0, &at);
    source_ = at;
    return;
  }
  // The source starts at -1, so a negative column means none has been picked yet.
  if (source_.x < 0) {
    RefuseCapture();
    AppMessageBoxId(View() != nullptr ? View()->GetSafeHwnd() : nullptr, kNoSourceText, kWarningStyle,
                    static_cast<int>(captionId_));
    return;
  }
  // Source (100, 80) and a press at (40, 50) give the offset (60, 30), so a dab at (45, 50) reads
  // from (105, 80). While the offset stays set, later strokes keep it wherever they start.
  if (!offsetSet_ && Mapping() != nullptr) {
    Mapping()->ClientToImage(*point, 0, 0, &at);
    brush_.offsetX = source_.x - at.x;
    brush_.offsetY = source_.y - at.y;
    offsetSet_ = 1;
  }
  brush_.blendMode = blendMode_;
  UpdateSourceMarker();
  // The press says Ctrl is up: a Ctrl pick left from the source's click is over.
  SetCtrlPick(0);
  CKluEditorToolBrush::OnLButtonDown(flags, point, pressure, doubleClick);
}

void CKluEditorToolSourceBrush::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  // Asked before the base class handles the release, since the answer may change there.
  if (IsStroking() && !aligned_) offsetSet_ = 0;
  if (!healing_) {
    CKluEditorToolBrush::OnLButtonUp(flags, point, pressure);
    return;
  }
  // Overlays are hidden and the marker dropped before the base class runs, so neither stands
  // beside the wait cursor while the patch is fitted.
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  HideCursorOverlays();
  DropSourceMarker();
  CKluEditorToolBrush::OnLButtonUp(flags, point, pressure);
  ShowCursorOverlays();
  ::SetCursor(previous);
}

void CKluEditorToolSourceBrush::SetAligned(int aligned) {
  SetAlignedValue(ThroughControl(alignedControl_, aligned ? 1 : 0, 0, 1));
}

void CKluEditorToolSourceBrush::SetBlendMode(int mode) { blendMode_ = ThroughControl(blendControl_, mode, 0, 255); }

void CKluEditorToolSourceBrush::SetAlignedValue(int aligned) {
  aligned_ = aligned;
  // Frees the offset even when the value is the same as before, so loading the settings frees it
  // too.
  offsetSet_ = 0;
}

void CKluEditorToolSourceBrush::LoadSettings(CString key, int a, int b) {
  CKluEditorToolBrush::LoadSettings(key, a, b);
  // The loaded values go through the setters, which keeps the option controls and the members in
  // step.
  SetAligned(KbaLoadRegIntW(key.GetString(), L"AlignedBrush", 1, 0, 0, 0));
  SetBlendMode(KbaLoadRegIntW(key.GetString(), L"BlendMode", 0, 0, 0, 0));
}

void CKluEditorToolSourceBrush::SaveSettings(CString key, int a) {
  CKluEditorToolBrush::SaveSettings(key, a);
  KbaSaveRegIntW(key.GetString(), L"AlignedBrush", aligned_, 0);
  KbaSaveRegIntW(key.GetString(), L"BlendMode", blendMode_, 0);
}

// The base constructor receives a reference to a brush that is not constructed yet. It may only
// bind the reference, and must not read or call the brush.
CKluEditorTool_Clone::CKluEditorTool_Clone()
    : CKluEditorToolSourceBrush(brush_, {10148, 10147, 10150, 10151, 10152}, 10146, 10149, kCloneTitle, false) {}

CKluEditorTool_Healing::CKluEditorTool_Healing()
    : CKluEditorToolSourceBrush(brush_, {10199, 10198, 10201, 10202, 10203}, 10197, 10200, kHealingTitle, true) {}
