// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/raw_page.h"

#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/win/text.h"

bool CSetupRawPage::Values::operator==(const Values& other) const {
  return lstrcmpiW(converter.c_str(), other.converter.c_str()) == 0 && demosaic == other.demosaic &&
         largeThumb == other.largeThumb && interpolation == other.interpolation && autoWB == other.autoWB &&
         jpgInKdrk == other.jpgInKdrk && autoClose == other.autoClose && hiddenSetting == other.hiddenSetting;
}

BOOL CSetupRawPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  browseButton.SubclassDlgItem(kBrowseId, this);
  browseButton.SetBitmaps(kBrowseBitmap, kBitmapMask, TRUE, FALSE);
  ShowPageItem(this, kHiddenSettingId, KbaLoadRegIntW(L"", L"ShowAllSettings", 0, 0, 0, 0) != 0);
  if (const CKluCoordinator* options = GetCoordinator()) {
    committed.converter = options->GetDngConverterPath();
    committed.demosaic = options->GetUseDNGDemosaic();
    committed.largeThumb = options->GetUseLargeThumb();
    committed.interpolation = options->GetInterpolation();
    committed.autoWB = options->GetUseAutoWB();
    committed.jpgInKdrk = options->GetJpgInKdrk();
    committed.autoClose = options->GetAutoCloseRAW();
  }
  ToControls(committed);
  ready = true;
  return TRUE;
}

CSetupRawPage::Values CSetupRawPage::FromControls() {
  Values values;
  values.converter = WindowTextOf(::GetDlgItem(m_hWnd, kConverterId));
  values.demosaic = IsPageChecked(this, kDemosaicId);
  values.largeThumb = IsPageChecked(this, kLargeThumbId);
  values.interpolation = PageComboIndex(this, kInterpolationId);
  values.autoWB = IsPageChecked(this, kAutoWBId);
  values.jpgInKdrk = IsPageChecked(this, kJpgInKdrkId);
  values.autoClose = IsPageChecked(this, kAutoCloseId);
  values.hiddenSetting = IsPageChecked(this, kHiddenSettingId);
  return values;
}

void CSetupRawPage::ToControls(const Values& values) {
  const bool wasReady = ready;
  ready = false;
  ::SetDlgItemTextW(m_hWnd, kConverterId, values.converter.c_str());
  SetPageChecked(this, kDemosaicId, values.demosaic);
  SetPageChecked(this, kLargeThumbId, values.largeThumb);
  SetPageComboIndex(this, kInterpolationId, values.interpolation);
  SetPageChecked(this, kAutoWBId, values.autoWB);
  SetPageChecked(this, kJpgInKdrkId, values.jpgInKdrk);
  SetPageChecked(this, kAutoCloseId, values.autoClose);
  SetPageChecked(this, kHiddenSettingId, values.hiddenSetting);
  ready = wasReady;
}

void CSetupRawPage::UpdateModified() { SetModified(!(FromControls() == committed)); }

// There is no standard installation of a converter on this system to propose: the dialog starts
// on the path as it stands.
void CSetupRawPage::Browse() {
  std::wstring path = WindowTextOf(::GetDlgItem(m_hWnd, kConverterId));
  const std::wstring filter = LoadText(kProgramFilter);
  CFileDialog dialog(TRUE, L"exe", path.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
  if (dialog.DoModal() == IDOK) ::SetDlgItemTextW(m_hWnd, kConverterId, dialog.GetPathName().GetString());
  UpdateModified();
}

void CSetupRawPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  if (m_hWnd && options) {
    const Values shown = FromControls();
    if (lstrcmpiW(shown.converter.c_str(), committed.converter.c_str()) != 0) {
      options->SetDngConverterPath(shown.converter.c_str());
    }
    if (shown.demosaic != committed.demosaic) options->SetUseDNGDemosaic(shown.demosaic);
    if (shown.largeThumb != committed.largeThumb) {
      options->SetUseLargeThumb(shown.largeThumb);
      KimRawSetUseLargeThumb(shown.largeThumb);
    }
    if (shown.interpolation != committed.interpolation) {
      options->SetInterpolation(shown.interpolation);
      KimRawSetInterpolation(shown.interpolation);
    }
    if (shown.autoWB != committed.autoWB) {
      options->SetUseAutoWB(shown.autoWB);
      KimRawSetUseAutoWB(shown.autoWB);
    }
    if (shown.jpgInKdrk != committed.jpgInKdrk) options->SetJpgInKdrk(shown.jpgInKdrk);
    if (shown.autoClose != committed.autoClose) options->SetAutoCloseRAW(shown.autoClose);
    committed = shown;
  }
  SetModified(FALSE);
  CPropertyPage::OnOK();
}

BOOL CSetupRawPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    Values defaults;
    defaults.hiddenSetting = IsPageChecked(this, kHiddenSettingId);
    ToControls(defaults);
    UpdateModified();
    return TRUE;
  }
  if (id == kBrowseId && code == BN_CLICKED) {
    Browse();
    return TRUE;
  }
  const bool change = (code == BN_CLICKED && id != kBrowseId) || (code == CBN_SELCHANGE && id == kInterpolationId) ||
                      (code == EN_CHANGE && id == kConverterId);
  if (change && ready) {
    UpdateModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
