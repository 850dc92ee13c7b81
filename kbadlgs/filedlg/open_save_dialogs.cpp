// SPDX-License-Identifier: GPL-3.0-or-later
// The open and save dialogs on the common file dialogs, with what every caller keeps below its
// registry key: the row chosen last ("OpenFilter", "SaveFilter") and the folder of the last
// chosen file ("InitPath", with its trailing separator).
#include "kbadlgs/open_save_dialogs.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/paths.h"
#include "kba/registry.h"
#include "kbadlgs/filedlg/file_filters.h"
#include "kbadlgs/library/library_helpers.h"
#include "kbadlgs/library/library_object.h"
#include "kbadlgs/res/filedlg_ids.h"
#include "platform/shell/shell_settings.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

constexpr int kPathCapacity = MAX_PATH;
// Several chosen files come back as the folder and each name: room for many of them.
constexpr DWORD kMultipleSelectionCapacity = 64 * 1024;
// Numbered names tried for a proposed name that names no file yet.
constexpr int kNumberedNames = 9999;

// The process's current folder, set back when the dialog is over, whatever it did.
class CurrentFolderKept {
 public:
  CurrentFolderKept() {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder)) folder_ = folder;
  }
  ~CurrentFolderKept() {
    if (!folder_.empty() && ::chdir(folder_.c_str()) != 0) folder_.clear();
  }
  CurrentFolderKept(const CurrentFolderKept&) = delete;
  CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

 private:
  std::string folder_;
};

// What the caller's key remembers.
struct Remembered {
  int row;
  std::wstring folder;
};

Remembered LoadRemembered(const wchar_t* key, const wchar_t* row_name, int row_default) {
  Remembered remembered{KbaLoadRegIntW(key, row_name, row_default, 0, 0, 0), {}};
  wchar_t* folder = KbaLoadRegStringW(key, L"InitPath", L"", 0);
  if (folder) remembered.folder = folder;
  KbaFreeLoadedStringW(folder);
  return remembered;
}

// The row chosen and the chosen (first) path's folder, when the path has a separator that is
// neither its first nor its last character.
void SaveRemembered(const wchar_t* key, const wchar_t* row_name, int row, const std::wstring& path) {
  KbaSaveRegIntW(key, row_name, row, 0);
  const size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos && separator != 0 && separator + 1 != path.size()) {
    KbaSaveRegStringW(key, L"InitPath", path.substr(0, separator + 1).c_str(), 0);
  }
}

bool EndsWithSeparator(const std::wstring& path) { return !path.empty() && (path.back() == L'/' || path.back() == L'\\'); }

// A folder that is a link or a mount point becomes its final target, found without its
// trailing separator; otherwise it stays as it is.
std::wstring ResolveFolderJunction(const std::wstring& folder, HWND owner) {
  if (folder.empty() || !Kba::PathIsVolumeMountOrJunctionPoint(folder.c_str(), nullptr, nullptr)) return folder;
  std::wstring bare = folder;
  if (bare.size() > 1 && EndsWithSeparator(bare)) bare.pop_back();
  if (bare.size() >= kPathCapacity) return folder;
  wchar_t resolved[kPathCapacity] = {};
  bare.copy(resolved, bare.size());
  return Kba::PathResolveToFinalPath(resolved, kPathCapacity, 1, nullptr, owner) ? std::wstring(resolved) : folder;
}

std::wstring AppendBackslash(std::wstring folder) {
  if (!folder.empty() && !EndsWithSeparator(folder)) folder += L'/';
  return folder;
}

bool NamesAFile(const std::wstring& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(kp::WideToUtf8(path), ignored));
}

