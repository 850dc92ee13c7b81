// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/paint_brushes.h"

#include <new>

#include "kba/registry.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/ui/keys.h"

namespace {

// Pairs each painting tool with the brush it drives. The tool handles the option bar, the keys and
// the stored settings and writes the results into its brush; the brush's Begin reads them when it
// opens an edit, so a change made later waits for the next Begin. The solid, eraser and smooth
// brushes paint through a layer, while the selection brush draws straight into the selection and
// therefore has its own Commit, Cancel and DrawDabs.
constexpr unsigned kSolidBrushTitle = 31620, kEraserTitle = 31584, kSmoothTitle = 30413, kSelectionBrushTitle = 31612;
constexpr int kSolidColourButton = 10315, kSolidBlendCombo = 10312, kSmoothSlider = 10308;
constexpr int kSmoothMin = 1, kSmoothMax = 10;

}  // namespace

// ---- The brushes ----

CSolidBrush::CSolidBrush() : CMegaBrush(kSolidBrushTitle) { SetRegistryName(L"SolidBrush"); }

HRESULT CSolidBrush::Begin() {
  return BeginLayer(STIEBrushToolConfig{TIEBrushTool_Color, static_cast<int32_t>(colour), blendMode, 0, 0});
}

CEraser::CEraser() : CMegaBrush(kEraserTitle) { SetRegistryName(L"Eraser"); }

// Erasing needs an alpha channel, so an image without one is converted first. The conversion runs
// in the same edit as the erasing, which is why the edit is opened for the image as well as the
// layer and MakeLayer is called separately, after it.
HRESULT CEraser::Begin() {
  if (const HRESULT status = OpenEdit(KluChange_Image | KluChange_TemporaryLayer); FAILED(status)) return status;
  TIEImageBufferType type{};
  int hasAlpha = 0;
  HRESULT status = document_->GetType(type, hasAlpha);
  if (SUCCEEDED(status) && !hasAlpha) status = document_->Document_ConvertToType(transaction_, type, 1);
  // The edit is already open here, so a failure has to abandon it before the status is returned.
  if (FAILED(status)) {
    Abandon();
    return status;
  }
  return MakeLayer(STIEBrushToolConfig{TIEBrushTool_Eraser, 0, 0, 0, 0});
}

CSmoothBrush::CSmoothBrush() : CMegaBrush(kSmoothTitle) { SetRegistryName(L"SmoothBrush"); }

HRESULT CSmoothBrush::Begin() {
  return BeginLayer(STIEBrushToolConfig{TIEBrushTool_SmoothSharpen, smoothing, 0, 0, 0});
}

CSelectionBrush::CSelectionBrush() : CMegaBrush(kSelectionBrushTitle) { SetRegistryName(L"SelectionBrush"); }

HRESULT CSelectionBrush::Begin() { return OpenEdit(KluChange_Selection); }

// The address of the transaction is passed, so the document can change the pointer itself. A call
// without an open edit returns E_UNEXPECTED.
HRESULT CSelectionBrush::Commit() {
  if (transaction_ == nullptr || document_ == nullptr) return E_UNEXPECTED;
  return document_->CommitEdit(&transaction_, UndoTextId());
}

HRESULT CSelectionBrush::Cancel() {
  if (transaction_ == nullptr || document_ == nullptr) return E_UNEXPECTED;
  return document_->AbortEdit(&transaction_);
}

