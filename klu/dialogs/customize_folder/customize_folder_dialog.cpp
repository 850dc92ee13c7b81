// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize_folder/customize_folder_dialog.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/path_helpers.h"
#include "platform/shell/folder_icons.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/notify.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Shows the icons of a chosen file in a list and writes the selected one as the custom icon of one
// or more folders. The path in m_iconFile, kept with its variables unexpanded, is the state the
// handlers share: choosing, typing or browsing changes it, and FillIconList then rebuilds the list
// and its image list. An item's position is also its image index and the icon index that gets
// written, so the three must stay in step. The history and the last index are loaded when the
// dialog opens and stored when its window is destroyed.
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr wchar_t kIconIndexValue[] = L"IconIndex";

// The text with each "%NAME%" replaced by the variable's value; an unknown name stays as written.
std::wstring ExpandVariables(const std::wstring& text) {
  std::wstring out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find(L'%', at);
    // A "%" without a partner ends the loop, and the rest of the text is added unchanged, so
    // "100%" stays as it is.
    const size_t close = open == std::wstring::npos ? open : text.find(L'%', open + 1);
    if (close == std::wstring::npos) break;
    out.append(text, at, open - at);
    const char* value = std::getenv(kp::WideToUtf8(text.substr(open + 1, close - open - 1)).c_str());
    // The length test leaves "%%" as written, since there is no name between the signs.
    if (value && close > open + 1) {
      out += kp::Utf8ToWide(value);
    } else {
      out.append(text, open, close - open + 1);
    }
    // Both signs of a pair are used up even when the name is unknown: in "%X%HOME%" with X unset,
    // the second "%" closes X, so HOME is not expanded.
    at = close + 1;
  }
  return out + text.substr(at);
}

// The name of the folder without its extension, as the title shows it.
std::wstring FolderTitleName(std::wstring folder) {
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  // Without a slash, npos + 1 wraps to 0 and the whole text is the name.
  std::wstring name = folder.substr(folder.find_last_of(L'/') + 1);
  const size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// Asks the folder model to list the folder's parent again, so the new icon shows.
void RescanParentFolder(std::wstring folder) {
  if (!folder.empty() && folder.back() == L'/') folder.pop_back();
  const size_t slash = folder.find_last_of(L'/');
  if (slash == std::wstring::npos) return;
  // The slash stays on the path: "/photos/harbour/" rescans "/photos/".
  KdaFolderForceRescanFromPathEx(GetAppMediaContext(), folder.substr(0, slash + 1).c_str(), 0);
}

}  // namespace

// Only the pointer to the list is kept, so the vector must outlive the dialog, while the single
// folder is copied. The title names that single folder even when the list decides what is changed.
CDlgCustomizeFolder::CDlgCustomizeFolder(CWnd* parent, void* /*context*/, const wchar_t* folder,
                                         const std::vector<std::wstring>* folders)
    : CDialog(kTemplate, parent), m_folder(folder ? folder : L""), m_folders(folders) {}

std::vector<std::wstring> CDlgCustomizeFolder::Folders() const {
  if (m_folders && !m_folders->empty()) return *m_folders;
  return {m_folder};
}

BOOL CDlgCustomizeFolder::OnInitDialog() {
  CDialog::OnInitDialog();
  m_browse.SubclassDlgItem(kBrowseId, this);
  m_browse.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  m_source.SubclassDlgItem(kSourceId, this);
  m_source.LoadHistory(kHistoryName);
  CString first;
  if (m_source.GetCount() > 0) m_source.GetLBText(0, first);
  // The cut to MAX_PATH - 1 characters leaves room for the terminator in buffers of MAX_PATH.
  m_iconFile = first.IsEmpty() ? kDefaultIconFile : std::wstring(first.GetString()).substr(0, MAX_PATH - 1);
  m_source.AddToHistory(m_iconFile.c_str(), FALSE);
  FillIconList();
  wchar_t title[MAX_PATH] = {};
  ::GetWindowTextW(m_hWnd, title, MAX_PATH);
  // The template's title is saved before the first update. UpdateTitle builds on this copy, so
  // repeated calls do not pile up folder names.
  m_templateTitle = title;
  UpdateTitle();
  return TRUE;
}

void CDlgCustomizeFolder::UpdateTitle() {
  SetWindowText((m_templateTitle + L" " + FolderTitleName(m_folder)).c_str());
}