// The proposed name, or with " (1)", " (2)" ... before its extension the first that names no
// file in the folder the dialog starts in, the name completed with the row's extension as the
// dialog will complete it.
std::wstring UnusedName(const std::wstring& folder, const std::wstring& name, const std::wstring& row_extension) {
  const wchar_t* dot = GetFileExtensionPointer(name.c_str());
  const std::wstring stem = dot ? name.substr(0, static_cast<size_t>(dot - name.c_str())) : name;
  const std::wstring extension = dot ? std::wstring(dot) : std::wstring();
  const std::wstring completed = dot ? extension : row_extension;
  if (!NamesAFile(folder + name + (dot ? L"" : row_extension))) return name;
  for (int number = 1; number <= kNumberedNames; ++number) {
    const std::wstring numbered = stem + kp::FormatW(L" (%i)", number);
    if (!NamesAFile(folder + numbered + completed)) return numbered + extension;
  }
  return name;
}

// The caller's text in the buffer, read no further than its length.
std::wstring BufferText(const wchar_t* buffer, int length) {
  return std::wstring(buffer, std::find(buffer, buffer + length, L'\0'));
}

// The initial row: the one of the buffer's extension with OSD_KEEP_BUFFER, else the remembered one.
int InitialRow(UINT flags, const std::wstring& rows, const std::wstring& given, int remembered) {
  return (flags & OSD_KEEP_BUFFER) ? FindFilterRowByExtension(rows, given.c_str(), remembered) : remembered;
}

bool CopyToBuffer(const std::wstring& path, wchar_t* buffer, int length) {
  if (path.size() + 1 > static_cast<size_t>(length)) return false;
  path.copy(buffer, path.size());
  buffer[path.size()] = L'\0';
  return true;
}

// Every chosen path, each ended by a zero, then an empty one; a path that does not fit the
// room left (one character kept for the end) is left out and later shorter ones still tried.
void CopySelection(const CFileDialog& dialog, wchar_t* buffer, int length) {
  std::fill_n(buffer, length, L'\0');
  size_t used = 0;
  for (POSITION pos = dialog.GetStartPosition(); pos;) {
    const CString path = dialog.GetNextPathName(pos);
    const size_t size = static_cast<size_t>(path.GetLength());
    if (used + size + 1 > static_cast<size_t>(length) - 1) continue;
    std::copy_n(path.GetString(), size, buffer + used);
    used += size + 1;
  }
}

int OpenDialog(UINT flags, const wchar_t* key, HWND owner, const wchar_t* filter, wchar_t* buffer, int length) {
  const CurrentFolderKept current_folder;
  if (!(flags & OSD_KEEP_BUFFER)) buffer[0] = L'\0';
  const Remembered remembered = LoadRemembered(key, L"OpenFilter", 1);
  const CString all_formats(MAKEINTRESOURCEW(IDS_OPEN_ALL_FORMATS));
  const CString no_formats(MAKEINTRESOURCEW(IDS_OPEN_NO_FORMATS));
  const std::wstring rows = BuildAllFormatsFilter(filter ? filter : BuildOpenRows(ReadableFormats(flags)),
                                                  all_formats.GetString(), no_formats.GetString());
  const int row = InitialRow(flags, rows, BufferText(buffer, length), remembered.row);
  const std::wstring folder = ResolveFolderJunction(remembered.folder, owner);

  const bool multiple = flags & OSD_MULTIPLE_SELECTION;
  CFileDialog dialog(TRUE, nullptr, nullptr, multiple ? OFN_ALLOWMULTISELECT : OFN_EXPLORER | OFN_PATHMUSTEXIST,
                     rows.c_str());
  std::vector<wchar_t> selection;
  if (multiple) {
    selection.assign(kMultipleSelectionCapacity, L'\0');
    dialog.m_ofn.lpstrFile = selection.data();
    dialog.m_ofn.nMaxFile = kMultipleSelectionCapacity;
  }
  if (row >= 0) dialog.m_ofn.nFilterIndex = static_cast<DWORD>(row);
  if (!folder.empty()) dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return IDCANCEL;

  const std::wstring first = dialog.GetPathName().GetString();
  if (multiple) {
    CopySelection(dialog, buffer, length);
  } else if (!CopyToBuffer(first, buffer, length)) {
    buffer[0] = L'\0';
    return IDCANCEL;
  }
  SaveRemembered(key, L"OpenFilter", static_cast<int>(dialog.m_ofn.nFilterIndex), first);
  return IDOK;
}

