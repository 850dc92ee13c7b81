// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_list/file_list_dialog.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "kba/change_journal.h"
#include "kba/registry.h"
#include "kba/text_templates.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/file_list/file_list_output.h"
#include "klu/net/file_list_cancel.h"
#include "klu/shell/files/folder_item_collector.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Runs the dialog that turns a folder's entries into a list. The settings are loaded from the
// registry in the constructor, move between members and controls through DoDataExchange, and go
// back to the registry when OK is pressed. Changes in the controls arrive in OnCommand, which
// refreshes the preview or the enabled state of the output controls. GenerateList does the work
// for both preview and final run: it collects entries, expands the template for each file and
// hands the lines to a text buffer or a FileListOutput. The flags running and cancelRequested link
// OnOK, GenerateList and OnCancel, so that a run can be stopped between entries.
constexpr UINT kBrowseBitmap = 4019, kInsertTokenBitmap = 4045;
constexpr COLORREF kTransparent = RGB(192, 192, 192);
constexpr wchar_t kHistoryName[] = L"FileListGenerator";
constexpr wchar_t kDefaultName[] = L"FileList";
constexpr UINT kDimensionsText = 30188, kNotWrittenText = 30506, kReplaceText = 30827, kNothingFoundText = 30081;
constexpr UINT kFilterText = 30587, kImageCountPrompt = 31051, kImageNumberPrompt = 31052;
constexpr size_t kLineCapacity = 1024;
constexpr int kPreviewCapacity = 9216, kPreviewEntries = 9;
// The item flags of the template engine: metadata asked for with the request flag.
constexpr unsigned long kTemplateFlags = 1;
// The token template dialog's caller kind for this list.
constexpr int kTokenKind = 3;

// An item whose kind cannot be read counts as a file; a kind other than KDA_KIND_FILE counts as a
// folder.
bool IsFolderEntry(IKdaItem* item) {
  int32_t kind = 0;
  return SUCCEEDED(item->GetKind(&kind)) && kind != KDA_KIND_FILE;
}

// A folder's name: the part of its path after the last separator, the whole path without one.
std::wstring NameOf(const std::wstring& path) {
  // "/photos/sub" gives "sub"; a path that ends in a separator gives an empty name.
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring TextWithPath(UINT id, const std::wstring& path) {
  std::wstring text = LoadText(id);
  // Just one placeholder is filled: the first "%1", or the first "%s" when there is no "%1". Both
  // are two characters long, hence the 2 in replace. A text with neither comes back unchanged,
  // without the path.
  for (const wchar_t* place : {L"%1", L"%s"}) {
    if (const size_t at = text.find(place); at != std::wstring::npos) return text.replace(at, 2, path);
  }
  return text;
}

// The prompt is an array the caller must release with delete[]; it is null when the prompt id is
// 0. The keyword and value strings stay the caller's and have to outlive the table's use.
Kda::ReplaceKeywordTable Keyword(const wchar_t* keyword, const wchar_t* value, UINT prompt) {
  Kda::ReplaceKeywordTable entry{};
  entry.keyword = keyword;
  entry.value = value;
  entry.prompt = prompt ? Kda::ReplaceLoadPropmtW(AfxGetResourceHandle(), prompt) : nullptr;
  return entry;
}

}  // namespace

// The folder and the context are kept as plain pointers with no reference taken here, so the
// caller must keep both alive as long as the dialog. The value names must match those in
// SaveSettings.
CGenFileListDlg::CGenFileListDlg(IUnknown* browserFolder, tagKdaContext* mediaContext, CWnd* parent)
    : CDialog(kTemplate, parent),
      from(KbaLoadRegIntW(kRegistryKey, L"From", 0, 0, 2, 0)),
      html(KbaLoadRegIntW(kRegistryKey, L"HTML", 0, 0, 1, 0)),
      folderNames(KbaLoadRegIntW(kRegistryKey, L"FolderNames", 0, 0, 3, 0)),
      useFile(KbaLoadRegIntW(kRegistryKey, L"UseFile", 0, 0, 1, 0)),
      insertByteOrderMark(KbaLoadRegIntW(kRegistryKey, L"InsertUTFBOM", 0, 0, 1, 0)),
      context(mediaContext),
      folder(browserFolder) {
  const std::wstring defaultPath = std::wstring(kDefaultName) + L".txt";
  // The loaded string is an array owned here: it is copied into outputPath and then released.
  wchar_t* stored = KbaLoadRegStringW(kRegistryKey, L"LastFilePath", defaultPath.c_str(), 0);
  outputPath = stored;
  delete[] stored;
}

