// SPDX-License-Identifier: GPL-3.0-or-later
// The input method's composition as windows see it: the composition messages and the input
// context they read the composition from. A host hands the desktop input method's preedit
// text and its committed text to the focus window through InjectComposition and
// InjectCompositionEnd.
//
// Each thread with windows has one input context. Sizes that ImmGetCompositionStringW
// answers for text are bytes of wchar_t text in memory (characters times sizeof(wchar_t)),
// as the project counts wide text in memory elsewhere; cursor positions are characters.
#pragma once

#include <string_view>

#include "platform/win/export.h"
#include "platform/win/types.h"

struct HIMC__ {
  int unused;
};
using HIMC = HIMC__*;

constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;

// What ImmGetCompositionStringW reads and what a WM_IME_COMPOSITION's lParam says changed.
constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_CURSORPOS = 0x0080;
constexpr DWORD GCS_RESULTSTR = 0x0800;

constexpr LONG IMM_ERROR_NODATA = -1;
constexpr LONG IMM_ERROR_GENERAL = -2;

// The input context of the window's thread; null (ERROR_INVALID_WINDOW_HANDLE) for an
// unknown window.
extern "C" KPLATFORM_API HIMC ImmGetContext(HWND hWnd);
// Contexts are kept by their threads: nothing to free.
extern "C" KPLATFORM_API BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC);
// GCS_COMPSTR: the preedit text; GCS_RESULTSTR: the text last committed; GCS_CURSORPOS:
// the cursor's character position in the preedit. For text, with dwBufLen 0 it answers the
// bytes needed; otherwise it copies the whole characters that fit (no terminator) and answers
// the bytes copied. IMM_ERROR_GENERAL for an unknown context or index.
extern "C" KPLATFORM_API LONG ImmGetCompositionStringW(HIMC hIMC, DWORD dwIndex, LPVOID lpBuf, DWORD dwBufLen);

namespace kp::ui {

// The calling thread's focus window gets the preedit text with the cursor at character
// `cursor`: WM_IME_STARTCOMPOSITION when no composition is running, then WM_IME_COMPOSITION
// (GCS_COMPSTR | GCS_CURSORPOS). An empty preedit without a running composition does nothing.
// A composition running in another window is ended there first.
KPLATFORM_API void InjectComposition(std::wstring_view preedit, int cursor);
// Ends the composition: the committed text as WM_CHAR messages to the focus window, then
// WM_IME_ENDCOMPOSITION when a composition was running, all posted in that order.
KPLATFORM_API void InjectCompositionEnd(std::wstring_view committed);

// Called on a thread whose caret has been shown at a new place or in another window, so that
// a host can move the desktop input method's candidate window. Null: none.
using CaretObserver = void (*)(HWND window, POINT client);
KPLATFORM_API CaretObserver SetCaretObserver(CaretObserver observer);

}  // namespace kp::ui
