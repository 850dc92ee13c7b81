// SPDX-License-Identifier: GPL-3.0-or-later
// The print dialog and the print setup dialog over the printer list: the printer, its
// properties, copies and collation, print to file and the page range, or the paper and its
// turn. An application template replaces the layout and keeps the standard controls' ids; the
// dialog fills and reads only the standard controls the layout has.
#include "platform/ui/print_dialog.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/print/print_job.h"
#include "platform/print/src/destinations.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/common_dialog.h"
#include "platform/ui/dialog/src/printer_properties.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

using kp::print::Destination;

// While the dialog is open the request holds live blocks of the current printer and settings,
// which the application's handlers read and may change (a paper turned to suit a photo); the
// caller's own blocks are kept aside until OK replaces them or Cancel puts them back.
struct PrintDialogState {
  // Borrowed from the caller of PrintDlgW and written to while the dialog runs.
  PRINTDLGW* request = nullptr;
  // Never empty, since PrintDlgW gives up before making a state when no printer is found. The
  // order matches the entries of the printer combo.
  std::vector<Destination> printers;
  // An index into printers; ChangePrinter checks the range before it stores a new one.
  size_t current = 0;
  // The dialog's own copy of the settings. Collect brings it up to date from the request's block
  // and Publish writes it back, so a change made between the two has to go here.
  DEVMODEW devmode{};
  bool setup = false;
  // The caller's handles, valid only while live is set. They are neither read nor freed while kept
  // here, just handed back by Restore.
  HGLOBAL callers_mode = nullptr;
  HGLOBAL callers_names = nullptr;
  // True from the first Publish until Restore. It tells whether the handles in the request are the
  // dialog's own, which may be freed, or the caller's.
  bool live = false;
};

// The state of the dialog being made on this thread, until its WM_INITDIALOG takes it: the
// dialog's own parameter is the request, which an application's class may look for.
thread_local PrintDialogState* starting = nullptr;

// Null until PrintProc has stored the pointer at WM_INITDIALOG.
PrintDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<PrintDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void AddPrinterGroup(DialogSpec& spec, SHORT width) {
  AddItem(spec, L"Button", L"Printer", -1, BS_GROUPBOX, 7, 7, static_cast<SHORT>(width - 14), 86);
  AddItem(spec, L"Static", L"&Name:", -1, SS_LEFT, 14, 21, 36, 9);
  // For a combo box the height covers the dropped list as well, hence 120 units in a group only 86
  // high.
  AddItem(spec, L"ComboBox", L"", kPrintPrinterComboId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 52, 19,
          static_cast<SHORT>(width - 128), 120);
  AddItem(spec, L"Button", L"&Properties...", kPrintPropertiesId, BS_PUSHBUTTON | WS_TABSTOP,
          static_cast<SHORT>(width - 70), 18, 56, 14);
  AddItem(spec, L"Static", L"Status:", -1, SS_LEFT, 14, 38, 36, 9);
  AddItem(spec, L"Static", L"", kPrintStatusId, SS_LEFTNOWORDWRAP, 52, 38, static_cast<SHORT>(width - 66), 9);
  AddItem(spec, L"Static", L"Type:", -1, SS_LEFT, 14, 50, 36, 9);
  AddItem(spec, L"Static", L"", kPrintTypeId, SS_LEFTNOWORDWRAP, 52, 50, static_cast<SHORT>(width - 66), 9);
  AddItem(spec, L"Static", L"Where:", -1, SS_LEFT, 14, 62, 36, 9);
  AddItem(spec, L"Static", L"", kPrintWhereId, SS_LEFTNOWORDWRAP, 52, 62, static_cast<SHORT>(width - 66), 9);
  AddItem(spec, L"Static", L"Comment:", -1, SS_LEFT, 14, 74, 36, 9);
  AddItem(spec, L"Static", L"", kPrintCommentId, SS_LEFTNOWORDWRAP, 52, 74, static_cast<SHORT>(width - 140), 9);
}

