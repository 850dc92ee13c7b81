// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/curves_page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/registry.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kPickBitmap = 4031;
constexpr COLORREF kPickMask = RGB(0, 255, 0);
// The stored curves in the order of the editor's channels: composite, red, green, blue.
constexpr const wchar_t* kCurveKeys[] = {L"RGB", L"R", L"G", L"B"};
// A point is stored as two 32-bit integers, x then y. A block of 20 bytes therefore holds two
// points, and its last 4 bytes are dropped by the integer division in CurveOfBlock.
constexpr int kPointBytes = 8;

bool IsLevel(int value) { return value >= 0 && value <= 255; }

// The whole points of a stored block, each level taken into 0 .. 255; without a block, or with
// less than the two ends of a curve, the straight curve.
CCurvePoints CurveOfBlock(const void* data, int length) {
  // A negative length counts as 0 and a null block as no points, so both take the straight curve
  // below.
  const size_t count = data != nullptr ? static_cast<size_t>(std::max(length, 0) / kPointBytes) : 0;
  if (count < 2) return IdentityCurve();
  CCurvePoints points(count);
  for (size_t i = 0; i < count; ++i) {
    int32_t xy[2];
    // Copied instead of read through a cast pointer, because nothing here guarantees that the
    // stored bytes are aligned for 32-bit access.
    std::memcpy(xy, static_cast<const BYTE*>(data) + kPointBytes * i, sizeof xy);
    points[i] = POINT{std::clamp(xy[0], 0, 255), std::clamp(xy[1], 0, 255)};
  }
  return points;
}

// The inverse of CurveOfBlock. No point count is written, since the reader derives it from the
// block's length: three points give 24 bytes, and 24 / 8 is three again.
std::vector<BYTE> BlockOfCurve(const CCurvePoints& curve) {
  std::vector<BYTE> block(curve.size() * kPointBytes);
  for (size_t i = 0; i < curve.size(); ++i) {
    const int32_t xy[2] = {static_cast<int32_t>(curve[i].x), static_cast<int32_t>(curve[i].y)};
    std::memcpy(block.data() + kPointBytes * i, xy, sizeof xy);
  }
  return block;
}

}  // namespace

// The view settings are read before any window exists, so OnInitDialog already has a value for the
// colour histograms when it sets up the editor.
CCurvesFilterPage::CCurvesFilterPage() : CFilterPage2(kTemplate) { ReadViewSettings(); }

CFilterPage2* CreateCurvesFilterPage() { return new CCurvesFilterPage; }

void CCurvesFilterPage::ReadViewSettings() {
  channel = KbaLoadRegIntW(GetKey().GetString(), L"SelectedChannel", 0, 0, 3, 0);
  showColorHistograms = KbaLoadRegIntW(GetKey().GetString(), L"ShowColorHistograms", 0, 0, 1, 0);
}

// Writes the members as the last UpdateData(TRUE) left them; the controls are not read again here.
void CCurvesFilterPage::SaveViewSettings() {
  KbaSaveRegIntW(GetKey().GetString(), L"SelectedChannel", channel, 0);
  KbaSaveRegIntW(GetKey().GetString(), L"ShowColorHistograms", showColorHistograms, 0);
}

BOOL CCurvesFilterPage::OnInitDialog() {
  CFilterPage2::OnInitDialog();
  editor.SubclassDlgItem(kEditorId, this);
  editor.SetNotifyWindow(this);
  editor.SetShowColorHistograms(showColorHistograms);
  editor.SetImage(0, 0);
  ReadViewSettings();
  divider.SubclassDlgItem(kDividerId, this);
  // The check comes from the member, so a window created while picking is on shows the button
  // pressed.
  if (pickButton.SubclassDlgItem(kPickId, this)) {
    pickButton.SetBitmaps(kPickBitmap, kPickMask, FALSE, FALSE);
    pickButton.SetCheck(picking);
  }
  clipShadowsEdit.CreateFromPlaceholder(kClipShadowsId, this, 0.0f, 9.9f, 0.1f, L"%1.2f %%", 0, FALSE);
  clipHighlightsEdit.CreateFromPlaceholder(kClipHighlightsId, this, 0.0f, 9.9f, 0.1f, L"%1.2f %%", 0, FALSE);
  // Both fields accept 0 to 255. The value that stands for empty, kNoPoint, lies outside that
  // range and so can't be mistaken for a real level.
  for (CExtSpinEdit* edit : {&inputEdit, &outputEdit}) {
    edit->CreateFromPlaceholderInt(edit == &inputEdit ? kInputId : kOutputId, this, 0, 255, 1, L"%3.0f", 0, FALSE);
    edit->SetEmptyValue(static_cast<float>(kNoPoint), TRUE);
  }
  // Has to follow the creation of the spin edits, because DoDataExchange passes over those that
  // have no window yet.
  UpdateData(FALSE);
  return TRUE;
}

