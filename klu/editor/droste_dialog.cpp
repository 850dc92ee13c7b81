// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste tool's window: its fields, its preview on a reduced copy of the picture, its
// progress bar and its place on the screen.
#include "klu/editor/droste_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kba/image_scaling.h"
#include "kba/registry.h"
#include "klu/controls/pictures/ext_image_preview.h"
#include "klu/editor/droste_tool.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"

namespace {

// Edits a Droste shape by numbers and shows the effect on a small copy of the picture. The shape
// passes through three scales: picture pixels in the fields, fractions of the picture's size on
// the way to the tool, and pixels of the reduced copy in preview_. A typed value goes from
// OnCommand to the tool, then to the preview, and is recorded as a step last; the tool's own
// changes come in through SetFromTool. OnInitDialog has to run first, because it builds the fields
// and images the rest works on.
constexpr wchar_t kSettingsKey[] = L"Dialogs\\Editor\\DrosteTool";
constexpr UINT kDegreesUnit = 30261;
// The least distance between the two radii a typed radius keeps.
constexpr double kRadiusGap = 10;
// The position of an id here is the index of its control in fields_, so both must keep the same
// order and length.
constexpr int kFieldIds[8] = {CDlgEditorDrosteTool::kCentreX, CDlgEditorDrosteTool::kCentreY,
                              CDlgEditorDrosteTool::kInner,   CDlgEditorDrosteTool::kOuter,
                              CDlgEditorDrosteTool::kSpiralX, CDlgEditorDrosteTool::kSpiralY,
                              CDlgEditorDrosteTool::kRotation, CDlgEditorDrosteTool::kFactor};

double Distance(SKluToolStatePoint a, SKluToolStatePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Scales the four points only; angle and factor have no length and stay as they are. An invalid
// shape comes back unscaled. A centre at 0.5, 0.5 scaled by 240 and 180 lands on 120, 90.
SKluDrosteShape Scaled(const SKluDrosteShape& shape, double sx, double sy) {
  SKluDrosteShape s = shape;
  if (!s.valid) return s;
  for (SKluToolStatePoint* p : {&s.centre, &s.inner, &s.outer, &s.spiral}) {
    p->x *= sx;
    p->y *= sy;
  }
  return s;
}

// The picture reduced to the size with supersampling, 8-bit pictures with the grey palette.
HIMAGE Reduced(HIMAGE picture, int width, int height) {
  const int bits = KIMbpp(picture);
  KimImageRef reduced(KIMCreateImage(width, height, bits));
  if (!reduced) return 0;
  if (bits == 8) KimInitAlphaPalette(reduced.Get());
  if (!IPLResize(picture, reduced.Get(), width, height, 3, 1)) return 0;
  // The caller takes over the new image; on the failing paths above it gets 0 instead.
  return reduced.Detach();
}

}  // namespace

// ---- The window ----

CDlgEditorDrosteTool::CDlgEditorDrosteTool(CWnd* parent, CKluEditorTool_Droste* tool, HIMAGE source, HIMAGE mask)
    : CDialog(kTemplate, parent),
      tool_(tool),
      source_(source != 0 ? KIMCreateImageFrom(source, 1) : 0),
      mask_(mask != 0 ? KIMCreateImageFrom(mask, 1) : 0) {}

// The window has to go while this class is still whole: its WindowProc then still handles
// WM_DESTROY and saves the position, which it could no longer do from the base destructor.
CDlgEditorDrosteTool::~CDlgEditorDrosteTool() {
  if (m_hWnd != nullptr) DestroyWindow();
}

CExtSpinEdit& CDlgEditorDrosteTool::Field(int id) {
  for (int i = 0; i < 8; ++i) {
    if (kFieldIds[i] == id) return fields_[i];
  }
  // An id that is not in the table falls back to the first field, the centre's x.
  return fields_[0];
}

float CDlgEditorDrosteTool::FieldValue(int id) {
  CExtSpinEdit& field = Field(id);
  return field.GetSpin() != nullptr ? field.GetSpin()->ReadText() : 0.0f;
}

int CDlgEditorDrosteTool::ProgressPosition() const {
  return static_cast<int>(::SendDlgItemMessageW(m_hWnd, kProgress, PBM_GETPOS, 0, 0));
}

BOOL CDlgEditorDrosteTool::OnInitDialog() {
  CDialog::OnInitDialog();
  if (KbaLoadRegBOOLW(kSettingsKey, L"DlgIsPosSaved", 0, 0)) {
    RECT window{};
    GetWindowRect(&window);
    const int x = KbaLoadRegIntW(kSettingsKey, L"DlgPosX", 0, INT32_MIN, INT32_MAX, 0);
    const int y = KbaLoadRegIntW(kSettingsKey, L"DlgPosY", 0, INT32_MIN, INT32_MAX, 0);
    // Only the position is stored, so the size is taken from the window as created. A saved 300,
    // 200 with a window of 400 by 500 gives the rectangle 300, 200, 700, 700, which is fitted
    // before the window moves.
    RECT placed{x, y, x + window.right - window.left, y + window.bottom - window.top};
    FitRectToMonitor(placed);
    ::SetWindowPos(m_hWnd, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The order matters: ShowFields writes into controls that MakeFields creates, and MakePreview
  // reads source_ and mask_, which are released right after.
  MakeFields();
  MakePreview();
  ShowFields(tool_->GetDrosteForDialog());
  source_.Reset();
  mask_.Reset();
  // FALSE tells the dialog manager not to set the keyboard focus itself.
  return FALSE;
}

void CDlgEditorDrosteTool::MakeFields() {
  const SIZE size = tool_->GetDrosteImageSize();
  const float w = static_cast<float>(size.cx), h = static_cast<float>(size.cy);
  const float longer = std::max(w, h);
  // Must outlive the loop below, since the table keeps only a pointer to its characters.
  const std::wstring degrees = L"%3.0f" + LoadText(kDegreesUnit);
  struct Range {
    int id;
    float minimum, maximum, step;
    const wchar_t* format;
  };
  // The limits follow the picture: at 800 by 600 the x fields run to 800, the y fields to 600 and
  // both radii from 1 to 800, the longer side.
  const Range ranges[] = {
      {kCentreX, 0, w, 1, L"%3.0f"},        {kCentreY, 0, h, 1, L"%3.0f"},       {kInner, 1, longer, 1, L"%3.0f"},
      {kOuter, 1, longer, 1, L"%3.0f"},     {kSpiralX, 0, w, 1, L"%3.0f"},       {kSpiralY, 0, h, 1, L"%3.0f"},
      {kRotation, -360, 360, 1, degrees.c_str()}, {kFactor, -100, 100, 0.001f, L"%1.3f"},
  };
  for (const Range& r : ranges) {
    Field(r.id).CreateFromPlaceholder(r.id, this, r.minimum, r.maximum, r.step, r.format, 0, FALSE);
  }
  Field(kFactor).SetValue(1.0f);
}

void CDlgEditorDrosteTool::MakePreview() {
  const HWND placeholder = ::GetDlgItem(m_hWnd, kPlaceholder);
  if (placeholder == nullptr) return;
  RECT rect{};
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  ::ShowWindow(placeholder, SW_HIDE);
  previewWindow_.Create(this, rect);
  if (previewWindow_.m_hWnd == nullptr || !source_) return;
  previewWindow_.SetImage(source_.Get());
  // The reduced copy gets exactly the size at which the preview shows the picture, so the effect
  // is computed for no more pixels than are seen.
  const RECT box = PreviewBox();
  const int width = box.right - box.left, height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return;
  reduced_.Reset(Reduced(source_.Get(), width, height));
  // The effect reads reduced_ and writes result_; with two images every new render starts from the
  // unchanged picture.
  if (reduced_) result_.Reset(KIMCreateImageFrom(reduced_.Get(), 0));
  // Only now, because SetMask takes its size from reduced_ and does nothing without it.
  if (mask_) SetMask(mask_.Get());
  previewWindow_.SetImage(result_ ? result_.Get() : reduced_.Get());
}

// Needs source_ for the proportions, so it can be used only until OnInitDialog releases the
// picture.
RECT CDlgEditorDrosteTool::PreviewBox() const {
  RECT client{};
  ::GetClientRect(previewWindow_.m_hWnd, &client);
  return CExtImagePreview::PictureRect(client, KIMWidth(source_.Get()), KIMHeight(source_.Get()));
}

// Brings the mask to the size of the reduced picture. Nothing is drawn here; the new mask shows
// with the next RenderPreview. A null mask leaves the former one in place.
void CDlgEditorDrosteTool::SetMask(HIMAGE mask) {
  if (!reduced_ || mask == 0) return;
  reducedMask_.Reset(Reduced(mask, KIMWidth(reduced_.Get()), KIMHeight(reduced_.Get())));
}

void CDlgEditorDrosteTool::ShowFields(const SKluDrosteShape& pixels) {
  // Setting a field can raise EN_CHANGE just as typing does. OnCommand ignores it while this count
  // is above zero; otherwise filling the fields would write half-updated shapes back to the tool
  // and record steps. Being a count, it may be nested.
  ++filling_;
  Field(kCentreX).SetValue(static_cast<float>(pixels.centre.x));
  Field(kCentreY).SetValue(static_cast<float>(pixels.centre.y));
  Field(kInner).SetValue(static_cast<float>(pixels.InnerRadius()));
  Field(kOuter).SetValue(static_cast<float>(pixels.OuterRadius()));
  Field(kSpiralX).SetValue(static_cast<float>(pixels.spiral.x));
  Field(kSpiralY).SetValue(static_cast<float>(pixels.spiral.y));
  Field(kRotation).SetValue(static_cast<float>(pixels.angle));
  Field(kFactor).SetValue(static_cast<float>(pixels.factor));
  --filling_;
}

void CDlgEditorDrosteTool::TakePreviewShape(const SKluDrosteShape& normalised) {
  const double w = reduced_ ? KIMWidth(reduced_.Get()) : 0, h = reduced_ ? KIMHeight(reduced_.Get()) : 0;
  preview_ = Scaled(normalised, w, h);
}

void CDlgEditorDrosteTool::SetFromTool(const SKluDrosteShape& pixels, const SKluDrosteShape& normalised, bool force) {
  const double w = reduced_ ? KIMWidth(reduced_.Get()) : 0, h = reduced_ ? KIMHeight(reduced_.Get()) : 0;
  const SKluDrosteShape scaled = Scaled(normalised, w, h);
  // The comparison covers validity and the four points but not angle and factor, so a change of
  // those two alone reaches the fields and the preview only with force.
  if (!force && DrosteShapesEqual(scaled, preview_) && scaled.valid == preview_.valid) return;
  preview_ = scaled;
  ShowFields(pixels);
  RenderPreview();
}

void CDlgEditorDrosteTool::RenderPreview() {
  // Without a mask or a valid shape nothing is computed and the preview keeps its present picture.
  if (!reduced_ || !result_ || !reducedMask_ || !preview_.valid) return;
  const KimDrosteSettings settings{preview_.spiral.x,       preview_.spiral.y,       preview_.centre.x,
                                   preview_.centre.y,       preview_.InnerRadius(),  preview_.OuterRadius(),
                                   preview_.angle,          preview_.factor};
  RunDroste(reduced_.Get(), result_.Get(), reducedMask_.Get(), settings);
  previewWindow_.SetImage(result_.Get());
  // Paints at once instead of waiting for the message queue to run empty, so the preview keeps up
  // with a series of changes.
  if (previewWindow_.m_hWnd != nullptr) ::UpdateWindow(previewWindow_.m_hWnd);
}

// Called by KimDroste during the run with the dialog as user. A negative row moves the bar on by
// one step, any other is its position. Because the range ends at the picture's height, row + 1
// still fits: of 600 rows, row 599 sets 600 and then 599.
int CDlgEditorDrosteTool::Progress(int row, int, void* user) {
  const HWND bar = ::GetDlgItem(static_cast<CDlgEditorDrosteTool*>(user)->m_hWnd, kProgress);
  if (row < 0) {
    ::SendMessageW(bar, PBM_STEPIT, 0, 0);
  } else {
    // Past the value first, then to it, so that the bar shows the value at once.
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(row + 1), 0);
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(row), 0);
  }
  return 0;
}

// Serves the small preview as well as a full-size run, so the range is set anew from the source's
// height each time. Afterwards the bar returns to 0, again by way of the next higher value.
void CDlgEditorDrosteTool::RunDroste(HIMAGE source, HIMAGE result, HIMAGE mask, const KimDrosteSettings& settings) {
  const HWND bar = ::GetDlgItem(m_hWnd, kProgress);
  progressMaximum_ = KIMHeight(source);
  ::SendMessageW(bar, PBM_SETRANGE32, 0, progressMaximum_);
  ::SendMessageW(bar, PBM_SETSTEP, 1, 0);
  HIMAGE target = result;
  KimDroste(source, target, mask, settings, &CDlgEditorDrosteTool::Progress, this);
  ::SendMessageW(bar, PBM_SETPOS, 1, 0);
  ::SendMessageW(bar, PBM_SETPOS, 0, 0);
}

// Takes the tool's shape in picture pixels, replaces what the edited field stands for, and gives
// the result back as fractions.
void CDlgEditorDrosteTool::PointFieldChanged(int id) {
  const SIZE size = tool_->GetDrosteImageSize();
  SKluDrosteShape shape = tool_->GetDrosteForDialog();
  const double cx = FieldValue(kCentreX), cy = FieldValue(kCentreY);
  double inner = FieldValue(kInner), outer = FieldValue(kOuter);
  switch (id) {
    case kCentreX:
    case kCentreY: {
      // Both radii are measured before the centre moves, so the circles keep their size. With the
      // centre at 100, 100 and an inner radius of 50, typing 120 for x puts the inner point at
      // 170, 100.
      const double innerRadius = Distance(shape.inner, shape.centre), outerRadius = Distance(shape.outer, shape.centre);
      (id == kCentreX ? shape.centre.x : shape.centre.y) = id == kCentreX ? cx : cy;
      shape.inner = {shape.centre.x + innerRadius, shape.centre.y};
      shape.outer = {shape.centre.x + outerRadius, shape.centre.y};
      break;
    }
    case kInner:
      // The edited radius yields, not the other one: with an outer radius of 30, a typed 25
      // becomes 20.
      if (outer - inner < kRadiusGap) {
        // Never below the field's least value of 1, even for an outer radius under 11.
        inner = std::max(1.0, outer - kRadiusGap);
        ++filling_;
        Field(kInner).SetValue(static_cast<float>(inner));
        --filling_;
      }
      shape.inner = {shape.centre.x + inner, shape.centre.y};
      break;
    case kOuter:
      if (outer - inner < kRadiusGap) {
        // Here the outer radius yields: with an inner radius of 50, a typed 55 becomes 60.
        outer = inner + kRadiusGap;
        ++filling_;
        Field(kOuter).SetValue(static_cast<float>(outer));
        --filling_;
      }
      shape.outer = {shape.centre.x + outer, shape.centre.y};
      break;
    case kSpiralX:
      shape.spiral.x = FieldValue(kSpiralX);
      break;
    default:
      shape.spiral.y = FieldValue(kSpiralY);
      break;
  }
  // An invalid shape or an empty picture is passed on unscaled, which also avoids dividing by
  // zero. In a picture 800 wide, x = 400 becomes 0.5.
  const SKluDrosteShape normalised =
      shape.valid && size.cx > 0 && size.cy > 0 ? Scaled(shape, 1.0 / size.cx, 1.0 / size.cy) : shape;
  tool_->SetDrosteFromDialog(normalised);
  TakePreviewShape(normalised);
  RenderPreview();
  // Last, when the tool already holds the new shape.
  tool_->RecordDrosteStep();
}

void CDlgEditorDrosteTool::ValueFieldChanged(int id) {
  const double value = FieldValue(id);
  // Angle and factor are the same in all scales, so they are written straight into the tool's
  // record and into preview_ without any conversion.
  SKluDrosteShape* record = tool_->GetDrosteRecord();
  (id == kRotation ? record->angle : record->factor) = value;
  (id == kRotation ? preview_.angle : preview_.factor) = value;
  RenderPreview();
  tool_->RecordDrosteStep();
}

BOOL CDlgEditorDrosteTool::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // EN_CHANGE counts as typing only when the dialog is neither filling its fields nor closing.
  if (HIWORD(wParam) == EN_CHANGE && filling_ == 0 && !finishing_) {
    switch (id) {
      case kCentreX:
      case kCentreY:
      case kInner:
      case kOuter:
      case kSpiralX:
      case kSpiralY:
        PointFieldChanged(id);
        return TRUE;
      case kRotation:
      case kFactor:
        ValueFieldChanged(id);
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgEditorDrosteTool::Finish(bool apply, bool recordStep) {
  if (finishing_) return;
  // Values still held back in a field arrive first.
  for (CExtSpinEdit& field : fields_) {
    if (field.m_hWnd != nullptr) ::SendMessageW(::GetParent(field.m_hWnd), WM_EXT_FLUSHCHANGE, 0, 0);
  }
  // Set only after the flush above, since OnCommand drops changes once it is true and the
  // held-back values would be lost.
  finishing_ = true;
  // Applied while the window still exists, so that the run can use its progress bar.
  if (apply) tool_->ApplyDroste();
  // The keys go back to the view the user works in.
  const HWND view = GetParent() != nullptr ? GetParent()->GetSafeHwnd() : nullptr;
  // Asked before closing, because afterwards the window may no longer have the focus to compare.
  // The lines after the close use local values only, not members.
  const bool hadFocus = ::GetFocus() == m_hWnd || ::IsChild(m_hWnd, ::GetFocus());
  tool_->CloseDrosteDialog(recordStep);
  if (hadFocus && view != nullptr) ::SetFocus(view);
}

void CDlgEditorDrosteTool::OnOK() { Finish(true, false); }

void CDlgEditorDrosteTool::OnCancel() { Finish(false, true); }

void CDlgEditorDrosteTool::SavePosition() {
  RECT window{};
  GetWindowRect(&window);
  KbaSaveRegBOOLW(kSettingsKey, L"DlgIsPosSaved", TRUE, 0);
  KbaSaveRegIntW(kSettingsKey, L"DlgPosX", window.left, 0);
  KbaSaveRegIntW(kSettingsKey, L"DlgPosY", window.top, 0);
}

LRESULT CDlgEditorDrosteTool::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KLU_DROSTE_CLOSE:
      Finish(false, false);
      return 0;

    case WM_DESTROY:
      // The window still has its handle and place during WM_DESTROY, so its rectangle can still be
      // read.
      SavePosition();
      reduced_.Reset();
      result_.Reset();
      reducedMask_.Reset();
      previewWindow_.SetImage(0);
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
