// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/selection_dialogs.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "kba/registry.h"
#include "klu/editor/blend_mode_names.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"

namespace {

// Three modal dialogs that load their last settings in the constructor, show them in OnInitDialog
// and, on OK, pass the work to a SelectionEdit they do not own. Fill and stroke act once, on OK.
// Refine can act repeatedly while open, and uses the enabled state of its Apply button as the mark
// that something is still to be applied. Without an edit the dialogs still run and keep their
// settings, but change no selection.
constexpr wchar_t kRefineKey[] = L"Dialogs\\SelectionRefine";
constexpr wchar_t kFillKey[] = L"Dialogs\\SelectionFill";
constexpr UINT kPreviewBitmap = 4033;
constexpr wchar_t kStrokeKey[] = L"Dialogs\\SelectionStroke";
// Bounds both the stored position and the loops over kPositionIds, so it must match that array's
// length.
constexpr int kPositions = 3;

// "ImageBlendMode", else the older "BlendMode", else the first mode.
int StoredBlendMode(const wchar_t* key) {
  // The older value is read first because it serves as the default for the newer one. SaveLook
  // writes just the newer name, so after a save the older one no longer counts.
  const int older = KbaLoadRegIntW(key, L"BlendMode", 0, 0, kBlendModeCount - 1, 0);
  return KbaLoadRegIntW(key, L"ImageBlendMode", older, 0, kBlendModeCount - 1, 0);
}

// The names are added in the order of the modes, so an item's index is the mode's number;
// ChosenBlendMode relies on this, and a sorted box would break it.
void FillBlendModes(HWND combo, int mode) {
  for (const UINT text : kBlendModeNames) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
}

int ChosenBlendMode(HWND combo) {
  const LRESULT item = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // With nothing selected CB_GETCURSEL returns -1, which becomes mode 0.
  return item >= 0 && item < kBlendModeCount ? static_cast<int>(item) : 0;
}

// Colour, blend mode and opacity written back under the dialog's key.
void SaveLook(const wchar_t* key, COLORREF colour, int mode, float opacity) {
  KbaSaveRegIntW(key, L"Color", static_cast<int>(colour), 0);
  KbaSaveRegIntW(key, L"ImageBlendMode", mode, 0);
  KbaSaveRegFloatW(key, L"Opacity", opacity, 0);
}

}  // namespace

// The engine takes the opacity as a fraction, so 45 percent becomes 0.45. The blend mode is cast
// unchecked and has to be a valid mode already.
STIEFillConfig SelectionFillConfig(float opacityPercent, int blendMode, COLORREF colour) {
  return STIEFillConfig{opacityPercent / 100.0f, 0, static_cast<ETIEImageBlendMode>(blendMode), 0, colour, 255};
}

StrokeSplit SplitStrokeWidth(int width, int position) {
  if (position == 0) return {width, 0};
  if (position == 2) return {0, width};
  // The odd pixel goes outside: a width of 5 gives 2 inside and 3 outside, and the parts add up to
  // the full width again.
  return {width / 2, width - width / 2};
}

// ---- Refine ----

CRefineSelectionDlg::CRefineSelectionDlg(CWnd* parent, SelectionEdit* edit)
    : CDialog(kTemplate, parent), m_edit(edit), m_bAutoPreview(KbaLoadRegBOOLW(kRefineKey, L"AutoPreview", TRUE, 0)) {
  // Taken before any preview can alter the selection. Without an edit the copy stays empty, and
  // Apply returns before using it.
  if (m_edit) m_edit->QueryCopy(m_copy, m_origin);
}

BOOL CRefineSelectionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  PlaceWindow();
  m_grow.CreateFromPlaceholder(kGrowId, this, -50, 50, 1.0f, 0, L"%3.0f", ESF_EDIT);
  m_smooth.CreateFromPlaceholder(kSmoothId, this, 0, 50, 1.0f, 0, L"%3.0f", ESF_EDIT);
  m_feather.CreateFromPlaceholder(kFeatherId, this, 0, 100, 1.0f, 0, L"%3.0f", ESF_EDIT);
  m_preview.SubclassDlgItem(kPreviewId, this);
  m_preview.SetBitmaps(kPreviewBitmap, RGB(0, 255, 0), TRUE, FALSE);
  // The sliders start at zero, so there is nothing to apply yet, and the button below is disabled
  // until one of them reports a change.
  m_preview.SetCheck(m_bAutoPreview ? 1 : 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, kApplyId), FALSE);
  return TRUE;
}

