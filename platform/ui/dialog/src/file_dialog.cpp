// SPDX-License-Identifier: GPL-3.0-or-later
// The open and save dialogs. The folder pane shows the folder; the file name field takes a
// name, a path (relative to the folder, absolute, or from "~"), a folder to go to, a pattern
// that becomes the filter, or (with multiple selection) several quoted names. OK checks what
// the flags ask (the folder or the file must exist, replacing a file is confirmed) and writes
// the result into the caller's record.
#include "platform/ui/file_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/combobox.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/folder_pane.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

// Runs both dialogs through one path that differs only in the `open` flag. RunFileDialog checks
// the record, builds a FileDialogState on its stack, turns a template into bytes and blocks in the
// modal call. FileDialogProc finds that state through DWLP_USER and passes events to the folder
// pane or to OnOk, the one place that writes a result. Failures end up in `last_error`, while a
// plain cancel leaves it at 0.
constexpr INT_PTR kTooSmall = 100;  // the dialog's end when the result did not fit
constexpr SHORT kWidth = 380;
constexpr SHORT kPaneHeight = 150;

struct FileType {
  std::wstring description;
  std::vector<std::wstring> patterns;
};

// Lives on the stack of RunFileDialog for the length of the modal call, so the dialog and the
// pane's callbacks may keep references to it. `request` is the caller's own record, not a copy.
struct FileDialogState {
  FileDialogState(OPENFILENAMEW& r, bool o)
      : request(r), open(o),
        pane(true, (r.Flags & OFN_FORCESHOWHIDDEN) != 0) {}
  OPENFILENAMEW& request;
  const bool open;
  FolderPane pane;
  // Same order as the entries of the type box, so a box index is also an index here, and
  // nFilterIndex is that index plus one.
  std::vector<FileType> types;
  std::wstring initial_folder;
  std::wstring initial_name;
  bool showing_selection = false;  // while the name field is written from the selection
};

// Walks pairs of null-terminated strings, description then patterns, until an empty string. For
// "Images\0*.png\0\0" the first step moves 7 characters to "*.png" and the next lands on the
// closing null.
std::vector<FileType> ParseFilter(LPCWSTR filter) {
  std::vector<FileType> types;
  if (!filter) return types;
  for (const wchar_t* at = filter; *at;) {
    FileType type;
    type.description = at;
    at += type.description.size() + 1;
    // A description without patterns ends the list and is dropped.
    if (!*at) break;
    const std::wstring patterns = at;
    at += patterns.size() + 1;
    type.patterns = SplitPatterns(patterns);
    types.push_back(std::move(type));
  }
  return types;
}

bool Exists(const std::wstring& path) {
  struct stat info {};
  return ::stat(WideToUtf8(path).c_str(), &info) == 0;
}

