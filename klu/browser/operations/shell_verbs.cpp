// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/shell_verbs.h"

#include <iterator>

#include "platform/shell/shell_execute.h"
#include "platform/ui/styles.h"
#include "platform/win/errors.h"

namespace {

// Maps verb indexes to shell verb texts and runs the few that the desktop's opener supports. The
// position in this table is the ItemVerb value, so both must keep the same order; index 0 is null,
// which asks ShellExecuteW for the default action. ExecuteItemVerb filters in steps before it
// launches anything.
constexpr const wchar_t* kVerbs[] = {nullptr, L"properties", L"open",  L"opennew", L"openas",  L"edit",
                                     L"play",  L"print",      L"preview", L"find", L"printto", L"runas"};
constexpr int kVerbCount = static_cast<int>(std::size(kVerbs));

// The verbs the desktop's opener carries out.
bool HasOpener(int verb) { return verb == kItemVerbDefault || verb == kItemVerbOpen; }

// ShellExecuteW reports success as a value above 32; smaller values are error codes.
bool Opened(HINSTANCE result) { return reinterpret_cast<intptr_t>(result) > 32; }

}  // namespace

const wchar_t* ItemVerbText(int verb) { return verb >= 0 && verb < kVerbCount ? kVerbs[verb] : nullptr; }

HRESULT ExecuteItemVerb(HWND owner, IKdaItem* item, int verb, BOOL checkOnly, void* notify) {
  if (!item) return E_INVALIDARG;
  wchar_t path[MAX_PATH] = {};
  if (FAILED(item->GetFilePath(path, MAX_PATH)) || !path[0]) return 1;
  if (verb == kItemVerbOpenAs) {
    int32_t kind = 0;
    if (FAILED(item->GetKind(&kind)) || kind != KDA_KIND_FILE) return 1;
  }
  // This follows the path test, so index 12 gives 0 for an item with a file but 1 for one without.
  if (verb < 0 || verb >= kVerbCount) return 0;
  if (!HasOpener(verb)) return 1;
  if (checkOnly) return 0;
  if (const HRESULT valid = item->CheckValid(reinterpret_cast<uintptr_t>(notify)); FAILED(valid)) return valid;
  HINSTANCE result = ShellExecuteW(owner, kVerbs[verb], path, nullptr, nullptr, SW_SHOW);
  // A file type with no "open" association gets one second try with the default verb.
  if (!Opened(result) && reinterpret_cast<intptr_t>(result) == SE_ERR_NOASSOC && verb == kItemVerbOpen) {
    result = ShellExecuteW(owner, nullptr, path, nullptr, nullptr, SW_SHOW);
  }
  return Opened(result) ? S_OK : E_FAIL;
}

HRESULT ShowShellContextMenu(HWND, const wchar_t*, const wchar_t* const*, int, POINT) { return E_NOTIMPL; }
