// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/red_eye_tool.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

// In the automatic modes a press is mapped to a document pixel, a square about it is copied out,
// the detector locates the pupil there, and a second square about the pupil is corrected and
// written back. lastClick_, workingSize_, square_ and undoPosition_ remember that correction for
// the outline and for later slider changes, which count only while the history stands at the
// remembered position. writing_ is set round the tool's own edits so that the change notice they
// cause does not wipe this memory. In brush mode the mouse goes to the brush base class and the
// sliders change the brush.
constexpr unsigned kRERTitle = 30411, kNoticeText = 31703, kNoticeTitle = 31704;
const wchar_t kNoticeValue[] = L"HideRERVisualChangeInfo";
constexpr int kOutlineStyle = 2;
// The largest outline drawn, in view pixels.
constexpr int kLargestOutline = 299;
constexpr int kToolCursor = 8;
constexpr int kAdvancedBox = 10262, kDiameterSlider = 10265, kColourButton = 10269, kToleranceSlider = 10270, kDarkenSlider = 10264,
              kBlurSlider = 10263, kExtentSlider = 10266;
// Half the side of the square searched about a click.
constexpr int kSearchHalf = 150;
// With the advanced setting off the blur control is disabled in brush mode, so SetAdvanced puts
// this value in the settings and on the slider itself.
constexpr int kBlurWithoutAdvanced = 5;

}  // namespace

// The square of the last correction, outlined in the view while it can still be adjusted.
class CKluEditorTool_RER::IroRERFloating : public IroBase {
 public:
  // The tool pointer is borrowed. The tool drops the overlay in its destructor, so the pointer
  // stays valid as long as the overlay draws.
  IroRERFloating(CKluEditorTool_RER* tool, IrViewRenderer* renderer)
      : IroBase(renderer, kIroKindFrame | kIroReportsBounds), tool_(tool) {}
  // Reports the whole picture and not the square, so the bounds need no change when the square
  // moves or is resized.
  HRESULT GetBounds(RECT* out) override {
    if (tool_->View() == nullptr) return S_FALSE;
    *out = tool_->View()->GetImageRectInclusive(tool_->View()->DocumentSize(), nullptr);
    return S_OK;
  }
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    const POINT click = tool_->lastClick_;
    if (click.x < 0 || tool_->workingSize_ < 0 || tool_->Mapping() == nullptr) return S_OK;
    // An edit, undo or redo moves the history off the remembered position, and the outline would
    // then mark a correction that is not the current state. During the tool's own write the
    // position is not yet remembered, so writing_ lets the outline through.
    if (!tool_->AtRememberedPosition() && !tool_->writing_) return S_OK;
    POINT at{};
    tool_->Mapping()->ImageToClient(click.x, click.y, 1, &at);
    // The side in view pixels, cut to a whole number. A working size of 20 at scale 2 gives 40:
    // the outline runs from 20 left to 19 right of the click, and from 20 above to 20 below. At
    // scale 15 it would be 300, over the limit, and nothing is drawn.
    const int k = static_cast<int>(tool_->Mapping()->GetScale() * tool_->workingSize_);
    if (k < 1 || k > kLargestOutline) return S_OK;
    context->SetStyle(kOutlineStyle);
    context->DrawRectangle(at.x - k / 2, at.y - k / 2, at.x + k / 2 - 1, at.y + k / 2);
    return S_OK;
  }

 private:
  CKluEditorTool_RER* const tool_;
};

CRERBrush::CRERBrush() : CMegaBrush(kRERTitle) { SetRegistryName(L"RERBrush"); }

// The fields are read at this moment, so a value changed later reaches the engine only with the
// next Begin.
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

// The overlay goes first because it reads the tool whenever it draws.
CKluEditorTool_RER::~CKluEditorTool_RER() {
  HideOverlay();
  if (cursor_ != nullptr) ::DestroyCursor(cursor_);
}

// Callers pass the present value as the fallback, so without an option bar nothing changes.
int CKluEditorTool_RER::BarValue(int id, int fallback) const {
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return fallback;
  return bar->GetValue(id, CKluEditorReBar::kOptionBar);
}

