// SPDX-License-Identifier: GPL-3.0-or-later
// The Photo CD options dialog: the standard size (Base at 24 bits) or a level of the pack with
// true colour, 256 colours or grey, and the memory the chosen image needs.
#include <algorithm>
#include <bit>
#include <string>

#include "kba/formats/pcd_codec.h"
#include "kba/kim/image_layout.h"
#include "kba/res/resource_ids.h"
#include "kba/runtime/library_frame.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/resource.h"

namespace {

// Level whose size and depth the standard choice stands for, and the fallback where no other level
// can be told.
constexpr int kBaseLevel = 3;
constexpr int kLevelsShown = 8;
constexpr int kDepthTrueColour = 24;
constexpr int kDepthColours = 8;
// Equals CBN_SELCHANGE, the notification a combo box sends when its selection changes.
constexpr UINT kSelectionChanged = 1;

// What the dialog exchanges with its caller.
struct Exchange {
  // On the way in several bits may be set, bit k for level k; Confirm leaves exactly one, which
  // the caller turns back into a level by counting trailing zeros.
  uint32_t levels = 0;           // in: the pack's level set; out: the chosen level's bit
  int depth = kDepthTrueColour;  // out
  bool portrait = false;         // in
  // Maps a combo index to its level. With levels 0x2E the combo holds four entries and this starts
  // 1, 2, 3, 5. It holds only while the list keeps the order in which Start adds to it.
  int entryLevels[kLevelsShown] = {};
};

int LongSide(int level) { return 96 << level; }
int ShortSide(int level) { return 64 << level; }

// Level 3 gives 768 x 512 in landscape and 512 x 768 in portrait.
void LevelSize(const Exchange& exchange, int level, int& width, int& height) {
  width = exchange.portrait ? ShortSide(level) : LongSide(level);
  height = exchange.portrait ? LongSide(level) : ShortSide(level);
}

// Digits in groups of three from the right, a space between groups.
std::wstring Grouped(int64_t value) {
  std::wstring digits = std::to_wstring(value);
  // Working from the right keeps the positions still to come valid after each insertion: 1179648
  // gets a space at 4, then at 1, and becomes "1 179 648". The value must not be negative, as a
  // minus sign would be counted as a digit.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), 1, L' ');
  return digits;
}

// A text of the library's resource module formatted with the numbers it shows.
template <typename... Args>
std::wstring Formatted(UINT id, Args... args) {
  wchar_t format[128] = {};
  LoadStringW(KbaGetResourceModule(), id, format, 128);
  return kp::FormatW(format, args...);
}

Exchange& ExchangeOf(HWND dialog) { return *reinterpret_cast<Exchange*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

int SelectedLevel(HWND dialog) {
  const LRESULT entry = SendDlgItemMessageW(dialog, IDC_PCD_LEVELS, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL yields CB_ERR (-1) without a selection, which happens when the pack lacks Base
  // and the user has picked nothing; Base is then assumed.
  if (entry < 0 || entry >= kLevelsShown) return kBaseLevel;
  return ExchangeOf(dialog).entryLevels[entry];
}

void ShowMemory(HWND dialog, int level, int bits) {
  int width = 0;
  int height = 0;
  LevelSize(ExchangeOf(dialog), level, width, height);
  // The height is widened first so that the product is formed in 64 bits. Base at 24 bits takes
  // 768 * 3 = 2304 bytes a row, and 512 rows make 1 179 648.
  const int64_t bytes = static_cast<int64_t>(height) * CalcDibScanBytes(width, bits);
  const std::wstring text = Formatted(IDS_PCD_MEMORY, Grouped(bytes).c_str());
  SetDlgItemTextW(dialog, IDC_PCD_MEMORY, text.c_str());
}

void ShowSelectedMemory(HWND dialog) {
  // Grey and 256 colours both count as 8 bits here, so switching between them leaves the figure
  // unchanged.
  ShowMemory(dialog, SelectedLevel(dialog), Checked(dialog, IDC_PCD_TRUE_COLOUR) ? kDepthTrueColour : kDepthColours);
}

void EnableCustom(HWND dialog, bool enable) {
  for (const int id : {IDC_PCD_LEVELS, IDC_PCD_TRUE_COLOUR, IDC_PCD_256_COLOURS, IDC_PCD_GREY}) {
    EnableWindow(GetDlgItem(dialog, id), enable);
  }
}

void Start(HWND dialog, Exchange& exchange) {
  // Must come before anything that calls ExchangeOf, such as ShowMemory below. The dialog holds
  // only a pointer, so the exchange has to outlive it.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&exchange));
  const HWND combo = GetDlgItem(dialog, IDC_PCD_LEVELS);
  int entries = 0;
  for (int level = 0; level < kLevelsShown; ++level) {
    if (!(exchange.levels >> level & 1)) continue;
    int width = 0;
    int height = 0;
    LevelSize(exchange, level, width, height);
    const std::wstring text = Formatted(IDS_PCD_LEVEL_ENTRY, width, height);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Runs before the counter is advanced, so `entries` is still the index of the string just
    // added.
    if (level == kBaseLevel) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entries), 0);
    exchange.entryLevels[entries++] = level;
  }
  int width = 0;
  int height = 0;
  LevelSize(exchange, kBaseLevel, width, height);
  SetDlgItemTextW(dialog, IDC_PCD_STANDARD, Formatted(IDS_PCD_STANDARD_SIZE, width, height).c_str());
  CheckDlgButton(dialog, IDC_PCD_STANDARD, BST_CHECKED);
  CheckDlgButton(dialog, IDC_PCD_TRUE_COLOUR, BST_CHECKED);
  // The custom controls start disabled to match the checked standard button, though their
  // selection is already prepared for a switch to custom.
  EnableCustom(dialog, false);
  ShowMemory(dialog, kBaseLevel, kDepthTrueColour);
}

void Confirm(HWND dialog) {
  Exchange& exchange = ExchangeOf(dialog);
  if (Checked(dialog, IDC_PCD_STANDARD)) {
    // The standard choice ignores whatever is still selected in the disabled custom controls.
    exchange.levels = 1U << kBaseLevel;
    exchange.depth = kDepthTrueColour;
  } else {
    exchange.levels = 1U << SelectedLevel(dialog);
    // Grey has its own depth value, since 8 already means 256 colours; true colour is what remains
    // when neither other button is checked.
    exchange.depth = Checked(dialog, IDC_PCD_GREY)          ? kPcdDepthGrey
                     : Checked(dialog, IDC_PCD_256_COLOURS) ? kDepthColours
                                                            : kDepthTrueColour;
  }
  EndDialog(dialog, IDOK);
}

void Command(HWND dialog, int id, UINT code) {
  // The code is tested before the control id, so this notification refreshes the figure whichever
  // control sent it.
  if (code == kSelectionChanged) return ShowSelectedMemory(dialog);
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDC_PCD_STANDARD:
      EnableCustom(dialog, false);
      return ShowMemory(dialog, kBaseLevel, kDepthTrueColour);
    case IDC_PCD_CUSTOM:
      EnableCustom(dialog, true);
      return ShowSelectedMemory(dialog);
    case IDC_PCD_GREY:
    case IDC_PCD_256_COLOURS:
    case IDC_PCD_TRUE_COLOUR: return ShowSelectedMemory(dialog);
    case IDOK: return Confirm(dialog);
    // Ends with 0, which differs from IDOK, so the caller applies its default choice and not the
    // state of the controls.
    case IDCANCEL: EndDialog(dialog, 0); return;
    default: return;
  }
}

