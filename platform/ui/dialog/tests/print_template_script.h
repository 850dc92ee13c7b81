// SPDX-License-Identifier: GPL-3.0-or-later
// A resource script with an application's print template 3082: the standard controls of the
// print dialog under their ids beside the application's own label (20691) and preview (20692).
#pragma once

namespace print_test {

inline constexpr char kPrintTemplateScript[] = R"(
#define WS_POPUP 0x80000000
#define WS_CAPTION 0x00C00000
#define DS_SETFONT 0x40
#define CBS_DROPDOWNLIST 3
3082 DIALOGEX 0, 0, 300, 120
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Print photo"
FONT 8, "MS Shell Dlg"
BEGIN
  COMBOBOX 1139, 7, 7, 150, 100, CBS_DROPDOWNLIST
  PUSHBUTTON "Properties", 1025, 160, 7, 50, 14
  EDITTEXT 1154, 7, 26, 30, 12
  AUTOCHECKBOX "Collate", 1041, 7, 44, 80, 10
  AUTOCHECKBOX "Print to file", 1040, 7, 58, 80, 10
  LTEXT "", 20691, 120, 10, 170, 10
  LTEXT "Preview", 20692, 120, 30, 170, 60
  DEFPUSHBUTTON "OK", 1, 186, 100, 50, 14
  PUSHBUTTON "Cancel", 2, 240, 100, 50, 14
END
)";

}  // namespace print_test