int SaveDialog(UINT flags, const wchar_t* key, HWND owner, const wchar_t* filter, wchar_t* buffer, int length) {
  const CurrentFolderKept current_folder;
  if (!(flags & OSD_KEEP_BUFFER)) buffer[0] = L'\0';
  const Remembered remembered = LoadRemembered(key, L"SaveFilter", 7);

  const std::wstring given = BufferText(buffer, std::min(length, kPathCapacity));
  const size_t separator = given.find_last_of(L"\\/");
  std::wstring folder = separator == std::wstring::npos ? std::wstring() : given.substr(0, separator + 1);
  if ((flags & OSD_SAVE_IN_INIT_PATH) || ((flags & OSD_SAVE_PREFER_INIT_PATH) && !remembered.folder.empty()) ||
      (!(flags & OSD_SAVE_PREFER_INIT_PATH) && folder.empty())) {
    folder = remembered.folder;
  }
  if (!folder.empty()) folder = AppendBackslash(ResolveFolderJunction(folder, owner));
  std::wstring name = separator == std::wstring::npos ? given : given.substr(separator + 1);

  const std::wstring rows = filter ? std::wstring(filter) : BuildSaveRows(WritableFormats(flags));
  const int row = InitialRow(flags, rows, BufferText(buffer, length), remembered.row);
  // The dialog shows the extension of the chosen type itself: a proposed name keeps its own
  // only when extensions are shown and a row offers it.
  SHELLFLAGSTATE shell{};
  SHGetSettings(&shell, SSF_SHOWEXTENSIONS);
  if (const wchar_t* extension = GetFileExtensionPointer(name.c_str());
      extension && (!shell.fShowExtensions || FindFilterRowByExtension(rows, given.c_str(), 0) == 0)) {
    name.resize(static_cast<size_t>(extension - name.c_str()));
  }
  if ((flags & OSD_PROPOSE_NEW_NAME) && !name.empty()) name = UnusedName(folder, name, GetFilterRowExtension(rows, row));

  CFileDialog dialog(FALSE, L"", name.empty() ? nullptr : name.c_str(), OFN_OVERWRITEPROMPT, rows.c_str());
  if (row >= 0) dialog.m_ofn.nFilterIndex = static_cast<DWORD>(row);
  if (!folder.empty()) dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return IDCANCEL;

  const int chosen_row = static_cast<int>(dialog.m_ofn.nFilterIndex);
  std::wstring path = dialog.GetPathName().GetString();
  // A row's pattern without a real extension ("*", "*.*") adds nothing.
  const std::wstring row_extension = GetFilterRowExtension(rows, chosen_row);
  if (chosen_row > 0 && !GetFileExtensionPointer(path.c_str()) && row_extension.size() > 1 &&
      row_extension.find(L'?') == std::wstring::npos) {
    path += row_extension;
  }
  if (!CopyToBuffer(path, buffer, length)) return IDCANCEL;
  SaveRemembered(key, L"SaveFilter", chosen_row, path);
  return IDOK;
}

}  // namespace

// A failure inside (no memory for the rows) answers as Cancel.
int OsdDoOpenDialogW(UINT flags, const wchar_t* key, HWND owner, const wchar_t* filter, wchar_t* buffer, int length) {
  CKbaDlgsEntry entry;
  if (!buffer || length <= 2) return IDCANCEL;
  try {
    return OpenDialog(flags, key, owner, filter, buffer, length);
  } catch (...) {
    return IDCANCEL;
  }
}

int OsdDoSaveDialogW(UINT flags, const wchar_t* key, HWND owner, const wchar_t* filter, wchar_t* buffer, int length) {
  CKbaDlgsEntry entry;
  if (!buffer || length <= 0) return IDCANCEL;
  try {
    return SaveDialog(flags, key, owner, filter, buffer, length);
  } catch (...) {
    return IDCANCEL;
  }
}
