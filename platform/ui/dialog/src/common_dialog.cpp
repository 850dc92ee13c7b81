// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/src/common_dialog.h"

#include <vector>

#include "platform/ui/color_dialog.h"
#include "platform/ui/controls/src/control_classes.h"

namespace kp::ui {

thread_local DWORD last_error = 0;

BOOL RunCommonDialog(const std::function<INT_PTR()>& run) {
  try {
    if (!RegisterStandardControlClasses()) {
      last_error = CDERR_INITIALIZATION;
      return FALSE;
    }
    const INT_PTR result = run();
    if (result == -1) last_error = CDERR_INITIALIZATION;
    return result == IDOK ? TRUE : FALSE;
  } catch (...) {
    last_error = CDERR_INITIALIZATION;
    return FALSE;
  }
}

void AddItem(DialogSpec& spec, const wchar_t* class_name, const wchar_t* text, int id, DWORD style, SHORT x, SHORT y,
             SHORT cx, SHORT cy) {
  spec.items.push_back(DialogItem(class_name, text, static_cast<DWORD>(id), style, x, y, cx, cy));
}

INT_PTR DialogFromSpec(const DialogSpec& spec, HWND owner, DLGPROC proc, void* state) {
  const std::vector<std::byte> bytes = DialogTemplateBytes(spec);
  return DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner, proc,
                                 reinterpret_cast<LPARAM>(state));
}

}  // namespace kp::ui

extern "C" DWORD CommDlgExtendedError() { return kp::ui::last_error; }
