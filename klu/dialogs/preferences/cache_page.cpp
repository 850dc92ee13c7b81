// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/cache_page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kba/catalog.h"
#include "klu/browser/catalogue/index_folders_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/button.h"
#include "platform/ui/list_view.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/files.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

using namespace setup_controls;

// Edits the cache settings and runs a few cache commands directly from the page. The controls hold
// the pending state: FromControls gathers it, the folder buttons alter only the text field and
// list rows, and Store writes what differs from the start. Clearing the cache and the index
// folders dialog do not wait for Store. The information line describes the options record, not the
// pending edits, so it is refreshed after those commands and, by a posted message, after a store.
constexpr UINT kAddBitmap = 4032, kRemoveBitmap = 4037;
constexpr UINT kCacheFolderTitle = 30571, kAddFolderTitle = 31154, kNeutralText = 30653, kInfoText = 30147;
// FromRecord ticks the box for exactly this format. Any other format shows as unticked and stays
// in the record until the box is changed.
constexpr int kHighQualityFormat = 90;
// Row i is attached to m_buttons[i], so a new row also needs a larger array in the class.
constexpr struct {
  int id;
  UINT bitmap;
} kButtons[] = {{CSetupCachePage::kBrowseId, kBrowseBitmap},
                {CSetupCachePage::kAddExcludedId, kAddBitmap},
                {CSetupCachePage::kAddIncludedId, kAddBitmap},
                {CSetupCachePage::kRemoveExcludedId, kRemoveBitmap},
                {CSetupCachePage::kRemoveIncludedId, kRemoveBitmap}};
// Every control but the tokenizer's follows the enabled box.
constexpr int kCacheControls[] = {CSetupCachePage::kFolderId,         CSetupCachePage::kBrowseId,
                                  CSetupCachePage::kSizeId,           CSetupCachePage::kFormatId,
                                  CSetupCachePage::kExcludedId,       CSetupCachePage::kIncludedId,
                                  CSetupCachePage::kAddExcludedId,    CSetupCachePage::kAddIncludedId,
                                  CSetupCachePage::kRemoveExcludedId, CSetupCachePage::kRemoveIncludedId,
                                  CSetupCachePage::kClearId,          CSetupCachePage::kIndexFoldersId};

std::wstring DefaultFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetDefaultCacheFolder(folder, MAX_PATH);
  return folder;
}

// The list control is the only place where edited folders are kept, so its rows are read back
// whenever they are needed. A row longer than 259 characters comes back cut, as the buffer holds
// MAX_PATH with its terminator.
std::vector<std::wstring> ListRows(HWND page, int id) {
  const HWND list = ::GetDlgItem(page, id);
  std::vector<std::wstring> rows;
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[MAX_PATH] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    ::SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    rows.emplace_back(text);
  }
  return rows;
}

