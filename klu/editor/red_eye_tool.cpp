// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/red_eye_tool.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

constexpr unsigned kRERTitle = 30411;
constexpr int kToolCursor = 8;
constexpr int kDiameterSlider = 10265, kColourButton = 10269, kToleranceSlider = 10270, kDarkenSlider = 10264,
              kBlurSlider = 10263, kExtentSlider = 10266;
// Half the side of the square searched about a click.
constexpr int kSearchHalf = 150;
constexpr int kBlurWithoutAdvanced = 5;

}  // namespace

CRERBrush::CRERBrush() : CMegaBrush(kRERTitle) { SetRegistryName(L"RERBrush"); }

HRESULT CRERBrush::Begin() {
  return BeginLayer(
      STIEBrushToolConfig{TIEBrushTool_RedEye, advanced, static_cast<int32_t>(colour), tolerance, darken});
}

CKluEditorTool_RER::CKluEditorTool_RER() : CKluEditorToolBrushSelecting({kDiameterSlider, kBlurSlider, 0, 0, 0}, 1) {
  SetBlurValue(3);
  SetSpacingValue(1);
  SetOpacityValue(100);
  SetFlowValue(100);
}

CKluEditorTool_RER::~CKluEditorTool_RER() {
  if (cursor_ != nullptr) ::DestroyCursor(cursor_);
}

int CKluEditorTool_RER::BarValue(int id, int fallback) const {
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return fallback;
  return bar->GetValue(id, CKluEditorReBar::kOptionBar);
}

void CKluEditorTool_RER::Activate() {
  CKluEditorToolBrush::Activate();
  SetCurrentBrush(&brush_);
  detector_.ReleaseSource();
  brush_.tolerance = BarValue(kToleranceSlider, brush_.tolerance);
  brush_.darken = BarValue(kDarkenSlider, brush_.darken);
  SetBlurValue(BarValue(kBlurSlider, Settings().blur));
  SetDiameterValue(BarValue(kDiameterSlider, Settings().diameter));
}

void CKluEditorTool_RER::Deactivate() {
  if (Automatic()) PushBrushValues();
  CKluEditorToolBrush::Deactivate();
  SetPickMode(0);
  savedPickMode_ = 0;
  if (CKluEditorReBar* bar = OptionBar()) bar->SetPickColor(kColourButton, static_cast<COLORREF>(-1));
  detector_.ReleaseSource();
}

// The brush's own values on the sliders the automatic values showed.
void CKluEditorTool_RER::PushBrushValues() {
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return;
  CKluEditorView::OptionEcho echo(*View());
  bar->SetValue(kDiameterSlider, Settings().diameter, CKluEditorReBar::kOptionBar);
  bar->SetValue(kToleranceSlider, brush_.tolerance, CKluEditorReBar::kOptionBar);
  bar->SetValue(kDarkenSlider, brush_.darken, CKluEditorReBar::kOptionBar);
  bar->SetValue(kBlurSlider, Settings().blur, CKluEditorReBar::kOptionBar);
}

void CKluEditorTool_RER::SetMode(int mode, int updateBar) {
  mode_ = mode;
  if (Automatic()) return;
  detector_.ReleaseSource();
  lastClick_ = POINT{-1, -1};
  if (brush_.advanced) {
    SetPickMode(savedPickMode_);
  } else {
    savedPickMode_ = PickMode();
    SetPickMode(0);
  }
  if (updateBar) PushBrushValues();
}

void CKluEditorTool_RER::SetAdvanced(int on) {
  brush_.advanced = on;
  if (Automatic()) return;
  if (on) {
    SetPickMode(savedPickMode_);
    return;
  }
  savedPickMode_ = PickMode();
  SetPickMode(0);
  SetBlurValue(kBlurWithoutAdvanced);
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return;
  CKluEditorView::OptionEcho echo(*View());
  bar->SetValue(kBlurSlider, kBlurWithoutAdvanced, CKluEditorReBar::kOptionBar);
}

int CKluEditorTool_RER::PickColorAtCursor() {
  if (!CKluEditorToolBrush::PickColorAtCursor()) return 0;
  brush_.colour = PickedColor();
  if (CKluEditorReBar* bar = OptionBar()) bar->SetPickColor(kColourButton, PickedColor());
  return 1;
}

