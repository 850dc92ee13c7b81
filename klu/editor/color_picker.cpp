// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/color_picker.h"

#include <array>

#include "platform/ui/color_dialog.h"

namespace {

// The dialog's custom colours, shared by every picker of the session.
COLORREF* CustomColours() {
  static std::array<COLORREF, 16> colours = [] {
    std::array<COLORREF, 16> white{};
    white.fill(RGB(255, 255, 255));
    return white;
  }();
  return colours.data();
}

}  // namespace

BOOL PickColorDialog(HWND owner, COLORREF* colour) {
  if (!colour) return FALSE;
  CHOOSECOLORW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.rgbResult = *colour;
  request.lpCustColors = CustomColours();
  request.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColorW(&request)) return FALSE;
  *colour = request.rgbResult;
  return TRUE;
}

BOOL ColorPickerDialog(HWND window, COLORREF& colour) { return PickColorDialog(window, &colour); }