// The list lets go of its items and image list before the images are destroyed, so it holds no
// dead handle. The null handle afterwards makes a second call harmless and stops the custom
// drawing in OnNotify.
void CDlgCustomizeFolder::ClearIconList() {
  const HWND list = ::GetDlgItem(m_hWnd, kIconListId);
  ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
  if (m_images) ImageList_Destroy(m_images);
  m_images = nullptr;
}

void CDlgCustomizeFolder::FillIconList() {
  ClearIconList();
  const std::wstring file = ExpandVariables(m_iconFile);
  // Index -1 with no arrays asks only for the number of icons. A file with none leaves the list
  // empty, and SelectedIcon then returns -1.
  const UINT count = ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0);
  if (count == 0) return;
  const HWND list = ::GetDlgItem(m_hWnd, kIconListId);
  m_images = ImageList_Create(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), ILC_COLOR32 | ILC_MASK,
                              static_cast<int>(count), 0);
  std::vector<HICON> icons(count);
  const UINT extracted = ExtractIconExW(file.c_str(), 0, icons.data(), nullptr, count);
  for (UINT i = 0; i < extracted; ++i) {
    ImageList_AddIcon(m_images, icons[i]);
    // The image list keeps its own copy of the picture, so each extracted handle is released here.
    DestroyIcon(icons[i]);
  }
  ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
  // Items are counted from the image list, not from the extraction, so every item has an image
  // behind it.
  for (int i = 0; i < ImageList_GetImageCount(m_images); ++i) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    item.iImage = i;
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // The remembered index may come from a different file. If it lies past the last item, the state
  // message fails and nothing is selected or scrolled to.
  const int remembered = KbaLoadRegIntW(kSettingsKey, kIconIndexValue, 0, INT_MIN, INT_MAX, 0);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  if (::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(remembered), reinterpret_cast<LPARAM>(&state))) {
    ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(remembered), FALSE);
  }
}

