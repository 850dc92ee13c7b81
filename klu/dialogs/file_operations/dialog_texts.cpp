// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/dialog_texts.h"

#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

// Uses the control's current text as the format, at most 511 characters, so a second call finds
// the filled text and no longer the template's placeholder.
void FillItemText(HWND dialog, int id, const std::wstring& value) {
  wchar_t format[512] = {};
  ::GetDlgItemTextW(dialog, id, format, 512);
  ::SetDlgItemTextW(dialog, id, TextFilled(format, {value}).c_str());
}
