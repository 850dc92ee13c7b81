// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/files/file_access.h"

#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

#include "kba/folder_items.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/com/hresult.h"
#include "platform/shell/recycle_bin.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

// The item status of a file that cannot be reached.
constexpr HRESULT kFileNotAccessible = static_cast<HRESULT>(0xE0000487);

// The text with its insertion ("%1" or "%s") replaced by the value.
std::wstring WithInsertion(UINT id, const wchar_t* marker, const wchar_t* value) {
  std::wstring text = LoadText(id);
  if (const size_t at = text.find(marker); at != std::wstring::npos) text.replace(at, std::wcslen(marker), value);
  return text;
}

void Tell(HWND owner, UINT id, const wchar_t* marker, const wchar_t* value, UINT icon = MB_ICONWARNING) {
  const std::wstring text = marker ? WithInsertion(id, marker, value) : LoadText(id);
  AppMessageBox(owner, text.c_str(), MB_OK | icon, nullptr);
}

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// The folder part of a file path.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  if (slash == std::wstring::npos) return std::wstring();
  return slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
}


// The outcome bits for an answer of the access question.
uint32_t OutcomeOf(int answer) {
  switch (answer) {
    case kAccessAnswerSkip: return kAccessSkip;
    case kAccessAnswerClosed: return kAccessSkipRest;
    case kAccessAnswerRetry: return kAccessRetried;
    default: return kAccessAbort;
  }
}

// The access question as the dialog over the owner asks it.
FileAccessQuestion DialogOver(HWND owner) {
  return [owner](const wchar_t* path) { return AskFileAccessError(owner, path); };
}

// Reads the item's file, asking `ask` on access errors until it stops retrying.
BOOL AccessAsking(const FileAccessQuestion& ask, IKdaItem* item, uint32_t* state) {
  *state &= ~kAccessOutcomeMask;
  HRESULT result = item->RefreshInfo();
  while (FAILED(result)) {
    if (result != E_ACCESSDENIED && result != kFileNotAccessible) {
      *state = (*state & ~kAccessOutcomeMask) | kAccessAbort;
      break;
    }
    wchar_t path[MAX_PATH] = {};
    if (FAILED(item->GetFilePath(path, MAX_PATH))) path[0] = 0;
    const uint32_t outcome = OutcomeOf(ask(path));
    *state = (*state & ~kAccessOutcomeMask) | outcome;
    if (outcome != kAccessRetried) break;
    result = item->RefreshInfo();
  }
  return (*state & kAccessOutcomeMask) == 0;
}

// Keeps the items that can be read, the others released; abort releases every item.
void FilterAsking(const FileAccessQuestion& ask, IKdaItem** items, int* count) {
  uint32_t state = kListAccess;
  bool skipRest = false;
  int kept = 0;
  for (int i = 0; i < *count; ++i) {
    IKdaItem* item = items[i];
    if (!item) continue;
    if (!skipRest) {
      AccessAsking(ask, item, &state);
      const uint32_t outcome = state & kAccessOutcomeMask;
      if (outcome == kAccessAbort) {
        for (int j = 0; j < kept; ++j) items[j]->Release();
        for (int j = i; j < *count; ++j) {
          if (items[j]) items[j]->Release();
        }
        *count = 0;
        return;
      }
      skipRest = outcome == kAccessSkipRest;
      if (outcome == 0 || outcome == kAccessRetried) {
        items[kept++] = item;
        continue;
      }
    }
    item->Release();
  }
  *count = kept;
}

}  // namespace

BOOL IsRecycleBinAvailable(const wchar_t* rootPath) {
  return rootPath && *rootPath && kp::shell::HasTrash(rootPath);
}