// Reads the sliders into the brush. This relies on Deactivate having put the brush's own values
// back on them.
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
  HideOverlay();
  // In an automatic mode the shared sliders show the values of the last correction. Left there,
  // they would be read into the brush by the next Activate.
  if (Automatic()) PushBrushValues();
  CKluEditorToolBrush::Deactivate();
  SetPickMode(0);
  // Cleared as well, so that a later SetAdvanced or SetMode does not resume colour picking from
  // this session.
  savedPickMode_ = 0;
  if (CKluEditorReBar* bar = OptionBar()) bar->SetPickColor(kColourButton, static_cast<COLORREF>(-1));
  detector_.ReleaseSource();
}

// The brush's own values on the sliders the automatic values showed.
void CKluEditorTool_RER::PushBrushValues() {
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return;
  // While this object lives ApplyRERControl ignores the bar's messages. Without it, in an
  // automatic mode, the brush diameter set below could come back as a new pupil size and start a
  // correction.
  CKluEditorView::OptionEcho echo(*View());
  bar->SetValue(kDiameterSlider, Settings().diameter, CKluEditorReBar::kOptionBar);
  bar->SetValue(kToleranceSlider, brush_.tolerance, CKluEditorReBar::kOptionBar);
  bar->SetValue(kDarkenSlider, brush_.darken, CKluEditorReBar::kOptionBar);
  bar->SetValue(kBlurSlider, Settings().blur, CKluEditorReBar::kOptionBar);
}