BOOL CGenFileListDlg::OnInitDialog() {
  if (!InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle())) return FALSE;
  browseButton.SubclassDlgItem(kBrowseId, this);
  browseButton.SetBitmaps(kBrowseBitmap, kTransparent, TRUE, FALSE);
  insertTokenButton.SubclassDlgItem(kInsertTokenId, this);
  insertTokenButton.SetBitmaps(kInsertTokenBitmap, kTransparent, TRUE, FALSE);
  templateCombo.SubclassDlgItem(kTemplateId, this);
  // The default templates are added only when there is neither a stored history nor an entry in
  // the list. They are saved at once, so a later start finds them as history.
  if (templateCombo.LoadHistory(kHistoryName) == 0 && templateCombo.GetCount() == 0) {
    const std::wstring defaults[] = {
        L"{NAME#S:\".\"}{EXT}",
        L"{PATH}{NAME#S:\".\"}{EXT}",
        L"{PATH}{NAME#S:\".\"}{EXT} " + LoadText(kDimensionsText) + L": {W#S:\" x \"}{H}",
        L"{PATH}{NAME#S:\".\"}{EXT}{TAB}{W#S:\" x \"}{H}{TAB}{BPP}{TAB}{FS}",
        L"({II}/{IC}) {NAME#S:\".\"}{EXT#S}{ET#S}{F#P:\"F\"#S}{FL#P:\"f=\"#S}{ISO#P#S}{FLASH#P#S}{TC#S}"};
    for (const std::wstring& text : defaults) templateCombo.AddString(text.c_str());
    templateCombo.SetCurSel(0);
    templateCombo.SaveHistory();
  }
  templateCombo.SubclassEdit();
  // Asks for at most one selected item, since only the presence of a selection matters here.
  CCollectedItems* selected =
      CollectFolderItems(kCollectSelection, folder, 0, -1, 1, TRUE, FALSE, nullptr, nullptr);
  if (!selected) {
    ::EnableWindow(::GetDlgItem(m_hWnd, kFromId), FALSE);
    // kFromId is the first radio button, the one for the selection. A stored choice of 0 would
    // point at the button just disabled, so it moves to 1, the folder's files.
    if (from == 0) from = 1;
    UpdateData(FALSE);
  }
  FreeCollectedItems(selected);
  // From here on OnCommand acts on the controls' messages. The two calls below do the first pass
  // by hand: enabling the output controls and filling the preview.
  initialized = 1;
  OnPathChange();
  UpdatePreview();
  return TRUE;
}

// UpdateData(TRUE) copies the controls into these members and UpdateData(FALSE) copies them back.
// The template text is not among them: GenerateList reads it straight from the combo box.
void CGenFileListDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The value is the index within the radio group that starts at kFromId: 0 for the selection, 1
  // for the folder's files, 2 with the sub-folders' files as well.
  DDX_Radio(pDX, kFromId, from);
  DDX_Check(pDX, kHtmlId, html);
  DDX_CBIndex(pDX, kFolderNamesId, folderNames);
  DDX_Text(pDX, kOutputPathId, outputPath);
  DDX_Check(pDX, kUseFileId, useFile);
  DDX_Check(pDX, kByteOrderMarkId, insertByteOrderMark);
}