void CCurvesFilterPage::DoDataExchange(CDataExchange* pDX) {
  CFilterPage2::DoDataExchange(pDX);
  DDX_CBIndex(pDX, kChannelListId, channel);
  DDX_Check(pDX, kColorHistogramsId, showColorHistograms);
  DDX_Check(pDX, kLinearId, linear);
  // A data exchange can run before OnInitDialog has created the four spin edits. Without a window
  // they are left out, and their members keep their values.
  if (clipShadowsEdit.m_hWnd) DDX_ExtSpinEditFloat(pDX, clipShadowsEdit, clipShadows);
  if (clipHighlightsEdit.m_hWnd) DDX_ExtSpinEditFloat(pDX, clipHighlightsEdit, clipHighlights);
  if (inputEdit.m_hWnd) DDX_ExtSpinEditInt(pDX, inputEdit, input);
  if (outputEdit.m_hWnd) DDX_ExtSpinEditInt(pDX, outputEdit, output);
}

// The options and clips come from the controls, hence the UpdateData first. The curves have no
// copy in the page: the editor holds the points, and they are taken from it directly.
void CCurvesFilterPage::SaveToElement(CFilterQueue* queue, int position) {
  UpdateData(TRUE);
  queue->SetIntParam(position, L"Linear", linear);
  queue->SetFloatParam(position, L"ClipShadows", clipShadows);
  queue->SetFloatParam(position, L"ClipHighlights", clipHighlights);
  for (int c = 0; c < 4; ++c) {
    const std::vector<BYTE> block = BlockOfCurve(editor.Curve(c));
    queue->SetBinaryParam(position, kCurveKeys[c], block.data(), static_cast<int>(block.size()));
  }
}

// A load that fits starts from straight curves; the linear option and the clips keep their
// stored values. Stored values out of range come in at the nearest end.
void CCurvesFilterPage::LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) {
  // With defaults 0 and fit 1, the curves are read with 1 and so come in as defaults, while Linear
  // and the clips are still read with 0.
  const int curveDefaults = defaults || fit;
  queue->GetIntParam(position, L"Linear", &linear, defaults);
  // Any other nonzero value would not suit the two-state check box, so a stored 5 becomes 1.
  linear = linear ? 1 : 0;
  queue->GetFloatParam(position, L"ClipShadows", &clipShadows, defaults);
  queue->GetFloatParam(position, L"ClipHighlights", &clipHighlights, defaults);
  clipShadows = std::clamp(clipShadows, 0.0f, 9.9f);
  clipHighlights = std::clamp(clipHighlights, 0.0f, 9.9f);
  for (int c = 0; c < 4; ++c) {
    // Cleared for each channel, so a read that delivers nothing ends in the straight curve and not
    // in the block of the channel before.
    void* data = nullptr;
    int length = 0;
    queue->GetBinaryParam(position, kCurveKeys[c], &data, &length, curveDefaults);
    editor.Curve(c) = CurveOfBlock(data, length);
  }
  editor.SetLinear(linear);
  editor.SetClipPercentages(clipShadows, clipHighlights);
  // A loaded element has no selected point, so both level fields start empty.
  input = output = kNoPoint;
  // The values go out to the controls and come back, so the members match what the page shows
  // before the channel is passed to the editor.
  UpdateData(FALSE);
  UpdateData(TRUE);
  editor.SetChannel(channel);
  editor.ClearHotPoint();
  UpdateResultUnlessPreviewed();
  UpdateControls();
}