// The incoming dabs are read-only and carry their own values, so they are copied and each copy
// gets the brush's value: 1 in mode 1, 0 otherwise.
HRESULT CSelectionBrush::DrawDabs(ETIEBrushShape shape, const SKluDab* dabs, int count, int) {
  if (transaction_ == nullptr || document_ == nullptr) return E_UNEXPECTED;
  CKluDabArray valued;
  try {
    // A failed allocation is turned into a status here, so the exception does not leave a method
    // that reports by HRESULT.
    valued.SetSize(count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (int i = 0; i < count; ++i) {
    valued[i] = dabs[i];
    valued[i].value = value;
  }
  return document_->Selection_DrawCircles(transaction_, shape, valued.GetData(), count);
}

// ---- Solid brush ----

CKluEditorTool_SolidBrush::CKluEditorTool_SolidBrush()
    : CKluEditorToolBrushSelecting({10311, 10310, 10313, 10314, 10316}, 1) {}

void CKluEditorTool_SolidBrush::Activate() {
  SetCurrentBrush(&brush_);
  CKluEditorToolBrush::Activate();
}

void CKluEditorTool_SolidBrush::Deactivate() {
  CKluEditorToolBrush::Deactivate();
  SetPickMode(0);
  if (CKluEditorReBar* bar = OptionBar()) {
    // Only the button's colour is reset; the brush keeps its own, which SaveSettings writes.
    bar->SetPickColor(kSolidColourButton, static_cast<COLORREF>(-1));
  }
}

void CKluEditorTool_SolidBrush::SetColorValue(COLORREF colour) { brush_.colour = colour; }

// The mode is held twice: blendMode_ is what SaveSettings writes, brush_.blendMode is what Begin
// uses. Setting both here keeps them equal.
void CKluEditorTool_SolidBrush::SetBlendModeValue(int mode) {
  blendMode_ = mode;
  brush_.blendMode = mode;
}

int CKluEditorTool_SolidBrush::PickColorAtCursor() {
  // When the base class picks nothing, the brush's colour and the button stay as they were.
  if (!CKluEditorToolBrush::PickColorAtCursor()) return 0;
  brush_.colour = PickedColor();
  if (CKluEditorReBar* bar = OptionBar()) {
    bar->SetPickColor(kSolidColourButton, PickedColor());
  }
  return 1;
}

void CKluEditorTool_SolidBrush::LoadSettings(CString key, int a, int b) {
  CKluEditorToolBrush::LoadSettings(key, a, b);
  const wchar_t* k = key.GetString();
  brush_.colour = static_cast<COLORREF>(KbaLoadRegIntW(k, L"BrushColor", 0, 0, 0, 0));
  int mode = KbaLoadRegIntW(k, L"BlendMode", 0, 0, 0, 0);
  if (CKluEditorReBar* bar = OptionBar()) {
    // The echo object marks the changes below as the program's own, so that handlers which test
    // for an echo do not take them for the user's.
    CKluEditorView::OptionEcho echo(*View());
    bar->SetPickColor(kSolidColourButton, brush_.colour);
    bar->SetValue(kSolidBlendCombo, mode, CKluEditorReBar::kOptionBar);
    // The mode is read back after it is set, so the tool uses what the combo box reports and not
    // the stored number. Without an option bar the stored number is used.
    mode = bar->GetValue(kSolidBlendCombo, CKluEditorReBar::kOptionBar);
  }
  SetBlendModeValue(mode);
}

void CKluEditorTool_SolidBrush::SaveSettings(CString key, int a) {
  CKluEditorToolBrush::SaveSettings(key, a);
  KbaSaveRegIntW(key.GetString(), L"BrushColor", static_cast<int>(brush_.colour), 0);
  KbaSaveRegIntW(key.GetString(), L"BlendMode", blendMode_, 0);
}

// ---- Eraser ----

CKluEditorTool_Eraser::CKluEditorTool_Eraser() : CKluEditorToolBrushSelecting({10178, 10177, 10179, 10180, 10181}, 0) {}

void CKluEditorTool_Eraser::Activate() {
  SetCurrentBrush(&brush_);
  CKluEditorToolBrush::Activate();
}

// ---- Smooth ----

CKluEditorTool_Smooth::CKluEditorTool_Smooth() : CKluEditorToolBrushSelecting({10305, 10304, 10306, 10307, 10309}, 0) {}

void CKluEditorTool_Smooth::Activate() {
  CKluEditorToolBrush::Activate();
  SetCurrentBrush(&brush_);
}

void CKluEditorTool_Smooth::SetSmooth(int value) {
  // The brush takes what ThroughControl returns for the slider and the range 1 to 10, not the
  // argument itself, and SaveSettings later writes that result.
  brush_.smoothing = ThroughControl(kSmoothSlider, value, kSmoothMin, kSmoothMax);
}

void CKluEditorTool_Smooth::LoadSettings(CString key, int a, int b) {
  CKluEditorToolBrush::LoadSettings(key, a, b);
  SetSmooth(KbaLoadRegIntW(key.GetString(), L"Smooth", 0, 0, 0, 0));
}

void CKluEditorTool_Smooth::SaveSettings(CString key, int a) {
  CKluEditorToolBrush::SaveSettings(key, a);
  KbaSaveRegIntW(key.GetString(), L"Smooth", brush_.smoothing, 0);
}

// ---- Selection brush ----

CKluEditorTool_SelectionBrush::CKluEditorTool_SelectionBrush()
    : CKluEditorToolBrushSelecting({10281, 10280, 0, 0, 0}, 0) {}

void CKluEditorTool_SelectionBrush::Activate() {
  SetCurrentBrush(&brush_);
  CKluEditorToolBrush::Activate();
}

// Mode 1 gives the value 1 and any other mode 0. The cursor is updated at once, since its outline
// depends on this value.
void CKluEditorTool_SelectionBrush::TakeModeValue() {
  brush_.value = mode_ == 1 ? 1.0f : 0.0f;
  UpdateBrushCursor();
}

// During a stroke only the mode is noted. The brush's value waits for OnLButtonUp, so one stroke
// does not change its value halfway.
void CKluEditorTool_SelectionBrush::SetMode(int mode) {
  mode_ = mode;
  if (!IsStroking()) TakeModeValue();
}

void CKluEditorTool_SelectionBrush::UpdateBrushCursor() {
  // The style follows the brush's value and not the mode, so during a stroke the outline matches
  // what is being drawn.
  if (outline_ != nullptr) outline_->SetSize(Settings().diameter, brush_.value >= 0.5f ? 1 : 2);
}

void CKluEditorTool_SelectionBrush::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  // The base class goes first because it can end the stroke; only then does a mode chosen during
  // the stroke take effect.
  CKluEditorToolBrush::OnLButtonUp(flags, point, pressure);
  if (!IsStroking()) TakeModeValue();
}

int CKluEditorTool_SelectionBrush::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  if (key != VK_CONTROL) return CKluEditorToolBrush::OnKeyDown(key, repeat, flags);
  // A held key repeats. Without the ctrlToggle_ test the second key-down would save the already
  // switched mode, and releasing Ctrl would not bring back the first one.
  if (IsStroking() || ctrlToggle_) return 0;
  savedMode_ = mode_;
  // Mode 1 becomes 2 and any other mode becomes 1 while Ctrl is held.
  SetMode(mode_ == 1 ? 2 : 1);
  ctrlToggle_ = 1;
  return 1;
}

void CKluEditorTool_SelectionBrush::OnKeyUp(unsigned key, unsigned repeat, unsigned flags) {
  if (key != VK_CONTROL || !ctrlToggle_) {
    CKluEditorToolBrush::OnKeyUp(key, repeat, flags);
    return;
  }
  // A release during a stroke restores the mode at once, but through SetMode the value still waits
  // for the stroke's end.
  SetMode(savedMode_);
  ctrlToggle_ = 0;
}

void CKluEditorTool_SelectionBrush::ShowTabletSettings() { ShowTabletDialog(kAllButOpacity); }
