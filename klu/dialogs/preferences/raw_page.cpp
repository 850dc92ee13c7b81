// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/raw_page.h"

#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/win/text.h"

// Moves the RAW settings between the options record, a RawValues and the page's controls. The base
// page calls PrepareControls, then FromRecord and Show when the window is made; later it compares
// FromControls with the starting values through this operator to learn whether the page is
// modified. On OK it hands both sets to Store, which calls a setter just for the fields that
// differ. Browse only fills the converter's edit field, so its result takes the same path as typed
// text.
bool RawValues::operator==(const RawValues& other) const {
  return lstrcmpiW(converter.c_str(), other.converter.c_str()) == 0 && demosaic == other.demosaic &&
         largeThumb == other.largeThumb && interpolation == other.interpolation && autoWB == other.autoWB &&
         jpgInKdrk == other.jpgInKdrk && autoClose == other.autoClose && hiddenSetting == other.hiddenSetting;
}

void CSetupRawPage::PrepareControls() {
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  browseButton.SubclassDlgItem(kBrowseId, this);
  browseButton.SetBitmaps(kBrowseBitmap, kBitmapMask, TRUE, FALSE);
  // The box is hidden rather than left out, so FromControls and Show can address it whether it is
  // visible or not.
  ShowPageItem(this, kHiddenSettingId, KbaLoadRegIntW(L"", L"ShowAllSettings", 0, 0, 0, 0) != 0);
}

RawValues CSetupRawPage::FromRecord() {
  const CKluCoordinator* options = GetCoordinator();
  // The empty braces give the member defaults of RawValues, among them interpolation 3 and an
  // empty converter path.
  if (options == nullptr) return {};
  RawValues values;
  values.converter = options->GetDngConverterPath();
  values.demosaic = options->GetUseDNGDemosaic();
  values.largeThumb = options->GetUseLargeThumb();
  values.interpolation = options->GetInterpolation();
  values.autoWB = options->GetUseAutoWB();
  values.jpgInKdrk = options->GetJpgInKdrk();
  values.autoClose = options->GetAutoCloseRAW();
  return values;
}

RawValues CSetupRawPage::FromControls() {
  RawValues values;
  values.converter = WindowTextOf(::GetDlgItem(m_hWnd, kConverterId));
  values.demosaic = IsPageChecked(this, kDemosaicId);
  values.largeThumb = IsPageChecked(this, kLargeThumbId);
  // The index in the combo box is itself the stored value: the default 3 selects the fourth entry.
  // Reordering the entries would change the meaning of stored settings.
  values.interpolation = PageComboIndex(this, kInterpolationId);
  values.autoWB = IsPageChecked(this, kAutoWBId);
  values.jpgInKdrk = IsPageChecked(this, kJpgInKdrkId);
  values.autoClose = IsPageChecked(this, kAutoCloseId);
  values.hiddenSetting = IsPageChecked(this, kHiddenSettingId);
  return values;
}

void CSetupRawPage::Show(const RawValues& values) {
  ::SetDlgItemTextW(m_hWnd, kConverterId, values.converter.c_str());
  SetPageChecked(this, kDemosaicId, values.demosaic);
  SetPageChecked(this, kLargeThumbId, values.largeThumb);
  SetPageComboIndex(this, kInterpolationId, values.interpolation);
  SetPageChecked(this, kAutoWBId, values.autoWB);
  SetPageChecked(this, kJpgInKdrkId, values.jpgInKdrk);
  SetPageChecked(this, kAutoCloseId, values.autoClose);
  SetPageChecked(this, kHiddenSettingId, values.hiddenSetting);
}

RawValues CSetupRawPage::Defaults() {
  RawValues defaults;
  // Show writes every box, so the present state is carried along to come back unchanged.
  defaults.hiddenSetting = IsPageChecked(this, kHiddenSettingId);
  return defaults;
}

// The three loader settings reach the RAW loaders at once.
void CSetupRawPage::Store(const RawValues& now, const RawValues& start) {
  CKluCoordinator* options = GetCoordinator();
  if (options == nullptr) return;
  // Uses the same comparison as operator==, so a path that differs only in case, such as
  // "C:\Conv.exe" and "c:\conv.exe", is neither a modification nor written.
  if (lstrcmpiW(now.converter.c_str(), start.converter.c_str()) != 0) options->SetDngConverterPath(now.converter.c_str());
  if (now.demosaic != start.demosaic) options->SetUseDNGDemosaic(now.demosaic);
  // The setter keeps the value in the record, while the KimRaw call hands it to the loaders; each
  // of the three settings needs both.
  if (now.largeThumb != start.largeThumb) {
    options->SetUseLargeThumb(now.largeThumb);
    KimRawSetUseLargeThumb(now.largeThumb);
  }
  if (now.interpolation != start.interpolation) {
    options->SetInterpolation(now.interpolation);
    KimRawSetInterpolation(now.interpolation);
  }
  if (now.autoWB != start.autoWB) {
    options->SetUseAutoWB(now.autoWB);
    KimRawSetUseAutoWB(now.autoWB);
  }
  if (now.jpgInKdrk != start.jpgInKdrk) options->SetJpgInKdrk(now.jpgInKdrk);
  if (now.autoClose != start.autoClose) options->SetAutoCloseRAW(now.autoClose);
}

// The other controls need no action here, as the base page tests the modified state again after
// this call.
void CSetupRawPage::OnControl(UINT id, UINT code) {
  if (id == kBrowseId && code == BN_CLICKED) Browse();
}

// There is no standard installation of a converter on this system to propose: the dialog starts
// on the path as it stands.
void CSetupRawPage::Browse() {
  std::wstring path = WindowTextOf(::GetDlgItem(m_hWnd, kConverterId));
  const std::wstring filter = LoadText(kProgramFilter);
  // The path and the filter are named variables, so the pointers given to the dialog stay valid
  // until DoModal returns. Cancelling leaves the edit field untouched.
  CFileDialog dialog(TRUE, L"exe", path.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
  if (dialog.DoModal() == IDOK) ::SetDlgItemTextW(m_hWnd, kConverterId, dialog.GetPathName().GetString());
}