void CKluEditorTool_RER::SetMode(int mode, int updateBar) {
  mode_ = mode;
  // Going between red and white eye keeps the click and the correction. CorrectAgain takes the eye
  // kind from mode_, so the next slider change is made in the new mode.
  if (Automatic()) return;
  detector_.ReleaseSource();
  lastClick_ = POINT{-1, -1};
  HideOverlay();
  // The target colour acts only with the advanced setting, so picking is resumed with it and
  // otherwise put aside in savedPickMode_.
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
  // In an automatic mode only the flag is stored. SetMode settles the pick mode when the brush
  // comes back.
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

// When the base class picks nothing, the brush colour and the button stay as they were.
int CKluEditorTool_RER::PickColorAtCursor() {
  if (!CKluEditorToolBrush::PickColorAtCursor()) return 0;
  brush_.colour = PickedColor();
  if (CKluEditorReBar* bar = OptionBar()) bar->SetPickColor(kColourButton, PickedColor());
  return 1;
}

int CKluEditorTool_RER::SetToolCursor() {
  if (!Automatic()) return CKluEditorToolBrush::SetToolCursor();
  // Fetched at the first need and kept until the destructor destroys it.
  if (cursor_ == nullptr) cursor_ = theThemeManager.GetToolCursor(kToolCursor, 0);
  HideCursorOverlays();
  ::SetCursor(cursor_);
  return 1;
}

// The automatic modes skip the brush class and call the basic tool handler directly, so no stroke
// is drawn. Press and release make the same choice.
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
  // The base handler records the press before the correction runs, since that may end in a modal
  // notice which gives the press up again.
  CKluEditorTool::OnLButtonDown(flags, point, pressure, doubleClick);
  FindAndCorrect(*point);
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

// Sets the extent too, which PushBrushValues leaves alone because the brush has no such value.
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

// The square is inclusive: centre 400 and side 300 ask for 250 to 549. An odd side loses a pixel,
// so 21 gives 20. The corner is the one the view reports, so callers must find the centre in the
// copy as centre minus corner and not assume it is side / 2.
HIMAGE CKluEditorTool_RER::CopySquare(POINT centre, int side, POINT* corner) const {
  RECT square{centre.x - side / 2, centre.y - side / 2, centre.x + side / 2 - 1, centre.y + side / 2 - 1};
  int left = 0, top = 0, copied = 0;
  const HIMAGE image = View()->CopyRegionAsRgb(square, &left, &top, &copied);
  *corner = POINT{left, top};
  return image;
}

void CKluEditorTool_RER::FindAndCorrect(POINT client) {
  CKluEditorView* view = View();
  if (view == nullptr || Mapping() == nullptr) return;
  const SIZE size = view->DocumentSize();
  POINT at{};
  Mapping()->ClientToImage(client, 0, 1, &at);
  // A click outside the picture leaves the previous correction and its outline alone.
  if (at.x < 0 || at.y < 0 || at.x >= size.cx || at.y >= size.cy) return;
  lastClick_ = at;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  detector_.SetWhiteEye(mode_ == kWhiteMode);
  POINT corner{};
  const HIMAGE search = CopySquare(at, 2 * kSearchHalf, &corner);
  int x = 0, y = 0, working = 0, pupil = 0;
  bool corrected = false;
  if (search != 0) {
    // The detector works in the copy's own coordinates. For a click at (1000, 800) and a corner at
    // (850, 650) it is given (150, 150).
    detector_.SetSource(search, at.x - corner.x, at.y - corner.y);
    detector_.SetParameters(Settings().diameter, brush_.tolerance, Settings().blur, autoExtent_, brush_.darken);
    detector_.EstimateParameters();
    if (detector_.Locate(&x, &y, &working, &pupil)) {
      // Back to document pixels: a pupil at (160, 145) in that copy lies at (1010, 795). This has
      // to come before the next CopySquare, which overwrites corner.
      const POINT centre{corner.x + x, corner.y + y};
      workingSize_ = working;
      const HIMAGE patch = CopySquare(centre, working, &corner);
      if (patch != 0) {
        // From here the source is the small patch, and WriteBack and ShownArea both depend on
        // that.
        detector_.SetSource(patch, centre.x - corner.x, centre.y - corner.y);
        corrected = detector_.Correct(centre.x - corner.x, centre.y - corner.y, working, 1) != 0;
      }
    }
  }
  if (corrected) {
    // Taken over only after a successful correction, so a failed search leaves the automatic
    // values and the sliders as they were.
    detector_.GetParameters(&autoSize_, &autoTolerance_, &autoBlur_, &autoExtent_, &autoDarken_);
    ShowAutomaticValues();
    HideOverlay();
    // Without the flag OnDocumentChanged would take this edit for a foreign one and forget the
    // click, and later slider changes would do nothing.
    writing_ = 1;
    WriteBack(corner.x, corner.y);
    // Read after the commit, so that it names the state that contains the correction.
    undoPosition_ = Document()->History().Position();
    writing_ = 0;
    // Needs workingSize_ and the patch still held by the detector.
    square_ = ShownArea(corner);
    ShowOverlay();
    ShowNoticeOnce();
  }
  ::SetCursor(previous);
}

void CKluEditorTool_RER::ShowNoticeOnce() {
  if (noticeShown_) return;
  // Set before the modal dialog runs, so this tool object shows the notice at most once. The
  // registry value checked next can suppress it altogether.
  noticeShown_ = 1;
  if (KbaLoadRegBOOLW(kShowOnceKey, kNoticeValue, FALSE, 0)) return;
  CWarningDlg notice(View(), kNoticeTitle, kNoticeText, kNoticeValue, TRUE);
  notice.DoModal();
  // The press went to the notice; the view does not hold the mouse for it.
  RefuseCapture();
}

// Compares the position alone. Reapply also tests lastClick_, which OnDocumentChanged clears on a
// foreign change.
bool CKluEditorTool_RER::AtRememberedPosition() const {
  const CKluImageDocument* document = Document();
  return document != nullptr && document->History().Position() == undoPosition_;
}

void CKluEditorTool_RER::ShowOverlay() {
  // The overlay reads the tool's fields when it draws, so an existing one only needs the repaint
  // below.
  if (overlay_ == nullptr && OverlayHost() != nullptr) {
    overlay_ = new IroRERFloating(this, OverlayHost());
    overlay_->Show();
  }
  InvalidateSquare(square_);
}

void CKluEditorTool_RER::HideOverlay() {
  if (overlay_ == nullptr) return;
  ReleaseOverlay(overlay_);
  overlay_ = nullptr;
}

RECT CKluEditorTool_RER::ShownArea(POINT corner) const {
  // The outline is laid about the click, which may lie off the pupil the square is about.
  const int half = workingSize_ / 2 + 1;
  // With a working size of 40, half is 21. For a patch from x 990, 40 wide, and a click at 1000,
  // the area runs from min(990, 979) = 979 to max(1029, 1021) = 1029.
  return RECT{std::min<LONG>(corner.x, lastClick_.x - half), std::min<LONG>(corner.y, lastClick_.y - half),
              std::max<LONG>(corner.x + KIMWidth(detector_.Source()) - 1, lastClick_.x + half),
              std::max<LONG>(corner.y + KIMHeight(detector_.Source()) - 1, lastClick_.y + half)};
}

void CKluEditorTool_RER::InvalidateSquare(const RECT& square) {
  // A square whose right lies left of its left counts as empty.
  if (View() == nullptr || Mapping() == nullptr || square.right < square.left) return;
  RECT first{}, last{};
  // Both corner pixels are mapped as rectangles, because a magnified image pixel covers several
  // view pixels. The area runs from the first one's top left to the last one's bottom right.
  Mapping()->ImagePixelToClientRect(square.left, square.top, 1, &first);
  Mapping()->ImagePixelToClientRect(square.right, square.bottom, 1, &last);
  // The outline reaches a pixel beyond the square's bottom.
  RECT area{first.left - 1, first.top - 1, last.right + 2, last.bottom + 3};
  ::InvalidateRect(View()->GetSafeHwnd(), &area, FALSE);
}

int CKluEditorTool_RER::ReleaseOverlays() {
  HideOverlay();
  return CKluEditorToolBrush::ReleaseOverlays();
}

void CKluEditorTool_RER::OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) {
  CKluEditorToolBrush::OnDocumentChanged(isCurrent, changeFlags, sizeChanged);
  // Changes made by this tool keep the click. After any other change a negative lastClick_.x stops
  // both the drawing and Reapply.
  if (writing_) return;
  HideOverlay();
  lastClick_ = POINT{-1, -1};
}

