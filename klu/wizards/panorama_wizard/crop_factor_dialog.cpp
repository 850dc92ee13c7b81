// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/crop_factor_dialog.h"

#include <algorithm>

#include "klu/wizards/panorama/focal_length.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

// Asks for the camera's crop factor, held as the factor times 100. RunCropFactorDialog puts the
// project's factor into value, OnInitDialog fills both lists from one table and picks the matching
// radio button, and OnOK turns the active list back into value. The project is written only after
// IDOK, so Cancel changes nothing.
struct Sensor {
  const wchar_t* label;
  int value;
  const wchar_t* text;
};
constexpr Sensor kSensors[] = {
    {L"1/3.6\"", 865, L"8.6"}, {L"1/3.2\"", 762, L"7.6"}, {L"1/3\"", 721, L"7.2"},
    {L"1/2.7\"", 656, L"6.5"}, {L"1/2\"", 541, L"5.4"},   {L"1/1.8\"", 484, L"4.8"},
    {L"2/3\"", 393, L"3.9"},   {L"1\"", 270, L"2.7"},     {L"4/3\"", 200, L"2.0"},
    {L"APS-C (crop 1.6)", 160, L"1.6"}, {L"APS-C (crop 1.5)", 150, L"1.5"}, {L"APS-H (crop 1.3)", 130, L"1.3"},
    {L"Full-frame", 100, L"1.0"},
};
constexpr int kLeast = 10, kMost = 10000;

}  // namespace

CCropFactor::CCropFactor(CWnd* parent) : CDialog(kTemplate, parent) {}

void CCropFactor::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kSensorRadio, choice);
}

void CCropFactor::EnableCombos() {
  sensorCombo.EnableWindow(choice == 0);
  typedCombo.EnableWindow(choice == 1);
}

BOOL CCropFactor::OnInitDialog() {
  CDialog::OnInitDialog();
  typedCombo.SubclassDlgItem(kTypedId, this);
  sensorCombo.SubclassDlgItem(kSensorId, this);
  // 0 stands for no factor yet and starts at 1.6.
  const int start = value != 0 ? value : 160;
  int matched = -1;
  for (const Sensor& sensor : kSensors) {
    const int row = sensorCombo.AddString(sensor.label);
    // The value travels with the row, so OnOK needs no table lookup.
    sensorCombo.SetItemData(row, static_cast<DWORD_PTR>(sensor.value));
    if (matched < 0 && sensor.value == start) matched = row;
    typedCombo.AddString(sensor.text);
  }
  if (matched >= 0) sensorCombo.SetCurSel(matched);
  wchar_t text[32] = {};
  FormatCropFactor(start, text);
  typedCombo.SetWindowText(text);
  // A factor missing from the table, such as 170, opens on the typed field.
  choice = matched >= 0 ? 0 : 1;
  EnableCombos();
  UpdateData(FALSE);
  return TRUE;
}

BOOL CCropFactor::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if ((id == kSensorRadio || id == kTypedRadio) && HIWORD(wParam) == BN_CLICKED) {
    // Brings choice up to date with the click before EnableCombos reads it.
    UpdateData(TRUE);
    EnableCombos();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CCropFactor::OnOK() {
  UpdateData(TRUE);
  if (choice == 1) {
    wchar_t text[64] = {};
    ::GetWindowTextW(typedCombo.m_hWnd, text, 64);
    // Held to 10 to 10000, that is factors 0.1 to 100. With the sensor list active but no row
    // chosen, value stays as it was.
    value = std::clamp(ParseCropFactor(text), kLeast, kMost);
  } else if (sensorCombo.GetCurSel() >= 0) {
    value = static_cast<int>(sensorCombo.GetItemData(sensorCombo.GetCurSel()));
  }
  CDialog::OnOK();
}

int RunCropFactorDialog(CCropFactor* dialog, CPanoramaData* project) {
  dialog->project = project;
  dialog->value = project->camera.cropFactor;
  if (dialog->DoModal() != IDOK) return 0;
  project->camera.cropFactor = dialog->value;
  return 1;
}