DialogSpec PrintTemplate() {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  spec.title = L"Print";
  spec.cx = 290;
  spec.cy = 190;
  AddPrinterGroup(spec, spec.cx);
  AddItem(spec, L"Button", L"Print to fi&le", kPrintToFileId, BS_AUTOCHECKBOX | WS_TABSTOP, 200, 74, 76, 10);
  AddItem(spec, L"Button", L"Print range", -1, BS_GROUPBOX, 7, 98, 134, 66);
  // WS_GROUP here and on the first edit below encloses the three radio buttons, so that choosing
  // one clears the other two.
  AddItem(spec, L"Button", L"&All", kPrintAllPagesId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 111, 64, 10);
  AddItem(spec, L"Button", L"Pa&ges", kPrintPageNumsId, BS_AUTORADIOBUTTON, 14, 127, 36, 10);
  AddItem(spec, L"Button", L"&Selection", kPrintSelectionId, BS_AUTORADIOBUTTON, 14, 143, 64, 10);
  AddItem(spec, L"Static", L"&from:", -1, SS_LEFT, 52, 128, 20, 9);
  // The edit comes straight after its label because the label's mnemonic moves the focus to the
  // next control that can take it. The order of the items is also the tab order.
  AddItem(spec, L"Edit", L"", kPrintFromPageId, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 72, 126, 24, 12);
  AddItem(spec, L"Static", L"&to:", -1, SS_LEFT, 100, 128, 12, 9);
  AddItem(spec, L"Edit", L"", kPrintToPageId, ES_NUMBER | WS_BORDER | WS_TABSTOP, 112, 126, 24, 12);
  AddItem(spec, L"Button", L"Copies", -1, BS_GROUPBOX, 148, 98, 135, 66);
  AddItem(spec, L"Static", L"Number of &copies:", -1, SS_LEFT, 155, 113, 68, 9);
  AddItem(spec, L"Edit", L"", kPrintCopiesId, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 228, 111, 32, 12);
  AddItem(spec, L"Button", L"C&ollate", kPrintCollateId, BS_AUTOCHECKBOX | WS_TABSTOP, 155, 135, 64, 10);
  AddItem(spec, L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 180, 170, 50, 14);
  AddItem(spec, L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 233, 170, 50, 14);
  return spec;
}

DialogSpec SetupTemplate() {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  spec.title = L"Print Setup";
  spec.cx = 290;
  spec.cy = 160;
  AddPrinterGroup(spec, spec.cx);
  AddItem(spec, L"Button", L"Paper", -1, BS_GROUPBOX, 7, 98, 170, 38);
  AddItem(spec, L"Static", L"Si&ze:", -1, SS_LEFT, 14, 114, 30, 9);
  AddItem(spec, L"ComboBox", L"", kPrintPaperComboId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 46, 112,
          124, 120);
  AddItem(spec, L"Button", L"Orientation", -1, BS_GROUPBOX, 184, 98, 99, 38);
  AddItem(spec, L"Button", L"Po&rtrait", kPrintPortraitId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 191, 110, 80,
          10);
  AddItem(spec, L"Button", L"L&andscape", kPrintLandscapeId, BS_AUTORADIOBUTTON, 191, 122, 80, 10);
  AddItem(spec, L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 180, 142, 50, 14);
  AddItem(spec, L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 233, 142, 50, 14);
  return spec;
}

// An application's template may leave any control out, so the handlers ask this before they touch
// one where its absence would matter.
bool Has(HWND dialog, int id) { return GetDlgItem(dialog, id) != nullptr; }

void SetText(HWND dialog, int id, const std::string& utf8) {
  if (Has(dialog, id)) SetDlgItemTextW(dialog, id, kp::Utf8ToWide(utf8).c_str());
}

const Destination& Current(const PrintDialogState& state) { return state.printers[state.current]; }

bool UsesDevModeCopies(const PrintDialogState& state) {
  return (state.request->Flags & PD_USEDEVMODECOPIESANDCOLLATE) != 0;
}

