// SPDX-License-Identifier: GPL-3.0-or-later
// The folder browser: the folder pane showing folders only. The selected folder is the one
// picked in the list, else the folder shown; the callback hears of each new selection and
// may move it, enable OK and set the status line.
#include "platform/ui/folder_browser.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shell/namespace.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/folder_pane.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

// Runs a modal folder picker whose state sits on the stack of SHBrowseForFolderW and reaches
// BrowserProc through DWLP_USER. Changes in the pane pass through Select, which records the
// folder, updates the edit box and informs the caller's callback. The callback can answer with
// messages to the dialog, which come back through BrowserProc, even during initialization. OK
// checks the folder once more, and the entry point turns it into an ID list.
constexpr SHORT kWidth = 320;
constexpr SHORT kPaneHeight = 130;

struct BrowserState {
  explicit BrowserState(BROWSEINFOW& i) : info(i), pane(false, false) {}
  BROWSEINFOW& info;
  FolderPane pane;
  // Empty until the first selection; OnInit relies on that to see whether the callback already
  // made one.
  std::wstring selected;
};

std::wstring PathOfList(PCIDLIST_ABSOLUTE list) {
  wchar_t path[MAX_PATH] = {};
  // A null list, or one that has no file system path, gives an empty string.
  return list && SHGetPathFromIDListW(list, path) ? std::wstring(path) : std::wstring();
}

bool IsFolderPath(const std::wstring& path) {
  struct stat info {};
  return ::stat(WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Select(HWND dialog, BrowserState& state, const std::wstring& folder) {
  // Stops repeated notices for one folder. The new value is stored before the callback runs, so a
  // callback that selects the same folder again ends here instead of recursing.
  if (folder == state.selected) return;
  state.selected = folder;
  if (state.info.ulFlags & BIF_EDITBOX) SetDlgItemTextW(dialog, kFileNameId, NameOf(folder).c_str());
  if (!state.info.lpfn) return;
  // The list belongs to this function and is freed once the callback returns, so a callback that
  // wants to keep it must copy it.
  PIDLIST_ABSOLUTE list = ILCreateFromPathW(folder.c_str());
  state.info.lpfn(dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list), state.info.lParam);
  ILFree(list);
}

// The folder picked in the list, else the folder shown.
void OnSelection(HWND dialog, BrowserState& state) {
  const std::vector<int> picked = state.pane.Selected();
  const std::wstring folder =
      picked.size() == 1 ? JoinPath(state.pane.Folder(), state.pane.Entries()[static_cast<size_t>(picked.front())].name)
                         : state.pane.Folder();
  Select(dialog, state, folder);
}

void OnOk(HWND dialog, BrowserState& state) {
  if (state.pane.FolderFieldTyped()) return state.pane.OpenTypedFolder();
  std::wstring chosen = state.selected;
  if (state.info.ulFlags & BIF_EDITBOX) {
    wchar_t typed[4096] = {};
    GetDlgItemTextW(dialog, kFileNameId, typed, static_cast<int>(std::size(typed)));
    // Text equal to what Select wrote means the user typed nothing new, and the full selected path
    // is used. With "/home/docs" both shown and selected, resolving the unchanged "docs" would
    // give "/home/docs/docs".
    if (*typed && typed != NameOf(state.selected)) chosen = ResolveTypedPath(state.pane.Folder(), typed);
  }
  // Checked on OK because the name may be typed freely and a listed folder may have vanished
  // since.
  if (!IsFolderPath(chosen)) {
    return void(ShowWarning(dialog, L"The folder \"" + chosen + L"\" does not exist.", MB_OK));
  }
  state.selected = chosen;
  EndDialog(dialog, IDOK);
}

DialogSpec BrowserTemplate(const BrowserState& state) {
  const UINT flags = state.info.ulFlags;
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER |
               ((flags & BIF_NEWDIALOGSTYLE) ? WS_THICKFRAME : 0);
  spec.title = L"Browse for Folder";
  spec.cx = kWidth;
  // A running position, so each optional row pushes down what follows. Without options the buttons
  // sit at 6 + 20 + 152 = 178 and the height is 198; the status line adds 12 and the edit box 18.
  SHORT y = 6;
  spec.items.push_back(DialogItem(L"Static", state.info.lpszTitle ? state.info.lpszTitle : L"", kBrowseTitleId, SS_LEFT,
                                  6, y, kWidth - 12, 18));
  y += 20;
  if (flags & BIF_STATUSTEXT) {
    // SS_NOPREFIX shows an "&" in the callback's text as it stands instead of underlining the next
    // letter.
    spec.items.push_back(DialogItem(L"Static", L"", kBrowseStatusId, SS_LEFT | SS_NOPREFIX, 6, y, kWidth - 12, 9));
    y += 12;
  }
  AddFolderPaneItems(spec, y, kWidth, kPaneHeight, false);
  y += 16 + kPaneHeight + 6;
  if (flags & BIF_EDITBOX) {
    spec.items.push_back(DialogItem(L"Static", L"F&older:", static_cast<DWORD>(-1), SS_LEFT, 6, y + 2, 34, 9));
    spec.items.push_back(DialogItem(L"Edit", L"", kFileNameId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 42, y,
                                    kWidth - 48, 12));
    y += 18;
  }
  spec.items.push_back(DialogItem(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, kWidth - 112, y, 50, 14));
  spec.items.push_back(DialogItem(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, kWidth - 56, y, 50, 14));
  spec.cy = static_cast<SHORT>(y + 20);
  return spec;
}

void OnInit(HWND dialog, BrowserState& state) {
  FolderPane& pane = state.pane;
  pane.Attach(dialog);
  pane.KeepLayout();
  const std::wstring root = PathOfList(state.info.pidlRoot);
  pane.SetRoot(root);
  const char* home = std::getenv("HOME");
  // HOME is used only when it is an absolute path and no root was given. If the chosen start
  // cannot be opened, the root directory is tried.
  if (!pane.Open(!root.empty() ? root : (home && *home == '/' ? Utf8ToWide(home) : L"/"))) pane.Open(L"/");
  // The callback hears of the start first, then of the folder selected (unless it moved it).
  pane.on_folder = [dialog, &state] { Select(dialog, state, state.pane.Folder()); };
  pane.on_selection = [dialog, &state] { OnSelection(dialog, state); };
  if (state.info.lpfn) state.info.lpfn(dialog, BFFM_INITIALIZED, 0, state.info.lParam);
  // A callback that moved the selection during BFFM_INITIALIZED has already filled `selected`, and
  // its choice must not be overwritten.
  if (state.selected.empty()) Select(dialog, state, pane.Folder());
}

// The messages the callback sends; true when it was one of them.
bool OnCallbackMessage(HWND dialog, BrowserState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BFFM_SETSELECTIONW: {
      // A nonzero wParam says that lParam is a string, zero that it is an ID list.
      const std::wstring path = wParam ? std::wstring(reinterpret_cast<LPCWSTR>(lParam))
                                       : PathOfList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
      // A path that is not a folder is ignored, yet the message still counts as handled.
      if (!path.empty() && IsFolderPath(ResolveTypedPath(state.pane.Folder(), path))) state.pane.Open(path);
      return true;
    }
    case BFFM_ENABLEOK:
      EnableWindow(GetDlgItem(dialog, IDOK), lParam != 0);
      return true;
    case BFFM_SETSTATUSTEXTW:
      SetDlgItemTextW(dialog, kBrowseStatusId, reinterpret_cast<LPCWSTR>(lParam));
      return true;
    default:
      return false;
  }
}