// Help goes to the owner as the dialog's own context.
void Help(HWND dialog, LPARAM info) {
  auto* help = reinterpret_cast<HELPINFO*>(info);
  if (!help) return;
  // The structure is changed in place and then forwarded, so the owner sees a request for the
  // whole dialog and not for the control that had the focus.
  help->iCtrlId = 0;
  help->dwContextId = IDD_PHOTO_CD_OPTIONS;
  SendMessageW(GetParent(dialog), WM_HELP, 0, info);
}

INT_PTR OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Start(dialog, *reinterpret_cast<Exchange*>(lParam)); return TRUE;
    case WM_COMMAND: Command(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_HELP: Help(dialog, lParam); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// On entry `levels` is the pack's level set and `width` and `height` are the size at Base, whose
// proportions also decide the orientation; a square counts as landscape. On return they describe
// the one chosen level. A null pointer leaves everything untouched.
int KimPhotoCdOptions(HWND parent, uint32_t* levels, int* depth, int* width, int* height) {
  if (!levels || !depth || !width || !height) return 0;
  Exchange exchange;
  exchange.levels = *levels;
  exchange.portrait = *width < *height;
  // DialogBoxParamW is modal, so the local exchange stays alive for as long as the dialog
  // procedure uses it.
  const INT_PTR answer = DialogBoxParamW(KbaGetResourceModule(), MAKEINTRESOURCEW(IDD_PHOTO_CD_OPTIONS), parent,
                                         &OptionsProc, reinterpret_cast<LPARAM>(&exchange));
  if (answer == IDOK) {
    *levels = exchange.levels;
    *depth = exchange.depth;
    // Scales the caller's own Base size by powers of two: level 5 shifts left by 2 (768 becomes
    // 3072), level 1 shifts right by 2 (768 becomes 192). The sign is split because shifting by a
    // negative count is undefined.
    const int shift = std::countr_zero(exchange.levels) - kBaseLevel;
    *width = shift >= 0 ? *width << shift : *width >> -shift;
    *height = shift >= 0 ? *height << shift : *height >> -shift;
    return 0;
  }
  // Reached on cancel and also when the dialog could not be created. The highest of levels 0 to 6
  // is taken: 0x3F has bit width 6, hence level 5. An empty set gives -1, and Base is used
  // instead.
  const int highest = std::bit_width(*levels & 0x7FU) - 1;
  const int level = highest < 0 ? kBaseLevel : highest;
  *levels = 1U << level;
  *depth = kDepthTrueColour;
  // Unlike the confirmed case, the size comes from the level alone; only the orientation of the
  // caller's size is kept.
  LevelSize(exchange, level, *width, *height);
  return 0;
}