// Copies the bytes into a new movable global block, the kind of handle a PRINTDLG carries. The
// caller of this function owns it; null means the allocation failed.
HGLOBAL BlockOf(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// DEVNAMES and its three strings (driver, device, port) in one block.
HGLOBAL DevNamesBlock(const Destination& printer) {
  const std::wstring driver = L"winspool";
  const std::wstring device = kp::Utf8ToWide(printer.name);
  const std::wstring port = kp::Utf8ToWide(printer.device_uri);
  // DEVNAMES offsets count characters, not bytes, so the header is measured in characters too.
  // With a two-byte wchar_t it takes 4: the driver starts at 4, the device at 4 + 9 = 13, and
  // after a device named "Office" the port starts at 20.
  constexpr size_t kHeader = sizeof(DEVNAMES) / sizeof(wchar_t);
  std::vector<wchar_t> text(kHeader);
  DEVNAMES names{};
  names.wDriverOffset = static_cast<WORD>(text.size());
  // The extra one copies the terminating null, which the reader needs to find the end of each
  // string.
  text.insert(text.end(), driver.c_str(), driver.c_str() + driver.size() + 1);
  names.wDeviceOffset = static_cast<WORD>(text.size());
  text.insert(text.end(), device.c_str(), device.c_str() + device.size() + 1);
  names.wOutputOffset = static_cast<WORD>(text.size());
  text.insert(text.end(), port.c_str(), port.c_str() + port.size() + 1);
  names.wDefault = printer.is_default ? DN_DEFAULTPRN : 0;
  // The header goes in last, when all three offsets are known and the vector no longer moves its
  // storage.
  std::memcpy(text.data(), &names, sizeof(names));
  return BlockOf(text.data(), text.size() * sizeof(wchar_t));
}

// The current printer and settings into the request's live blocks.
void Publish(PrintDialogState& state) {
  PRINTDLGW& request = *state.request;
  // The first call sets the caller's handles aside and clears the fields. Without the clearing,
  // the two frees below would destroy the caller's blocks and Cancel would have nothing to put
  // back.
  if (!state.live) {
    state.callers_mode = request.hDevMode;
    state.callers_names = request.hDevNames;
    request.hDevMode = nullptr;
    request.hDevNames = nullptr;
    state.live = true;
  }
  if (request.hDevMode) GlobalFree(request.hDevMode);
  if (request.hDevNames) GlobalFree(request.hDevNames);
  // Both blocks are made anew each time, so a handle read from the request earlier is stale after
  // this call. Anything a handler wrote into the old block is lost unless Collect ran first.
  request.hDevMode = BlockOf(&state.devmode, sizeof(state.devmode));
  request.hDevNames = DevNamesBlock(Current(state));
}

// What the application's handlers made of the live settings, as far as the printer can do it.
void Collect(PrintDialogState& state) {
  HGLOBAL block = state.request->hDevMode;
  // A handler may have replaced the block, so its size is checked before it is read as a DEVMODEW.
  // When it is missing or too small, the dialog keeps the settings it has.
  if (!state.live || block == nullptr || GlobalSize(block) < sizeof(DEVMODEW)) return;
  if (const auto* live = static_cast<const DEVMODEW*>(GlobalLock(block))) {
    // The merge is made against the current printer, so this has to run before the current index
    // changes. An empty result leaves the earlier settings in force.
    if (const std::optional<DEVMODEW> merged = kp::print::MergeDevMode(Current(state), *live)) state.devmode = *merged;
    GlobalUnlock(block);
  }
}

// The live blocks go and the caller's come back.
void Restore(PrintDialogState& state) {
  // Makes a second call harmless: after OnOk has restored the handles, RunDialog may call this
  // again when the answer failed, and the caller's blocks must not be freed then.
  if (!state.live) return;
  PRINTDLGW& request = *state.request;
  if (request.hDevMode) GlobalFree(request.hDevMode);
  if (request.hDevNames) GlobalFree(request.hDevNames);
  request.hDevMode = state.callers_mode;
  request.hDevNames = state.callers_names;
  state.live = false;
}

// The paper combo of the setup layout lists the current printer's papers.
void FillPapers(HWND dialog, const PrintDialogState& state) {
  if (!Has(dialog, kPrintPaperComboId)) return;
  SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_RESETCONTENT, 0, 0);
  const Destination& printer = Current(state);
  // Each entry is added at its media index, and OnSetupChange turns the selected position straight
  // back into a paper code. The layout above has no CBS_SORT, which would break that match.
  for (size_t i = 0; i < printer.media.size(); ++i) {
    const std::wstring name = kp::Utf8ToWide(kp::print::PaperDisplayName(printer.media[i]));
    SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // If no paper has the current code, the combo stays without a selection.
    if (kp::print::PaperCode(printer, i) == state.devmode.dmPaperSize) {
      SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_SETCURSEL, i, 0);
    }
  }
}

