// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/kml_export_dialog.h"

#include <cwctype>

#include "kba/registry.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/gps/kml_export.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/user.h"

namespace {

// Asks where and in which form the photo positions are to be exported, and leaves the answer in
// the dialog's public members; nothing here writes the export itself. The constructor fills in
// defaults, OnInitDialog lays the stored settings over them and shows them. Handlers that change a
// member first pull the controls with UpdateData(TRUE) and push back with UpdateData(FALSE), so
// typed text is not lost. OnOK turns the choice into a target path, saves the settings and closes
// with IDOK.
constexpr wchar_t kDialogKey[] = L"Dialogs\\ExportToKML";
constexpr wchar_t kSaveDialogKey[] = L"OpenSaveDlgs\\ExportKML";
constexpr UINT kBrowseBitmap = 4019, kTokensBitmap = 4045;
constexpr COLORREF kTransparent = RGB(192, 192, 192);
constexpr UINT kUntitledText = 30417, kNotWrittenText = 30506;
constexpr UINT kKmzFilterText = 30589, kAllFilesText = 30591, kKmlFilterText = 30592;
// The token editor's caller kind for placemark texts.
constexpr int kTokenKind = 9;

// The text without its last character.
std::wstring Shortened(std::wstring text) {
  // pop_back on an empty string is undefined, so a text that came back empty stays empty.
  if (!text.empty()) text.pop_back();
  return text;
}

// The file name with its extension ".kml" or ".kmz" (in any case) turned to the other kind by
// its last letter; a name without an extension after its first character stays.
std::wstring WithKind(std::wstring name, bool kmz) {
  const size_t dot = name.find_last_of(L'.');
  // "GPSList.kml" has its dot at 7 and 11 characters, so the difference is 4 and it goes on;
  // "a.jpeg" gives 5 and stays.
  if (dot == std::wstring::npos || dot == 0 || name.size() - dot != 4) return name;
  std::wstring extension;
  for (size_t i = dot; i < name.size(); ++i) extension += static_cast<wchar_t>(std::towlower(name[i]));
  // Only the last letter changes and it keeps its case: "GPSList.KML" becomes "GPSList.KMZ". The
  // lower-case copy serves the comparison alone.
  if (kmz && extension == L".kml") name.back() = std::iswupper(name.back()) ? L'Z' : L'z';
  if (!kmz && extension == L".kmz") name.back() = std::iswupper(name.back()) ? L'L' : L'l';
  return name;
}

// The warning that the named file cannot be written: its "%1" place takes the name.
void WarnNotWritten(HWND owner, const std::wstring& name) {
  std::wstring text = LoadText(kNotWrittenText);
  if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, name);
  AppMessageBox(owner, text.c_str(), MB_OK | MB_ICONWARNING, nullptr);
}

}  // namespace

CGPSExportToKMLDlg::CGPSExportToKMLDlg(IUnknown* folder, CWnd* parent, IKdaItem* sample)
    : CDialog(kTemplate, parent), m_folder(folder), m_sample(sample) {
  LoadSettings(TRUE);
}

// The defaults are set first because the registry reads below take the members' present values as
// their fallback arguments.
void CGPSExportToKMLDlg::LoadSettings(BOOL defaultsOnly) {
  m_nUseFile = 0;
  m_bKMZ = 0;
  m_strFileName = L"GPSList.kml";
  m_strNameTemplate = L"{T}";
  m_strDescriptionTemplate = L"{D}";
  if (defaultsOnly) return;
  // Any nonzero stored number becomes 1, as the member is both a radio index and compared with 1
  // elsewhere.
  m_nUseFile = KbaLoadRegBOOLW(kDialogKey, L"UseFile", m_nUseFile, 0) != 0 ? 1 : 0;
  m_bKMZ = KbaLoadRegBOOLW(kDialogKey, L"KMZ", m_bKMZ, 0) != 0 ? 1 : 0;
  for (auto [name, value] : {std::pair{L"FileName", &m_strFileName}, std::pair{L"Name", &m_strNameTemplate},
                             std::pair{L"Description", &m_strDescriptionTemplate}}) {
    // The returned buffer is owned here: the CString copies it before delete[] frees it.
    wchar_t* stored = KbaLoadRegStringW(kDialogKey, name, value->GetString(), 0);
    *value = stored;
    delete[] stored;
  }
}

// Writes the members, not the controls, so UpdateData(TRUE) has to come first.
void CGPSExportToKMLDlg::SaveSettings() {
  KbaSaveRegBOOLW(kDialogKey, L"UseFile", m_nUseFile, 0);
  KbaSaveRegBOOLW(kDialogKey, L"KMZ", m_bKMZ, 0);
  KbaSaveRegStringW(kDialogKey, L"FileName", m_strFileName.GetString(), 0);
  KbaSaveRegStringW(kDialogKey, L"Name", m_strNameTemplate.GetString(), 0);
  KbaSaveRegStringW(kDialogKey, L"Description", m_strDescriptionTemplate.GetString(), 0);
}