int CKluEditorTool_RER::SetToolCursor() {
  if (!Automatic()) return CKluEditorToolBrush::SetToolCursor();
  if (cursor_ == nullptr) cursor_ = theThemeManager.GetToolCursor(kToolCursor, 0);
  HideCursorOverlays();
  ::SetCursor(cursor_);
  return 1;
}

void CKluEditorTool_RER::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  if (Automatic()) {
    CKluEditorTool::OnMouseMove(flags, point, pressure);
    return;
  }
  CKluEditorToolBrush::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_RER::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  if (!Automatic()) {
    CKluEditorToolBrush::OnLButtonDown(flags, point, pressure, doubleClick);
    return;
  }
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  // The white-eye search is not built: its clicks change nothing.
  if (mode_ == kRedMode) FindAndCorrect(*point);
}

void CKluEditorTool_RER::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  if (Automatic()) {
    CKluEditorTool::OnLButtonUp(flags, point, pressure);
    return;
  }
  CKluEditorToolBrush::OnLButtonUp(flags, point, pressure);
}

void CKluEditorTool_RER::GetAutomaticValues(int* size, int* tolerance, int* blur, int* extent, int* darken) const {
  *size = autoSize_;
  *tolerance = autoTolerance_;
  *blur = autoBlur_;
  *extent = autoExtent_;
  *darken = autoDarken_;
}

void CKluEditorTool_RER::ShowAutomaticValues() {
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return;
  CKluEditorView::OptionEcho echo(*View());
  bar->SetValue(kDiameterSlider, autoSize_, CKluEditorReBar::kOptionBar);
  bar->SetValue(kToleranceSlider, autoTolerance_, CKluEditorReBar::kOptionBar);
  bar->SetValue(kDarkenSlider, autoDarken_, CKluEditorReBar::kOptionBar);
  bar->SetValue(kBlurSlider, autoBlur_, CKluEditorReBar::kOptionBar);
  bar->SetValue(kExtentSlider, autoExtent_, CKluEditorReBar::kOptionBar);
}

void CKluEditorTool_RER::FindAndCorrect(POINT client) {
  CKluEditorView* view = View();
  const SIZE size = view != nullptr ? view->DocumentSize() : SIZE{};
  POINT at{};
  if (view == nullptr || Mapping() == nullptr) return;
  Mapping()->ClientToImage(client, 0, 1, &at);
  if (at.x < 0 || at.y < 0 || at.x >= size.cx || at.y >= size.cy) return;
  lastClick_ = at;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  RECT area{at.x - kSearchHalf, at.y - kSearchHalf, at.x + kSearchHalf - 1, at.y + kSearchHalf - 1};
  int left = 0, top = 0, copied = 0;
  const HIMAGE search = view->CopyRegionAsRgb(area, &left, &top, &copied);
  int x = 0, y = 0, working = 0, pupil = 0;
  bool corrected = false;
  if (search != 0) {
    detector_.SetSource(search, at.x - left, at.y - top);
    detector_.SetParameters(Settings().diameter, brush_.tolerance, Settings().blur, autoExtent_, brush_.darken);
    detector_.EstimateParameters();
    if (detector_.Locate(&x, &y, &working, &pupil)) {
      const POINT centre{left + x, top + y};
      RECT square{centre.x - working / 2, centre.y - working / 2, centre.x + working / 2 - 1,
                  centre.y + working / 2 - 1};
      workingSize_ = working;
      const HIMAGE patch = view->CopyRegionAsRgb(square, &left, &top, &copied);
      if (patch != 0) {
        detector_.SetSource(patch, centre.x - left, centre.y - top);
        corrected = detector_.Correct(centre.x - left, centre.y - top, working, 1) != 0;
      }
    }
  }
  if (corrected) {
    detector_.GetParameters(&autoSize_, &autoTolerance_, &autoBlur_, &autoExtent_, &autoDarken_);
    ShowAutomaticValues();
    WriteBack(left, top);
  }
  ::SetCursor(previous);
}

void CKluEditorTool_RER::WriteBack(int left, int top) {
  CKluImageDocument* document = Document();
  if (detector_.Source() == 0 || document == nullptr) return;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document->BeginEdit(&edit, KluChange_Image))) return;
  STIEImageDataBufferEx buffer;
  if (document->MakeBufferDescriptor(detector_.Source(), buffer)) {
    buffer.ptPosition = POINT{left, top};
    document->BackgroundImage_Update(edit, &buffer);
  }
  document->CommitEdit(&edit, kRERTitle);
}
