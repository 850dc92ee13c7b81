// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/metadata_page.h"

#include <algorithm>
#include <iterator>

#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/custom_info/setup_custom_info_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

namespace {

// The character-set entry of a code page; -1 (no selection) for one the list does not offer,
// which stays stored as it is.
int CodePageEntry(int codePage) {
  // The position in the table is the combo's entry: 1251 gives 2, while 1252 is not listed and
  // gives -1.
  const auto* found = std::find(std::begin(CSetupInfoPage::kIptcCodePages), std::end(CSetupInfoPage::kIptcCodePages),
                                codePage);
  return found == std::end(CSetupInfoPage::kIptcCodePages)
             ? -1
             : static_cast<int>(found - std::begin(CSetupInfoPage::kIptcCodePages));
}

}  // namespace

void CSetupInfoPage::PrepareControls() {
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  // Three controls stay hidden unless this registry value is nonzero. Show still fills the hidden
  // boxes and FromControls still reads them, so their stored settings pass through unchanged.
  const bool all = KbaLoadRegIntW(L"", L"ShowAllSettings", 0, 0, 0, 0) != 0;
  for (const int id : {kNoTextToExifId, kNoTextToIptcId, kAllSettingsNoteId}) ShowPageItem(this, id, all);
}

MetadataValues CSetupInfoPage::FromRecord() {
  const CKluCoordinator* options = GetCoordinator();
  if (options == nullptr) return {};
  MetadataValues values;
  values.keepMakerNote = options->GetExifKeepMakerNote();
  values.readFrom = options->GetReadFrom();
  values.adobeXMP = options->GetAdobeXMP();
  values.dngSidecar = options->GetDNGSidecarXMP();
  values.writeKeywordsToExif = options->GetWriteKeywsToExif();
  values.readKeywordsFromIptc = options->GetReadKeywsFromIPTC();
  values.writeTextToExif = options->GetWriteTextToEXIF11();
  values.writeTextToIptc = options->GetWriteTextToIPTC11();
  values.iptcCharset = options->GetIPTCCharset();
  return values;
}

// Builds the list anew each time, because Show may run repeatedly with a different XMP flag. Each
// entry carries its source number as item data, as the numbers 1, 2 and 4 do not match the
// positions 0, 1 and 2.
void CSetupInfoPage::FillSourceList(BOOL adobeXMP) {
  const HWND list = ::GetDlgItem(m_hWnd, kReadFromId);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  // The shorter list takes the first two rows of the tables, so the XMP source has to stay last in
  // both.
  const int offered = adobeXMP ? 3 : 2;
  for (int i = 0; i < offered; ++i) {
    const std::wstring text = LoadText(kSourceTexts[i]);
    // The position returned by the insertion is used for the item data, so text and source stay
    // together wherever the list places the entry.
    const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), kSources[i]);
  }
}

// A source the list does not offer leaves it without a selection.
void CSetupInfoPage::Show(const MetadataValues& values) {
  // Kept as the starting point for FromControls, which takes from it whatever the controls cannot
  // express.
  m_shown = values;
  FillSourceList(values.adobeXMP);
  SetPageChecked(this, kKeepMakerNoteId, values.keepMakerNote);
  const HWND list = ::GetDlgItem(m_hWnd, kReadFromId);
  // Looks for the source by item data. With readFrom 4 and XMP reading off, the list carries only
  // 1 and 2, so selected remains -1 and the message below clears the selection.
  int selected = -1;
  const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == values.readFrom) selected = i;
  }
  ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  SetPageChecked(this, kDngSidecarId, values.dngSidecar);
  SetPageChecked(this, kWriteKeywordsToExifId, values.writeKeywordsToExif);
  SetPageChecked(this, kReadKeywordsFromIptcId, values.readKeywordsFromIptc);
  // The boxes say "do not write" while the values say "write", so both are inverted here and
  // inverted again in FromControls. Changing one side alone would flip the setting on each commit.
  SetPageChecked(this, kNoTextToExifId, !values.writeTextToExif);
  SetPageChecked(this, kNoTextToIptcId, !values.writeTextToIptc);
  SetPageComboIndex(this, kIptcCharsetId, CodePageEntry(values.iptcCharset));
}