// Routes the controls' messages to their handlers and returns TRUE for those handled here. The
// rest, OK and Cancel among them, goes to the base class, which calls OnOK and OnCancel.
BOOL CGenFileListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // The controls tell of their first values while they get them: taken back then, the
  // settings not yet shown would be lost.
  if (!initialized && id != IDOK && id != IDCANCEL) return CDialog::OnCommand(wParam, lParam);
  if (id == kInsertTokenId && code == BN_CLICKED) {
    OnInsertToken();
  } else if (id == kTemplateId && code == CBN_EDITCHANGE) {
    OnPreviewChange();
  } else if (id == kTemplateId && code == CBN_SELENDOK) {
    OnTemplateSelected();
  } else if ((id == kOutputPathId && code == EN_CHANGE) || (id == kUseFileId && code == BN_CLICKED)) {
    OnPathChange();
  } else if (id >= kFromId && id < kFromId + 3 && code == BN_CLICKED) {
    OnPreviewChange();
  } else if (id == kFolderNamesId && code == CBN_SELCHANGE) {
    OnPreviewChange();
  } else if (id == kBrowseId && code == BN_CLICKED) {
    OnBrowse();
  } else if (id == kHtmlId && code == BN_CLICKED) {
    OnHtmlClicked();
  } else {
    return CDialog::OnCommand(wParam, lParam);
  }
  return TRUE;
}

std::wstring CGenFileListDlg::FolderPath() const { return FolderFilePath(folder); }

// Reads the members as they stand, so callers run UpdateData(TRUE) first. An end without entries
// comes before the header and before the preview buffer is touched. A cancel inside the loop still
// ends with TRUE, which is why OnOK looks at cancelRequested before the result.
BOOL CGenFileListDlg::GenerateList(FILE* file, wchar_t* preview, int previewSize, int maxEntries) {
  if (cancelRequested) return FALSE;
  // Gives the cancel check this window and the address of the flag that the loop below tests.
  FileListCancelData check{m_hWnd, &cancelRequested};
  // The two flags follow folderNames in step with the loop below: 3 clears the first, as file
  // lines are dropped then, and 0 clears the second, as folder lines are dropped then.
  CCollectedItems* entries = CollectFolderItems(from, folder, 0, -1, maxEntries, folderNames != 3, folderNames != 0,
                                                FileListCancelCheck, &check);
  if (!entries) return FALSE;
  // Cut to 1023 characters, one less than the line capacity. The string must stay alive through
  // the loop, because source points into it.
  const CString templateText = ComboGetCurrentText(templateCombo).Left(static_cast<int>(kLineCapacity - 1));
  if (cancelRequested) {
    FreeCollectedItems(entries);
    return FALSE;
  }
  int fileCount = 0;
  // Counted ahead of the loop because {IC} needs the total in the very first line. Folders do not
  // count: four files and two folders give 4.
  for (int i = 0; i < entries->GetSize(); ++i) fileCount += IsFolderEntry((*entries)[i].item) ? 0 : 1;
  // For a preview the file is null, so each use of output below has to stay behind a test of file.
  FileListOutput output(file, html != 0);
  if (file) output.WriteHeader();
  const std::wstring countText = std::to_wstring(fileCount);
  const wchar_t* source = templateText.GetString();
  int fileNumber = 0;
  int room = previewSize;
  // The lines are appended with wcscat, which needs a terminated string to start from.
  if (preview && previewSize > 0) preview[0] = L'\0';
  for (int i = 0; i < entries->GetSize() && !cancelRequested; ++i) {
    const std::wstring& path = *(*entries)[i].path;
    std::wstring line;
    bool hasLine = true;
    // For the folder "/photos/sub", folderNames 0 gives no line, 1 gives "*** sub", 2 gives "***
    // /photos/sub" and 3 gives the bare path.
    if (IsFolderEntry((*entries)[i].item)) {
      if (folderNames == 0) hasLine = false;
      else if (folderNames == 1) line = L"*** " + NameOf(path);
      else if (folderNames == 2) line = L"*** " + path;
      else line = path;
    } else if (folderNames == 3) {
      hasLine = false;
    } else {
      // The number rises for files only, so folder lines in between leave no gap: with four files,
      // "{II}/{IC}" runs from 1/4 to 4/4.
      const std::wstring numberText = std::to_wstring(++fileNumber);
      // The table's length is passed as the literal 4 below, so a keyword added here needs that
      // number changed too.
      Kda::ReplaceKeywordTable table[] = {Keyword(L"TAB", L"\t", 0),
                                          Keyword(L"II", numberText.c_str(), kImageNumberPrompt),
                                          Keyword(L"IMGNR", numberText.c_str(), kImageNumberPrompt),
                                          Keyword(L"IC", countText.c_str(), kImageCountPrompt)};
      // The buffer starts zeroed, so a file for which nothing is written into it yields an empty
      // line.
      std::vector<wchar_t> expanded(kLineCapacity);
      wchar_t* outputs[] = {expanded.data()};
      const size_t capacities[] = {kLineCapacity};
      Kda::ReplaceExifInStringsW(context, path.c_str(), 1, &source, outputs, capacities, 0, table, 4,
                                 kTemplateFlags, nullptr);
      // Each pass loads its prompts anew through Keyword and releases them here; the null prompt
      // of TAB is fine for delete[].
      for (const Kda::ReplaceKeywordTable& entry : table) delete[] entry.prompt;
      line = expanded.data();
    }
    if (hasLine) {
      if (file) output.WriteLine(line);
      const int length = static_cast<int>(line.size());
      if (preview && length + 1 < room) {
        std::wcscat(preview, line.c_str());
        std::wcscat(preview, L"\r\n");
        room -= length + 1;
      }
    }
    // Progress counts collected entries, folders and lines left out included, so it can run ahead
    // of the {II} numbers.
    if (file) {
      wchar_t progress[32];
      std::swprintf(progress, 32, L"%d/%d", i + 1, static_cast<int>(entries->GetSize()));
      ::SetDlgItemTextW(m_hWnd, kProgressId, progress);
      // OnOK is still on the stack during the run, so this is the point between entries where a
      // waiting Cancel click gets its turn.
      FileListCancelCheck(&check);
    }
  }
  FreeCollectedItems(entries);
  if (file) output.WriteFooter();
  POINT cursor{};
  if (::GetCursorPos(&cursor)) ::SetCursorPos(cursor.x, cursor.y);
  return TRUE;
}