// The corner must be the one CopySquare gave for the patch the detector now holds, or the patch
// lands in the wrong place.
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

// Runs only from Reapply, with the old correction already undone and writing_ set.
bool CKluEditorTool_RER::CorrectAgain() {
  POINT corner{};
  // The search square has the side of the size slider here, not the wide one used for a fresh
  // click.
  const HIMAGE search = CopySquare(lastClick_, autoSize_, &corner);
  if (search == 0) return false;
  detector_.SetWhiteEye(mode_ == kWhiteMode);
  detector_.SetSource(search, lastClick_.x - corner.x, lastClick_.y - corner.y);
  // The values are not estimated again, since that would replace what the user has just set.
  detector_.SetParameters(autoSize_, autoTolerance_, autoBlur_, autoExtent_, autoDarken_);
  int x = 0, y = 0, working = 0, pupil = 0;
  if (!detector_.Locate(&x, &y, &working, &pupil)) {
    // Nothing found at these values: the previous correction comes back.
    Document()->RedoSteps(1);
    undoPosition_ = Document()->History().Position();
    return false;
  }
  const POINT centre{corner.x + x, corner.y + y};
  workingSize_ = working;
  const HIMAGE patch = CopySquare(centre, working, &corner);
  if (patch == 0) return false;
  detector_.SetSource(patch, centre.x - corner.x, centre.y - corner.y);
  if (!detector_.Correct(centre.x - corner.x, centre.y - corner.y, working, 0)) return false;
  HideOverlay();
  WriteBack(corner.x, corner.y);
  undoPosition_ = Document()->History().Position();
  // Kept so that the old area is repainted too. A smaller new square would otherwise leave parts
  // of the old outline in the view.
  const RECT previous = square_;
  square_ = ShownArea(corner);
  ShowOverlay();
  InvalidateSquare(previous);
  return true;
}

void CKluEditorTool_RER::Reapply() {
  CKluImageDocument* document = Document();
  if (document == nullptr || View() == nullptr || lastClick_.x < 0 || !AtRememberedPosition() ||
      document->UndoReach() < 1) {
    return;
  }
  // Set before the undo as well, because an undo is also a document change and would clear the
  // click.
  writing_ = 1;
  document->BeginUpdate();
  // Back to the picture before the last correction, which is made again at the new values.
  const bool undone = SUCCEEDED(document->UndoSteps(1));
  // An exception must not leave this method: writing_ would stay set, foreign changes would go
  // unnoticed, and EndUpdate would be missed.
  try {
    if (undone) CorrectAgain();
  } catch (...) {
    document->RedoSteps(1);
    undoPosition_ = document->History().Position();
  }
  writing_ = 0;
  document->EndUpdate();
  ::UpdateWindow(View()->GetSafeHwnd());
}