// Reset is offered only while the shown channel's curve is modified, and the level fields only
// while a point is selected.
void CCurvesFilterPage::UpdateControls() {
  ::EnableWindow(::GetDlgItem(m_hWnd, kResetId), editor.IsChannelModified(channel));
  EnablePointEdits(editor.HasSelectedPoint());
}

void CCurvesFilterPage::EnablePointEdits(BOOL enable) {
  for (CExtSpinEdit* edit : {&inputEdit, &outputEdit}) {
    // UpdateControls also runs from LoadFromElement, which may come before the fields have
    // windows.
    if (edit->m_hWnd) edit->Enable(enable);
  }
}

// Without a dialog, or with its automatic preview off, the editor counts the result
// histograms itself; otherwise they come with each preview result.
BOOL CCurvesFilterPage::IsAutoPreviewOn() const {
  const CFilterDialog2* host = GetHost();
  return host != nullptr && host->m_hWnd != nullptr &&
         ::IsDlgButtonChecked(host->m_hWnd, CFilterDialog2::kAutoPreviewId) == BST_CHECKED;
}

void CCurvesFilterPage::UpdateResultUnlessPreviewed() {
  if (!IsAutoPreviewOn()) editor.UpdateResultHistogram();
}

void CCurvesFilterPage::OnSourceImage(HIMAGE source, HIMAGE mask, HIMAGE mask2, const wchar_t*) {
  // The combined mask belongs to this function, which deletes it once the editor's call has
  // returned; 0 means there is nothing to delete.
  const HIMAGE combined = CombineMasks(mask, mask2);
  editor.SetImage(source, combined);
  if (combined != 0) KIMDeleteImage(combined);
  // The earlier result was made from another source. It is dropped here, and the new one is either
  // counted by the editor at once or arrives later through OnPreviewResult.
  editor.SetResultImage(0, 0);
  UpdateResultUnlessPreviewed();
  editor.Redraw();
}

void CCurvesFilterPage::OnPreviewResult(HIMAGE result, HIMAGE mask, HIMAGE mask2) {
  UpdateData(TRUE);
  // Without a result image the editor keeps the result it had.
  if (result == 0) return;
  const HIMAGE combined = CombineMasks(mask, mask2);
  editor.SetResultImage(result, combined);
  if (combined != 0) KIMDeleteImage(combined);
  editor.SetShowColorHistograms(showColorHistograms);
  editor.Redraw();
}

// The picked colour's level on the shown channel and its level through the curves; with Shift
// held the editor adds that point, which it reports as a change.
void CCurvesFilterPage::OnPickedColor(COLORREF colour) {
  editor.ClearSelection();
  // Both levels start as no point, so the fields turn empty if the editor leaves them untouched.
  POINT level{kNoPoint, kNoPoint};
  editor.PickColor(colour, &level);
  input = static_cast<int>(level.x);
  output = static_cast<int>(level.y);
  UpdateData(FALSE);
}

// The channel is a view setting: choosing one changes nothing in the element.
void CCurvesFilterPage::OnChannelChosen() {
  // The new index must be in the member first: the editor's channel and the state of the reset
  // button both follow from it.
  UpdateData(TRUE);
  editor.SetChannel(channel);
  editor.ClearHotPoint();
  UpdateResultUnlessPreviewed();
  UpdateControls();
}

// Unlike the shown channel, this option is stored in the element, so the change is committed.
void CCurvesFilterPage::OnLinearChanged() {
  UpdateData(TRUE);
  editor.SetLinear(linear);
  UpdateResultUnlessPreviewed();
  CommitChange(0);
}

void CCurvesFilterPage::OnAutomatic(int id) {
  UpdateData(TRUE);
  // The clips are handed over just before the correction, because typing them does not pass them
  // to the editor.
  editor.SetClipPercentages(clipShadows, clipHighlights);
  if (id == kAutoContrastId) {
    editor.AutoLevels();
  } else {
    editor.AutoLevelsPerChannel();
  }
}

