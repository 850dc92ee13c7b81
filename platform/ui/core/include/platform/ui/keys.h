// SPDX-License-Identifier: GPL-3.0-or-later
// Virtual-key codes, mouse-key flags and the packing of key and mouse message parameters,
// with their Windows values.
#pragma once

#include "platform/win/types.h"

// Mouse buttons and the mouse-message key flags (wParam of WM_MOUSEMOVE and the buttons).
constexpr WPARAM MK_LBUTTON = 0x0001;
// Each MK_ value is a separate bit, so one wParam can report several at once: the left button with
// Ctrl held is 0x0001 | 0x0008 = 0x0009. Test with a mask, not with equality.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// These are state bits in the low word. XBUTTON1 and XBUTTON2 below name the button in the high
// word, and the two sets of values are not interchangeable.
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

// X buttons (high word of wParam of WM_XBUTTON*) and the wheel step.
constexpr WORD XBUTTON1 = 0x0001;
constexpr WORD XBUTTON2 = 0x0002;
constexpr int WHEEL_DELTA = 120;

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
// This is a key code in the middle of the mouse-button codes, so a range test from VK_LBUTTON to
// VK_XBUTTON2 would also accept it.
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_SLEEP = 0x5F;
// The digits run without gaps, so the digit is the code minus VK_NUMPAD0: 0x67 - 0x60 = 7.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// F1 to F24 are consecutive, so Fn is VK_F1 + n - 1: F12 is 0x70 + 11 = 0x7B.
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F13 = 0x7C;
constexpr int VK_F14 = 0x7D;
constexpr int VK_F15 = 0x7E;
constexpr int VK_F16 = 0x7F;
constexpr int VK_F17 = 0x80;
constexpr int VK_F18 = 0x81;
constexpr int VK_F19 = 0x82;
constexpr int VK_F20 = 0x83;
constexpr int VK_F21 = 0x84;
constexpr int VK_F22 = 0x85;
constexpr int VK_F23 = 0x86;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
// Codes that tell left from right. On Windows, key messages carry the neutral VK_SHIFT, VK_CONTROL
// or VK_MENU instead, so comparing a message's key with these misses it.
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_BROWSER_BACK = 0xA6;
constexpr int VK_BROWSER_FORWARD = 0xA7;
constexpr int VK_VOLUME_MUTE = 0xAD;
constexpr int VK_VOLUME_DOWN = 0xAE;
constexpr int VK_VOLUME_UP = 0xAF;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;
constexpr int VK_OEM_102 = 0xE2;
constexpr int VK_PROCESSKEY = 0xE5;

// Bits of the lParam of key messages: repeat count (0-15), scan code (16-23), extended key
// (24), Alt held (29), previous state down (30), being released (31).
constexpr LPARAM KF_REPEAT_MASK = 0x0000FFFF;
// From here the KF_ flags apply to the high word of lParam, unlike KF_REPEAT_MASK, which applies
// to the whole value. Bit 24 of lParam is therefore 0x0100 here, and bit 31 is 0x8000.
constexpr DWORD KF_EXTENDED = 0x0100;
constexpr DWORD KF_DLGMODE = 0x0800;
constexpr DWORD KF_MENUMODE = 0x1000;
constexpr DWORD KF_ALTDOWN = 0x2000;
constexpr DWORD KF_REPEAT = 0x4000;
constexpr DWORD KF_UP = 0x8000;

// The lParam of a key message from its parts.
constexpr LPARAM MakeKeyLParam(WORD repeat, BYTE scan_code, bool extended, bool alt_down, bool was_down,
                               bool releasing) {
  // Assembled unsigned so that bit 31 can be set without signed overflow. Repeat 1 with scan code
  // 0x1E gives 0x001E0001; a release, with was_down and releasing set, gives 0xC01E0001.
  DWORD value = repeat | (static_cast<DWORD>(scan_code) << 16);
  if (extended) value |= 1u << 24;
  if (alt_down) value |= 1u << 29;
  if (was_down) value |= 1u << 30;
  if (releasing) value |= 1u << 31;
  // Going through int32_t extends the sign when LPARAM is wider than 32 bits, so the lParam of a
  // released key is negative, as it is with a 32-bit LPARAM.
  return static_cast<LPARAM>(static_cast<int32_t>(value));
}
constexpr WORD KeyRepeatCount(LPARAM lParam) { return static_cast<WORD>(lParam & 0xFFFF); }
// The mask also drops the sign bits that the shift brings down from a negative lParam.
constexpr BYTE KeyScanCode(LPARAM lParam) { return static_cast<BYTE>((lParam >> 16) & 0xFF); }
constexpr bool KeyIsExtended(LPARAM lParam) { return (lParam >> 24) & 1; }
constexpr bool KeyAltDown(LPARAM lParam) { return (lParam >> 29) & 1; }
constexpr bool KeyWasDown(LPARAM lParam) { return (lParam >> 30) & 1; }
constexpr bool KeyIsReleasing(LPARAM lParam) { return (lParam >> 31) & 1; }

// Mouse and wheel message parameters.
constexpr int GET_X_LPARAM(LPARAM lParam) { return static_cast<int>(static_cast<SHORT>(LOWORD(lParam))); }
// The SHORT cast restores the sign: 0xFFF6 becomes -10, not 65526. Negative coordinates are
// ordinary, for example on a screen above the primary one.
constexpr int GET_Y_LPARAM(LPARAM lParam) { return static_cast<int>(static_cast<SHORT>(HIWORD(lParam))); }
// Signed as well: a high word of 0xFF88 is -120, one WHEEL_DELTA step backwards.
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM wParam) { return static_cast<SHORT>(HIWORD(wParam)); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wParam) { return LOWORD(wParam); }
constexpr WORD GET_XBUTTON_WPARAM(WPARAM wParam) { return HIWORD(wParam); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(MAKELONG(low, high)); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }
constexpr LRESULT MAKELRESULT(WORD low, WORD high) { return static_cast<LRESULT>(MAKELONG(low, high)); }
// A point as mouse messages pack it: x in the low word, y in the high word, both signed.
constexpr LPARAM PointToLParam(POINT pt) {
  // Only the low 16 bits of each coordinate survive, so values outside -32768 to 32767 wrap. The
  // point (-10, 20) packs to 0x0014FFF6, which GET_X_LPARAM and GET_Y_LPARAM turn back into -10
  // and 20.
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(pt.x)), static_cast<WORD>(static_cast<SHORT>(pt.y)));
}

// WM_APPCOMMAND: the command and the device in the high word of lParam.
constexpr WORD APPCOMMAND_BROWSER_BACKWARD = 1;
constexpr WORD APPCOMMAND_BROWSER_FORWARD = 2;
constexpr WORD FAPPCOMMAND_MOUSE = 0x8000;
constexpr WORD FAPPCOMMAND_KEY = 0;
constexpr WORD FAPPCOMMAND_MASK = 0xF000;
// Clears the device bits so that the command can be compared directly: a high word of 0x8001
// (mouse, backward) gives 1, APPCOMMAND_BROWSER_BACKWARD.
constexpr WORD GET_APPCOMMAND_LPARAM(LPARAM lParam) { return static_cast<WORD>(HIWORD(lParam) & ~FAPPCOMMAND_MASK); }
