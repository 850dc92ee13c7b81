// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/selection_dialogs.h"

#include "kba/registry.h"
#include "klu/editor/blend_mode_names.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"

namespace {

constexpr wchar_t kFillKey[] = L"Dialogs\\SelectionFill";
constexpr wchar_t kStrokeKey[] = L"Dialogs\\SelectionStroke";
constexpr int kPositions = 3;

// "ImageBlendMode", else the older "BlendMode", else the first mode.
int StoredBlendMode(const wchar_t* key) {
  const int older = KbaLoadRegIntW(key, L"BlendMode", 0, 0, kBlendModeCount - 1, 0);
  return KbaLoadRegIntW(key, L"ImageBlendMode", older, 0, kBlendModeCount - 1, 0);
}

void FillBlendModes(HWND combo, int mode) {
  for (const UINT text : kBlendModeNames) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
}

int ChosenBlendMode(HWND combo) {
  const LRESULT item = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return item >= 0 && item < kBlendModeCount ? static_cast<int>(item) : 0;
}

// Colour, blend mode and opacity written back under the dialog's key.
void SaveLook(const wchar_t* key, COLORREF colour, int mode, float opacity) {
  KbaSaveRegIntW(key, L"Color", static_cast<int>(colour), 0);
  KbaSaveRegIntW(key, L"ImageBlendMode", mode, 0);
  KbaSaveRegFloatW(key, L"Opacity", opacity, 0);
}

}  // namespace

STIEFillConfig SelectionFillConfig(float opacityPercent, int blendMode, COLORREF colour) {
  return STIEFillConfig{opacityPercent / 100.0f, 0, static_cast<ETIEImageBlendMode>(blendMode), 0, colour, 255};
}

StrokeSplit SplitStrokeWidth(int width, int position) {
  if (position == 0) return {width, 0};
  if (position == 2) return {0, width};
  return {width / 2, width - width / 2};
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
  if (m_colour.SubclassDlgItem(kColourId, this)) m_colour.SetColor(m_color);
  FillBlendModes(::GetDlgItem(m_hWnd, kBlendModeId), m_nBlendMode);
  return TRUE;
}

void CSelectionFillDlg::OnOK() {
  m_fOpacity = m_opacitySlider.GetValue();
  m_nBlendMode = ChosenBlendMode(::GetDlgItem(m_hWnd, kBlendModeId));
  m_color = m_colour.GetColor();
  SaveLook(kFillKey, m_color, m_nBlendMode, m_fOpacity);
  if (m_edit) m_edit->Fill(SelectionFillConfig(m_fOpacity, m_nBlendMode, m_color));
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
  m_widthEdit.CreateFromPlaceholderInt(kWidthId, this, 1, 50, 1, L"%3.0f px", 0, FALSE);
  m_widthEdit.SetValue(static_cast<float>(m_nWidth));
  m_opacitySlider.CreateFromPlaceholder(kOpacityId, this, 0, 100, 1.0f, 100, L"%3.0f %%", ESF_EDIT);
  m_opacitySlider.SetValue(m_fOpacity);
  FillBlendModes(::GetDlgItem(m_hWnd, kBlendModeId), m_nBlendMode);
  for (int position = 0; position < kPositions; ++position) {
    CheckDlgButton(kPositionIds[position], position == m_nPosition ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void CSelectionStrokeDlg::OnOK() {
  m_color = m_colour.GetColor();
  m_nWidth = static_cast<int>(m_widthEdit.GetValue() + 0.5f);
  for (int position = 0; position < kPositions; ++position) {
    if (IsDlgButtonChecked(kPositionIds[position]) == BST_CHECKED) m_nPosition = position;
  }
  m_fOpacity = m_opacitySlider.GetValue();
  m_nBlendMode = ChosenBlendMode(::GetDlgItem(m_hWnd, kBlendModeId));
  KbaSaveRegIntW(kStrokeKey, L"Width", m_nWidth, 0);
  KbaSaveRegIntW(kStrokeKey, L"Position", m_nPosition, 0);
  SaveLook(kStrokeKey, m_color, m_nBlendMode, m_fOpacity);
  const StrokeSplit split = SplitStrokeWidth(m_nWidth, m_nPosition);
  if (m_edit) m_edit->Stroke(split.inner, split.outer, 0, SelectionFillConfig(m_fOpacity, m_nBlendMode, m_color));
  CDialog::OnOK();
}
