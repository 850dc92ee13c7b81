// SPDX-License-Identifier: GPL-3.0-or-later
// The colour dialog: 48 basic colours, the caller's 16 custom colours, and (when opened in
// full, or after "Define Custom Colors") red, green and blue fields with up-down buttons, a
// preview of the colour and "Add to Custom Colors". A click on a swatch takes its colour; the
// fields take typed values from 0 to 255.
#include "platform/ui/color_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/common_dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
#include "platform/ui/updown.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr int kBasicColumns = 8;
constexpr int kBasicCount = 48;
constexpr int kCustomCount = 16;
constexpr SHORT kSwatch = 14;  // dialog units, with a 2-unit gap
constexpr SHORT kMargin = 6;
constexpr SHORT kLeftWidth = kMargin * 2 + kBasicColumns * (kSwatch + 2);
constexpr SHORT kRightWidth = 100;
constexpr int kUpDownIdOffset = 0x10;

// Our basic palette: six rows of eight hues from light to dark, the last row greys.
COLORREF BasicColor(int index) {
  const int row = index / kBasicColumns;
  const int column = index % kBasicColumns;
  if (row == 5) {
    const auto grey = static_cast<BYTE>(255 - column * 255 / (kBasicColumns - 1));
    return RGB(grey, grey, grey);
  }
  const double lightness[] = {0.85, 0.7, 0.5, 0.35, 0.2};
  const double hue = column * 45.0;
  const double l = lightness[row];
  const double chroma = (1 - std::fabs(2 * l - 1));
  const double x = chroma * (1 - std::fabs(std::fmod(hue / 60.0, 2) - 1));
  const double m = l - chroma / 2;
  double r = 0;
  double g = 0;
  double b = 0;
  switch (static_cast<int>(hue / 60.0)) {
    case 0: r = chroma; g = x; break;
    case 1: r = x; g = chroma; break;
    case 2: g = chroma; b = x; break;
    case 3: g = x; b = chroma; break;
    case 4: r = x; b = chroma; break;
    default: r = chroma; b = x; break;
  }
  const auto channel = [&](double value) { return static_cast<BYTE>(std::lround((value + m) * 255)); };
  return RGB(channel(r), channel(g), channel(b));
}

struct ColorDialogState {
  CHOOSECOLORW* request = nullptr;
  COLORREF current = 0;
  std::array<COLORREF, kCustomCount> custom{};
  int next_custom = 0;
  bool updating = false;  // while the fields are written from the colour
};

DialogSpec ColorTemplate(bool full) {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  spec.title = L"Color";
  spec.cx = static_cast<SHORT>(full ? kLeftWidth + kRightWidth : kLeftWidth);
  spec.cy = 196;
  spec.items.push_back(DialogItem(L"Static", L"&Basic colors:", -1, SS_LEFT, kMargin, 4, 100, 9));
  const auto swatch = [&](int id, int index, SHORT top) {
    const auto x = static_cast<SHORT>(kMargin + (index % kBasicColumns) * (kSwatch + 2));
    const auto y = static_cast<SHORT>(top + (index / kBasicColumns) * (kSwatch + 2));
    spec.items.push_back(DialogItem(L"Button", L"", static_cast<DWORD>(id), BS_OWNERDRAW | WS_TABSTOP, x, y, kSwatch, kSwatch));
  };
  for (int i = 0; i < kBasicCount; ++i) swatch(kColorBasicFirstId + i, i, 15);
  spec.items.push_back(DialogItem(L"Static", L"&Custom colors:", -1, SS_LEFT, kMargin, 116, 100, 9));
  for (int i = 0; i < kCustomCount; ++i) swatch(kColorCustomFirstId + i, i, 127);
  spec.items.push_back(DialogItem(L"Button", L"&Define Custom Colors >>", kColorDefineId, BS_PUSHBUTTON | WS_TABSTOP,
                                  kMargin, 162, kLeftWidth - 2 * kMargin, 14));
  spec.items.push_back(DialogItem(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, kMargin, 179, 50, 14));
  spec.items.push_back(DialogItem(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, kMargin + 56, 179, 50, 14));
  const SHORT right = kLeftWidth;
  spec.items.push_back(DialogItem(L"Static", L"", kColorPreviewId, SS_OWNERDRAW, right, 15, kRightWidth - kMargin, 60));
  const wchar_t* labels[] = {L"&Red:", L"&Green:", L"Bl&ue:"};
  for (int i = 0; i < 3; ++i) {
    const auto y = static_cast<SHORT>(84 + i * 18);
    spec.items.push_back(DialogItem(L"Static", labels[i], -1, SS_LEFT, right, static_cast<SHORT>(y + 2), 30, 9));
    spec.items.push_back(DialogItem(L"Edit", L"", static_cast<DWORD>(kColorRedId + i),
                                    ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, static_cast<SHORT>(right + 32), y,
                                    40, 13));
    spec.items.push_back(DialogItem(UPDOWN_CLASSW, L"", static_cast<DWORD>(kColorRedId + i + kUpDownIdOffset),
                                    UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                                    0, 0, 0, 0));
  }
  spec.items.push_back(DialogItem(L"Button", L"&Add to Custom Colors", kColorAddCustomId, BS_PUSHBUTTON | WS_TABSTOP,
                                  right, 162, kRightWidth - kMargin, 14));
  return spec;
}

ColorDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<ColorDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void ShowCurrent(HWND dialog, ColorDialogState& state) {
  state.updating = true;
  const BYTE channels[] = {GetRValue(state.current), GetGValue(state.current), GetBValue(state.current)};
  for (int i = 0; i < 3; ++i) SetDlgItemInt(dialog, kColorRedId + i, channels[i], FALSE);
  state.updating = false;
  InvalidateRect(GetDlgItem(dialog, kColorPreviewId), nullptr, TRUE);
}

