// SPDX-License-Identifier: GPL-3.0-or-later
// The printer's properties dialog: its papers, the paper's turn and, for a colour printer,
// colour or black and white.
#include "platform/ui/dialog/src/printer_properties.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/print/src/destinations.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/common_dialog.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

// Lives on the stack of ShowPrinterProperties, which passes its address as the dialog's creation
// parameter. The dialog edits this copy of the settings, so Cancel needs no undo.
struct PropertiesState {
  const kp::print::Destination* printer = nullptr;
  DEVMODEW devmode{};
};

// Coordinates are dialog units. The order of items matters: a label's mnemonic goes to the control
// after it, and WS_GROUP on Portrait and then on the colour box bounds the pair of radio buttons.
DialogSpec PropertiesTemplate(const kp::print::Destination& printer) {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  spec.title = kp::Utf8ToWide(printer.name) + L" Properties";
  spec.cx = 220;
  spec.cy = 118;
  AddItem(spec, L"Static", L"&Paper:", -1, SS_LEFT, 7, 9, 40, 9);
  AddItem(spec, L"ComboBox", L"", kPrintPaperComboId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 50, 7, 163, 120);
  AddItem(spec, L"Button", L"Orientation", -1, BS_GROUPBOX, 7, 26, 206, 38);
  AddItem(spec, L"Button", L"Po&rtrait", kPrintPortraitId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 38, 80, 10);
  AddItem(spec, L"Button", L"L&andscape", kPrintLandscapeId, BS_AUTORADIOBUTTON, 14, 50, 80, 10);
  AddItem(spec, L"Static", L"&Colour:", -1, SS_LEFT, 7, 74, 40, 9);
  AddItem(spec, L"ComboBox", L"", kPrintColorComboId, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 50, 72, 163, 60);
  AddItem(spec, L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 110, 97, 50, 14);
  AddItem(spec, L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 163, 97, 50, 14);
  return spec;
}

// The paper box has no sorting style, so row i is printer.media[i]. OnOk depends on this when it
// turns the chosen row back into a paper code.
void OnInit(HWND dialog, const PropertiesState& state) {
  const kp::print::Destination& printer = *state.printer;
  for (size_t i = 0; i < printer.media.size(); ++i) {
    const std::wstring name = kp::Utf8ToWide(kp::print::PaperDisplayName(printer.media[i]));
    SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // When no paper matches, the box stays without a selection, and OnOk then sends no paper size.
    if (kp::print::PaperCode(printer, i) == state.devmode.dmPaperSize) {
      SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_SETCURSEL, i, 0);
    }
  }
  CheckRadioButton(dialog, kPrintPortraitId, kPrintLandscapeId,
                   state.devmode.dmOrientation == DMORIENT_LANDSCAPE ? kPrintLandscapeId : kPrintPortraitId);
  SendDlgItemMessageW(dialog, kPrintColorComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Black and white"));
  if (printer.color) {
    SendDlgItemMessageW(dialog, kPrintColorComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Colour"));
  }
  // Row 0 is black and white, row 1 colour. For a colour printer, a dmColor other than
  // DMCOLOR_MONOCHROME, even 0, selects row 1; other printers have just row 0, in a disabled box.
  const bool color = printer.color && state.devmode.dmColor != DMCOLOR_MONOCHROME;
  SendDlgItemMessageW(dialog, kPrintColorComboId, CB_SETCURSEL, color ? 1 : 0, 0);
  EnableWindow(GetDlgItem(dialog, kPrintColorComboId), printer.color);
}

// The settings as the controls show them, merged so that only what the printer can do stays.
void OnOk(HWND dialog, PropertiesState& state) {
  DEVMODEW wanted = state.devmode;
  // The flags are replaced, not added to. Copies and collation have no control here and go through
  // with the values the dialog started from.
  wanted.dmFields = DM_ORIENTATION | DM_COPIES | DM_COLLATE | DM_COLOR;
  wanted.dmOrientation =
      IsDlgButtonChecked(dialog, kPrintLandscapeId) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  wanted.dmColor =
      SendDlgItemMessageW(dialog, kPrintColorComboId, CB_GETCURSEL, 0, 0) == 1 ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  const LRESULT paper = SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_GETCURSEL, 0, 0);
  if (paper != CB_ERR) {
    wanted.dmFields |= DM_PAPERSIZE;
    wanted.dmPaperSize = kp::print::PaperCode(*state.printer, static_cast<size_t>(paper));
  }
  // Without a merged result the earlier settings stay, and the dialog still closes with IDOK.
  if (const std::optional<DEVMODEW> merged = kp::print::MergeDevMode(*state.printer, wanted)) state.devmode = *merged;
  EndDialog(dialog, IDOK);
}

INT_PTR PropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before OnInit so that later messages find the state. Messages that arrive before
    // WM_INITDIALOG see null and are left to the dialog manager.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    OnInit(dialog, *reinterpret_cast<PropertiesState*>(lParam));
    return TRUE;
  }
  auto* state = reinterpret_cast<PropertiesState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (state == nullptr || message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) OnOk(dialog, *state);
  if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
  return TRUE;
}

}  // namespace

bool ShowPrinterProperties(HWND owner, const kp::print::Destination& destination, DEVMODEW* devmode) {
  PropertiesState state;
  state.printer = &destination;
  state.devmode = *devmode;
  // Making and running the dialog may change the last error, so the caller gets back the value it
  // had before.
  const DWORD saved_error = last_error;
  const bool chosen =
      RunCommonDialog([&] { return DialogFromSpec(PropertiesTemplate(destination), owner, PropertiesProc, &state); });
  last_error = saved_error;
  // The caller's structure is written just here, after OK.
  if (chosen) *devmode = state.devmode;
  return chosen;
}

}  // namespace kp::ui
