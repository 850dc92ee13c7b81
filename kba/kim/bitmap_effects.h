// SPDX-License-Identifier: GPL-3.0-or-later
// The shared state of the bitmap effects, their kernels and per-colour operations, the table
// of effect dialogs and the preview windows that the dialogs show.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_bitmap_effects.h"
#include "kba/kim_effects.h"
#include "platform/ui/dialog.h"
#include "platform/win/types.h"

struct KimEffectDialogState;

// Changes the red, green and blue bytes of one colour by the parameters of a state.
using KimColorOperation = void (*)(const KimEffectDialogState& state, BYTE& red, BYTE& green, BYTE& blue);

// The record that KIMBitmapEffect, the effect dialogs and the preview windows share; one
// effect dialog is open at a time in a process.
struct KimEffectDialogState {
  HIMAGE source_image;    // the image of the last KIMBitmapEffect call, not a counted reference
  HIMAGE preview_source;  // 24-bit, owned; none outside a dialog
  HIMAGE preview_result;  // owned; none outside a dialog
  int32_t p1, p2, p3;
  int32_t initial_p1, initial_p2, initial_p3;
  int32_t previewed_p1, previewed_p2, previewed_p3;
  int32_t previews_enabled;
  int16_t zoom;           // 0 fitted, 1 at 1:1 around the last clicked point
  COLORREF first_color, second_color;
  int32_t help_context;   // the template id of the open dialog
  int32_t as_is;
  KimColorOperation color_operation;
};

KimEffectDialogState& KimEffectState();

// The image converted to 24 bits without dithering, as the effects work on it; 0 on failure.
HIMAGE KimTrueColorCopy(HIMAGE image);

// The effect of the code on an image with the current parameters, without progress; 0 when a
// step fails.
HIMAGE KimComputeEffect(int code, HIMAGE image);

// The kernels of the effects; the emboss kernels are named by the id of the radio button
// that selects them and carry the base colour last previewed with them in their offsets.
enum KimEmbossDirection : int {
  kKimEmbossFirst = 1306,
  kKimEmbossDefault = 1311,
  kKimEmbossLast = 1313,
};
KimEffectKernel& KimSharpenKernel();
KimEffectKernel& KimEdgesKernel();
// The kernel of a direction; a value outside kKimEmbossFirst..kKimEmbossLast gives the default's.
KimEffectKernel& KimEmbossKernel(int direction);

// The per-colour operations, reading the parameters of the given state.
void KimBrightnessContrastOf(const KimEffectDialogState& state, BYTE& red, BYTE& green, BYTE& blue);
void KimColorBalanceOf(const KimEffectDialogState& state, BYTE& red, BYTE& green, BYTE& blue);
void KimHueSaturationOf(const KimEffectDialogState& state, BYTE& red, BYTE& green, BYTE& blue);
// The same on the process-wide state.
void KimEffectBrightnessContrast(BYTE& red, BYTE& green, BYTE& blue);
void KimEffectColorBalance(BYTE& red, BYTE& green, BYTE& blue);
void KimEffectHueSaturation(BYTE& red, BYTE& green, BYTE& blue);

// A copy of the image with the state's per-colour operation applied to its palette (up to 8
// bits per pixel) or to its pixels: 16 bits (5-5-5, or the channel masks of a bit-field
// header), 24, 32 (the fourth byte kept) or 48 bits (see the source). One progress call per
// row of pixels. 0 for a null image, another depth, or a copy that cannot be made or locked.
HIMAGE KimApplyColorFunctionWith(const KimEffectDialogState& state, HIMAGE image, KimTickCallback progress);
// The same with the process-wide state.
HIMAGE KimApplyColorFunction(HIMAGE image, KimTickCallback progress);
// Replaces the colour table of an 8-bit image by the ramp of the tint colour: entry i becomes
// the colour minus its smallest channel plus i, each channel at most 255. Others are left alone.
void KimTintPalette(HIMAGE image, COLORREF color);

// The dialog procedure of an effect's template id (1441 to 1450), with the module whose
// template it runs on (null: the library's resource module); a null procedure empties the
// slot. The slots start with the library's own dialogs; an empty slot answers as a dialog
// that cannot be made.
void KimSetEffectDialog(int template_id, DLGPROC procedure, HINSTANCE module);
// Runs the dialog of the template id modally: its result, or -1 when it has no procedure or
// cannot be made.
INT_PTR KimRunEffectDialog(HWND owner, int template_id);

// Registers the window classes "KIMPREVIEW" and "KIMCOLORPREVIEW" (once registered they stay).
void KimRegisterPreviewClasses();
LRESULT KimPreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KimColorPreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Rebuilds the preview source at the size of the dialog's view `view_id` (fitted, or at 1:1
// around the clicked point when zoomed) and deletes the preview result.
void KimBuildEffectPreview(HWND dialog, int view_id, int x, int y);