bool IsFolderPath(const std::wstring& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
  // examined does not.
  return ::stat(WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The position after the dot of the name's extension (from the name's start), npos for none.
size_t ExtensionAt(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  // "a.tar.gz" gives 6, the start of "gz". A leading dot (".profile") or a trailing one ("name.")
  // does not count as an extension.
  return dot == std::wstring::npos || dot == 0 || dot + 1 == name.size() ? std::wstring::npos : dot + 1;
}

// The extension a name without one receives: the chosen type's when its first pattern names
// a plain one ("*.png"), else the default extension. Empty when none applies.
std::wstring DefaultExtension(const FileDialogState& state, int type) {
  // Without a default extension in the record nothing is appended, even when the chosen type names
  // one.
  if (!state.request.lpstrDefExt) return {};
  if (type >= 0 && type < static_cast<int>(state.types.size()) && !state.types[static_cast<size_t>(type)].patterns.empty()) {
    const std::wstring& first = state.types[static_cast<size_t>(type)].patterns.front();
    // "*.png" yields "png" and "*.tar.gz" yields "tar.gz"; "*.*" or "*.htm?" has a wildcard after
    // the dot and falls through to the default extension.
    if (first.starts_with(L"*.") && first.find_first_of(L"*?", 2) == std::wstring::npos && first.size() > 2) {
      return first.substr(2);
    }
  }
  std::wstring extension = state.request.lpstrDefExt;
  // The caller of this function adds the dot itself, so ".txt" must become "txt" here.
  if (extension.starts_with(L".")) extension.erase(0, 1);
  return extension;
}

int CurrentType(HWND dialog) {
  const auto type = SendDlgItemMessageW(dialog, kFileTypeId, CB_GETCURSEL, 0, 0);
  // With no type selected the result is -1, which DefaultExtension and WriteResult both take as
  // "no type".
  return type == CB_ERR ? -1 : static_cast<int>(type);
}

std::wstring FieldText(HWND dialog, int id) {
  const HWND field = GetDlgItem(dialog, id);
  // The extra character is room for the terminator GetWindowTextW writes; the resize then cuts the
  // string to the characters really copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The names of the field: quoted names when it holds a quote, else the whole text.
std::vector<std::wstring> TypedNames(const std::wstring& text, bool multiple) {
  std::vector<std::wstring> names;
  // Without multiple selection a quote is an ordinary character of the name.
  if (!multiple || text.find(L'"') == std::wstring::npos) {
    if (!text.empty()) names.push_back(text);
    return names;
  }
  // For "a.txt" "b.txt", each in quotes, the loop takes the text between each pair and ignores
  // what lies between pairs. An empty pair adds no name, and an opening quote without a partner
  // ends the scan.
  for (size_t at = text.find(L'"'); at != std::wstring::npos; at = text.find(L'"', at)) {
    const size_t end = text.find(L'"', at + 1);
    if (end == std::wstring::npos) break;
    if (end > at + 1) names.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return names;
}

void ShowSelection(HWND dialog, FileDialogState& state) {
  std::vector<std::wstring> files;
  for (int index : state.pane.Selected()) {
    const FolderEntry& entry = state.pane.Entries()[static_cast<size_t>(index)];
    if (!entry.folder) files.push_back(entry.name);
  }
  // A selection of folders alone leaves the field as it is, so a name typed for saving survives a
  // walk through the folders.
  if (files.empty()) return;
  std::wstring text = files.size() == 1 ? files.front() : std::wstring();
  if (files.size() > 1) {
    // Several names are quoted and separated by spaces, the form TypedNames takes apart again on
    // OK.
    for (const std::wstring& name : files) text += (text.empty() ? L"\"" : L" \"") + name + L"\"";
  }
  state.showing_selection = true;
  SetDlgItemTextW(dialog, kFileNameId, text.c_str());
  state.showing_selection = false;
}

// The path a typed name stands for, with the default extension where it applies; a name the
// folder lists under a name that is not UTF-8 cannot be chosen.
std::wstring ChosenPath(const FileDialogState& state, const std::wstring& name, int type) {
  std::wstring path = ResolveTypedPath(state.pane.Folder(), name);
  // A name that already has an extension, or that is a folder, is never extended.
  if (ExtensionAt(NameOf(path)) != std::wstring::npos || IsFolderPath(path)) return path;
  const std::wstring extension = DefaultExtension(state, type);
  if (extension.empty()) return path;
  const std::wstring with_extension = path + L"." + extension;
  // When opening, an existing file without an extension wins: "Makefile" stays as it is if it is
  // there. When saving, "notes" with the extension "txt" becomes "notes.txt" even if "notes"
  // exists.
  return !state.open || !Exists(path) ? with_extension : path;
}

// Checks a chosen path as the flags ask, telling the user what is wrong; true when it may be
// returned.
bool Acceptable(HWND dialog, const FileDialogState& state, const std::wstring& path) {
  const DWORD flags = state.request.Flags;
  // Compares whole paths, so a typed path is caught as well as a picked entry, as long as it lies
  // in the folder now shown.
  const auto unnamed = std::find_if(state.pane.Entries().begin(), state.pane.Entries().end(), [&](const FolderEntry& e) {
    return !e.named && JoinPath(state.pane.Folder(), e.name) == path;
  });
  if (unnamed != state.pane.Entries().end()) {
    ShowWarning(dialog, L"The name of \"" + path + L"\" is not valid UTF-8, so it cannot be chosen.", MB_OK);
    return false;
  }
  // OFN_FILEMUSTEXIST also brings the folder check, so a missing folder is reported as such before
  // the file is looked for.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolderPath(FolderOf(path))) {
    ShowWarning(dialog, L"The folder \"" + FolderOf(path) + L"\" does not exist.\nCheck the path and try again.", MB_OK);
    return false;
  }
  if ((flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
    ShowWarning(dialog, L"\"" + path + L"\" was not found.\nCheck the file name and try again.", MB_OK);
    return false;
  }
  // Only saving asks. "No" is the default button, and any answer but "Yes" returns false, which
  // keeps the dialog open for another name.
  if (!state.open && (flags & OFN_OVERWRITEPROMPT) && Exists(path)) {
    return ShowWarning(dialog, L"\"" + NameOf(path) + L"\" already exists.\nDo you want to replace it?",
                       MB_YESNO | MB_DEFBUTTON2) == IDYES;
  }
  return true;
}

// Writes the chosen paths (one folder) into the record; false when they do not fit, with
// the characters needed in the buffer's first character.
bool WriteResult(OPENFILENAMEW& request, const std::vector<std::wstring>& paths, int type) {
  const bool multiple = (request.Flags & OFN_ALLOWMULTISELECT) != 0;
  std::wstring result;
  size_t name_at = 0;
  if (paths.size() == 1) {
    result = paths.front();
    // For "/home/a.txt" the name starts at 11 - 5 = 6.
    name_at = result.size() - NameOf(result).size();
  } else {
    result = FolderOf(paths.front());
    name_at = result.size() + 1;
    // Builds folder, null, name, null, name and so on. The null is added as a single character, so
    // it stays inside the string as a separator.
    for (const std::wstring& path : paths) result += L'\0' + NameOf(path);
  }
  result += L'\0';
  // With OFN_ALLOWMULTISELECT the list ends in a second null even when one file was chosen, so the
  // same path needs one character more than without the flag.
  if (multiple) result += L'\0';
  // The size already counts the terminators. The second test is there because the offset is stored
  // in a 16-bit field.
  if (result.size() > request.nMaxFile || name_at > 0xFFFF) {
    if (request.nMaxFile > 0) request.lpstrFile[0] = static_cast<wchar_t>(result.size());
    return false;
  }
  std::copy(result.begin(), result.end(), request.lpstrFile);
  const std::wstring first = NameOf(paths.front());
  request.nFileOffset = static_cast<WORD>(name_at);
  const size_t extension = ExtensionAt(first);
  // For "/home/a.txt" this is 6 + 2 = 8, the "t" after the dot. Without an extension it points at
  // the terminating null, and for several files it is 0.
  request.nFileExtension =
      paths.size() > 1 ? 0 : static_cast<WORD>(name_at + (extension == std::wstring::npos ? first.size() : extension));
  // The record counts types from 1; with no type selected its old value stays.
  if (type >= 0) request.nFilterIndex = static_cast<DWORD>(type + 1);
  if (request.lpstrFileTitle && request.nMaxFileTitle > 0) {
    // A title too long for its buffer is cut rather than refused, with one character kept for the
    // terminator.
    const size_t count = std::min<size_t>(first.size(), request.nMaxFileTitle - 1);
    std::copy_n(first.begin(), count, request.lpstrFileTitle);
    request.lpstrFileTitle[count] = L'\0';
  }
  return true;
}

// Tries the meanings of OK in a fixed order: a typed folder, a folder picked in the list, a
// pattern, a folder name, and last the files themselves. Each earlier case returns with the dialog
// still open, so the order decides what an ambiguous input does.
void OnOk(HWND dialog, FileDialogState& state) {
  FolderPane& pane = state.pane;
  if (pane.FolderFieldTyped()) return pane.OpenTypedFolder();
  const std::vector<int> selected = pane.Selected();
  const auto single_folder = [&] {
    return selected.size() == 1 && pane.Entries()[static_cast<size_t>(selected.front())].folder;
  };
  // With the focus in the list a selected folder is opened even if the name field holds text; with
  // the focus elsewhere that happens only when the field is empty.
  if (pane.ListHasFocus() && single_folder()) {
    return void(pane.Open(JoinPath(pane.Folder(), pane.Entries()[static_cast<size_t>(selected.front())].name)));
  }
  const std::vector<std::wstring> names =
      TypedNames(FieldText(dialog, kFileNameId), (state.request.Flags & OFN_ALLOWMULTISELECT) != 0);
  if (names.empty()) {
    if (single_folder()) pane.Open(JoinPath(pane.Folder(), pane.Entries()[static_cast<size_t>(selected.front())].name));
    return;
  }
  const int type = CurrentType(dialog);
  if (names.size() == 1 && names.front().find_first_of(L"*?") != std::wstring::npos) {
    // A wildcard changes only what the pane lists. The field and the type box keep their contents.
    return pane.SetPatterns(SplitPatterns(names.front()));
  }
  if (names.size() == 1 && IsFolderPath(ResolveTypedPath(pane.Folder(), names.front()))) {
    // The field is cleared only when the folder opened, so a failed attempt leaves the text to be
    // corrected.
    if (pane.Open(names.front())) SetDlgItemTextW(dialog, kFileNameId, L"");
    return;
  }
  // All names are resolved and accepted before anything is written, so one refusal leaves the
  // caller's record untouched.
  std::vector<std::wstring> paths;
  for (const std::wstring& name : names) {
    const std::wstring path = ChosenPath(state, name, type);
    // The result holds one folder followed by bare names and cannot express files from two
    // folders.
    if (!paths.empty() && FolderOf(path) != FolderOf(paths.front())) {
      return void(ShowWarning(dialog, L"The files chosen together must be in one folder.", MB_OK));
    }
    if (!Acceptable(dialog, state, path)) return;
    paths.push_back(path);
  }
  if (!WriteResult(state.request, paths, type)) return void(EndDialog(dialog, kTooSmall));
  // Changes the directory of the whole process, which is also where StartingPoint begins next time
  // if the record gives no usable folder. A failure is ignored, as the result is already written.
  if (!(state.request.Flags & OFN_NOCHANGEDIR)) (void)::chdir(WideToUtf8(FolderOf(paths.front())).c_str());
  EndDialog(dialog, IDOK);
}

// Lays the dialog out in dialog units: the pane starts at 6, the name row at 6 + 16 + 150 + 6 =
// 178, the type row 18 below it, and the total height is 214. The item order is the tab order.
DialogSpec FileTemplate(const FileDialogState& state) {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER |
               ((state.request.Flags & OFN_ENABLESIZING) ? WS_THICKFRAME : 0);
  spec.title = state.request.lpstrTitle ? state.request.lpstrTitle : (state.open ? L"Open" : L"Save As");
  spec.cx = kWidth;
  spec.cy = 6 + 16 + kPaneHeight + 42;
  AddFolderPaneItems(spec, 6, kWidth, kPaneHeight, (state.request.Flags & OFN_ALLOWMULTISELECT) != 0);
  const SHORT row = 6 + 16 + kPaneHeight + 6;
  // A label must come directly before its field, because its mnemonic moves the focus to the next
  // control that can take it.
  spec.items.push_back(DialogItem(L"Static", L"File &name:", static_cast<DWORD>(-1), SS_LEFT, 80, row + 2, 52, 9));
  spec.items.push_back(DialogItem(L"Edit", L"", kFileNameId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 134, row,
                                  kWidth - 134 - 62, 12));
  spec.items.push_back(DialogItem(L"Button", state.open ? L"&Open" : L"&Save", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
                                  kWidth - 56, row, 50, 14));
  spec.items.push_back(DialogItem(L"Static", L"Files of &type:", static_cast<DWORD>(-1), SS_LEFT, 80, row + 20, 52, 9));
  // The height of 100 includes the list that drops down, not just the closed box.
  spec.items.push_back(DialogItem(L"ComboBox", L"", kFileTypeId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 134,
                                  row + 18, kWidth - 134 - 62, 100));
  spec.items.push_back(DialogItem(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, kWidth - 56, row + 18, 50, 14));
  return spec;
}

void OnInit(HWND dialog, FileDialogState& state) {
  state.pane.Attach(dialog);
  const HWND types = GetDlgItem(dialog, kFileTypeId);
  for (const FileType& type : state.types) {
    SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.description.c_str()));
  }
  if (!state.types.empty()) {
    const DWORD index = state.request.nFilterIndex;
    // An index of 0 or beyond the list selects the first type; 2 selects types[1].
    const size_t chosen = index >= 1 && index <= state.types.size() ? index - 1 : 0;
    SendMessageW(types, CB_SETCURSEL, chosen, 0);
    state.pane.SetPatterns(state.types[chosen].patterns);
  }
  // The callbacks hold a reference to the state that owns the pane, so they cannot outlive it.
  state.pane.on_selection = [dialog, &state] { ShowSelection(dialog, state); };
  // Activating a file acts like OK, but the name must be put in the field first because OnOk reads
  // it from there.
  state.pane.on_file_activated = [dialog, &state](int) {
    ShowSelection(dialog, state);
    OnOk(dialog, state);
  };
  // A starting folder that cannot be opened falls back to the root, so the pane has something to
  // show.
  if (!state.pane.Open(state.initial_folder)) state.pane.Open(L"/");
  SetDlgItemTextW(dialog, kFileNameId, state.initial_name.c_str());
  state.pane.KeepLayout();
  const HWND name = GetDlgItem(dialog, kFileNameId);
  SetFocus(name);
  // Selects the whole name, so typing replaces it.
  SendMessageW(name, EM_SETSEL, 0, -1);
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before OnInit, because filling the controls can send messages back into this
    // procedure, which needs the state.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    OnInit(dialog, *reinterpret_cast<FileDialogState*>(lParam));
    return FALSE;  // the name field has the focus
  }
  auto* state = reinterpret_cast<FileDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no state yet and get the default handling.
  if (!state) return FALSE;
  if (state->pane.OnDialogMessage(message, lParam)) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == IDOK) {
    OnOk(dialog, *state);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  } else if (id == kFileTypeId && code == CBN_SELCHANGE) {
    const int type = CurrentType(dialog);
    if (type >= 0 && type < static_cast<int>(state->types.size())) {
      state->pane.SetPatterns(state->types[static_cast<size_t>(type)].patterns);
    }
  } else {
    // Notifications of the other controls belong to the pane.
    state->pane.OnCommand(id, code);
  }
  return TRUE;
}