// Passes no file and at most nine entries. When nothing is collected the zeroed buffer stays as it
// is, which empties the preview control.
void CGenFileListDlg::UpdatePreview() {
  std::vector<wchar_t> preview(kPreviewCapacity, L'\0');
  GenerateList(nullptr, preview.data(), kPreviewCapacity, kPreviewEntries);
  ::SetDlgItemTextW(m_hWnd, kPreviewId, preview.data());
}

void CGenFileListDlg::OnPreviewChange() {
  // GenerateList works from the members, so the controls must be read before the preview is
  // formed.
  UpdateData(TRUE);
  UpdatePreview();
}

// CBN_SELENDOK arrives before the combo box has put the chosen entry into its edit field. The text
// is therefore copied there by hand; otherwise the preview could still use the former template.
void CGenFileListDlg::OnTemplateSelected() {
  const int selected = templateCombo.GetCurSel();
  if (selected >= 0) {
    CString text;
    templateCombo.GetLBText(selected, text);
    templateCombo.SetWindowText(text);
  }
  OnPreviewChange();
}

void CGenFileListDlg::OnPathChange() {
  UpdateData(TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kOutputPathId), useFile);
  ::EnableWindow(::GetDlgItem(m_hWnd, kBrowseId), useFile);
  BOOL namesFile = FALSE;
  // With useFile off the path does not matter and OK stays enabled. With it on, the path must be
  // valid and also name a file, not just a folder.
  const BOOL valid = IsValidPath(outputPath.GetString(), nullptr, &namesFile);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !useFile || (valid && namesFile));
}

void CGenFileListDlg::OnInsertToken() {
  UpdateData(TRUE);
  // One file is enough: its path serves as the sample item for the token dialog. With no such file
  // the button does nothing.
  CCollectedItems* first = CollectFolderItems(from, folder, 0, -1, 1, folderNames != 3, FALSE, nullptr, nullptr);
  if (!first) return;
  // The path is copied because the collected entries, which own it, are freed on the next line.
  const std::wstring path = *(*first)[0].path;
  FreeCollectedItems(first);
  if (InsertItemTextIntoEdit(this, kTokenKind, TRUE, kTemplateId, path.c_str(), nullptr)) OnPreviewChange();
}