// The search starts before the first item and gives -1 when nothing is selected. ApplyIcon passes
// that -1 on as the icon index.
int CDlgCustomizeFolder::SelectedIcon() const {
  return static_cast<int>(
      ::SendDlgItemMessageW(m_hWnd, kIconListId, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CDlgCustomizeFolder::OnSourceChanged() {
  wchar_t text[MAX_PATH] = {};
  // While a selection change is being reported, the edit may still show the old text, so the
  // chosen entry is read from the list. The length test keeps that entry within the buffer;
  // otherwise the window text is taken, cut to fit.
  const int selected = m_source.GetCurSel();
  if (selected >= 0 && m_source.GetLBTextLen(selected) < MAX_PATH) {
    m_source.GetLBText(selected, text);
  } else {
    ::GetWindowTextW(m_source.m_hWnd, text, MAX_PATH);
  }
  NormalizePath(text, MAX_PATH, FALSE, TRUE, FALSE, FALSE);
  // Losing the focus also leads here, so an unchanged path returns early and the list keeps its
  // selection.
  if (::wcscasecmp(text, m_iconFile.c_str()) == 0) return;
  // The path is stored before the message below can appear, so another notification for the same
  // text returns early instead of showing it twice. A missing path also stays set, and OK writes
  // it.
  m_iconFile = text;
  const std::wstring expanded = ExpandVariables(m_iconFile);
  if (FileExists(expanded.c_str())) {
    FillIconList();
    return;
  }
  ClearIconList();
  AppMessageBox(m_hWnd, LoadTextFilled(kMissingFileText, {m_iconFile}).c_str(), MB_OK, nullptr);
}

void CDlgCustomizeFolder::OnBrowse() {
  std::wstring filter = LoadText(kFilterText);
  for (wchar_t& c : filter) {
    if (c == L'|') c = L'\0';
  }
  // This null and the string's own terminator make the double null that ends a filter list.
  filter.push_back(L'\0');
  wchar_t folder[MAX_PATH] = {};
  GetFolderOfPath(ExpandVariables(m_iconFile).c_str(), folder);
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = m_hWnd;
  request.lpstrFilter = filter.c_str();
  request.lpstrFile = file;
  request.nMaxFile = MAX_PATH;
  request.lpstrInitialDir = folder;
  request.Flags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameW(&request)) return;
  m_iconFile = file;
  m_source.AddToHistory(m_iconFile.c_str(), FALSE);
  FillIconList();
  UpdateTitle();
}

void CDlgCustomizeFolder::ApplyIcon(const std::wstring& folder) const {
  // The settings structure takes a writable pointer, hence the local copy. The path is written
  // with its variables unexpanded.
  std::wstring icon = m_iconFile;
  SHFOLDERCUSTOMSETTINGS settings{};
  settings.dwSize = sizeof settings;
  settings.dwMask = FCSM_ICONFILE;
  settings.pszIconFile = icon.data();
  settings.iIconIndex = SelectedIcon();
  SHGetSetFolderCustomSettings(&settings, folder.c_str(), FCS_FORCEWRITE);
  RescanParentFolder(folder);
}

// Naming the icon file in the mask while leaving its pointer null clears the icon, and fields
// outside the mask are left alone.
void CDlgCustomizeFolder::ResetIcon(const std::wstring& folder) const {
  SHFOLDERCUSTOMSETTINGS settings{};
  settings.dwSize = sizeof settings;
  settings.dwMask = FCSM_ICONFILE;
  SHGetSetFolderCustomSettings(&settings, folder.c_str(), FCS_FORCEWRITE);
  RescanParentFolder(folder);
}

void CDlgCustomizeFolder::OnOK() {
  // The icon is applied while the window still exists, because SelectedIcon asks the live list.
  // The history entry must also be added before closing, as OnDestroy saves the history.
  for (const std::wstring& folder : Folders()) ApplyIcon(folder);
  m_source.AddToHistory(m_iconFile.c_str(), FALSE);
  EndDialog(IDOK);
}

void CDlgCustomizeFolder::OnResetIcon() {
  for (const std::wstring& folder : Folders()) ResetIcon(folder);
  // The folders are already changed at this point although the caller receives IDCANCEL.
  EndDialog(IDCANCEL);
}

// Runs however the dialog closes, cancelling included. The history is saved only if the current
// file exists, and the index is read before ClearIconList removes the items.
void CDlgCustomizeFolder::OnDestroy() {
  if (FileExists(ExpandVariables(m_iconFile).c_str())) m_source.SaveHistory();
  KbaSaveRegIntW(kSettingsKey, kIconIndexValue, SelectedIcon(), 0);
  ClearIconList();
}

BOOL CDlgCustomizeFolder::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kSourceId && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS)) {
    OnSourceChanged();
    return TRUE;
  }
  if (id == kBrowseId && code == BN_CLICKED) {
    OnBrowse();
    return TRUE;
  }
  if (id == kResetId && code == BN_CLICKED) {
    OnResetIcon();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The edit is a child of the combo box, so its parent identifies it. Enter is taken here because
// the dialog's own handling would press the default button and close it.
BOOL CDlgCustomizeFolder::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_source.m_hWnd &&
      ::GetParent(msg->hwnd) == m_source.m_hWnd) {
    OnSourceChanged();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CDlgCustomizeFolder::DrawIcon(NMLVCUSTOMDRAW* draw) {
  // Without this answer the list sends no notifications for single items, and the drawing below
  // would not run.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const HWND list = ::GetDlgItem(m_hWnd, kIconListId);
  const int item = static_cast<int>(draw->nmcd.dwItemSpec);
  // The message reads the wanted part of the item from the left member, so LVIR_ICON goes in there
  // and the rectangle comes back in its place.
  RECT rect{LVIR_ICON, 0, 0, 0};
  ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
  if (::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) & LVIS_SELECTED) {
    ::FillRect(draw->nmcd.hdc, &rect, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  int width = 0, height = 0;
  ImageList_GetIconSize(m_images, &width, &height);
  // Centres the icon: one 32 wide in a rectangle from 0 to 48 starts at 8.
  ImageList_Draw(m_images, item, draw->nmcd.hdc, (rect.left + rect.right - width) / 2,
                 (rect.top + rect.bottom - height) / 2, ILD_TRANSPARENT);
  return CDRF_SKIPDEFAULT;
}

BOOL CDlgCustomizeFolder::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->idFrom == static_cast<UINT_PTR>(kIconListId)) {
    if (header->code == NM_DBLCLK) {
      OnOK();
      return TRUE;
    }
    if (header->code == NM_CUSTOMDRAW && m_images) {
      *pResult = DrawIcon(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CDlgCustomizeFolder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the base class, while the child controls still exist to be asked for the
  // selection and history.
  if (message == WM_DESTROY) OnDestroy();
  return CDialog::WindowProc(message, wParam, lParam);
}