// At the stored corner, brought onto a monitor when it lies on none; else over the parent.
void CRefineSelectionDlg::PlaceWindow() {
  // A separate flag tells whether a position was stored, because no coordinate could serve as a
  // marker: monitors left of or above the primary one have negative positions.
  if (!KbaLoadRegBOOLW(kRefineKey, L"PositionSaved", FALSE, 0)) {
    CenterWindow();
    return;
  }
  // The whole window rectangle is shifted, not just its corner, so that the fit to a monitor takes
  // the window's size into account.
  RECT place{};
  ::GetWindowRect(m_hWnd, &place);
  const int x = KbaLoadRegIntW(kRefineKey, L"PosX", 0, INT32_MIN, INT32_MAX, 0);
  const int y = KbaLoadRegIntW(kRefineKey, L"PosY", 0, INT32_MIN, INT32_MAX, 0);
  ::OffsetRect(&place, x - place.left, y - place.top);
  FitRectToMonitor(place);
  ::SetWindowPos(m_hWnd, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CExtSliderCtrl& CRefineSelectionDlg::Slider(int id) {
  return id == kGrowId ? m_grow : id == kSmoothId ? m_smooth : m_feather;
}

BOOL CRefineSelectionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // The button is enabled before Apply is called, since Apply does nothing while it is disabled.
  if ((id == kGrowId || id == kSmoothId || id == kFeatherId) && HIWORD(wParam) == EN_CHANGE) {
    ::EnableWindow(::GetDlgItem(m_hWnd, kApplyId), TRUE);
    if (m_bAutoPreview) Apply();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && id == kApplyId) {
    Apply();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && id == kPreviewId) {
    TogglePreview();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The choice is stored at once, so it outlasts a Cancel. Switching the preview on catches up with
// changes made while it was off.
void CRefineSelectionDlg::TogglePreview() {
  m_bAutoPreview = !m_bAutoPreview;
  m_preview.SetCheck(m_bAutoPreview ? 1 : 0);
  KbaSaveRegBOOLW(kRefineKey, L"AutoPreview", m_bAutoPreview, 0);
  if (m_bAutoPreview) Apply();
}

// Every change starts from the copy taken at the start, so previews never pile up.
void CRefineSelectionDlg::Apply() {
  const HWND apply = ::GetDlgItem(m_hWnd, kApplyId);
  // A disabled button means the current values are already in effect, so pressing OK after a
  // preview does not repeat the work.
  if (!::IsWindowEnabled(apply) || !m_edit) return;
  m_nGrow = static_cast<int>(std::lround(m_grow.GetValue()));
  m_nSmooth = static_cast<int>(std::lround(m_smooth.GetValue()));
  m_nFeather = static_cast<int>(std::lround(m_feather.GetValue()));
  // Growing may be negative, hence the test against zero. With all three at zero the copy is put
  // back, which undoes an earlier preview.
  if (m_nGrow != 0 || m_nSmooth > 0 || m_nFeather > 0) {
    const WaitCursor wait;
    // The smoothing is split into an inner and an outer band, the odd pixel going inside: 7
    // becomes 4 and 3.
    m_edit->Modify(m_copy.Get(), m_origin, m_nGrow, m_nSmooth - m_nSmooth / 2, m_nSmooth / 2, m_nSmooth, m_nFeather);
  } else {
    m_edit->Replace(m_copy.Get(), m_origin);
  }
  ::EnableWindow(apply, FALSE);
}

void CRefineSelectionDlg::OnOK() {
  Apply();
  CDialog::OnOK();
}

LRESULT CRefineSelectionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  RECT place{};
  // At WM_DESTROY the window still has its rectangle, and the message comes whichever way the
  // dialog was closed.
  if (message == WM_DESTROY && ::GetWindowRect(m_hWnd, &place)) {
    KbaSaveRegBOOLW(kRefineKey, L"PositionSaved", TRUE, 0);
    KbaSaveRegIntW(kRefineKey, L"PosX", place.left, 0);
    KbaSaveRegIntW(kRefineKey, L"PosY", place.top, 0);
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---- Fill ----

CSelectionFillDlg::CSelectionFillDlg(CWnd* parent, SelectionEdit* edit)
    : CDialog(kTemplate, parent),
      m_edit(edit),
      m_color(static_cast<COLORREF>(KbaLoadRegIntW(kFillKey, L"Color", 0, 0, 0xFFFFFF, 0))),
      m_nBlendMode(StoredBlendMode(kFillKey)),
      m_fOpacity(KbaLoadRegFloatW(kFillKey, L"Opacity", 100, 0, 100, 0)) {}

BOOL CSelectionFillDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_opacitySlider.CreateFromPlaceholder(kOpacityId, this, 0, 100, 1.0f, 100, L"%3.0f %%", ESF_EDIT);
  m_opacitySlider.SetValue(m_fOpacity);
  // The colour is set only once the button is attached to its control.
  if (m_colour.SubclassDlgItem(kColourId, this)) m_colour.SetColor(m_color);
  FillBlendModes(::GetDlgItem(m_hWnd, kBlendModeId), m_nBlendMode);
  return TRUE;
}

void CSelectionFillDlg::OnOK() {
  m_fOpacity = m_opacitySlider.GetValue();
  m_nBlendMode = ChosenBlendMode(::GetDlgItem(m_hWnd, kBlendModeId));
  m_color = m_colour.GetColor();
  // Stored before the fill, so the settings are kept whatever becomes of it.
  SaveLook(kFillKey, m_color, m_nBlendMode, m_fOpacity);
  if (m_edit) m_edit->Fill(SelectionFillConfig(m_fOpacity, m_nBlendMode, m_color));
  // Comes last because it ends the dialog, and the controls have to be read before that.
  CDialog::OnOK();
}

// ---- Stroke ----

CSelectionStrokeDlg::CSelectionStrokeDlg(CWnd* parent, SelectionEdit* edit)
    : CDialog(kTemplate, parent),
      m_edit(edit),
      m_nPosition(KbaLoadRegIntW(kStrokeKey, L"Position", 1, 0, kPositions - 1, 0)),
      m_nWidth(KbaLoadRegIntW(kStrokeKey, L"Width", 1, 1, 50, 0)),
      m_nBlendMode(StoredBlendMode(kStrokeKey)),
      m_fOpacity(KbaLoadRegFloatW(kStrokeKey, L"Opacity", 100, 0, 100, 0)),
      m_color(static_cast<COLORREF>(KbaLoadRegIntW(kStrokeKey, L"Color", 0, 0, 0xFFFFFF, 0))) {}

BOOL CSelectionStrokeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_colour.SubclassDlgItem(kColourId, this)) m_colour.SetColor(m_color);
  // The limits 1 to 50 are the same as those applied to the stored width in the constructor.
  m_widthEdit.CreateFromPlaceholderInt(kWidthId, this, 1, 50, 1, L"%3.0f px", 0, FALSE);
  m_widthEdit.SetValue(static_cast<float>(m_nWidth));
  m_opacitySlider.CreateFromPlaceholder(kOpacityId, this, 0, 100, 1.0f, 100, L"%3.0f %%", ESF_EDIT);
  m_opacitySlider.SetValue(m_fOpacity);
  FillBlendModes(::GetDlgItem(m_hWnd, kBlendModeId), m_nBlendMode);
  for (int position = 0; position < kPositions; ++position) {
    // The stored position was held to 0 to 2 on loading, so exactly one button of the group is
    // checked.
    CheckDlgButton(kPositionIds[position], position == m_nPosition ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void CSelectionStrokeDlg::OnOK() {
  m_color = m_colour.GetColor();
  // Adding a half before the cut rounds to the nearest pixel, 2.6 to 3; this works because the
  // width is never negative.
  m_nWidth = static_cast<int>(m_widthEdit.GetValue() + 0.5f);
  for (int position = 0; position < kPositions; ++position) {
    // If no button is checked, the position loaded at the start stays in force.
    if (IsDlgButtonChecked(kPositionIds[position]) == BST_CHECKED) m_nPosition = position;
  }
  m_fOpacity = m_opacitySlider.GetValue();
  m_nBlendMode = ChosenBlendMode(::GetDlgItem(m_hWnd, kBlendModeId));
  KbaSaveRegIntW(kStrokeKey, L"Width", m_nWidth, 0);
  KbaSaveRegIntW(kStrokeKey, L"Position", m_nPosition, 0);
  SaveLook(kStrokeKey, m_color, m_nBlendMode, m_fOpacity);
  // The band is passed on as a shrink and a growth of the selection: width 5 centred asks for 2
  // inward and 3 outward, without feathering.
  const StrokeSplit split = SplitStrokeWidth(m_nWidth, m_nPosition);
  if (m_edit) m_edit->Stroke(split.inner, split.outer, 0, SelectionFillConfig(m_fOpacity, m_nBlendMode, m_color));
  CDialog::OnOK();
}