// A field's change: the colour takes the value (cut to 255) of every field.
void ReadFields(HWND dialog, ColorDialogState& state) {
  if (state.updating) return;
  BYTE channels[3] = {};
  for (int i = 0; i < 3; ++i) {
    BOOL ok = FALSE;
    channels[i] = static_cast<BYTE>(std::min<UINT>(GetDlgItemInt(dialog, kColorRedId + i, &ok, FALSE), 255));
  }
  state.current = RGB(channels[0], channels[1], channels[2]);
  InvalidateRect(GetDlgItem(dialog, kColorPreviewId), nullptr, TRUE);
}

COLORREF SwatchColor(const ColorDialogState& state, int id) {
  if (id >= kColorBasicFirstId && id < kColorBasicFirstId + kBasicCount) return BasicColor(id - kColorBasicFirstId);
  if (id >= kColorCustomFirstId && id < kColorCustomFirstId + kCustomCount) {
    return state.custom[static_cast<size_t>(id - kColorCustomFirstId)];
  }
  return state.current;
}

void DrawSwatch(const ColorDialogState& state, const DRAWITEMSTRUCT& item) {
  RECT rect = item.rcItem;
  DrawEdge(item.hDC, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  HBRUSH brush = CreateSolidBrush(SwatchColor(state, static_cast<int>(item.CtlID)) & 0x00FFFFFF);
  FillRect(item.hDC, &rect, brush);
  DeleteObject(brush);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

// Shows the part that defines custom colours: the dialog grows to its full width.
void OpenFully(HWND dialog) {
  RECT full{0, 0, kLeftWidth + kRightWidth, 196};
  MapDialogRect(dialog, &full);
  RECT window{};
  GetWindowRect(dialog, &window);
  RECT client{};
  GetClientRect(dialog, &client);
  const int frame = (window.right - window.left) - client.right;
  SetWindowPos(dialog, nullptr, 0, 0, full.right + frame, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
  EnableWindow(GetDlgItem(dialog, kColorDefineId), FALSE);
}

void OnInit(HWND dialog, ColorDialogState& state) {
  const CHOOSECOLORW& request = *state.request;
  state.current = (request.Flags & CC_RGBINIT) ? (request.rgbResult & 0x00FFFFFF) : 0;
  std::copy_n(request.lpCustColors, kCustomCount, state.custom.begin());
  for (int i = 0; i < 3; ++i) {
    SendDlgItemMessageW(dialog, kColorRedId + i + kUpDownIdOffset, UDM_SETRANGE32, 0, 255);
  }
  ShowCurrent(dialog, state);
  if (request.Flags & CC_FULLOPEN) EnableWindow(GetDlgItem(dialog, kColorDefineId), FALSE);
  if (request.Flags & CC_PREVENTFULLOPEN) EnableWindow(GetDlgItem(dialog, kColorDefineId), FALSE);
}

void OnCommand(HWND dialog, ColorDialogState& state, int id, int code) {
  if (id == IDOK) {
    state.request->rgbResult = state.current;
    std::copy(state.custom.begin(), state.custom.end(), state.request->lpCustColors);
    EndDialog(dialog, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  } else if (id == kColorDefineId) {
    OpenFully(dialog);
  } else if (id == kColorAddCustomId) {
    const auto slot = static_cast<size_t>(state.next_custom);
    state.custom[slot] = state.current;
    state.next_custom = (state.next_custom + 1) % kCustomCount;
    InvalidateRect(GetDlgItem(dialog, kColorCustomFirstId + static_cast<int>(slot)), nullptr, TRUE);
  } else if (id >= kColorRedId && id <= kColorBlueId && code == EN_CHANGE) {
    ReadFields(dialog, state);
  } else if (code == BN_CLICKED && id >= kColorBasicFirstId && id < kColorCustomFirstId + kCustomCount) {
    state.current = SwatchColor(state, id) & 0x00FFFFFF;
    if (id >= kColorCustomFirstId) state.next_custom = id - kColorCustomFirstId;
    ShowCurrent(dialog, state);
  }
}

INT_PTR ColorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    OnInit(dialog, *reinterpret_cast<ColorDialogState*>(lParam));
    return TRUE;
  }
  ColorDialogState* state = StateOf(dialog);
  if (!state) return FALSE;
  if (message == WM_DRAWITEM) {
    DrawSwatch(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (message == WM_COMMAND) {
    OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

DWORD CheckRequest(const CHOOSECOLORW* request) {
  if (!request || request->lStructSize != sizeof(CHOOSECOLORW)) return CDERR_STRUCTSIZE;
  if (!request->lpCustColors) return CDERR_INITIALIZATION;
  if (request->Flags & (CC_ENABLETEMPLATE | CC_ENABLETEMPLATEHANDLE)) return CDERR_NOTEMPLATE;
  if (request->Flags & CC_ENABLEHOOK) return CDERR_NOHOOK;
  return 0;
}

}  // namespace
}  // namespace kp::ui

extern "C" BOOL ChooseColorW(LPCHOOSECOLORW lpcc) {
  using namespace kp::ui;
  last_error = CheckRequest(lpcc);
  if (last_error != 0) return FALSE;
  return RunCommonDialog([lpcc] {
    ColorDialogState state;
    state.request = lpcc;
    const bool full = (lpcc->Flags & CC_FULLOPEN) && !(lpcc->Flags & CC_PREVENTFULLOPEN);
    return DialogFromSpec(ColorTemplate(full), lpcc->hwndOwner, ColorProc, &state);
  });
}
