// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/catalog_import/catalog_import_dialogs.h"

#include <cwchar>
#include <filesystem>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/catalog_import/catalog_import.h"
#include "klu/shell/files/folder_item_collector.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Runs the two import dialogs, whose options are read from the registry on construction and saved
// on OK. In the catalogue dialog DoDataExchange carries the options between members and controls,
// and OnOK does the work in order: save, check the choice, collect photos, find a catalogue, call
// ImportCatalog, report. The keyword dialog imports nothing itself; its caller sets the enabled
// options, runs it and then asks GetSource.
constexpr UINT kSummaryText = 30074, kNothingChosenText = 30075, kNoCatalogueText = 30076, kNoFilesText = 30081,
               kNotWrittenText = 30506;
// ImportFiles looks for the same name beside the photos, so the two constants have to change
// together.
constexpr const wchar_t* kFolderCatalogue = L"ACDDatabase.xml";

// The folder's only XML file when that is its catalogue, else empty.
std::wstring FolderCatalogue(const std::wstring& folderPath) {
  namespace fs = std::filesystem;
  // With an error code, a folder that cannot be opened yields no entries instead of an exception,
  // and the user is then asked for a file.
  std::error_code error;
  int xmlFiles = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kp::WideToUtf8(folderPath), error)) {
    if (entry.is_regular_file(error) && kp::EqualsNoCase(entry.path().extension().wstring(), L".xml")) ++xmlFiles;
  }
  const std::wstring catalogue = folderPath + (folderPath.ends_with(L'/') ? L"" : L"/") + kFolderCatalogue;
  // A second XML file makes the choice unclear, so even a folder that holds the catalogue gives an
  // empty path then.
  return xmlFiles == 1 && fs::is_regular_file(kp::WideToUtf8(catalogue), error) ? catalogue : std::wstring();
}

}  // namespace

// The folder is kept as a bare pointer without a reference of its own, so the caller must keep it
// alive as long as the dialog.
CImportACDSeeXMLDlg::CImportACDSeeXMLDlg(IUnknown* browserFolder, CWnd* parent)
    : CDialog(kTemplate, parent),
      from(KbaLoadRegIntW(kRegistryKey, L"From", 0, 0, 2, 0)),
      importAuthor(KbaLoadRegIntW(kRegistryKey, L"ImportAuthor", 1, 0, 1, 0)),
      importDateTime(KbaLoadRegIntW(kRegistryKey, L"ImportDateTime", 1, 0, 1, 0)),
      importDescription(KbaLoadRegIntW(kRegistryKey, L"ImportDescription", 1, 0, 1, 0)),
      importKeywords(KbaLoadRegIntW(kRegistryKey, L"ImportKeywords", 1, 0, 1, 0)),
      importNotes(KbaLoadRegIntW(kRegistryKey, L"ImportNotes", 1, 0, 1, 0)),
      joinKeywords(KbaLoadRegIntW(kRegistryKey, L"JoinKeywords", 1, 0, 1, 0)),
      folder(browserFolder) {}

BOOL CImportACDSeeXMLDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Asked just to learn whether a selection exists; OnOK collects the photos anew.
  CCollectedItems* selected = CollectFolderItems(kCollectSelection, folder, 0, -1, 1, TRUE, FALSE, nullptr, nullptr);
  if (!selected) {
    ::EnableWindow(::GetDlgItem(m_hWnd, kFromId), FALSE);
    // Option 0 is the selection, which is disabled here, so a stored 0 moves to the next button.
    if (from == 0) from = 1;
    // The base class has already filled the controls from the old value, so the changed one must
    // be sent again.
    UpdateData(FALSE);
  }
  FreeCollectedItems(selected);
  ::EnableWindow(::GetDlgItem(m_hWnd, kJoinKeywordsId), importKeywords != 0);
  return TRUE;
}

void CImportACDSeeXMLDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Stores the zero-based position within the radio group that starts at kFromId, not a control
  // id.
  DDX_Radio(pDX, kFromId, from);
  DDX_Check(pDX, kAuthorId, importAuthor);
  DDX_Check(pDX, kDateTimeId, importDateTime);
  DDX_Check(pDX, kDescriptionId, importDescription);
  DDX_Check(pDX, kKeywordsId, importKeywords);
  DDX_Check(pDX, kNotesId, importNotes);
  DDX_Check(pDX, kJoinKeywordsId, joinKeywords);
}

BOOL CImportACDSeeXMLDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kKeywordsId && HIWORD(wParam) == BN_CLICKED) {
    OnImportKeywordsClicked();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CImportACDSeeXMLDlg::OnImportKeywordsClicked() {
  // Brings the box's new state into importKeywords before it is tested; without it the join box
  // would follow the previous state.
  UpdateData(TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kJoinKeywordsId), importKeywords != 0);
}

// Saves the members, not the controls, so UpdateData(TRUE) has to come first. The value names must
// match those the constructor reads.
void CImportACDSeeXMLDlg::SaveSettings() {
  KbaSaveRegIntW(kRegistryKey, L"From", from, 0);
  KbaSaveRegIntW(kRegistryKey, L"ImportAuthor", importAuthor, 0);
  KbaSaveRegIntW(kRegistryKey, L"ImportDateTime", importDateTime, 0);
  KbaSaveRegIntW(kRegistryKey, L"ImportDescription", importDescription, 0);
  KbaSaveRegIntW(kRegistryKey, L"ImportKeywords", importKeywords, 0);
  KbaSaveRegIntW(kRegistryKey, L"ImportNotes", importNotes, 0);
  KbaSaveRegIntW(kRegistryKey, L"JoinKeywords", joinKeywords, 0);
}

