// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/module_start.h"

#include <iterator>

#include "platform/ui/clipboard.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "vexport/model/palette.h"
#include "vexport/plugins/module_controls.h"
#include "vexport/view/page_drawing.h"

namespace vexport {

// A load hook fills one process-wide record that the accessors read, and an unload hook releases
// the controls and the palettes. The name table drives registration: the position of a name
// decides which field receives its number, so names and fields must keep the same order. Two text
// conversions stand beside this and share no state with it.
const wchar_t* const kModuleClipboardFormatNames[15] = {
    L"KelvoText",  L"Rich Text Format",  L"KelvoMetafile", L"OrvaneSymbol",       L"OrvaneTable",
    L"OrvaneColor", L"Csv",              L"Embed Source",  L"Embedded Object",    L"Link Source",
    L"Custom Link Source", L"Object Descriptor", L"Link Source Descriptor", L"OwnerLink", L"FileName",
};

namespace {

struct ModuleGlobals {
  DWORD loading_thread = 0;
  bool old_consumer_system = false;
  ModuleClipboardFormats formats = {};
};
ModuleGlobals g_module;

// Runs when the pack is loaded: it records the loading thread, builds the standard palette,
// registers the formats and hands the page rendering to the document face.
__attribute__((constructor)) void StartModule() {
  g_module = {};
  g_module.loading_thread = GetCurrentThreadId();
  InstallPalettes();
  // The pointer walks the structure as a flat run of fifteen UINTs: name 0 goes to text, name 1 to
  // rich_text, names 2 to 14 to table. The assertion below stops the build if the sizes part.
  UINT* format = &g_module.formats.text;
  static_assert(sizeof(ModuleClipboardFormats) == sizeof(UINT) * std::size(kModuleClipboardFormatNames));
  for (const wchar_t* name : kModuleClipboardFormatNames) *format++ = RegisterClipboardFormatW(name);
  view::InstallPageDrawing();
}

// Runs when the pack is unloaded.
__attribute__((destructor)) void StopModule() {
  ReleaseModuleControls();
  UninstallPalettes();
}

}  // namespace

const ModuleClipboardFormats& ClipboardFormats() { return g_module.formats; }
DWORD LoadingThread() { return g_module.loading_thread; }
bool IsOldConsumerSystem() { return g_module.old_consumer_system; }

int WideFromAnsi(const char* text, wchar_t* buffer, int capacity, UINT code_page, DWORD flags) {
  const int written = MultiByteToWideChar(code_page, flags, text, -1, buffer, capacity);
  // A text that does not fit still ends here: with capacity 4 and "abcd", index 3 becomes the
  // terminator and the returned count is 0.
  if (buffer && capacity > 0) buffer[capacity - 1] = L'\0';
  return written;
}

int AnsiFromWide(const wchar_t* text, char* buffer, int capacity, UINT code_page, DWORD flags,
                 const char* default_char, BOOL* default_used) {
  const int written = WideCharToMultiByte(code_page, flags, text, -1, buffer, capacity, default_char, default_used);
  // Capacity 0 skips this, so a call that only asks for the needed size writes nothing.
  if (buffer && capacity > 0) buffer[capacity - 1] = '\0';
  return written;
}

}  // namespace vexport