INT_PTR BrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Must precede OnInit: the callback may send its messages from there, and without the stored
    // pointer they would be dropped.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    OnInit(dialog, *reinterpret_cast<BrowserState*>(lParam));
    return TRUE;
  }
  auto* state = reinterpret_cast<BrowserState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (!state) return FALSE;
  // Handled before the pane and the WM_COMMAND filter, since the callback's messages are not
  // commands.
  if (OnCallbackMessage(dialog, *state, message, wParam, lParam)) return TRUE;
  if (state->pane.OnDialogMessage(message, lParam)) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    OnOk(dialog, *state);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  } else {
    state->pane.OnCommand(id, HIWORD(wParam));
  }
  return TRUE;
}

}  // namespace
}  // namespace kp::ui

// Returns a new ID list that the caller must free, or null on cancel and on failure alike.
extern "C" PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
  using namespace kp::ui;
  if (!lpbi) return nullptr;
  try {
    if (!RegisterStandardControlClasses()) return nullptr;
    BrowserState state(*lpbi);
    const std::vector<std::byte> bytes = DialogTemplateBytes(BrowserTemplate(state));
    const INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                   lpbi->hwndOwner, BrowserProc, reinterpret_cast<LPARAM>(&state));
    if (result != IDOK) return nullptr;
    lpbi->iImage = 0;
    if (lpbi->pszDisplayName) {
      // The root has no last component to show, so it is displayed as "/".
      const std::wstring name = state.selected == L"/" ? L"/" : NameOf(state.selected);
      // The caller's buffer is taken to hold MAX_PATH characters; a longer name is cut to leave
      // room for the terminator.
      const size_t count = std::min<size_t>(name.size(), MAX_PATH - 1);
      std::copy_n(name.begin(), count, lpbi->pszDisplayName);
      lpbi->pszDisplayName[count] = L'\0';
    }
    return ILCreateFromPathW(state.selected.c_str());
  } catch (...) {
    return nullptr;
  }
}