void ShowRows(HWND page, int id, const std::vector<std::wstring>& rows) {
  const HWND list = ::GetDlgItem(page, id);
  ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (const std::wstring& row : rows) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // The current count is the index after the last row, so the rows keep the order of the vector.
    item.iItem = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // The structure wants a non-const pointer because it also serves for reading; inserting does
    // not write through it.
    item.pszText = const_cast<wchar_t*>(row.c_str());
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// A folder the cache can live in: it exists and can be written.
bool UsableFolder(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace

void CSetupCachePage::AddFolder(std::vector<std::wstring>& list, const std::wstring& folder) {
  // The first spelling wins: adding "d:/photos" to a list with "D:/Photos" leaves the list as it
  // is.
  if (std::none_of(list.begin(), list.end(), [&](const std::wstring& row) { return SameText(row, folder); })) {
    list.push_back(folder);
  }
}

void CSetupCachePage::PrepareControls() {
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    AttachPictureButton(m_buttons[i], this, kButtons[i].id, kButtons[i].bitmap);
  }
  for (const int id : {kExcludedId, kIncludedId}) {
    const HWND list = ::GetDlgItem(m_hWnd, id);
    RECT client{};
    ::GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Leaves the width of a vertical scroll bar free, so the column still fits beside it once the
    // rows overflow.
    column.cx = client.right - ::GetSystemMetrics(SM_CXVSCROLL);
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  }
  // One entry is added for every index, even for a null name, because FromRecord and Store use the
  // combo's position as the tokenizer's index. Skipping an entry would shift all later ones.
  for (int i = 0; i < KluGetTokenizerCount(); ++i) {
    const char* name = KluGetTokenizerFromIndex(i);
    AddComboText(m_hWnd, kTokenizerId,
                 KluGetLCIDFromTokenizer(name) == 0 ? LoadText(kNeutralText) : kp::Utf8ToWide(name ? name : ""));
  }
  AttachSpinField(m_size, this, kSizeId, 1000, 250000, 1000, L"%6.0f");
}

CacheValues CSetupCachePage::FromRecord() {
  const CKluCoordinator& options = Options();
  CacheValues values;
  values.enabled = options.GetCacheEnabled() != 0;
  values.folder = options.GetCachePathEx();
  values.size = options.GetCacheSize(FALSE);
  values.highQuality = options.GetCacheFormat() == kHighQualityFormat;
  values.excluded = options.GetIndexExclusionList();
  values.included = options.GetIndexInclusionList();
  for (int i = 0; i < KluGetTokenizerCount(); ++i) {
    const char* name = KluGetTokenizerFromIndex(i);
    // Without a match the value stays -1, which stands for no tokenizer chosen and keeps Store
    // from writing one.
    if (name != nullptr && options.GetCacheTokenizer() == name) values.tokenizer = i;
  }
  return values;
}

CacheValues CSetupCachePage::FromControls() {
  CacheValues values;
  values.enabled = Checked(m_hWnd, kEnabledId);
  values.folder = Text(m_hWnd, kFolderId);
  // Applies the spin field's limits again to whatever the field returns: 500 becomes 1000 and
  // 300000 becomes 250000.
  values.size = std::clamp(static_cast<int>(std::lround(m_size.GetValue())), 1000, 250000);
  values.highQuality = Checked(m_hWnd, kFormatId);
  values.excluded = ListRows(m_hWnd, kExcludedId);
  values.included = ListRows(m_hWnd, kIncludedId);
  values.tokenizer = ComboIndex(m_hWnd, kTokenizerId);
  return values;
}

void CSetupCachePage::Show(const CacheValues& values) {
  Check(m_hWnd, kEnabledId, values.enabled);
  SetText(m_hWnd, kFolderId, values.folder);
  m_size.SetValue(static_cast<float>(values.size));
  Check(m_hWnd, kFormatId, values.highQuality);
  ShowRows(m_hWnd, kExcludedId, values.excluded);
  ShowRows(m_hWnd, kIncludedId, values.included);
  SetComboIndex(m_hWnd, kTokenizerId, values.tokenizer);
  // Has to follow the enabled box set above, since it reads that box to decide which controls are
  // usable.
  EnableControls();
  ShowInfo();
}

// The folder lists and the tokenizer keep what the page shows.
CacheValues CSetupCachePage::Defaults() {
  CacheValues values = FromControls();
  values.enabled = true;
  values.folder = DefaultFolder();
  values.size = 50000;
  values.highQuality = false;
  return values;
}

// Differs from operator== in the folder only, where case is ignored: "D:/Cache/" and "d:/cache/"
// are no change. The folder lists must match exactly, order included. Store tests each value the
// same way, so both agree on what has changed.
bool CSetupCachePage::Same(const CacheValues& a, const CacheValues& b) {
  return a.enabled == b.enabled && SameText(a.folder, b.folder) && a.size == b.size &&
         a.highQuality == b.highQuality && a.excluded == b.excluded && a.included == b.included &&
         a.tokenizer == b.tokenizer;
}

void CSetupCachePage::Store(const CacheValues& now, const CacheValues& start) {
  CKluCoordinator& options = Options();
  if (now.enabled != start.enabled) options.SetCacheEnabled(now.enabled);
  if (!SameText(now.folder, start.folder)) options.SetCachePathEx(now.folder.c_str());
  if (now.size != start.size) options.SetCacheSize(now.size);
  if (now.highQuality != start.highQuality) {
    // The setter takes format and compression together, so the current compression is passed back
    // to keep it.
    options.SetCacheFormat(now.highQuality ? kHighQualityFormat : 0, options.GetCacheCompression());
  }
  if (now.excluded != start.excluded) options.SetIndexExclusionList(now.excluded);
  if (now.included != start.included) options.SetIndexInclusionList(now.included);
  // An index of -1 names no tokenizer and must not reach the lookup.
  if (now.tokenizer != start.tokenizer && now.tokenizer >= 0) {
    options.SetCacheTokenizer(KluGetTokenizerFromIndex(now.tokenizer));
  }
  PostMessage(kRefreshInfoMessage);
}

void CSetupCachePage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kEnabledId: EnableControls(); break;
    case kBrowseId: BrowseCacheFolder(); break;
    case kAddExcludedId: AddListFolder(kExcludedId); break;
    case kAddIncludedId: AddListFolder(kIncludedId); break;
    case kRemoveExcludedId: RemoveSelected(kExcludedId); break;
    case kRemoveIncludedId: RemoveSelected(kIncludedId); break;
    case kClearId: {
      // Lives until the end of this block, so the wait cursor covers both the reset and the
      // refresh of the information line.
      WaitCursor wait;
      Options().ResetCache();
      ShowInfo();
      break;
    }
    case kIndexFoldersId: {
      CCatalogueIndexFoldersDlg folders(this, nullptr);
      folders.DoModal();
      // Refreshed however the dialog was closed; its result is not consulted.
      ShowInfo();
      break;
    }
    default: break;
  }
}

