// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog procedures of the bitmap effects, one per dialog template of the library's
// resource module; each edits the parameters of the shared effect state with a live preview.
#pragma once

#include "platform/ui/dialog.h"

INT_PTR KimBrightnessContrastDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimTintDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimTwoColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimEdgesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimEmbossDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimSharpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimHueSaturationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimMosaicDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimColorBalanceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KimBlurDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