// A typed level moves the selected point; without one, or where the editor refuses the point,
// the fields go back to what they showed.
void CCurvesFilterPage::OnPointTyped(BOOL final) {
  editor.ClearHotPoint();
  // Kept before UpdateData overwrites both members with the typed text, since they are what a
  // refused entry goes back to.
  const int oldInput = input, oldOutput = output;
  UpdateData(TRUE);
  POINT level{input, output};
  // An emptied field reads as -666 and fails IsLevel, so the editor is never asked to move a point
  // there. The final flag is FALSE while typing and TRUE when the field loses the focus.
  if (!IsLevel(input) || !IsLevel(output) || !editor.SetSelectedPointValue(&level, final)) {
    input = oldInput;
    output = oldOutput;
    UpdateData(FALSE);
  }
}

// One button both starts and ends the pick. Starting also drops the selected point, as the fields
// then show picked levels.
void CCurvesFilterPage::OnPickToggled() {
  picking = !picking;
  pickButton.SetCheck(picking);
  if (picking) {
    BeginColorPick();
    editor.ClearSelection();
  } else {
    EndColorPick();
  }
}

void CCurvesFilterPage::OnPointPosition(int pointInput, int pointOutput) {
  // Read first, so that writing all fields back below does not undo entries in the other controls.
  UpdateData(TRUE);
  // The two levels count only as a pair: an input of 120 with an output of -1 leaves both fields
  // empty.
  const bool both = IsLevel(pointInput) && IsLevel(pointOutput);
  input = both ? pointInput : kNoPoint;
  output = both ? pointOutput : kNoPoint;
  UpdateData(FALSE);
}

BOOL CCurvesFilterPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const bool pointEdit = id == kInputId || id == kOutputId;
  if (code == CBN_SELCHANGE && id == kChannelListId) {
    OnChannelChosen();
  } else if (code == BN_CLICKED && id == kColorHistogramsId) {
    UpdateData(TRUE);
    editor.SetShowColorHistograms(showColorHistograms);
  } else if (code == BN_CLICKED && id == kLinearId) {
    OnLinearChanged();
  } else if (code == BN_CLICKED && id == kResetId) {
    editor.ResetChannel(channel);
  } else if (code == BN_CLICKED && (id == kAutoContrastId || id == kAutoColorId)) {
    OnAutomatic(id);
  } else if (code == BN_CLICKED && id == kPickId) {
    OnPickToggled();
  } else if (code == EN_CHANGE && id == kEditorId) {
    OnModeChanged();
  } else if (code == EN_CHANGE && (id == kClipShadowsId || id == kClipHighlightsId)) {
    // A changed clip percentage moves no curve by itself; it takes effect with the next automatic
    // correction.
    UpdateControls();
    CommitChange(1);
  } else if (code == EN_CHANGE && pointEdit) {
    OnPointTyped(FALSE);
  } else if (code == EN_KILLFOCUS && pointEdit) {
    OnPointTyped(TRUE);
  } else if (code == EN_SETFOCUS && pointEdit) {
    // The text sits in an edit control that is the first child of the spin edit. Selecting all of
    // it lets typing replace the old level.
    if (const HWND field = ::GetWindow(::GetDlgItem(m_hWnd, id), GW_CHILD)) ::SendMessageW(field, EM_SETSEL, 0, -1);
  } else {
    return CFilterPage2::OnCommand(wParam, lParam);
  }
  return TRUE;
}

LRESULT CCurvesFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CURVES_SELECTION:
      EnablePointEdits(wParam == 1);
      return 0;
    case WM_CURVES_POSITION:
      OnPointPosition(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_CURVES_QUERY:
      // Answers 1 when the result histograms will come with the preview and 0 when the editor has
      // to count them itself.
      return IsAutoPreviewOn() ? 1 : 0;
    case WM_DESTROY:
      // The settings are saved while the page still has its window, and the message then goes on
      // to the base class, which needs it too.
      SaveViewSettings();
      break;
    default:
      break;
  }
  return CFilterPage2::WindowProc(message, wParam, lParam);
}