std::wstring CGenFileListDlg::PathForForm(const std::wstring& path, bool toHtml) {
  std::vector<wchar_t> normal(path.begin(), path.end());
  // The buffer is changed in place, so it gets MAX_PATH spare characters, which also supply the
  // terminating zero.
  normal.resize(path.size() + MAX_PATH, L'\0');
  // A path that cannot be normalized, or that becomes empty, is handed back as it was given.
  if (!NormalizePath(normal.data(), normal.size(), FALSE, FALSE, FALSE, FALSE) || !normal[0]) return path;
  std::wstring result = normal.data();
  const size_t dot = result.find_last_of(L'.');
  const std::wstring extension = dot == std::wstring::npos ? L"" : result.substr(dot);
  const wchar_t* wanted = toHtml ? L".html" : L".txt";
  // These spellings are kept as typed, so "/x/list.htm" stays for HTML, while "/x/list.txt"
  // becomes "/x/list.html". A name without a point, such as "list", simply gets the extension
  // appended.
  const bool kept = toHtml ? (extension == L".html" || extension == L".htm" || extension == L".HTML")
                           : (extension == L".txt" || extension == L".TXT");
  if (dot == std::wstring::npos) return result + wanted;
  return kept ? result : result.substr(0, dot) + wanted;
}

void CGenFileListDlg::OnHtmlClicked() {
  UpdateData(TRUE);
  // An empty path stays empty; otherwise it would turn into a bare extension.
  if (outputPath.IsEmpty()) return;
  outputPath = PathForForm(outputPath.GetString(), html != 0).c_str();
  ::SetDlgItemTextW(m_hWnd, kOutputPathId, outputPath.GetString());
  OnPreviewChange();
}

void CGenFileListDlg::OnBrowse() {
  if (!useFile) return;
  UpdateData(TRUE);
  const std::wstring base = FolderPath();
  const std::wstring fallbackName = std::wstring(kDefaultName) + L".txt";
  BOOL absolute = FALSE, namesFile = FALSE;
  std::wstring folderPath = base, name = fallbackName;
  const std::wstring typed = outputPath.GetString();
  if (IsValidPath(typed.c_str(), &absolute, &namesFile)) {
    wchar_t resolved[MAX_PATH] = {};
    // A relative path counts from the browser's folder, as in OnOK; if it cannot be resolved, the
    // dialog starts in that folder.
    const std::wstring full = absolute ? typed
                              : ResolvePath(base.c_str(), typed.c_str(), resolved, nullptr, FALSE) ? resolved
                                                                                                   : base;
    // "/x/out.txt" is split into the name "out.txt" and the start folder "/x". A path that names
    // only a folder keeps the default file name.
    if (namesFile) {
      const size_t slash = full.find_last_of(L'/');
      name = slash == std::wstring::npos ? full : full.substr(slash + 1);
      folderPath = slash == std::wstring::npos ? base : full.substr(0, slash);
    } else {
      folderPath = full;
    }
  } else if (const size_t slash = typed.find_last_of(L'/'); slash != std::wstring::npos && slash + 1 < typed.size()) {
    // Even when the path as a whole is not valid, the part after its last separator is offered as
    // the name, with the browser's folder as the start.
    name = typed.substr(slash + 1);
  }
  if (!folderPath.empty() && folderPath.back() != L'/') folderPath += L'/';
  const std::wstring filter = LoadText(kFilterText) + L"|";
  // FALSE makes this a save dialog; it only picks a path and writes nothing. It is given pointers
  // into name and folderPath, so both strings must live until DoModal returns.
  CFileDialog dialog(FALSE, nullptr, name.c_str(), OFN_ENABLESIZING | OFN_OVERWRITEPROMPT, filter.c_str(), this);
  dialog.m_ofn.lpstrInitialDir = folderPath.c_str();
  if (dialog.DoModal() != IDOK) return;
  outputPath = dialog.GetPathName();
  ::SetDlgItemTextW(m_hWnd, kOutputPathId, outputPath.GetString());
  // The new path decides anew whether OK is enabled.
  OnPathChange();
}

// OnOK calls this right after UpdateData(TRUE) and before it touches the output, so the settings
// are kept even if the run is then refused or cancelled.
void CGenFileListDlg::SaveSettings() {
  templateCombo.SaveHistory();
  KbaSaveRegIntW(kRegistryKey, L"From", from, 0);
  KbaSaveRegIntW(kRegistryKey, L"HTML", html, 0);
  KbaSaveRegIntW(kRegistryKey, L"FolderNames", folderNames, 0);
  KbaSaveRegStringW(kRegistryKey, L"LastFilePath", outputPath.GetString(), 0);
  KbaSaveRegIntW(kRegistryKey, L"UseFile", useFile, 0);
  KbaSaveRegIntW(kRegistryKey, L"InsertUTFBOM", insertByteOrderMark, 0);
}