LRESULT CSetupCachePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRefreshInfoMessage) {
    ShowInfo();
    return 0;
  }
  return CSetupValuesPage::WindowProc(message, wParam, lParam);
}

void CSetupCachePage::ShowInfo() {
  const CKluCoordinator& options = Options();
  // A cache that is not open has no counts to show, so the line gets a dash.
  if (!options.IsCacheOpen()) {
    SetText(m_hWnd, kInfoId, L"-");
    return;
  }
  wchar_t megabytes[32] = {};
  // One decimal is kept: 12.34 megabytes appear as 12.3.
  swprintf(megabytes, 32, L"%.1f", options.GetCacheFolderMegabytes());
  SetText(m_hWnd, kInfoId, LoadTextFilled(kInfoText, {std::to_wstring(options.GetCacheEntryCount()), megabytes}));
}

void CSetupCachePage::EnableControls() {
  const BOOL on = Checked(m_hWnd, kEnabledId) ? TRUE : FALSE;
  // The enabled box itself is not in the list, otherwise clearing it would leave no way to tick it
  // again.
  for (const int id : kCacheControls) EnableDlgItem(m_hWnd, id, on);
}

// The picker opens again on a folder that is missing or read-only, until one is taken or the
// user cancels.
void CSetupCachePage::BrowseCacheFolder() {
  wchar_t path[MAX_PATH] = {};
  // wstring::copy writes no terminator; the zeroed buffer and the limit of MAX_PATH - 1 provide
  // it.
  Text(m_hWnd, kFolderId).copy(path, MAX_PATH - 1);
  // The buffer is both the starting folder and the answer, so after a refused choice the picker is
  // given that choice again. The test for an empty path also keeps back() below from being called
  // on an empty string.
  while (BrowseForFolder(m_hWnd, kCacheFolderTitle, path) && path[0] != 0) {
    std::wstring folder = path;
    // Gives the folder a closing slash before it is tested and shown: "D:/Cache" becomes
    // "D:/Cache/".
    if (folder.back() != L'/') folder += L'/';
    if (UsableFolder(folder)) {
      SetText(m_hWnd, kFolderId, folder);
      return;
    }
  }
}

void CSetupCachePage::AddListFolder(int listId) {
  wchar_t path[MAX_PATH] = {};
  if (!BrowseForFolder(m_hWnd, kAddFolderTitle, path) || path[0] == 0) return;
  // Goes through a vector so that AddFolder can reject duplicates. ShowRows then rebuilds the
  // list, which also drops any selection.
  std::vector<std::wstring> rows = ListRows(m_hWnd, listId);
  AddFolder(rows, path);
  ShowRows(m_hWnd, listId, rows);
}

void CSetupCachePage::RemoveSelected(int listId) {
  const HWND list = ::GetDlgItem(m_hWnd, listId);
  // Runs from the last row up because a deletion moves the later rows down by one. Counting
  // upwards with rows 1 and 2 selected, deleting row 1 would turn row 2 into row 1, and the loop
  // would pass it by.
  for (int i = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) - 1; i >= 0; --i) {
    if (::SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED) {
      ::SendMessageW(list, LVM_DELETEITEM, i, 0);
    }
  }
}