BOOL CGPSExportToKMLDlg::OnInitDialog() {
  if (!InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle())) return FALSE;
  m_browseButton.SubclassDlgItem(kBrowseId, this);
  m_browseButton.SetBitmaps(kBrowseBitmap, kTransparent, TRUE, FALSE);
  m_nameTokensButton.SubclassDlgItem(kNameTokensId, this);
  m_nameTokensButton.SetBitmaps(kTokensBitmap, kTransparent, TRUE, FALSE);
  m_descriptionTokensButton.SubclassDlgItem(kDescriptionTokensId, this);
  m_descriptionTokensButton.SetBitmaps(kTokensBitmap, kTransparent, TRUE, FALSE);
  // The order matters: UpdateData shows what LoadSettings read, and EnableFileControls goes by the
  // m_nUseFile loaded here.
  LoadSettings(FALSE);
  UpdateData(FALSE);
  EnableFileControls();
  return TRUE;
}

void CGPSExportToKMLDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // DDX_Radio takes the first button of the group and exchanges a zero-based position, so
  // kTemporaryId stands for 0.
  DDX_Radio(pDX, kTemporaryId, m_nUseFile);
  DDX_Text(pDX, kFileNameId, m_strFileName);
  DDX_Text(pDX, kNameId, m_strNameTemplate);
  DDX_Text(pDX, kDescriptionId, m_strDescriptionTemplate);
  DDX_Check(pDX, kKmzId, m_bKMZ);
}

BOOL CGPSExportToKMLDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // Other notifications, such as edits to the text fields, go to the base class. So do the clicks
  // not listed below, among them OK and Cancel, which the base class routes to OnOK and OnCancel.
  if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kTemporaryId:
    case kFileId:
      // EnableFileControls reads the member rather than the radio buttons, so the new choice must
      // be fetched first.
      UpdateData(TRUE);
      EnableFileControls();
      return TRUE;
    case kKmzId:
      OnKmzClicked();
      return TRUE;
    case kNameTokensId:
    case kDescriptionTokensId:
      InsertTextAtCaret(this, kTokenKind, TRUE, id == kNameTokensId ? kNameId : kDescriptionId, m_sample, nullptr);
      return TRUE;
    case kBrowseId:
      OnBrowse();
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void CGPSExportToKMLDlg::EnableFileControls() {
  ::EnableWindow(::GetDlgItem(m_hWnd, kFileNameId), m_nUseFile == 1);
  ::EnableWindow(::GetDlgItem(m_hWnd, kBrowseId), m_nUseFile == 1);
}

void CGPSExportToKMLDlg::OnKmzClicked() {
  UpdateData(TRUE);
  m_strFileName = WithKind(m_strFileName.GetString(), m_bKMZ != 0).c_str();
  UpdateData(FALSE);
}

void CGPSExportToKMLDlg::OnBrowse() {
  wchar_t path[MAX_PATH] = {};
  // wstring::copy adds no terminator; the zeroed buffer and the limit of MAX_PATH - 1 keep the
  // path terminated.
  LoadText(kUntitledText).copy(path, MAX_PATH - 1);
  const std::wstring filter =
      Shortened(LoadText(kKmzFilterText)) + Shortened(LoadText(kKmlFilterText)) + LoadText(kAllFilesText);
  // The flags and the filter pointer change together: without filter text the call gets a null
  // filter and a different flag value.
  const UINT flags = (filter.empty() ? 1032 : OSD_KEEP_BUFFER) | OSD_SAVE_IN_INIT_PATH;
  if (OsdDoSaveDialogW(flags, kSaveDialogKey, m_hWnd, filter.empty() ? nullptr : filter.c_str(), path, MAX_PATH) !=
      IDOK) {
    return;
  }
  // Fetched after the save dialog returns, because the UpdateData(FALSE) below rewrites all
  // exchanged controls, templates included. A cancelled save dialog changes nothing.
  UpdateData(TRUE);
  m_strFileName = path;
  UpdateData(FALSE);
}

std::wstring CGPSExportToKMLDlg::FolderPath() const { return FolderFilePath(m_folder); }

void CGPSExportToKMLDlg::OnOK() {
  UpdateData(TRUE);
  std::wstring target;
  if (m_nUseFile == 1) {
    wchar_t resolved[MAX_PATH] = {};
    // A name that does not resolve leaves the dialog open with nothing saved, so the user can
    // correct it.
    if (!ResolvePath(FolderPath().c_str(), m_strFileName.GetString(), resolved, nullptr, FALSE)) {
      WarnNotWritten(m_hWnd, m_strFileName.GetString());
      return;
    }
    target = resolved;
  } else {
    target = GpsListTemporaryPath(m_bKMZ != 0);
    if (target.empty()) {
      WarnNotWritten(m_hWnd, m_bKMZ != 0 ? L"GPSList.kmz" : L"GPSList.kml");
      return;
    }
  }
  // Must come before the file name is replaced: the registry keeps the name as typed, perhaps a
  // relative one, while the caller gets the full path.
  SaveSettings();
  m_strFileName = target.c_str();
  UpdateData(FALSE);
  EndDialog(IDOK);
}

void CGPSExportToKMLDlg::OnCancel() {
  // GetKeyState is negative while the key is down. Cancel with Ctrl held therefore restores the
  // defaults and keeps the dialog open; the stored settings stay as they are until OK.
  if (GetKeyState(VK_CONTROL) >= 0) {
    EndDialog(IDCANCEL);
    return;
  }
  LoadSettings(TRUE);
  UpdateData(FALSE);
  EnableFileControls();
}