BOOL CheckCanWriteFile(const wchar_t* path, HWND owner, BOOL deleteFirst) {
  BOOL absolute = FALSE, endsWithName = FALSE;
  const size_t length = path ? std::wcslen(path) : 0;
  const BOOL valid = length && path[length - 1] != L'/' && path[length - 1] != L'.' &&
                     IsValidPath(path, &absolute, &endsWithName) && absolute && endsWithName;
  if (!owner) return valid;
  if (!valid) {
    Tell(owner, kInvalidFileNameText, nullptr, nullptr);
    return FALSE;
  }
  const std::wstring folder = FolderOf(path);
  if (!Exists(folder.c_str()) && !CreateFolderPath(folder.c_str(), FALSE, FALSE)) {
    Tell(owner, kFolderNotCreatedText, L"%1", folder.c_str());
    return FALSE;
  }
  if (deleteFirst) DeleteFileW(path);
  if (Exists(path)) {
    const std::wstring question = WithInsertion(kReplaceFileQuestion, L"%s", path);
    if (AppMessageBox(owner, question.c_str(), MB_YESNO | MB_ICONWARNING, nullptr) != IDYES) return FALSE;
    DeleteFileW(path);
    if (Exists(path)) {
      Tell(owner, kFileNotWritableText, L"%1", path);
      return FALSE;
    }
    return TRUE;
  }
  std::FILE* file = std::fopen(kp::WideToUtf8(path).c_str(), "wb");
  if (!file) {
    Tell(owner, kFileNotWritableText, L"%1", path);
    return FALSE;
  }
  std::fclose(file);
  DeleteFileW(path);
  return TRUE;
}

BOOL CheckFolderWritable(const wchar_t* folder, HWND owner) {
  if (folder && IsFolderWritable(folder)) return TRUE;
  Tell(owner, kFolderNotWritableText, L"%1", folder ? folder : L"", MB_ICONERROR);
  return FALSE;
}

BOOL EnsureWritableFolder(const wchar_t* folder, HWND owner) {
  if (folder && CreateFolderPath(folder, FALSE, FALSE)) return CheckFolderWritable(folder, owner);
  Tell(owner, kFolderNotWritableText, L"%1", folder ? folder : L"", MB_ICONERROR);
  return FALSE;
}

int AskFileAccessError(HWND owner, const wchar_t* fileName) {
  const std::wstring body = WithInsertion(kAccessErrorBody, L"%s", fileName ? fileName : L"");
  // The warning dialog's heading and body over Abort, Retry and Ignore, each of which ends it
  // with its own id.
  CWarningDlg dialog(CWnd::FromHandle(owner), LoadText(kAccessErrorHeading).c_str(), body.c_str(), L"HideFOERRWarning",
                     CWarningDlg::kNotice, CWarningDlg::kChoicesTemplate);
  switch (dialog.DoModal()) {
    case IDABORT: return kAccessAnswerAbort;
    case IDRETRY: return kAccessAnswerRetry;
    case IDIGNORE: return kAccessAnswerSkip;
    default: return kAccessAnswerClosed;
  }
}

BOOL TryItemAccess(HWND owner, IKdaItem* item, uint32_t* state) {
  return AccessAsking(DialogOver(owner), item, state);
}

BOOL TryItemAccessOnce(HWND owner, IKdaItem* item) {
  uint32_t state = kSingleAccess;
  return TryItemAccess(owner, item, &state);
}

BOOL PrepareItemForWrite(HWND owner, IKdaItem* item, uint32_t* state) {
  uint32_t outcome = kSingleAccess;
  AccessAsking(DialogOver(owner), item, &outcome);
  outcome &= kAccessOutcomeMask;
  if (state) *state = outcome;
  return outcome == 0 || outcome == kAccessRetried;
}

void FilterAccessibleItems(HWND owner, IKdaItem** items, int* count) {
  FilterAsking(DialogOver(owner), items, count);
}

void FilterAccessibleItemList(HWND owner, std::vector<kp::ComPtr<IKdaItem>>& items) {
  FilterAccessibleItemList(DialogOver(owner), items);
}

void FilterAccessibleItemList(const FileAccessQuestion& ask, std::vector<kp::ComPtr<IKdaItem>>& items) {
  std::vector<IKdaItem*> plain;
  try {
    plain.reserve(items.size());
  } catch (const std::bad_alloc&) {
    items.clear();
    return;
  }
  for (const auto& item : items) {
    plain.push_back(item.Get());
    if (item) item->AddRef();
  }
  int count = static_cast<int>(plain.size());
  FilterAsking(ask, plain.data(), &count);
  items.clear();
  for (int i = 0; i < count; ++i) items.emplace_back().Attach(plain[static_cast<size_t>(i)]);
}