// What the controls show of the current printer and its settings.
void ShowPrinter(HWND dialog, const PrintDialogState& state) {
  const Destination& printer = Current(state);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so showing a printer does not run ChangePrinter again.
  SendDlgItemMessageW(dialog, kPrintPrinterComboId, CB_SETCURSEL, state.current, 0);
  SetText(dialog, kPrintStatusId, "Ready");
  SetText(dialog, kPrintTypeId, printer.make_and_model);
  // A printer without a location shows its device address instead.
  SetText(dialog, kPrintWhereId, printer.location.empty() ? printer.device_uri : printer.location);
  SetText(dialog, kPrintCommentId, printer.info);
  if (state.setup) {
    FillPapers(dialog, state);
    // Clears every radio button with an id from portrait to landscape and checks one, so the two
    // ids have to stay in ascending order with no foreign button between them.
    CheckRadioButton(dialog, kPrintPortraitId, kPrintLandscapeId,
                     state.devmode.dmOrientation == DMORIENT_LANDSCAPE ? kPrintLandscapeId : kPrintPortraitId);
  }
}

void EnableRange(HWND dialog, DWORD flags) {
  // The flag disables the Pages button and both page fields together.
  const bool pages = !(flags & PD_NOPAGENUMS);
  for (const int id : {kPrintPageNumsId, kPrintFromPageId, kPrintToPageId}) {
    if (Has(dialog, id)) EnableWindow(GetDlgItem(dialog, id), pages);
  }
  if (Has(dialog, kPrintSelectionId)) EnableWindow(GetDlgItem(dialog, kPrintSelectionId), !(flags & PD_NOSELECTION));
}

