// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/merge_options_dialog.h"

#include "platform/ui/afx/afxdd.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

// The labels and spin buttons that go with the two float settings.
constexpr UINT kFloatCompanions[] = {21614, 21617, 21618};

}  // namespace

CMergeOptions::CMergeOptions(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CMergeOptions::OnInitDialog() {
  CDialog::OnInitDialog();
  toleranceEdit.CreateFromPlaceholderInt(kToleranceId, this, 0, 50, 1, L"%.0f", 0, FALSE);
  countEdit.CreateFromPlaceholderInt(kCountId, this, 0, 20, 1, L"%.0f", 0, FALSE);
  angleEdit.CreateFromPlaceholder(kAngleId, this, 0.0f, 20.0f, 0.1f, L"%2.1f", 0, FALSE);
  secondEdit.CreateFromPlaceholder(kSecondId, this, 0.0f, 20.0f, 0.1f, L"%2.1f", 0, FALSE);
  // Works from switchOn, not from the check box, so it can run before UpdateData fills the
  // controls.
  ApplyEnableRule();
  UpdateData(FALSE);
  return TRUE;
}

void CMergeOptions::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The same list serves both directions: UpdateData(FALSE) fills the controls from the members,
  // UpdateData(TRUE) reads them back.
  DDX_Check(pDX, kSwitchId, switchOn);
  DDX_ExtSpinEditInt(pDX, countEdit, countSetting);
  DDX_ExtSpinEditInt(pDX, toleranceEdit, tolerancePercent);
  DDX_ExtSpinEditFloat(pDX, angleEdit, angleLimit);
  DDX_ExtSpinEditFloat(pDX, secondEdit, secondValue);
}

void CMergeOptions::ApplyEnableRule() {
  // Only the value 1 enables the float settings; any other stored value greys them out.
  const BOOL enable = switchOn == 1 ? TRUE : FALSE;
  angleEdit.Enable(enable);
  secondEdit.Enable(enable);
  for (UINT id : kFloatCompanions) ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

void CMergeOptions::SetDefaults() {
  switchOn = 1;
  countSetting = 3;
  tolerancePercent = 20;
  angleLimit = 3.0f;
  secondValue = 0.5f;
  // FALSE is essential here: TRUE would overwrite the new defaults with what the controls still
  // show. The project is untouched until OK, so Cancel also drops the defaults.
  UpdateData(FALSE);
  ApplyEnableRule();
}

BOOL CMergeOptions::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id == kSwitchId) {
    // Updates switchOn from the click before the rule looks at it.
    UpdateData(TRUE);
    ApplyEnableRule();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && id == kDefaultsId) {
    SetDefaults();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

int RunMergeOptionsDialog(CMergeOptions* dialog, CPanoramaData* project) {
  dialog->project = project;
  dialog->switchOn = project->mergeOption1;
  // This field and maxRotation are also among those CManualCorrect::SetMatcherImages passes to its
  // matcher, so a change here affects manual point matching on the same project.
  dialog->tolerancePercent = project->overlapPercentY;
  dialog->countSetting = project->mergeOption3;
  dialog->angleLimit = project->maxRotation;
  dialog->secondValue = project->mergeOption2;
  // Any result but OK returns before the write-back and leaves the project's values as they were.
  // The dialog object keeps its edits, but the next call loads the members from the project again.
  if (dialog->DoModal() != IDOK) return 0;
  project->mergeOption1 = dialog->switchOn;
  project->overlapPercentY = dialog->tolerancePercent;
  project->mergeOption3 = dialog->countSetting;
  project->maxRotation = dialog->angleLimit;
  project->mergeOption2 = dialog->secondValue;
  return 1;
}
