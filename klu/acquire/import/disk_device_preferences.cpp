// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/disk_device_preferences.h"

#include <utility>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kTemplateHistory[] = L"DiskDeviceSubfolder";
constexpr wchar_t kDefaultTemplate[] = L"{Y}-{M}-{D}";
constexpr UINT kTemplateMissingText = 30284, kNoFolderText = 30501, kCaptionText = 30274;
constexpr UINT kNameCaseTexts[] = {39501, 39502, 39503};
constexpr int kTemplateLength = 255;
constexpr UINT kTokensBitmap = 4045;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);

// Each check box and the setting it stands for.
std::pair<int, BOOL ImportSettings::*> const kChecks[] = {
    {CDiskDevicePreferences::kExcludeId, &ImportSettings::excludeExistingItems},
    {CDiskDevicePreferences::kTransformId, &ImportSettings::transformByExif},
    {CDiskDevicePreferences::kReadOnlyId, &ImportSettings::setReadOnly},
    {CDiskDevicePreferences::kThumbnailsId, &ImportSettings::loadThumbnails},
    {CDiskDevicePreferences::kRecursiveId, &ImportSettings::loadRecursive},
    {CDiskDevicePreferences::kAuthorId, &ImportSettings::author},
    {CDiskDevicePreferences::kCopyrightId, &ImportSettings::copyright},
    {CDiskDevicePreferences::kCloseId, &ImportSettings::closeAfterTransfer}};
constexpr int kSubfolderButtons[] = {CDiskDevicePreferences::kNoSubfolderId, CDiskDevicePreferences::kTransferDateId,
                                     CDiskDevicePreferences::kPhotoDateId};
constexpr int kDestinationButtons[] = {CDiskDevicePreferences::kRememberedId, CDiskDevicePreferences::kBrowserFolderId};

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

}  // namespace

void RefuseImportFolder(HWND owner, const std::wstring& path) {
  std::wstring text = LoadText(kNoFolderText);
  const size_t place = text.find(L"%1");
  if (place != std::wstring::npos) text.replace(place, 2, path);
  AppMessageBox(owner, text.c_str(), MB_OK | MB_ICONWARNING, LoadText(kCaptionText).c_str());
}

CDiskDevicePreferences::CDiskDevicePreferences(CWnd* parent, const ImportSettings& settings)
    : CDialog(kTemplate, parent), settings_(settings) {}

BOOL CDiskDevicePreferences::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const auto& [id, value] : kChecks) ::CheckDlgButton(m_hWnd, id, settings_.*value ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemTextW(m_hWnd, kAuthorTextId, settings_.authorText.c_str());
  ::SetDlgItemTextW(m_hWnd, kCopyrightTextId, settings_.copyrightText.c_str());
  for (int i = 0; i < 3; ++i)
    ::CheckDlgButton(m_hWnd, kSubfolderButtons[i], settings_.dstSubFolderRadio == i ? BST_CHECKED : BST_UNCHECKED);
  for (int i = 0; i < 2; ++i)
    ::CheckDlgButton(m_hWnd, kDestinationButtons[i], settings_.dstFolderRadio == i ? BST_CHECKED : BST_UNCHECKED);
  template_.SubclassDlgItem(kTemplateId, this);
  template_.SubclassEdit(kPathMenuImport);
  template_.LoadHistory(kTemplateHistory);
  template_.AddToHistory(settings_.subfolderText.c_str(), TRUE);
  template_.LimitText(kTemplateLength);
  tokens_.SubclassDlgItem(kTokensId, this);
  tokens_.SetBitmaps(kTokensBitmap, kBitmapMask, FALSE, FALSE);
  tokens_.SetCombo(&template_);
  nameCase_.SubclassDlgItem(kNameCaseId, this);
  for (const UINT text : kNameCaseTexts) nameCase_.AddString(LoadText(text).c_str());
  nameCase_.SetCurSel(settings_.deviceFilenameConv);
  UpdateEnabling();
  return TRUE;
}

void CDiskDevicePreferences::UpdateEnabling() {
  ::EnableWindow(::GetDlgItem(m_hWnd, kAuthorTextId), Checked(m_hWnd, kAuthorId));
  ::EnableWindow(::GetDlgItem(m_hWnd, kCopyrightTextId), Checked(m_hWnd, kCopyrightId));
  for (const int id : {kTemplateId, kTokensId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), !Checked(m_hWnd, kNoSubfolderId));
}

BOOL CDiskDevicePreferences::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) UpdateEnabling();
  return CDialog::OnCommand(wParam, lParam);
}

void CDiskDevicePreferences::OnOK() {
  ImportSettings edited = settings_;
  for (const auto& [id, value] : kChecks) edited.*value = Checked(m_hWnd, id);
  edited.authorText = ItemText(m_hWnd, kAuthorTextId);
  edited.copyrightText = ItemText(m_hWnd, kCopyrightTextId);
  for (int i = 0; i < 3; ++i)
    if (Checked(m_hWnd, kSubfolderButtons[i])) edited.dstSubFolderRadio = i;
  for (int i = 0; i < 2; ++i)
    if (Checked(m_hWnd, kDestinationButtons[i])) edited.dstFolderRadio = i;
  // The edit's text: typing keeps the history entry chosen before selected in the list.
  edited.subfolderText = ItemText(m_hWnd, kTemplateId);
  edited.deviceFilenameConv = std::max(0, nameCase_.GetCurSel());
  if (edited.dstSubFolderRadio != kNoSubfolder && edited.subfolderText.empty()) {
    AppMessageBoxId(m_hWnd, kTemplateMissingText, MB_OK | MB_ICONWARNING, -1);
    template_.AddToHistory(kDefaultTemplate, TRUE);
    return;
  }
  if (!IsContainedFolderTemplate(edited.subfolderText)) {
    RefuseImportFolder(m_hWnd, edited.subfolderText);
    return;
  }
  template_.SaveHistory();
  settings_ = edited;
  EndDialog(IDOK);
}