void OnInit(HWND dialog, PrintDialogState& state) {
  // Comes first so that the application's hook, which gets WM_INITDIALOG after this function,
  // already finds the live blocks in the request.
  Publish(state);
  const PRINTDLGW& request = *state.request;
  for (const Destination& printer : state.printers) {
    const std::wstring name = kp::Utf8ToWide(printer.name);
    SendDlgItemMessageW(dialog, kPrintPrinterComboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  ShowPrinter(dialog, state);
  // The setup layout has no copies, range or file controls, so the rest concerns the print dialog
  // only.
  if (state.setup) return;
  // With PD_USEDEVMODECOPIESANDCOLLATE the settings hold the copies and the collation; otherwise
  // the request does, where a count of 0 is shown as 1.
  const int copies = UsesDevModeCopies(state) ? state.devmode.dmCopies : std::max<int>(1, request.nCopies);
  const bool collate =
      UsesDevModeCopies(state) ? state.devmode.dmCollate == DMCOLLATE_TRUE : (request.Flags & PD_COLLATE) != 0;
  if (Has(dialog, kPrintCopiesId)) SetDlgItemInt(dialog, kPrintCopiesId, static_cast<UINT>(copies), FALSE);
  if (Has(dialog, kPrintCollateId)) CheckDlgButton(dialog, kPrintCollateId, collate ? BST_CHECKED : BST_UNCHECKED);
  if (HWND to_file = GetDlgItem(dialog, kPrintToFileId)) {
    CheckDlgButton(dialog, kPrintToFileId, (request.Flags & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(to_file, !(request.Flags & PD_DISABLEPRINTTOFILE));
    if (request.Flags & PD_HIDEPRINTTOFILE) ShowWindow(to_file, SW_HIDE);
  }
  // Page numbers win if the request sets both range flags, and with neither flag all pages are
  // chosen.
  const int range = (request.Flags & PD_PAGENUMS)    ? kPrintPageNumsId
                    : (request.Flags & PD_SELECTION) ? kPrintSelectionId
                                                     : kPrintAllPagesId;
  if (Has(dialog, range)) CheckDlgButton(dialog, range, BST_CHECKED);
  if (Has(dialog, kPrintFromPageId)) SetDlgItemInt(dialog, kPrintFromPageId, request.nFromPage, FALSE);
  if (Has(dialog, kPrintToPageId)) SetDlgItemInt(dialog, kPrintToPageId, request.nToPage, FALSE);
  EnableRange(dialog, request.Flags);
}

// Another printer keeps what it can of the settings: the turn, the copies, the collation and
// the paper when it has it.
void ChangePrinter(HWND dialog, PrintDialogState& state, size_t index) {
  // Choosing the same printer again changes nothing, so the live blocks and their handles stay as
  // they are.
  if (index >= state.printers.size() || index == state.current) return;
  // Has to come before the index moves: the handlers edited the settings under the old printer,
  // and Collect merges them against whichever printer is current.
  Collect(state);
  state.current = index;
  DEVMODEW kept = state.devmode;
  // Only the fields named here take part in the merge, so the rest, such as colour, come from the
  // new printer.
  kept.dmFields = DM_ORIENTATION | DM_COPIES | DM_COLLATE | DM_PAPERSIZE;
  std::optional<DEVMODEW> merged = kp::print::MergeDevMode(Current(state), kept);
  // A failed merge is tried again without the paper, so that a paper size the new printer refuses
  // does not cost the user the orientation and copies too. If that fails as well, the printer's
  // defaults apply.
  if (!merged) {
    kept.dmFields &= ~DM_PAPERSIZE;
    merged = kp::print::MergeDevMode(Current(state), kept);
  }
  state.devmode = merged ? *merged : kp::print::DefaultDevMode(Current(state));
  Publish(state);
  ShowPrinter(dialog, state);
}

// The chosen printer and settings into the request: new blocks in place of the old ones, and
// the DC asked for.
bool Answer(PRINTDLGW& request, const Destination& printer, const DEVMODEW& devmode) {
  // Both blocks are made before the old ones are freed, so running out of memory leaves the
  // request with the handles it had.
  HGLOBAL mode = BlockOf(&devmode, sizeof(devmode));
  HGLOBAL names = DevNamesBlock(printer);
  if (mode == nullptr || names == nullptr) {
    if (mode) GlobalFree(mode);
    if (names) GlobalFree(names);
    last_error = CDERR_INITIALIZATION;
    return false;
  }
  if (request.hDevMode) GlobalFree(request.hDevMode);
  if (request.hDevNames) GlobalFree(request.hDevNames);
  request.hDevMode = mode;
  request.hDevNames = names;
  request.hDC = nullptr;
  if (request.Flags & (PD_RETURNDC | PD_RETURNIC)) {
    const std::wstring name = kp::Utf8ToWide(printer.name);
    // PD_RETURNDC wins when both flags are set. The new blocks are already in the request by now
    // and stay there if no DC can be made.
    request.hDC = (request.Flags & PD_RETURNDC) ? CreateDCW(L"winspool", name.c_str(), nullptr, &devmode)
                                                : CreateICW(L"winspool", name.c_str(), nullptr, &devmode);
    if (request.hDC == nullptr) {
      last_error = PDERR_CREATEICFAILURE;
      return false;
    }
  }
  return true;
}

// The fallback covers an empty field, text that is no number and a control the layout lacks, since
// GetDlgItemInt reports all of them as not translated.
UINT ReadNumber(HWND dialog, int id, UINT fallback) {
  BOOL number = FALSE;
  const UINT value = GetDlgItemInt(dialog, id, &number, FALSE);
  return number ? value : fallback;
}

void OnOk(HWND dialog, PrintDialogState& state) {
  PRINTDLGW& request = *state.request;
  // Takes in the handlers' last changes before Restore frees the block that holds them.
  Collect(state);
  if (!state.setup) {
    // The range keeps the count within a SHORT: 0 becomes 1 and 20000 becomes 9999.
    const auto copies = static_cast<SHORT>(std::clamp<UINT>(ReadNumber(dialog, kPrintCopiesId, 1), 1, 9999));
    const bool collate = Has(dialog, kPrintCollateId) && IsDlgButtonChecked(dialog, kPrintCollateId) == BST_CHECKED;
    // The four result flags are cleared first and set again only from the controls, so a choice
    // the caller passed in does not survive when the user picks another.
    DWORD flags = request.Flags & ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
    if (Has(dialog, kPrintToFileId) && IsDlgButtonChecked(dialog, kPrintToFileId) == BST_CHECKED) {
      flags |= PD_PRINTTOFILE;
    }
    if (Has(dialog, kPrintPageNumsId) && IsDlgButtonChecked(dialog, kPrintPageNumsId) == BST_CHECKED) {
      flags |= PD_PAGENUMS;
      request.nFromPage = static_cast<WORD>(
          std::clamp<UINT>(ReadNumber(dialog, kPrintFromPageId, request.nMinPage), request.nMinPage, request.nMaxPage));
      // The lower bound is the first page just stored, so the range never runs backwards: with
      // pages 1 to 10 allowed, "from 5 to 3" becomes 5 to 5. An empty field takes the end of the
      // allowed range.
      request.nToPage = static_cast<WORD>(
          std::clamp<UINT>(ReadNumber(dialog, kPrintToPageId, request.nMaxPage), request.nFromPage, request.nMaxPage));
    } else if (Has(dialog, kPrintSelectionId) && IsDlgButtonChecked(dialog, kPrintSelectionId) == BST_CHECKED) {
      flags |= PD_SELECTION;
    }
    if (UsesDevModeCopies(state)) {
      state.devmode.dmCopies = copies;
      state.devmode.dmCollate = collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
      // The settings carry the real count here, so the request says 1 and an application using
      // both does not multiply them.
      request.nCopies = 1;
    } else {
      request.nCopies = static_cast<WORD>(copies);
      if (collate) flags |= PD_COLLATE;
    }
    request.Flags = flags;
  }
  // The caller's handles must be back before Answer, which frees whatever the request holds and
  // puts the result there. In the other order Restore would throw the result away.
  Restore(state);
  // IDABORT marks a failed answer, for which Answer has already set the error; RunDialog turns it
  // into a cancel for the caller.
  EndDialog(dialog, Answer(request, Current(state), state.devmode) ? IDOK : IDABORT);
}

void OnSetupChange(HWND dialog, PrintDialogState& state, int id) {
  // Publish replaces the live block below, so the handlers' changes are taken over first.
  Collect(state);
  if (id == kPrintPortraitId || id == kPrintLandscapeId) {
    state.devmode.dmOrientation = id == kPrintLandscapeId ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The radio buttons have already switched themselves, so only the request needs the new
    // orientation.
    Publish(state);
    return;
  }
  const LRESULT paper = SendDlgItemMessageW(dialog, kPrintPaperComboId, CB_GETCURSEL, 0, 0);
  if (paper == CB_ERR) return;
  DEVMODEW wanted = state.devmode;
  wanted.dmFields = DM_ORIENTATION | DM_COPIES | DM_COLLATE | DM_COLOR | DM_PAPERSIZE;
  wanted.dmPaperSize = kp::print::PaperCode(Current(state), static_cast<size_t>(paper));
  // If the printer refuses the combination the earlier settings stay, and they are published
  // again.
  if (const std::optional<DEVMODEW> merged = kp::print::MergeDevMode(Current(state), wanted)) state.devmode = *merged;
  Publish(state);
}

// The printer's properties dialog over the live settings.
void OnProperties(HWND dialog, PrintDialogState& state) {
  // The properties dialog edits the state's own copy, which has to include the handlers' changes
  // before it opens.
  Collect(state);
  if (!ShowPrinterProperties(dialog, Current(state), &state.devmode)) return;
  Publish(state);
  // The properties may have changed the paper or the orientation, so the setup controls are filled
  // afresh.
  ShowPrinter(dialog, state);
}

void OnCommand(HWND dialog, PrintDialogState& state, int id, int code) {
  if (id == IDOK) {
    OnOk(dialog, state);
  } else if (id == IDCANCEL) {
    // Nothing is undone here: RunDialog restores the caller's handles for any result other than
    // IDOK.
    EndDialog(dialog, IDCANCEL);
  } else if (id == kPrintPrinterComboId && code == CBN_SELCHANGE) {
    const LRESULT index = SendDlgItemMessageW(dialog, kPrintPrinterComboId, CB_GETCURSEL, 0, 0);
    if (index != CB_ERR) ChangePrinter(dialog, state, static_cast<size_t>(index));
  } else if (id == kPrintPropertiesId && code == BN_CLICKED) {
    OnProperties(dialog, state);
  } else if (state.setup && ((id == kPrintPaperComboId && code == CBN_SELCHANGE) ||
                             ((id == kPrintPortraitId || id == kPrintLandscapeId) && code == BN_CLICKED))) {
    OnSetupChange(dialog, state, id);
  } else if ((id == kPrintPageNumsId || id == kPrintAllPagesId || id == kPrintSelectionId) && code == BN_CLICKED) {
    EnableRange(dialog, state.request->Flags);
  }
}

// Picks the hook that belongs to the layout in use, and ignores a pointer in the request unless
// its enable flag is set.
LPPRINTHOOKPROC HookOf(const PrintDialogState& state) {
  const DWORD flags = state.request->Flags;
  if (state.setup) return (flags & PD_ENABLESETUPHOOK) ? state.request->lpfnSetupHook : nullptr;
  return (flags & PD_ENABLEPRINTHOOK) ? state.request->lpfnPrintHook : nullptr;
}

// The application's hook sees each message first and WM_INITDIALOG after the dialog filled its
// controls; a nonzero answer keeps the dialog's own handling away.
INT_PTR PrintProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Taking the pointer empties the slot, so another dialog opened on this thread, say from a
    // hook, cannot pick up this state.
    PrintDialogState* state = std::exchange(starting, nullptr);
    if (state == nullptr) return FALSE;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    OnInit(dialog, *state);
    const LPPRINTHOOKPROC hook = HookOf(*state);
    return hook ? static_cast<INT_PTR>(hook(dialog, message, wParam, reinterpret_cast<LPARAM>(state->request))) : TRUE;
  }
  PrintDialogState* state = StateOf(dialog);
  // Windows sends some messages before WM_INITDIALOG; there is no state for them yet, and the hook
  // does not see them.
  if (state == nullptr) return FALSE;
  if (const LPPRINTHOOKPROC hook = HookOf(*state)) {
    if (const UINT_PTR answer = hook(dialog, message, wParam, lParam)) return static_cast<INT_PTR>(answer);
  }
  if (message == WM_COMMAND) {
    OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The printer to start on: the one the request names (its DEVNAMES, else its DEVMODEW), else
// the default one, else the first.
size_t StartingPrinter(const PRINTDLGW& request, const std::vector<Destination>& printers) {
  std::wstring wanted;
  // Names take priority: once the request has a DEVNAMES handle, its DEVMODEW is not consulted for
  // the printer, even if the names match none.
  if (request.hDevNames != nullptr) {
    if (const auto* names = static_cast<const wchar_t*>(GlobalLock(request.hDevNames))) {
      // The offset counts characters, so it is added to a wchar_t pointer. The string is copied
      // before the block is unlocked.
      wanted = names + reinterpret_cast<const DEVNAMES*>(names)->wDeviceOffset;
      GlobalUnlock(request.hDevNames);
    }
  } else if (request.hDevMode != nullptr) {
    if (const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(request.hDevMode))) {
      wanted = mode->dmDeviceName;
      GlobalUnlock(request.hDevMode);
    }
  }
  for (size_t i = 0; i < printers.size(); ++i) {
    if (kp::Utf8ToWide(printers[i].name) == wanted) return i;
  }
  for (size_t i = 0; i < printers.size(); ++i) {
    if (printers[i].is_default) return i;
  }
  return 0;
}

// The settings to start from: the request's DEVMODEW merged into the printer's defaults.
DEVMODEW StartingSettings(const PRINTDLGW& request, const Destination& printer) {
  DEVMODEW devmode = kp::print::DefaultDevMode(printer);
  // A block smaller than the structure cannot be read as a DEVMODEW, so the printer's defaults are
  // used alone.
  if (request.hDevMode == nullptr || GlobalSize(request.hDevMode) < sizeof(DEVMODEW)) return devmode;
  if (const auto* given = static_cast<const DEVMODEW*>(GlobalLock(request.hDevMode))) {
    if (const std::optional<DEVMODEW> merged = kp::print::MergeDevMode(printer, *given)) devmode = *merged;
    GlobalUnlock(request.hDevMode);
  }
  return devmode;
}

INT_PTR RunDialog(PrintDialogState& state) {
  PRINTDLGW& request = *state.request;
  const auto param = reinterpret_cast<LPARAM>(&request);
  const DWORD template_flag = state.setup ? PD_ENABLESETUPTEMPLATE : PD_ENABLEPRINTTEMPLATE;
  const DWORD handle_flag = state.setup ? PD_ENABLESETUPTEMPLATEHANDLE : PD_ENABLEPRINTTEMPLATEHANDLE;
  // Set just before the dialog is made, because WM_INITDIALOG arrives inside the calls below.
  starting = &state;
  INT_PTR result = -1;
  // A template handle is preferred to a template name when the request enables both. The block
  // stays locked until the modal call returns.
  if (request.Flags & handle_flag) {
    HGLOBAL handle = state.setup ? request.hSetupTemplate : request.hPrintTemplate;
    if (const auto* bytes = static_cast<LPCDLGTEMPLATEW>(GlobalLock(handle))) {
      result = DialogBoxIndirectParamW(request.hInstance, bytes, request.hwndOwner, PrintProc, param);
      GlobalUnlock(handle);
    }
  } else if (request.Flags & template_flag) {
    result = DialogBoxParamW(request.hInstance, state.setup ? request.lpSetupTemplateName : request.lpPrintTemplateName,
                             request.hwndOwner, PrintProc, param);
  } else {
    const std::vector<std::byte> bytes = DialogTemplateBytes(state.setup ? SetupTemplate() : PrintTemplate());
    result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), request.hwndOwner,
                                     PrintProc, param);
  }
  // Clears the slot if no dialog was created to take it; otherwise it would keep pointing at a
  // state that is about to go away.
  starting = nullptr;
  if (result != IDOK) Restore(state);
  // Both a template that cannot be locked and a dialog that cannot be created arrive here as -1.
  if (result == -1) {
    last_error = CDERR_NOTEMPLATE;
    return IDCANCEL;
  }
  return result == IDABORT ? IDCANCEL : result;
}

// Answers without showing a dialog. Both handles must be null on entry, as the blocks returned
// here are new and the caller's would otherwise be replaced.
BOOL ReturnDefault(PRINTDLGW& request, const std::vector<Destination>& printers) {
  if (request.hDevMode != nullptr || request.hDevNames != nullptr) {
    last_error = PDERR_RETDEFFAILURE;
    return FALSE;
  }
  const auto printer =
      std::find_if(printers.begin(), printers.end(), [](const Destination& d) { return d.is_default; });
  if (printer == printers.end()) {
    last_error = PDERR_NODEFAULTPRN;
    return FALSE;
  }
  return Answer(request, *printer, kp::print::DefaultDevMode(*printer)) ? TRUE : FALSE;
}

}  // namespace
}  // namespace kp::ui