std::wstring CImportACDSeeXMLDlg::FolderPath() const {
  // Zeroed, so the result is an empty path when one of the steps below fails.
  wchar_t path[MAX_PATH] = {};
  kp::ComPtr<IKdaItem> own;
  const kp::ComPtr<IKdaFolder> object = FolderObject(folder);
  if (object && SUCCEEDED(object->GetItem(nullptr, own.Put(), 5)) && own) own->GetFilePath(path, MAX_PATH);
  return path;
}

std::wstring CImportACDSeeXMLDlg::ChooseCatalogue(const std::wstring& folderPath) {
  if (std::wstring found = FolderCatalogue(folderPath); !found.empty()) return found;
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING,
                     L"XML, TXT (*.xml; *.txt)|*.xml;*.txt|*.*|*.*||", this);
  // The dialog reads this buffer while it runs; the caller's string outlives DoModal.
  dialog.m_ofn.lpstrInitialDir = folderPath.c_str();
  if (dialog.DoModal() != IDOK) return {};
  return std::wstring(dialog.GetPathName().GetString());
}

void CImportACDSeeXMLDlg::OnOK() {
  const WaitCursor wait;
  UpdateData(TRUE);
  // Done before the checks, so the options are remembered even when the import stops at one of
  // them.
  SaveSettings();
  if (!importAuthor && !importDateTime && !importDescription && !importKeywords && !importNotes) {
    AppMessageBoxId(m_hWnd, kNothingChosenText, MB_OK | MB_ICONEXCLAMATION, -1);
    // Returns without EndDialog, which leaves the dialog open for another choice.
    return;
  }
  std::vector<std::wstring> photos;
  // The radio position is passed on as the source to collect from, so the order of the buttons and
  // the source values have to agree.
  if (CCollectedItems* items = CollectFolderItems(from, folder, 0, -1, -1, TRUE, FALSE, nullptr, nullptr)) {
    // The paths are copied out because the collected items are freed right after.
    for (int i = 0; i < items->GetSize(); ++i) photos.push_back(*(*items)[i].path);
    FreeCollectedItems(items);
  }
  if (photos.empty()) {
    AppMessageBoxId(m_hWnd, kNoFilesText, MB_OK | MB_ICONEXCLAMATION, -1);
    return;
  }
  const std::wstring folderPath = FolderPath();
  const std::wstring chosen = ChooseCatalogue(folderPath);
  // Cancelling the file choice closes this dialog as well, unlike the two checks above.
  if (chosen.empty()) {
    EndDialog(IDCANCEL);
    return;
  }
  AcdSeeCatalog catalogue;
  catalogue.Load(kp::WideToUtf8(chosen));
  // Filled by position: the order must be that of the fields in CatalogImportChoice.
  const CatalogImportChoice choice{importAuthor != 0, importDateTime != 0, importDescription != 0,
                                   importKeywords != 0, importNotes != 0,   joinKeywords != 0};
  const CatalogImportResult result = ImportCatalog(catalogue, folderPath, photos, choice);
  // Happens when the catalogue has bare names and no photo's folder has a readable catalogue of
  // its own.
  if (result.catalogues == 0) {
    AppMessageBoxId(m_hWnd, kNoCatalogueText, MB_OK, -1);
    EndDialog(IDOK);
    return;
  }
  if (!result.unwritten.empty()) {
    std::wstring list;
    for (const std::wstring& path : result.unwritten) list += (list.empty() ? L"" : L"\n") + path;
    std::wstring text = LoadText(kNotWrittenText);
    // The list is inserted as plain text, so a percent sign in a path is not read as a format. A
    // text without the marker is shown unchanged.
    if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, list);
    AppMessageBox(m_hWnd, text.c_str(), MB_OK | MB_ICONWARNING, nullptr);
  }
  const std::wstring format = LoadText(kSummaryText);
  wchar_t message[512] = {};
  // The loaded text has to take two integers, the photos first and the catalogues second.
  std::swprintf(message, 512, format.c_str(), result.written, result.catalogues);
  AppMessageBox(m_hWnd, message, MB_OK | MB_ICONINFORMATION, nullptr);
  EndDialog(IDOK);
}

CImportKeywordsDlg::CImportKeywordsDlg(CWnd* parent)
    : CDialog(kTemplate, parent), source(KbaLoadRegIntW(kRegistryKey, L"From", 1, 0, 3, 0)) {}

void CImportKeywordsDlg::EnableSelectedOption(int enable) {
  selectedEnabled = enable;
  // A stored 0 becomes 1 here, for which GetSource answers 0, the folder's photos.
  if (!enable && source == 0) source = 1;
}

void CImportKeywordsDlg::EnableSourceListOption(int enable) {
  sourceListEnabled = enable;
  if (!enable && source == 3) source = 1;
}

BOOL CImportKeywordsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The controls do not exist when the Enable methods are called, so their flags are applied here.
  if (!selectedEnabled) ::EnableWindow(::GetDlgItem(m_hWnd, kFromId), FALSE);
  if (!sourceListEnabled) ::EnableWindow(::GetDlgItem(m_hWnd, kSourceListId), FALSE);
  return TRUE;
}

void CImportKeywordsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kFromId, source);
}

void CImportKeywordsDlg::OnOK() {
  UpdateData(TRUE);
  // Stores the button's position, as the constructor expects, and not the number GetSource
  // returns.
  KbaSaveRegIntW(kRegistryKey, L"From", source, 0);
  EndDialog(IDOK);
}

int CImportKeywordsDlg::GetSource() const {
  // The first two buttons stand in the opposite order to the browser's numbers: position 0 gives 1
  // and position 1 gives 0. The position must lie within 0 to 3.
  constexpr int kSources[] = {1, 0, 2, 3};
  return kSources[source];
}
