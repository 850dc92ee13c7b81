// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/dialogs_library.h"

#include "kba/kim_settings.h"
#include "kba/runtime.h"
#include "platform/win/module.h"

namespace {

HMODULE g_dialogs_library = nullptr;

using InitThemeFunction = int (*)(int32_t, int32_t);
using DestroyThemeFunction = void (*)();
using GetInterfaceFunction = int (*)(tagKbaDlgsInterface*);
using SetCallbackFunction = void (*)(void*);

template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

}  // namespace

HMODULE KbaGetDlgsLibrary() {
  if (g_dialogs_library) return g_dialogs_library;
  g_dialogs_library = LoadLibraryA("KBADLGS.DLL");
  if (!g_dialogs_library) return nullptr;
  // The library's default theme settings.
  if (auto init_theme = Export<InitThemeFunction>(g_dialogs_library, "KBADlgsInitTheme")) init_theme(-1, -1);
  return g_dialogs_library;
}

void KbaFreeDlgsLibrary() {
  if (g_dialogs_library) {
    if (auto destroy_theme = Export<DestroyThemeFunction>(g_dialogs_library, "KBADlgsDestroyTheme"))
      destroy_theme();
    FreeLibrary(g_dialogs_library);
  }
  g_dialogs_library = nullptr;
}

void KbaResetDlgsLibrary() { g_dialogs_library = nullptr; }

bool KbaGetDlgsInterface(HMODULE library, tagKbaDlgsInterface& record) {
  auto get_interface = library ? Export<GetInterfaceFunction>(library, "KbaDlgsGetInterface") : nullptr;
  if (!get_interface) return false;
  record = {};
  record.size = sizeof record;
  record.request_fill = 1;
  return get_interface(&record) != 0;
}

int KbaHandMessageCallbackToDlgs(HMODULE library) {
  tagKbaDlgsInterface record;
  if (!KbaGetDlgsInterface(library, record) || !record.image_properties_dialog || !record.set_callback) return 0;
  reinterpret_cast<SetCallbackFunction>(record.set_callback)(reinterpret_cast<void*>(KimGetMessageCallback()));
  return 1;
}

int KbaLoadKbaDlgs() {
  HMODULE library = KbaGetDlgsLibrary();
  return library ? KbaHandMessageCallbackToDlgs(library) : 0;
}