extern "C" KPLATFORM_API BOOL PrintDlgW(LPPRINTDLGW lppd) {
  using namespace kp::ui;
  // Reset on entry, so after a plain Cancel the caller does not read an error left by an earlier
  // call.
  last_error = 0;
  if (lppd == nullptr || lppd->lStructSize != sizeof(PRINTDLGW)) {
    last_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  try {
    std::vector<Destination> printers = kp::print::ListDestinations();
    if (printers.empty()) {
      last_error = PDERR_NODEVICES;
      return FALSE;
    }
    // Tested before the setup flag, so a request with both gets the default printer and no dialog.
    if (lppd->Flags & PD_RETURNDEFAULT) return ReturnDefault(*lppd, printers);
    return RunCommonDialog([&]() -> INT_PTR {
      PrintDialogState state;
      state.request = lppd;
      state.setup = (lppd->Flags & PD_PRINTSETUP) != 0;
      // The starting printer is looked up before the list is moved into the state; afterwards the
      // local list is no longer usable. The settings come last because they need the chosen
      // printer.
      state.current = StartingPrinter(*lppd, printers);
      state.printers = std::move(printers);
      state.devmode = StartingSettings(*lppd, state.printers[state.current]);
      return RunDialog(state);
    });
  } catch (...) {
    // The function has C linkage and its callers may not expect exceptions, so a failed
    // allocation, for example, is reported as an initialization error.
    last_error = CDERR_INITIALIZATION;
    return FALSE;
  }
}