// Returns 0 for a usable record, else the error code to report. The size is tested before any
// other field is read, and requests for hooks or custom templates are refused.
DWORD CheckRequest(const OPENFILENAMEW* request) {
  if (!request || request->lStructSize != sizeof(OPENFILENAMEW)) return CDERR_STRUCTSIZE;
  if (!request->lpstrFile || request->nMaxFile == 0) return CDERR_INITIALIZATION;
  if (request->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) return CDERR_NOTEMPLATE;
  if (request->Flags & OFN_ENABLEHOOK) return CDERR_NOHOOK;
  return 0;
}

// The folder and the name to start with: the record's file when it names a folder that
// exists, else its initial folder, else the current folder.
void StartingPoint(FileDialogState& state) {
  const OPENFILENAMEW& request = state.request;
  // The search stops at nMaxFile, so a buffer without a terminator is taken whole instead of being
  // read past its end.
  std::wstring file(request.lpstrFile, std::find(request.lpstrFile, request.lpstrFile + request.nMaxFile, L'\0'));
  // With a null buffer getcwd allocates the string, hence the free below. If it fails, the root
  // stands in.
  char* current = ::getcwd(nullptr, 0);
  const std::wstring cwd = current ? Utf8ToWide(current) : L"/";
  std::free(current);
  state.initial_name = file;
  const std::wstring initial = request.lpstrInitialDir && *request.lpstrInitialDir
                                   ? ResolveTypedPath(cwd, request.lpstrInitialDir)
                                   : std::wstring();
  state.initial_folder = !initial.empty() && IsFolderPath(initial) ? initial : cwd;
  // A slash means the name carries a folder. With "/home" as the initial folder, "docs/a.txt"
  // starts in "/home/docs" with the name "a.txt"; if that folder is missing, both stay as they
  // were.
  if (file.find(L'/') != std::wstring::npos) {
    const std::wstring path = ResolveTypedPath(state.initial_folder, file);
    if (IsFolderPath(FolderOf(path))) {
      state.initial_folder = FolderOf(path);
      state.initial_name = NameOf(path);
    }
  }
}