void CGenFileListDlg::RefuseOutput(UINT textId, const std::wstring& path) {
  AppMessageBox(m_hWnd, TextWithPath(textId, path).c_str(), MB_OK | MB_ICONWARNING, nullptr);
  running = 0;
}

void CGenFileListDlg::OnOK() {
  // While this is set, OnCancel only raises the flag and leaves closing to this method. A return
  // that keeps the dialog open must clear it again, or Cancel would no longer close the dialog.
  running = 1;
  UpdateData(TRUE);
  SaveSettings();
  std::wstring target;
  if (useFile) {
    wchar_t resolved[MAX_PATH] = {};
    if (!ResolvePath(FolderPath().c_str(), outputPath.GetString(), resolved, nullptr, FALSE)) {
      RefuseOutput(kNotWrittenText, outputPath.GetString());
      return;
    }
    target = resolved;
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      if (AppMessageBox(m_hWnd, TextWithPath(kReplaceText, outputPath.GetString()).c_str(), MB_YESNO | MB_ICONWARNING,
                        nullptr) != IDYES) {
        running = 0;
        return;
      }
      // DeleteFileW refuses a read-only file, so the attributes are reset first.
      SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(target.c_str());
    }
  } else {
    // The temporary list has a fixed name, FileList.html or FileList.txt, so each run replaces the
    // one before without asking.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    target = std::wstring(temp) + kDefaultName + (html ? L".html" : L".txt");
  }
  // Binary mode keeps the UTF-16 bytes and the CR LF pairs exactly as FileListOutput forms them.
  FILE* file = std::fopen(kp::WideToUtf8(target).c_str(), "wb");
  if (!file) {
    RefuseOutput(kNotWrittenText, target);
    return;
  }
  FileListOutput output(file, html != 0);
  // The mark must be the first bytes of the file, so it is written before GenerateList adds the
  // header. GenerateList uses its own FileListOutput on the same stream, and the bytes simply
  // follow on.
  if (insertByteOrderMark) output.WriteByteOrderMark();
  // All controls are locked so that no setting changes during the run; Cancel and the progress
  // text are enabled again just below.
  EnableChildWindows(m_hWnd, FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, kProgressId), TRUE);
  const BOOL found = GenerateList(file, nullptr, 0, -1);
  // The error state has to be read before fclose, after which the stream is gone. Closing flushes
  // the last buffered bytes and can fail itself, so both results count.
  const bool writeFailed = std::ferror(file) != 0;
  const bool written = std::fclose(file) == 0 && !writeFailed;
  // Cancel is tested first: a cancelled run may have returned TRUE and closed its file without
  // error, yet its list is incomplete.
  if (cancelRequested) {
    DeleteFileW(target.c_str());
  } else if (!written) {
    // A disk that fills up or goes away must not leave a list that looks complete.
    DeleteFileW(target.c_str());
    AppMessageBox(m_hWnd, TextWithPath(kNotWrittenText, target).c_str(), MB_OK | MB_ICONWARNING, nullptr);
  } else if (!found) {
    AppMessageBoxId(m_hWnd, kNothingFoundText, MB_OK | MB_ICONEXCLAMATION, -1);
  } else if (!useFile) {
    // Without a file of the user's choice, opening the temporary list is how its content gets
    // shown.
    ShellExecuteW(m_hWnd, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  // The lists deleted above fail this test, so only a file that is still there is reported to the
  // journal.
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    KluJournalNotifyChangeOrAddFileOrFolder(target.c_str(), 0, nullptr);
  }
  // A cancelled or failed run ends with IDOK too, so the caller cannot take IDOK as proof that a
  // list exists.
  EndDialog(IDOK);
}

// During a run only the flag is set: GenerateList sees it between entries, and OnOK then deletes
// the partial file and closes the dialog. Ending the dialog here would pull the window away from
// under them.
void CGenFileListDlg::OnCancel() {
  cancelRequested = 1;
  if (!running) EndDialog(IDCANCEL);
}
