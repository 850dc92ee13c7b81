// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/open_file_dialog_bridge.h"

#include "kba/engine_services.h"
#include "platform/ui/dialog.h"
#include "platform/win/module.h"

namespace {

// "The dialogs library cannot be loaded."
constexpr uint16_t kNoDialogsLibraryText = 2293;

using OpenDialogFunction = int (*)(UINT, const wchar_t*, HWND, const wchar_t*, wchar_t*, int);

}  // namespace

// The two unnamed parameters are accepted and not passed on. A missing library or entry point is
// reported in a message box and answered as IDCANCEL, so the caller handles it like a dialog the
// user closed.
int OpenFileDialogBridge(UINT flags, const wchar_t* key, HWND owner, intptr_t, intptr_t, const wchar_t* filter,
                         wchar_t* buffer) {
  HMODULE library = LoadLibraryA("KBADLGS.DLL");
  auto dialog = library ? reinterpret_cast<OpenDialogFunction>(GetProcAddress(library, "OsdDoOpenDialogW")) : nullptr;
  if (!dialog) {
    if (library) FreeLibrary(library);
    KvdMessageBox(nullptr, kNoDialogsLibraryText, MB_ICONEXCLAMATION, 0);
    return IDCANCEL;
  }
  const int answer = dialog(flags, key, owner, filter, buffer, kOpenFileDialogBufferLength);
  // Must follow the call, because `dialog` points into the library's code.
  FreeLibrary(library);
  return answer;
}