BOOL RunFileDialog(LPOPENFILENAMEW request, bool open) {
  // Also clears the error of an earlier call, so FALSE with 0 here means the user cancelled.
  last_error = CheckRequest(request);
  if (last_error != 0) return FALSE;
  // Exceptions must not leave through the C entry points below, so they turn into an error code.
  try {
    if (!RegisterStandardControlClasses()) {
      last_error = CDERR_INITIALIZATION;
      return FALSE;
    }
    FileDialogState state(*request, open);
    state.types = ParseFilter(request->lpstrFilter);
    StartingPoint(state);
    const std::vector<std::byte> bytes = DialogTemplateBytes(FileTemplate(state));
    // The call returns only after the dialog has ended, so the template bytes and the state on
    // this stack stay valid throughout.
    const INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                   request->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&state));
    if (result == kTooSmall) last_error = FNERR_BUFFERTOOSMALL;
    if (result == -1) last_error = CDERR_DIALOGFAILURE;
    return result == IDOK ? TRUE : FALSE;
  } catch (...) {
    last_error = CDERR_DIALOGFAILURE;
    return FALSE;
  }
}

}  // namespace
}  // namespace kp::ui

extern "C" BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return kp::ui::RunFileDialog(lpofn, true); }
extern "C" BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return kp::ui::RunFileDialog(lpofn, false); }
