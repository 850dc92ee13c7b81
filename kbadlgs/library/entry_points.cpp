// SPDX-License-Identifier: GPL-3.0-or-later
// The library's own entry points. The theme and the media context do not need the library
// object; the others run inside the library's state.
#include "kbadlgs/library.h"
#include "kbadlgs/library/library_object.h"
#include "klu/controls/theme/theme_manager.h"

namespace {

tagKdaContext* g_media_context = nullptr;

}  // namespace

void KbaDlgsSetCallBack(KbaDlgsMessageCallback callback) {
  CKbaDlgsEntry entry;
  entry.App().SetCallback(callback);
}

void KbaDlgsSetAppName(const wchar_t* name) {
  if (!name) return;
  CKbaDlgsEntry entry;
  entry.App().SetAppName(name);
}

// The library's windows on its own resources; then the caller's callback, which is the
// caller's code (its windows and commands) and so runs on the caller's resources.
BOOL KbaDlgsFilterDllMsg(MSG* msg) {
  KbaDlgsMessageCallback callback = nullptr;
  {
    CKbaDlgsEntry entry;
    if (entry.App().PreTranslateMessage(msg)) return TRUE;
    callback = entry.App().Callback();
  }
  return callback ? callback(msg) : FALSE;
}

int KBADlgsInitTheme(int scheme, int toolbarBackground) {
  // Icons at their own saturation (100) and contrast (0).
  return theThemeManager.Initialize(scheme, toolbarBackground, 100, 0);
}

void KBADlgsSetColorTheme(int scheme, int toolbarBackground) {
  theThemeManager.SetScheme(scheme);
  theThemeManager.SetToolBarBackground(toolbarBackground);
}

int KBADlgsDestroyTheme() {
  theThemeManager.Release();
  return 0;
}

void OsdSetKdaContext(tagKdaContext* context) { g_media_context = context; }

tagKdaContext* OsdGetKdaContext() { return g_media_context; }
