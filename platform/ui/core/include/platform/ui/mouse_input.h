// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesized mouse input, as if from the mouse: presses and releases at the pointer.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;

// Button presses and releases at the pointer's position reach the window under it (or the
// capture) as host input does. With MOUSEEVENTF_MOVE the pointer first moves: by (dx, dy),
// or with MOUSEEVENTF_ABSOLUTE to (dx, dy) in the normalised 0..65535 space of the primary
// screen.
extern "C" KPLATFORM_API void mouse_event(DWORD dwFlags, DWORD dx, DWORD dy, DWORD dwData, ULONG_PTR dwExtraInfo);