void CKluEditorTool_RER::OnSizeChanged(int value) {
  if (!Automatic()) {
    SetDiameterValue(value);
    return;
  }
  // A size of 1 would make CopySquare ask for an empty square, from the centre to one pixel before
  // it. With 2 it asks for centre - 1 to centre.
  autoSize_ = std::max(value, 2);
  Reapply();
}

void CKluEditorTool_RER::OnToleranceChanged(int value) {
  if (!Automatic()) {
    brush_.tolerance = value;
    return;
  }
  autoTolerance_ = value;
  Reapply();
}

void CKluEditorTool_RER::OnDarkenChanged(int value) {
  if (!Automatic()) {
    brush_.darken = value;
    return;
  }
  autoDarken_ = value;
  Reapply();
}

void CKluEditorTool_RER::OnBlurChanged(int value) {
  if (!Automatic()) {
    SetBlurValue(value);
    return;
  }
  autoBlur_ = value;
  Reapply();
}

void CKluEditorTool_RER::OnExtentChanged(int value) {
  // Kept in brush mode too: FindAndCorrect passes it to the detector at the next automatic click.
  autoExtent_ = value;
  if (Automatic()) Reapply();
}

void CKluEditorTool_RER::SetBrushDiameter(int value) {
  // No OptionEcho here, so a change message from the slider still reaches OnSizeChanged, which
  // stores the value.
  if (CKluEditorReBar* bar = OptionBar()) bar->SetValue(kDiameterSlider, value, CKluEditorReBar::kOptionBar);
}

void CKluEditorTool_RER::SetBrushBlur(int value) {
  if (CKluEditorReBar* bar = OptionBar()) bar->SetValue(kBlurSlider, value, CKluEditorReBar::kOptionBar);
}

// The automatic values are not saved, as they belong to one eye in one picture.
void CKluEditorTool_RER::SaveSettings(CString key, int isLastUsed) {
  CKluEditorToolBrush::SaveSettings(key, isLastUsed);
  const wchar_t* k = key.GetString();
  KbaSaveRegIntW(k, L"Mode", mode_, 0);
  KbaSaveRegIntW(k, L"Advanced", brush_.advanced, 0);
  KbaSaveRegIntW(k, L"Color", static_cast<int>(brush_.colour), 0);
  KbaSaveRegIntW(k, L"Tolerance", brush_.tolerance, 0);
  KbaSaveRegIntW(k, L"Darken", brush_.darken, 0);
}

void CKluEditorTool_RER::LoadSettings(CString key, int useDefaults, int isLastUsed) {
  CKluEditorToolBrush::LoadSettings(key, useDefaults, isLastUsed);
  const wchar_t* k = key.GetString();
  // A stored mode outside 0 to 2 is pulled into range: 7 becomes 2.
  SetMode(std::clamp(KbaLoadRegIntW(k, L"Mode", kRedMode, 0, 0, 0), 0, 2), 1);
  // In an automatic mode the brush keeps its present values; the stored ones are not read.
  if (mode_ != kBrushMode) return;
  // Switching it off also sets the blur to 5, over what the base class has loaded.
  SetAdvanced(KbaLoadRegIntW(k, L"Advanced", 0, 0, 0, 0) != 0 ? 1 : 0);
  // The default 255 is pure red as a COLORREF, the same as the brush's initial colour.
  brush_.colour = static_cast<COLORREF>(KbaLoadRegIntW(k, L"Color", 255, 0, 0, 0));
  brush_.tolerance = std::clamp(KbaLoadRegIntW(k, L"Tolerance", 0, 0, 0, 0), 0, 100);
  brush_.darken = std::clamp(KbaLoadRegIntW(k, L"Darken", 0, 0, 0, 0), 0, 100);
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return;
  CKluEditorView::OptionEcho echo(*View());
  bar->SetValue(kAdvancedBox, brush_.advanced, CKluEditorReBar::kOptionBar);
  bar->SetPickColor(kColourButton, brush_.colour);
  bar->SetValue(kToleranceSlider, brush_.tolerance, CKluEditorReBar::kOptionBar);
  bar->SetValue(kDarkenSlider, brush_.darken, CKluEditorReBar::kOptionBar);
}
