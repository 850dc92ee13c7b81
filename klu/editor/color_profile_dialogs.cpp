// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/color_profile_dialogs.h"

#include <iterator>

#include "kba/kim_icm.h"
#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Runs the profile dialogs from opening to a valid OK. OnInitDialog attaches the controls, reads
// the stored path and fills the list; a final UpdateData(FALSE) then turns the path into a
// selection through DDX_ColorProfile. Browsing adds an entry and selects it, so the list stays the
// one source of the chosen path. OnOK reads that path back, checks it and only then writes it and
// the derived dialog's settings to the registry.
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBrowseMask = 0xC0C0C0;
constexpr UINT kProfileFilter = 30052;
constexpr UINT kNotAProfile = 30053;

// The intent list's texts and the intents they stand for, in the list's order.
struct SIntent {
  UINT text;
  int intent;
};
constexpr SIntent kIntents[] = {{30823, 4}, {30825, 1}, {30824, 2}, {30822, 8}};

std::wstring LoadedText(UINT id) {
  CString text;
  text.LoadStringW(id);
  return text.GetString();
}

// Copies the loaded string before KbaFreeLoadedStringW releases it, so the caller never holds the
// registry helper's buffer; a null result becomes empty text.
std::wstring StoredText(const std::wstring& key, const wchar_t* name, const std::wstring& fallback) {
  wchar_t* text = KbaLoadRegStringW(key.c_str(), name, fallback.c_str(), 0);
  const std::wstring out = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return out;
}

}  // namespace

void DDX_ColorProfile(CDataExchange* pDX, CColorProfileComboBox& list, std::wstring& path) {
  // CDialog::OnInitDialog makes a first exchange before the list is subclassed. Without this
  // return, that exchange would work on a list with no window.
  if (list.m_hWnd == nullptr) return;
  if (pDX->m_bSaveAndValidate) {
    const wchar_t* chosen = list.PathAt(list.GetCurSel());
    path = chosen ? chosen : L"";
    return;
  }
  int index = FindColorProfileInList(list, path.c_str());
  // A path that AddColorProfileToList refuses leaves the index negative, and SetCurSel then clears
  // the selection.
  if (index < 0 && !path.empty()) index = AddColorProfileToList(list, path.c_str(), false);
  list.SetCurSel(path.empty() ? -1 : index);
}

CColorProfileDlg::CColorProfileDlg(UINT templateId, int listId, int browseId, CWnd* parent)
    : CDialog(templateId, parent), m_listId(listId), m_browseId(browseId) {}

void CColorProfileDlg::SetRegistryKey(const char* key) {
  if (key != nullptr) m_settingsKey = kp::Utf8ToWide(key);
}

// The order matters: the list must have its window before it is filled, and the path must be read
// and the list filled before UpdateData(FALSE) can select the entry.
BOOL CColorProfileDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_browseButton.SubclassDlgItem(m_browseId, this))
    m_browseButton.SetBitmaps(kBrowseBitmap, kBrowseMask, FALSE, FALSE);
  m_profileList.SubclassDlgItem(m_listId, this);
  InitOwnControls();
  m_profilePath = StoredText(m_settingsKey, L"Profile", m_profilePath);
  FillColorProfileList(m_profileList);
  ReadOwnSettings();
  UpdateData(FALSE);
  return TRUE;
}

void CColorProfileDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_ColorProfile(pDX, m_profileList, m_profilePath);
}

BOOL CColorProfileDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == m_browseId && HIWORD(wParam) == BN_CLICKED) {
    Browse();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CColorProfileDlg::Browse() {
  UpdateData(TRUE);
  const std::wstring filter = LoadedText(kProfileFilter);
  const std::wstring folder = UserColorProfileFolder();
  // The dialog structure keeps only a pointer to the folder text, so `folder` must live until
  // DoModal returns.
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return;
  const int index = InstallColorProfile(m_profileList, dialog.GetPathName().GetString());
  // A failed install gives a negative index and leaves the earlier selection as it was.
  if (index >= 0) m_profileList.SetCurSel(index);
}

void CColorProfileDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // With nothing selected the exchange gives an empty path. That and a file that is no profile
  // keep the dialog open, with nothing stored.
  if (m_profilePath.empty() || !KimICMIsColorProfile(m_profilePath.c_str())) {
    AppMessageBoxId(m_hWnd, kNotAProfile, MB_OK | MB_ICONERROR, -1);
    return;
  }
  KbaSaveRegStringW(m_settingsKey.c_str(), L"Profile", m_profilePath.c_str(), 0);
  WriteOwnSettings();
  EndDialog(IDOK);
}

void CDlgAssignICCM::InitOwnControls() {
  m_bOverwrite = KbaLoadRegIntW(m_settingsKey.c_str(), L"Overwrite", m_bOverwrite, 0, 1, 0);
}

void CDlgAssignICCM::DoDataExchange(CDataExchange* pDX) {
  CColorProfileDlg::DoDataExchange(pDX);
  DDX_Check(pDX, kOverwrite, m_bOverwrite);
}

void CDlgAssignICCM::WriteOwnSettings() { KbaSaveRegIntW(m_settingsKey.c_str(), L"Overwrite", m_bOverwrite, 0); }

void CDlgConvertICC::InitOwnControls() {
  m_intentList.SubclassDlgItem(kIntentList, this);
  for (const SIntent& intent : kIntents) {
    const int index = m_intentList.AddString(LoadedText(intent.text).c_str());
    // The intent travels as item data, so WriteOwnSettings can get it from the selected index
    // without going back to kIntents.
    if (index >= 0) m_intentList.SetItemData(index, static_cast<DWORD_PTR>(intent.intent));
  }
}

void CDlgConvertICC::ReadOwnSettings() {
  // The bounds 0 to 3 are the indexes of the four kIntents entries; the registry keeps the list
  // index, not the intent's number.
  m_nIntentIndex = KbaLoadRegIntW(m_settingsKey.c_str(), L"Intent", 0, 0, static_cast<int>(std::size(kIntents)) - 1, 0);
}

void CDlgConvertICC::DoDataExchange(CDataExchange* pDX) {
  CColorProfileDlg::DoDataExchange(pDX);
  DDX_CBIndex(pDX, kIntentList, m_nIntentIndex);
}

void CDlgConvertICC::WriteOwnSettings() {
  KbaSaveRegIntW(m_settingsKey.c_str(), L"Intent", static_cast<DWORD>(m_nIntentIndex), 0);
  // An index of -1 means no selection and has no item data to read, so m_nIntent keeps its value.
  if (m_nIntentIndex >= 0) m_nIntent = static_cast<int>(m_intentList.GetItemData(m_nIntentIndex));
}
