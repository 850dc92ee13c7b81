// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/metadata_page.h"

#include <algorithm>
#include <iterator>

#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/custom_info/setup_custom_info_dialog.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

namespace {

// The character-set entry of a code page; -1 (no selection) for one the list does not offer,
// which stays stored as it is.
int CodePageEntry(int codePage) {
  const auto* found = std::find(std::begin(CSetupInfoPage::kIptcCodePages), std::end(CSetupInfoPage::kIptcCodePages),
                                codePage);
  return found == std::end(CSetupInfoPage::kIptcCodePages)
             ? -1
             : static_cast<int>(found - std::begin(CSetupInfoPage::kIptcCodePages));
}

}  // namespace

BOOL CSetupInfoPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  const bool all = KbaLoadRegIntW(L"", L"ShowAllSettings", 0, 0, 0, 0) != 0;
  for (const int id : {kNoTextToExifId, kNoTextToIptcId, kAllSettingsNoteId}) ShowPageItem(this, id, all);
  if (const CKluCoordinator* options = GetCoordinator()) {
    committed.keepMakerNote = options->GetExifKeepMakerNote();
    committed.readFrom = options->GetReadFrom();
    committed.adobeXMP = options->GetAdobeXMP();
    committed.dngSidecar = options->GetDNGSidecarXMP();
    committed.writeKeywordsToExif = options->GetWriteKeywsToExif();
    committed.readKeywordsFromIptc = options->GetReadKeywsFromIPTC();
    committed.writeTextToExif = options->GetWriteTextToEXIF11();
    committed.writeTextToIptc = options->GetWriteTextToIPTC11();
    committed.iptcCharset = options->GetIPTCCharset();
  }
  shown = committed;
  FillSourceList();
  ToControls();
  ready = true;
  return TRUE;
}

void CSetupInfoPage::FillSourceList() {
  const HWND list = ::GetDlgItem(m_hWnd, kReadFromId);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  const int offered = shown.adobeXMP ? 3 : 2;
  for (int i = 0; i < offered; ++i) {
    const std::wstring text = LoadText(kSourceTexts[i]);
    const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), kSources[i]);
  }
}

// A source the list does not offer leaves it without a selection.
void CSetupInfoPage::ToControls() {
  const bool wasReady = ready;
  ready = false;
  SetPageChecked(this, kKeepMakerNoteId, shown.keepMakerNote);
  const HWND list = ::GetDlgItem(m_hWnd, kReadFromId);
  int selected = -1;
  const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == shown.readFrom) selected = i;
  }
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  SetPageChecked(this, kDngSidecarId, shown.dngSidecar);
  SetPageChecked(this, kWriteKeywordsToExifId, shown.writeKeywordsToExif);
  SetPageChecked(this, kReadKeywordsFromIptcId, shown.readKeywordsFromIptc);
  SetPageChecked(this, kNoTextToExifId, !shown.writeTextToExif);
  SetPageChecked(this, kNoTextToIptcId, !shown.writeTextToIptc);
  SetPageComboIndex(this, kIptcCharsetId, CodePageEntry(shown.iptcCharset));
  ready = wasReady;
}

void CSetupInfoPage::FromControls() {
  shown.keepMakerNote = IsPageChecked(this, kKeepMakerNoteId);
  const int source = PageComboIndex(this, kReadFromId);
  if (source >= 0) {
    shown.readFrom = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kReadFromId, CB_GETITEMDATA, source, 0));
  }
  shown.dngSidecar = IsPageChecked(this, kDngSidecarId);
  shown.writeKeywordsToExif = IsPageChecked(this, kWriteKeywordsToExifId);
  shown.readKeywordsFromIptc = IsPageChecked(this, kReadKeywordsFromIptcId);
  shown.writeTextToExif = !IsPageChecked(this, kNoTextToExifId);
  shown.writeTextToIptc = !IsPageChecked(this, kNoTextToIptcId);
  const int charset = PageComboIndex(this, kIptcCharsetId);
  if (charset >= 0 && charset < static_cast<int>(std::size(kIptcCodePages))) shown.iptcCharset = kIptcCodePages[charset];
}

void CSetupInfoPage::UpdateModified() {
  const bool modified = !(shown == committed);
  if (modified) FillSourceList();
  ToControls();
  SetModified(modified);
}

void CSetupInfoPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  if (m_hWnd && options) {
    FromControls();
    const auto changed = [this](auto Values::*field) { return shown.*field != committed.*field; };
    if (changed(&Values::keepMakerNote)) {
      options->SetExifKeepMakerNote(shown.keepMakerNote);
      KimExifSetKeepMakerNote(shown.keepMakerNote);
    }
    if (changed(&Values::readFrom)) {
      options->SetReadFrom(shown.readFrom);
      KimInfoSetPrimarySourceRead(shown.readFrom);
    }
    if (changed(&Values::adobeXMP)) {
      options->SetAdobeXMP(shown.adobeXMP);
      KimSetReadFromAdobeXMP(shown.adobeXMP);
    }
    if (changed(&Values::dngSidecar)) {
      options->SetDNGSidecarXMP(shown.dngSidecar);
      KimSetUseForDNGSidecarXMP(shown.dngSidecar);
    }
    if (changed(&Values::writeKeywordsToExif)) {
      options->SetWriteKeywsToExif(shown.writeKeywordsToExif);
      KimSetWriteKeywordsToEXIF(shown.writeKeywordsToExif);
    }
    if (changed(&Values::readKeywordsFromIptc)) {
      options->SetReadKeywsFromIPTC(shown.readKeywordsFromIptc);
      KimSetReadKeywordsFromIPTC(shown.readKeywordsFromIptc);
    }
    if (changed(&Values::writeTextToExif)) {
      options->SetWriteTextToEXIF11(shown.writeTextToExif);
      KimSetWriteTextToEXIF(shown.writeTextToExif);
    }
    if (changed(&Values::writeTextToIptc)) {
      options->SetWriteTextToIPTC11(shown.writeTextToIptc);
      KimSetWriteTextToIPTC(shown.writeTextToIptc);
    }
    if (changed(&Values::iptcCharset)) {
      options->SetIPTCCharset(shown.iptcCharset);
      KimInfoSetPrimaryIPTCEncoding(shown.iptcCharset);
    }
    committed = shown;
  }
  SetModified(FALSE);
  CPropertyPage::OnOK();
}

BOOL CSetupInfoPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    shown = Values{};
    UpdateModified();
    return TRUE;
  }
  if (id == kCustomFieldsId && code == BN_CLICKED) {
    CSetupCustomInfoDlg dialog(this);
    dialog.DoModal();
    return TRUE;
  }
  const bool list = (id == kReadFromId || id == kIptcCharsetId) && code == CBN_SELCHANGE;
  if ((list || (code == BN_CLICKED && id != kCustomFieldsId)) && ready) {
    FromControls();
    UpdateModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
