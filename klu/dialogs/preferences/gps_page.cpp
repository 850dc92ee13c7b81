// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/gps_page.h"

#include <cctype>
#include <string>
#include <utility>

#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "klu/utils/text_helpers.h"
#include "platform/win/text.h"

namespace {

// What the user's language is, as the language loader tells it: no stored language counts as
// Czech, a loader failure as none at all.
std::string UserLanguageCode() {
  char code[10] = {};
  const int result = GetLanguageFromRegistry(code, sizeof code);
  // The sign of the result tells the cases apart: above zero no language is stored, at zero the
  // buffer holds the code, below zero the loader failed. The empty string of the last case makes
  // OffersSecondLink answer false.
  if (result > 0) return "CZ";
  return result == 0 ? code : "";
}

}  // namespace

// Accepts exactly two letters in either case: "cz" and "CZ" pass, "CZE" and an empty code do not.
// Null is turned away first because a std::string cannot be built from it.
bool CSetupGPSPage::OffersSecondLink(const char* languageCode) {
  if (!languageCode) return false;
  const std::string code = languageCode;
  return code.size() == 2 && std::toupper(static_cast<unsigned char>(code[0])) == 'C' &&
         std::toupper(static_cast<unsigned char>(code[1])) == 'Z';
}

BOOL CSetupGPSPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  mapLinkCombo.SubclassDlgItem(kMapLinkId, this);
  secondLinkCombo.SubclassDlgItem(kSecondLinkId, this);
  // The histories come before the built-in templates, so that OfferTemplate can see which of them
  // a history already lists.
  mapLinkCombo.LoadHistory(L"GPSLink");
  secondLinkCombo.LoadHistory(L"MisysLink");
  // Without an options record the baseline keeps its empty texts and action 0.
  if (const CKluCoordinator* options = GetCoordinator()) {
    committed.mapLink = options->GetGPSLink();
    committed.secondLink = options->GetMisysLink();
    committed.action = options->GetGPSViewer();
  }
  OfferTemplate(kDefaultGPSLink);
  OfferTemplate(LoadText(kAlternativeLinkText));
  ToControls(committed);
  // The baseline is read back from the controls, so later comparisons set like against like: a
  // stored value that the controls render differently does not make an untouched page look
  // changed.
  committed = FromControls();
  const bool second = OffersSecondLink(UserLanguageCode().c_str());
  // Hiding affects only the display. The second box is still filled and compared, so its stored
  // text survives for users who do not see it.
  ShowPageItem(this, kSecondLinkId, second);
  ShowPageItem(this, kSecondLabelId, second);
  // Raised last, so that notices sent while the page is being filled do not reach the handling in
  // OnCommand.
  ready = true;
  return TRUE;
}

void CSetupGPSPage::OfferTemplate(const std::wstring& text) {
  if (text.empty() || mapLinkCombo.FindStringExact(-1, text.c_str()) != CB_ERR) return;
  mapLinkCombo.AddString(text.c_str());
}

CSetupGPSPage::Values CSetupGPSPage::FromControls() {
  Values values;
  values.mapLink = WindowTextOf(mapLinkCombo.m_hWnd);
  values.secondLink = WindowTextOf(secondLinkCombo.m_hWnd);
  values.action = PageRadioIndex(this, {kMapDialogId, kWebMapId});
  return values;
}

// Fills the controls with ready lowered and then restores the earlier state: still false during
// OnInitDialog, true again after a return to the defaults.
void CSetupGPSPage::ToControls(const Values& values) {
  const bool wasReady = ready;
  ready = false;
  for (auto [combo, text] : {std::pair{&mapLinkCombo, &values.mapLink}, std::pair{&secondLinkCombo, &values.secondLink}}) {
    // Dropping the selection also clears the edit text, so it has to come before the new text is
    // set.
    combo->SetCurSel(-1);
    combo->SetWindowText(text->c_str());
  }
  SetPageRadioIndex(this, {kMapDialogId, kWebMapId}, values.action);
  ready = wasReady;
}

void CSetupGPSPage::UpdateModified() {
  const Values shown = FromControls();
  SetModified(lstrcmpiW(shown.mapLink.c_str(), committed.mapLink.c_str()) != 0 ||
              lstrcmpiW(shown.secondLink.c_str(), committed.secondLink.c_str()) != 0 ||
              shown.action != committed.action);
}

// Stores just the values that differ, by the same tests as UpdateModified, and then makes the
// shown values the new baseline for the next comparison.
void CSetupGPSPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  if (m_hWnd && options) {
    const Values shown = FromControls();
    if (lstrcmpiW(shown.mapLink.c_str(), committed.mapLink.c_str()) != 0) options->SetGPSLink(shown.mapLink.c_str());
    if (lstrcmpiW(shown.secondLink.c_str(), committed.secondLink.c_str()) != 0) {
      options->SetMisysLink(shown.secondLink.c_str());
    }
    if (shown.action != committed.action) options->SetGPSViewer(shown.action);
    committed = shown;
  }
  SetModified(FALSE);
  CPropertyPage::OnOK();
}

BOOL CSetupGPSPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    // The defaults are only shown here; OnOK stores them. UpdateModified is called explicitly
    // because ToControls holds back the notices that would otherwise lead to it.
    ToControls(Values{kDefaultGPSLink, L"", 0});
    UpdateModified();
    return TRUE;
  }
  const bool combo = (id == kMapLinkId || id == kSecondLinkId) && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE);
  const bool radio = (id == kMapDialogId || id == kWebMapId) && code == BN_CLICKED;
  if ((combo || radio) && ready) {
    // A choice in the drop-down reaches the box's own text only after this notice.
    if (code == CBN_SELCHANGE) {
      // The chosen entry must be in the box's text before UpdateModified below, which reads the
      // window text. Without a selection the text becomes empty.
      CComboBox& box = id == kMapLinkId ? static_cast<CComboBox&>(mapLinkCombo) : secondLinkCombo;
      CString text;
      if (box.GetCurSel() >= 0) box.GetLBText(box.GetCurSel(), text);
      box.SetWindowText(text.GetString());
    }
    UpdateModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CSetupGPSPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The child windows still exist while their parent handles this message, so the histories can be
  // saved from them before the base class goes on.
  if (message == WM_DESTROY) {
    mapLinkCombo.SaveHistory();
    secondLinkCombo.SaveHistory();
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}