MetadataValues CSetupInfoPage::FromControls() {
  // Starts from the shown values so that fields without a usable control survive. A stored code
  // page of 1252, for instance, leaves its list unselected and comes back as 1252.
  MetadataValues values = m_shown;
  values.keepMakerNote = IsPageChecked(this, kKeepMakerNoteId);
  const int source = PageComboIndex(this, kReadFromId);
  // Asking for the item data of entry -1 would return the error value, which would then be taken
  // for a source.
  if (source >= 0) {
    values.readFrom = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kReadFromId, CB_GETITEMDATA, source, 0));
  }
  values.dngSidecar = IsPageChecked(this, kDngSidecarId);
  values.writeKeywordsToExif = IsPageChecked(this, kWriteKeywordsToExifId);
  values.readKeywordsFromIptc = IsPageChecked(this, kReadKeywordsFromIptcId);
  values.writeTextToExif = !IsPageChecked(this, kNoTextToExifId);
  values.writeTextToIptc = !IsPageChecked(this, kNoTextToIptcId);
  const int charset = PageComboIndex(this, kIptcCharsetId);
  // The upper bound keeps the index inside the table should the template's list hold more entries
  // than there are code pages.
  if (charset >= 0 && charset < static_cast<int>(std::size(kIptcCodePages))) values.iptcCharset = kIptcCodePages[charset];
  return values;
}

// Each value reaches the metadata layer of the library with the record.
void CSetupInfoPage::Store(const MetadataValues& now, const MetadataValues& start) {
  CKluCoordinator* options = GetCoordinator();
  if (options == nullptr) return;
  // Takes a pointer to a member, so one test serves each field. A field that did not change
  // reaches neither the record nor the library.
  const auto changed = [&](auto MetadataValues::*field) { return now.*field != start.*field; };
  // Each block pairs the record's setter with the library's: the first keeps the choice, the
  // second hands it to the metadata code. A new field needs both calls, with the same value.
  if (changed(&MetadataValues::keepMakerNote)) {
    options->SetExifKeepMakerNote(now.keepMakerNote);
    KimExifSetKeepMakerNote(now.keepMakerNote);
  }
  if (changed(&MetadataValues::readFrom)) {
    options->SetReadFrom(now.readFrom);
    KimInfoSetPrimarySourceRead(now.readFrom);
  }
  // This flag has no control, and FromControls copies it from m_shown. It can differ from the
  // start only after Show was given values with another flag, such as the defaults.
  if (changed(&MetadataValues::adobeXMP)) {
    options->SetAdobeXMP(now.adobeXMP);
    KimSetReadFromAdobeXMP(now.adobeXMP);
  }
  if (changed(&MetadataValues::dngSidecar)) {
    options->SetDNGSidecarXMP(now.dngSidecar);
    KimSetUseForDNGSidecarXMP(now.dngSidecar);
  }
  if (changed(&MetadataValues::writeKeywordsToExif)) {
    options->SetWriteKeywsToExif(now.writeKeywordsToExif);
    KimSetWriteKeywordsToEXIF(now.writeKeywordsToExif);
  }
  if (changed(&MetadataValues::readKeywordsFromIptc)) {
    options->SetReadKeywsFromIPTC(now.readKeywordsFromIptc);
    KimSetReadKeywordsFromIPTC(now.readKeywordsFromIptc);
  }
  if (changed(&MetadataValues::writeTextToExif)) {
    options->SetWriteTextToEXIF11(now.writeTextToExif);
    KimSetWriteTextToEXIF(now.writeTextToExif);
  }
  if (changed(&MetadataValues::writeTextToIptc)) {
    options->SetWriteTextToIPTC11(now.writeTextToIptc);
    KimSetWriteTextToIPTC(now.writeTextToIptc);
  }
  if (changed(&MetadataValues::iptcCharset)) {
    options->SetIPTCCharset(now.iptcCharset);
    KimInfoSetPrimaryIPTCEncoding(now.iptcCharset);
  }
}

void CSetupInfoPage::OnControl(UINT id, UINT code) {
  if (id != kCustomFieldsId || code != BN_CLICKED) return;
  // The dialog is modal and its result is not used: no control or value of this page depends on
  // it.
  CSetupCustomInfoDlg dialog(this);
  dialog.DoModal();
}
