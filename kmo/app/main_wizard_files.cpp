// SPDX-License-Identifier: GPL-3.0-or-later
// The main wizard's project files: the open and save dialogs, loading and saving through the
// project file's reader and writer, the boxes that tell a failure, and the recent projects kept
// under "ProjectHistory".
#include <cstring>

#include "kba/registry.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/shell_helpers.h"
#include "kmo/app/main_wizard.h"
#include "kmo/engine/project_file.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kHistoryKey[] = L"ProjectHistory";
constexpr wchar_t kLastSavedValue[] = L"LastSavedItem";
// The entries are stored as values named "1" to "10", with "1" the most recent.
constexpr size_t kHistoryLength = 10;
constexpr UINT kErrorCaption = 31843;
constexpr UINT kUnreadableText = 31857, kNotAProjectText = 31858, kNotSavedText = 31859;
constexpr wchar_t kDefaultExtension[] = L"kmo";
constexpr wchar_t kFilter[] = L"Kmo files (*.kmo)|*.kmo|All files (*.*)|*.*||";
constexpr DWORD kDialogOptions = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY;

// The loaded text is copied before it is freed. A null result becomes an empty string, so callers
// see a missing value and an empty one alike.
std::wstring LoadHistoryValue(const wchar_t* name) {
  wchar_t* stored = KbaLoadRegStringW(kHistoryKey, name, L"", 0);
  std::wstring value = stored ? stored : L"";
  KbaFreeLoadedStringW(stored);
  return value;
}

}  // namespace

void CKmoMainWizard::OnOpen() {
  if (QuerySaveChanges()) OpenWithDialog();
}

void CKmoMainWizard::OnSave() { SaveWithDialog(); }

// The recent projects as a menu below the Open button; the chosen one is opened.
void CKmoMainWizard::OnRecent() {
  std::vector<std::wstring> history;
  ReadProjectHistory(history);
  const HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  // Ids start at 1 because the menu returns 0 when it is dismissed without a choice.
  for (size_t i = 0; i < history.size(); ++i) ::AppendMenuW(menu, MF_STRING, i + 1, history[i].c_str());
  RECT open{};
  ::GetWindowRect(m_openButton.m_hWnd, &open);
  // TPM_RETURNCMD hands the id back as the result instead of posting a command, so these small ids
  // do not pass through OnCommand.
  const UINT chosen =
      ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, open.left, open.bottom, 0, m_hWnd, nullptr, TRUE);
  ::DestroyMenu(menu);
  if (chosen == 0 || chosen > history.size()) return;
  // The question comes only after a choice, so dismissing the menu asks nothing. Answering it with
  // a save rewrites the stored history, but the local list is unchanged and the index still names
  // the chosen file.
  if (QuerySaveChanges()) LoadProject(history[chosen - 1]);
}

HRESULT CKmoMainWizard::OpenWithDialog() {
  const std::wstring folder = KmoStartFolder(GetLastOpenedProject());
  CFileDialog dialog(TRUE, kDefaultExtension, nullptr, kDialogOptions | OFN_FILEMUSTEXIST, kFilter, this);
  // The dialog keeps only this pointer, so the folder string has to live until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return E_FAIL;
  return LoadProject(dialog.GetPathName().GetString());
}

// Asks for a path every time, also for a project that already has one; the known path merely
// presets the name and the folder. A project without a path starts where the last save went, or in
// the documents folder if there was none.
HRESULT CKmoMainWizard::SaveWithDialog() {
  const std::wstring& known = m_project.cProjectFileName;
  const std::wstring folder = KmoStartFolder(known.empty() ? GetLastSavedProject() : known);
  CFileDialog dialog(FALSE, kDefaultExtension, known.c_str(), kDialogOptions | OFN_OVERWRITEPROMPT, kFilter, this);
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return E_FAIL;
  return SaveProject(dialog.GetPathName().GetString());
}

HRESULT CKmoMainWizard::LoadProject(const std::wstring& path) {
  HRESULT result = E_FAIL;
  switch (OpenKmoProjectFile(m_project, path)) {
    case KmoProjectRead::kOpened:
      AddToProjectHistory(path);
      // The active page still shows the old record, so it is activated again to read the new one.
      if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd) page->OnSetActive();
      result = S_OK;
      break;
    case KmoProjectRead::kUnreadable:
      ShowFileError(kUnreadableText, {path});
      break;
    case KmoProjectRead::kNotAProject:
      ShowFileError(kNotAProjectText, {path});
      break;
  }
  UpdateStatusText();
  return result;
}

HRESULT CKmoMainWizard::SaveProject(const std::wstring& path) {
  // The writer returns 0 on success and otherwise an errno value, whose system text goes into the
  // box. The registry is touched only after a successful save.
  if (const int error = SaveKmoProjectFile(m_project, path); error != 0) {
    ShowFileError(kNotSavedText, {path, kp::Utf8ToWide(std::strerror(error))});
    return E_FAIL;
  }
  // Kept apart from the numbered entries, so that opening a project elsewhere does not move the
  // folder a new project is saved to.
  KbaSaveRegStringW(kHistoryKey, kLastSavedValue, path.c_str(), 0);
  AddToProjectHistory(path);
  return S_OK;
}

void CKmoMainWizard::ShowFileError(UINT textId, std::initializer_list<std::wstring> values) {
  AppMessageBox(m_hWnd, LoadTextFilled(textId, values).c_str(), MB_OK | MB_ICONERROR, LoadText(kErrorCaption).c_str());
}

void CKmoMainWizard::ReadProjectHistory(std::vector<std::wstring>& list) {
  // Appends to the caller's list without clearing it. Empty slots are skipped, so with "1" and "3"
  // filled the list grows by two.
  for (size_t n = 1; n <= kHistoryLength; ++n) {
    std::wstring entry = LoadHistoryValue(std::to_wstring(n).c_str());
    if (!entry.empty()) list.push_back(std::move(entry));
  }
}

void CKmoMainWizard::WriteProjectHistory(const std::vector<std::wstring>& list) {
  // All ten slots are written: those past the end of the list get an empty text, which removes
  // older entries, and an eleventh path is dropped.
  for (size_t n = 1; n <= kHistoryLength; ++n) {
    KbaSaveRegStringW(kHistoryKey, std::to_wstring(n).c_str(), n <= list.size() ? list[n - 1].c_str() : L"", 0);
  }
}

// The path first, once: two paths that differ in letter case name two files here.
void CKmoMainWizard::AddToProjectHistory(const std::wstring& path) {
  std::vector<std::wstring> history;
  ReadProjectHistory(history);
  // Removing the path before putting it in front keeps it single: A, B, C with C added becomes C,
  // A, B.
  std::erase(history, path);
  history.insert(history.begin(), path);
  WriteProjectHistory(history);
}

// Saving also puts its path in front, so this is the project last opened or saved, whichever came
// later.
std::wstring CKmoMainWizard::GetLastOpenedProject() { return LoadHistoryValue(L"1"); }

std::wstring CKmoMainWizard::GetLastSavedProject() { return LoadHistoryValue(kLastSavedValue); }

std::wstring KmoStartFolder(const std::wstring& path) {
  // "shows/trip.kmo" gives "shows/", while a bare "trip.kmo" or an empty path goes on to the
  // documents folder.
  const size_t slash = path.rfind(L'/');
  if (slash != std::wstring::npos) return path.substr(0, slash + 1);
  // Zeroed so that a failed lookup yields an empty string.
  wchar_t documents[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
  return documents;
}
